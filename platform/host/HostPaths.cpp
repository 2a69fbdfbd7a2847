#include "host/HostPaths.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <strings.h>

namespace host {

std::string ResolveFileName(const std::string& folder, const std::string& name) {
  std::string slashed = name;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  std::filesystem::path path(slashed);
  if (path.is_relative()) path = std::filesystem::absolute(std::filesystem::path(folder) / path);
  return path.lexically_normal().string();
}

std::string FolderOfFile(const std::string& fileName) {
  const std::filesystem::path path = std::filesystem::absolute(fileName).lexically_normal();
  return path.parent_path().string();
}

bool HasExtension(const std::string& fileName, const char* extension) {
  const std::size_t n = std::strlen(extension);
  return fileName.size() >= n && ::strcasecmp(fileName.c_str() + fileName.size() - n, extension) == 0;
}

} // namespace host
