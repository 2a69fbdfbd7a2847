#pragma once

#include "CommandLine.h"
#include "CommandSession.h"

#include "VantorBuild.h"
#include "usesedit/uAddUnitHelper.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vantor::inline VANTOR_BUILD_NS {

// How add-unit --find turns what the user typed into the names it adds: the Add Unit dialog,
// which lives in the window commands' module, with the application object it needs.
struct TUnitFinding {
  tolvane::TCommandSession::ApplicationFactory makeApplication;
  // What OK gives back once typed is typed into the dialog, preset to part, as it
  // stands in the dialog's SelectedFiles; nothing when OK could not be pressed.
  std::function<std::vector<std::string>(const std::string& typed, TUsesPart part)> find;
};

// The run of add-unit; with finding (--find), each UNIT is typed into the dialog first.
int AddUnits(const tolvane::ParsedArgs& args, std::ostream& out, const TUnitFinding* finding);

} // namespace vantor::inline VANTOR_BUILD_NS
