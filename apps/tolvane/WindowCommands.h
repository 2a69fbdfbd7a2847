#pragma once

#include "CommandLine.h"

#include <ostream>
#include <string>

// The commands that show a window (offscreen) live in a module of their own, which the
// program loads only when one of them runs: the others never load the window system's
// libraries, and start as fast as the core allows.
namespace tolvane {

using WindowCommandRun = int (*)(const ParsedArgs& args, std::ostream& out);

// In the module: the run of the window command of that name for each build
// (WindowCommandOfBuild90 and so on), or null.
#define TOLVANE_DECLARE_WINDOW_COMMAND(number) WindowCommandRun WindowCommandOfBuild##number(const std::string& name);
VANTOR_FOR_EACH_BUILD(TOLVANE_DECLARE_WINDOW_COMMAND)
#undef TOLVANE_DECLARE_WINDOW_COMMAND

// In the program: loads the module (once) and runs the command there. rtl::Exception when
// the module cannot be loaded.
int RunWindowCommand(int build, const std::string& name, const ParsedArgs& args, std::ostream& out);

} // namespace tolvane

// The module's one entry point, looked up by name.
extern "C" int TolvaneRunWindowCommand(int build, const char* name, const tolvane::ParsedArgs* args,
                                       std::ostream* out);
