/*
 * Changes the process's environment and current folder for an object's lifetime and then puts them
 * back. A variable that was absent is held as nullopt, so it is unset again rather than left
 * empty.
 */
#include "TempHome.h"

#include <cstdlib>
#include <filesystem>

namespace {

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name.c_str());
}

} // namespace

TempHome::TempHome() : FPreviousHome(Variable("HOME")), FPreviousFolder(std::filesystem::current_path().string()) {
  ::setenv("HOME", FFolder.Path().c_str(), 1);
  std::filesystem::current_path(FFolder.Path());
}

TempHome::~TempHome() {
  // The folder must be left before FFolder's destructor removes it; the error code keeps a failed
  // return from throwing here.
  std::error_code ignored;
  std::filesystem::current_path(FPreviousFolder, ignored);
  SetVariable("HOME", FPreviousHome);
}

ScopedEnvironment::ScopedEnvironment(const char* name, const std::optional<std::string>& value)
    : FName(name), FPrevious(Variable(name)) {
  SetVariable(FName, value);
}

ScopedEnvironment::~ScopedEnvironment() { SetVariable(FName, FPrevious); }
