#pragma once

#include "CommandLine.h"

#include <string>
#include <vector>

namespace tolvane {

// The program's own options: those taken anywhere before a "--" (--build) and those taken
// only before the command (--help, --version).
struct GlobalOptions {
  std::vector<OptionDef> anywhere;
  std::vector<OptionDef> beforeCommand;
};

// What the shell may put in place of the word being completed.
struct Completion {
  std::vector<std::string> words; // those that start with the word as typed so far
  bool files = false;             // file names fit there too
};

// For a command line cut into words as the shell cuts it: the words before the one being
// completed (without the program's name; "=" and ":" may stand as words of their own, as
// bash cuts "--build=60") and that word as typed so far. Command names, each command's
// options and the values they list, and the operands its forms show.
Completion Complete(const CommandTable& commands, const GlobalOptions& globals,
                    const std::vector<std::string>& before, const std::string& current);

} // namespace tolvane
