#pragma once

#include "TempFolder.h"

#include <optional>
#include <string>

// Points HOME at a fresh temporary folder and makes it the current folder while it lives,
// so that what reads ~/ or ./ (the compiler's configuration search) reads the test's own
// files and never the developer's.
class TempHome {
public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::string& Path() const { return FFolder.Path(); }
  std::string Write(const std::string& name, const std::string& bytes) const { return FFolder.Write(name, bytes); }

private:
  TempFolder FFolder;
  std::optional<std::string> FPreviousHome;
  std::string FPreviousFolder;
};

// Sets an environment variable while it lives; nothing unsets it.
class ScopedEnvironment {
public:
  ScopedEnvironment(const char* name, const std::optional<std::string>& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
  std::string FName;
  std::optional<std::string> FPrevious;
};
