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
tolvane::CommandTable DeclarationCommands();
tolvane::CommandTable LspCommands();
// The commands of the add-in's dialogs: configure and projects-path load the window
// commands' module and show theirs offscreen; find-unit and find-project run the dialogs'
// searches without a window.
tolvane::CommandTable WindowCommands();

} // namespace vantor::inline VANTOR_BUILD_NS
