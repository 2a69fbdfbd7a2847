#pragma once

#include "CommandLine.h"

#include <ostream>
#include <string>

// The commands that show a window (offscreen) live in a module of their own, which the
// program loads only when one of them runs: the others never load the window system's
// libraries, and start as fast as the core allows.
namespace tolvane {

using WindowCommandRun = int (*)(const ParsedArgs& args, std::ostream& out);

// In the module: the run of the window command of that name for each build, or null.
WindowCommandRun WindowCommandOfBuild90(const std::string& name);
WindowCommandRun WindowCommandOfBuild60(const std::string& name);

// In the program: loads the module (once) and runs the command there. rtl::Exception when
// the module cannot be loaded.
int RunWindowCommand(int build, const std::string& name, const ParsedArgs& args, std::ostream& out);

} // namespace tolvane

// The module's one entry point, looked up by name.
extern "C" int TolvaneRunWindowCommand(int build, const char* name, const tolvane::ParsedArgs* args,
                                       std::ostream* out);
