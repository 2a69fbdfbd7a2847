/*
 * Redirects XDG_CONFIG_HOME for an object's lifetime and reads or writes the hive file below the
 * folder it points at.
 */
#include "TempConfigHome.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Sets XDG_CONFIG_HOME and gives what it was.
std::optional<std::string> PointConfigHomeAt(const std::string& folder) {
  std::optional<std::string> previous;
  // Copied before setenv runs, which may invalidate the pointer getenv gave.
  if (const char* value = std::getenv("XDG_CONFIG_HOME")) previous = value;
  ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  return previous;
}

} // namespace

// Relies on the declared order of the members: FFolder, then FPath, then FPrevious, whose
// initialiser changes the environment.
TempConfigHome::TempConfigHome() : FFolder(std::in_place), FPath(FFolder->Path()), FPrevious(PointConfigHomeAt(FPath)) {}

TempConfigHome::TempConfigHome(const std::string& folder) : FPath(folder), FPrevious(PointConfigHomeAt(FPath)) {}

TempConfigHome::~TempConfigHome() {
  // A variable that was empty is set to empty again; one that was unset is removed.
  if (FPrevious) ::setenv("XDG_CONFIG_HOME", FPrevious->c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
}

std::string TempConfigHome::HiveFile() const { return FPath + "/tolvane/registry.json"; }

bool TempConfigHome::HiveExists() const { return std::filesystem::exists(HiveFile()); }

std::string TempConfigHome::ReadHive() const {
  std::ifstream in(HiveFile(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void TempConfigHome::WriteHive(const std::string& bytes) const {
  const std::filesystem::path path = HiveFile();
  // An ofstream makes no folders, so these must exist first.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
