#include "BuildCommands.h"
#include "WindowCommands.h"

#include "VantorBuild.h"

namespace vantor::inline VANTOR_BUILD_NS {
namespace {

int RunConfigure(const tolvane::ParsedArgs& args, std::ostream& out) {
  return tolvane::RunWindowCommand(kVantorBuild, "configure", args, out);
}

} // namespace

tolvane::CommandTable WindowCommands() {
  return {
    {"configure", "set FindExtensions as the Configure dialog does",
     {""},
     "Runs the add-in's Configure command: its dialog opens on an offscreen screen, TEXT is\n"
     "typed into it and OK is pressed. TEXT lists extensions as the dialog shows them\n"
     "(pas,inc,int); the command stores each with one full stop (.pas,.inc,.int), also one\n"
     "typed with its full stop, without the blanks around it; empty entries are dropped,\n"
     "and a TEXT without any stores the default. It prints the stored FindExtensions=VALUE.\n",
     {{"--extensions", true, "TEXT", "what the user types into the dialog (may be empty)", false, true}},
     RunConfigure,
     "Exit status 1 when the setting cannot be saved.\n"},
  };
}

} // namespace vantor::inline VANTOR_BUILD_NS
