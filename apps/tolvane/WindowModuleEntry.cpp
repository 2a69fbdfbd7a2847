/*
 * Picks the window command by build number and name, runs it on the caller's arguments and stream,
 * and hands back its exit status.
 */
#include "WindowCommands.h"

#include "rtl/Exceptions.h"

extern "C" __attribute__((visibility("default"))) int TolvaneRunWindowCommand(int build, const char* name,
                                                                              const tolvane::ParsedArgs* args,
                                                                              std::ostream* out) {
  tolvane::WindowCommandRun run = nullptr;
// A number that is no build matches none of these tests, so run stays null and ends in the same
// exception as an unknown name.
#define TOLVANE_WINDOW_COMMAND_IF(number) \
  if (build == number) run = tolvane::WindowCommandOfBuild##number(name);
  VANTOR_FOR_EACH_BUILD(TOLVANE_WINDOW_COMMAND_IF)
#undef TOLVANE_WINDOW_COMMAND_IF
  if (run == nullptr) throw rtl::Exception(std::string("The window commands' module has no command '") + name + "'");
  return run(*args, *out);
}
