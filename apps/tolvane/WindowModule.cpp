#include "WindowCommands.h"

#include "rtl/Exceptions.h"

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <vector>

namespace tolvane {
namespace {

constexpr const char* kModuleName = "libTolvaneWindowCommands.so";

using ModuleEntry = decltype(&TolvaneRunWindowCommand);

// The library folders the module may stand in, beside the program's own folder: the
// installation's (TOLVANE_LIB_FROM_BIN) and the build's (../lib). Its full name is given to
// the loader, which would not search the program's run path for a call that a sanitizer's
// runtime intercepts.
std::vector<std::filesystem::path> ModuleCandidates() {
  std::error_code error;
  const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  // Without the program's own folder the names would be relative to the working folder,
  // where anybody's library may lie.
  if (error || !bin.is_absolute())
    throw rtl::Exception("Cannot load the window commands' module: the program's own folder is unknown (/proc/self/exe)");
  std::vector<std::filesystem::path> candidates;
  for (const char* relative : {TOLVANE_LIB_FROM_BIN, "../lib"}) {
    const std::filesystem::path candidate = (bin / relative / kModuleName).lexically_normal();
    if (std::find(candidates.begin(), candidates.end(), candidate) == candidates.end()) candidates.push_back(candidate);
  }
  return candidates;
}

ModuleEntry LoadModule() {
  static const ModuleEntry entry = [] {
    std::string tried;
    for (const std::filesystem::path& candidate : ModuleCandidates()) {
      std::error_code error;
      if (!std::filesystem::is_regular_file(candidate, error)) {
        tried += (tried.empty() ? "" : ", ") + candidate.string();
        continue;
      }
      void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (module == nullptr) throw rtl::Exception("Cannot load the window commands' module: " + std::string(::dlerror()));
      auto* found = reinterpret_cast<ModuleEntry>(::dlsym(module, "TolvaneRunWindowCommand"));
      if (found == nullptr) throw rtl::Exception(candidate.string() + " has no entry point TolvaneRunWindowCommand");
      return found;
    }
    throw rtl::Exception(std::string("Cannot find the window commands' module ") + kModuleName + " (looked for " +
                         tried + ")");
  }();
  return entry;
}

} // namespace

int RunWindowCommand(int build, const std::string& name, const ParsedArgs& args, std::ostream& out) {
  return LoadModule()(build, name.c_str(), &args, &out);
}

} // namespace tolvane
