#pragma once

#include "TempFolder.h"

#include <optional>
#include <string>

// Points XDG_CONFIG_HOME at a folder while it lives, a fresh temporary one unless given, so
// the registry's hive is a file of the test's own.
class TempConfigHome {
public:
  TempConfigHome();
  explicit TempConfigHome(const std::string& folder);
  ~TempConfigHome();

  const std::string& Path() const { return FPath; }
  std::string HiveFile() const;
  bool HiveExists() const;
  std::string ReadHive() const;
  void WriteHive(const std::string& bytes) const;

private:
  std::optional<TempFolder> FFolder;
  std::string FPath;
  std::optional<std::string> FPrevious;
};
