#include "rtl/Paths.h"

#include "rtl/TextCase.h"

#include <sys/stat.h>

#include <algorithm>

namespace rtl {
namespace {

// Index of the first character of the name part.
std::size_t NameStart(std::string_view fileName) {
  const std::size_t delim = fileName.rfind(PathDelim);
  return delim == std::string_view::npos ? 0 : delim + 1;
}

// Index of the extension's dot, or npos.
std::size_t ExtensionStart(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  // In "/a.b/c" the dot is at 2 but the name starts at 5, so there is no extension; in ".rc" both
  // are 0 and the whole name is one.
  return dot != std::string_view::npos && dot >= NameStart(fileName) ? dot : std::string_view::npos;
}

} // namespace

std::string ExtractFileName(std::string_view fileName) { return std::string(fileName.substr(NameStart(fileName))); }

std::string ExtractFilePath(std::string_view fileName) { return std::string(fileName.substr(0, NameStart(fileName))); }

std::string ExtractFileDir(std::string_view fileName) {
  std::string dir = ExtractFilePath(fileName);
  // One delimiter goes: "/a/b" gives "/a", while "/a" gives "/", whose single character must stay.
  if (dir.size() > 1) dir.pop_back();
  return dir;
}

std::string ExtractFileExt(std::string_view fileName) {
  const std::size_t dot = ExtensionStart(fileName);
  return dot == std::string_view::npos ? std::string() : std::string(fileName.substr(dot));
}

std::string ChangeFileExt(std::string_view fileName, std::string_view extension) {
  const std::size_t dot = ExtensionStart(fileName);
  // An empty extension just strips the old one.
  std::string result(fileName.substr(0, dot == std::string_view::npos ? fileName.size() : dot));
  result += extension;
  return result;
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
  std::string result(path);
  // An empty path becomes "/", the root.
  if (result.empty() || result.back() != PathDelim) result += PathDelim;
  return result;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
  std::string result(path);
  if (!result.empty() && result.back() == PathDelim) result.pop_back();
  return result;
}

std::vector<std::string> SplitPathList(std::string_view path, std::string_view separators) {
  std::vector<std::string> entries;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find_first_of(separators, start), path.size());
    if (end > start) entries.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

bool FileExists(const std::string& fileName) {
  struct stat info {};
  // Any stat failure, a dangling link included, counts as absent; devices and pipes count as
  // files.
  return ::stat(fileName.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(const std::string& directory) {
  struct stat info {};
  return ::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool HasFileExt(std::string_view fileName, std::string_view extension) {
  // The dot is part of the comparison, so "pas" never matches; "" matches a name without a dot.
  return SameText(ExtractFileExt(fileName), extension);
}

} // namespace rtl
