/*
 * Makes file names absolute and normal without needing the files to exist, sorts them by
 * extension, and compares them by file id, or by name where an id is missing.
 */
#include "host/HostPaths.h"

#include "rtl/FileAttributes.h"
#include "rtl/Paths.h"
#include "rtl/TextCase.h"

#include <algorithm>
#include <filesystem>

namespace host {

std::string ResolveFileName(const std::string& folder, const std::string& name) {
  // Where a backslash is an ordinary character, "..\lib\A.pas" would otherwise be one path element
  // and its ".." would stay.
  std::string slashed = name;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  std::filesystem::path path(slashed);
  // With folder "/p/app", "../lib/A.pas" ends as "/p/lib/A.pas"; a relative folder counts from the
  // current directory.
  if (path.is_relative()) path = std::filesystem::absolute(std::filesystem::path(folder) / path);
  return path.lexically_normal().string();
}

bool IsProjectFileName(const std::string& fileName) {
  return rtl::HasFileExt(fileName, ".dpr") || rtl::HasFileExt(fileName, ".dpk") || rtl::HasFileExt(fileName, ".lpi") ||
         rtl::HasFileExt(fileName, ".lpk");
}

bool IsProjectGroupFileName(const std::string& fileName) {
  return rtl::HasFileExt(fileName, ".bpg") || rtl::HasFileExt(fileName, ".lpg");
}

bool IsLazarusFileName(const std::string& fileName) {
  return rtl::HasFileExt(fileName, ".lpi") || rtl::HasFileExt(fileName, ".lpk") || rtl::HasFileExt(fileName, ".lpg");
}

std::string FolderOfFile(const std::string& fileName) {
  // Absolute first, since a bare "A.lpi" has an empty parent path.
  const std::filesystem::path path = std::filesystem::absolute(fileName).lexically_normal();
  return path.parent_path().string();
}

bool SameFile(const std::string& a, const std::string& b) { return TFileNamed(b).Is(a); }

// FId reads FName, not the moved-from parameter, so FName must stay declared before it.
TFileNamed::TFileNamed(std::string fileName) : FName(std::move(fileName)), FId(rtl::FileIdOf(FName)) {}

bool TFileNamed::Is(const std::string& fileName) const {
  // Two ids settle it, whatever the spelling.
  if (FId)
    if (const std::optional<rtl::TFileId> id = rtl::FileIdOf(fileName)) return *id == *FId;
  return rtl::SameText(fileName, FName);
}

} // namespace host
