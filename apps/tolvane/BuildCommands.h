#pragma once

#include "CommandLine.h"

#include "VantorBuild.h"

// The command groups of one build; each group lives in a file of its own.
namespace vantor::inline VANTOR_BUILD_NS {

tolvane::CommandTable ScannerCommands();
tolvane::CommandTable EditCommands();
tolvane::CommandTable ConfigCommands();
tolvane::CommandTable EnvCommands();
tolvane::CommandTable RenameCommands();
// Their runs load the window commands' module.
tolvane::CommandTable WindowCommands();

} // namespace vantor::inline VANTOR_BUILD_NS
