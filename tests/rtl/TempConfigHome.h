#pragma once

#include "TempFolder.h"

#include <optional>
#include <string>

// Points XDG_CONFIG_HOME at a fresh temporary folder while it lives, so the registry's hive
// is a file of the test's own.
class TempConfigHome {
public:
  TempConfigHome();
  ~TempConfigHome();

  const std::string& Path() const { return FFolder.Path(); }
  std::string HiveFile() const;
  bool HiveExists() const;
  std::string ReadHive() const;
  void WriteHive(const std::string& bytes) const;

private:
  TempFolder FFolder;
  std::optional<std::string> FPrevious;
};
