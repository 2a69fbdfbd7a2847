#pragma once

#include "CommandLine.h"

#include "VantorBuild.h"
#include "usesedit/uAddUnitHelper.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vantor::inline VANTOR_BUILD_NS {

// What the Add Unit dialog's OK gave back for one typed text.
struct TFoundUnits {
  // As it stands in the dialog's SelectedFiles; nothing when OK could not be pressed.
  std::vector<std::string> entries;
  // No entry was selected: OK gave back the text as typed, which no search found.
  bool asTyped = false;
  // A problem of the search was told on standard error (a folder it could not read).
  bool problemTold = false;
};

// How add-unit --find turns what the user typed into the names it adds: the Add Unit
// dialog's search, without the dialog.
struct TUnitFinding {
  // What OK gives back once typed is typed into the dialog, preset to part.
  std::function<TFoundUnits(const std::string& typed, TUsesPart part)> find;
};

// The run of add-unit; with finding (--find), each UNIT is typed into the dialog first.
int AddUnits(const tolvane::ParsedArgs& args, std::ostream& out, const TUnitFinding* finding);

} // namespace vantor::inline VANTOR_BUILD_NS
