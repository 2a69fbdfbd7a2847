#pragma once

#include "CommandLine.h"

#include "VantorBuild.h"

#include <ostream>

// The search dialogs' searches on the command line, without a window: the cores the dialogs
// use, run to their end, and the query typed as a user types it into the dialog.
namespace vantor::inline VANTOR_BUILD_NS {

int RunFindUnit(const tolvane::ParsedArgs& args, std::ostream& out);
int RunFindProject(const tolvane::ParsedArgs& args, std::ostream& out);
// add-unit --find: one Add Unit search, each UNIT completed from it.
int RunAddUnitFind(const tolvane::ParsedArgs& args, std::ostream& out);

} // namespace vantor::inline VANTOR_BUILD_NS
