/*
 * Saves the old XDG_CONFIG_HOME on construction and restores it on destruction, while the hive
 * methods share one path below the temporary folder.
 */
#include "TempConfigHome.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

TempConfigHome::TempConfigHome() {
  // Copied before setenv can invalidate the pointer. An unset variable leaves FPrevious empty, and
  // the destructor then unsets it again.
  if (const char* previous = std::getenv("XDG_CONFIG_HOME")) FPrevious = previous;
  ::setenv("XDG_CONFIG_HOME", FFolder.Path().c_str(), 1);
}

TempConfigHome::~TempConfigHome() {
  if (FPrevious) ::setenv("XDG_CONFIG_HOME", FPrevious->c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
}

std::string TempConfigHome::HiveFile() const { return FFolder.Path() + "/tolvane/registry.json"; }

bool TempConfigHome::HiveExists() const { return std::filesystem::exists(HiveFile()); }

// A missing hive reads as an empty string.
std::string TempConfigHome::ReadHive() const {
  std::ifstream in(HiveFile(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void TempConfigHome::WriteHive(const std::string& bytes) const { FFolder.Write("tolvane/registry.json", bytes); }
