/*
 * Turns file names into absolute, normalized paths and compares them; normalizing works on the
 * text alone, without following links.
 */
#include "host/HostPaths.h"

#include "rtl/TextCase.h"

#include <algorithm>
#include <filesystem>

namespace host {

std::string ResolveFileName(const std::string& folder, const std::string& name) {
  std::string slashed = name;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  std::filesystem::path path(slashed);
  // With folder "/p/app", "..\Unit1.pas" becomes "/p/Unit1.pas"; an absolute name ignores the
  // folder.
  if (path.is_relative()) path = std::filesystem::absolute(std::filesystem::path(folder) / path);
  return path.lexically_normal().string();
}

std::string FolderOfFile(const std::string& fileName) {
  const std::filesystem::path path = std::filesystem::absolute(fileName).lexically_normal();
  return path.parent_path().string();
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  if (std::filesystem::exists(a, error) && std::filesystem::exists(b, error)) {
    const bool same = std::filesystem::equivalent(a, b, error);
    // An error while comparing falls through to the comparison by name.
    if (!error) return same;
  }
  return rtl::SameText(a, b);
}

} // namespace host
