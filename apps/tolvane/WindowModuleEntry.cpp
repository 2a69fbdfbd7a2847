#include "WindowCommands.h"

#include "rtl/Exceptions.h"

extern "C" __attribute__((visibility("default"))) int TolvaneRunWindowCommand(int build, const char* name,
                                                                              const tolvane::ParsedArgs* args,
                                                                              std::ostream* out) {
  const tolvane::WindowCommandRun run =
      build == 60 ? tolvane::WindowCommandOfBuild60(name) : tolvane::WindowCommandOfBuild90(name);
  if (run == nullptr) throw rtl::Exception(std::string("The window commands' module has no command '") + name + "'");
  return run(*args, *out);
}
