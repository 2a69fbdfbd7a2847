#pragma once

#include "CommandLine.h"

#include "VantorBuild.h"

// The command groups of one build; each group lives in a file of its own.
namespace vantor::inline VANTOR_BUILD_NS {

tolvane::CommandTable ScannerCommands();
tolvane::CommandTable EditCommands();
tolvane::CommandTable ConfigCommands();

} // namespace vantor::inline VANTOR_BUILD_NS
