#include "fpc/SourceFolders.h"

#include "fpc/Target.h"
#include "rtl/FileText.h"
#include "rtl/TextCase.h"

#include "rtl/Paths.h"

#include <algorithm>
#include <array>

#include <dirent.h>
#include <sys/stat.h>

namespace fpc {
namespace {

enum Rank { kThisTarget, kNeutral, kOtherTarget, kRankCount };

bool IsPassedOver(const std::string& name) {
  static const std::set<std::string> names = {"compiler", "demo", "demos", "example", "examples", "test", "tests"};
  return name.empty() || name[0] == '.' || names.count(rtl::LowerCase(name)) != 0;
}

// A name of another target marks the folder and all below it; else one of this target's.
Rank RankOf(Rank outer, const std::string& name, const CompilerInfo& compiler) {
  if (outer == kOtherTarget)
    return kOtherTarget;
  switch (MarkOfFolderName(name, compiler)) {
  case TargetMark::kOtherTarget:
    return kOtherTarget;
  case TargetMark::kThisTarget:
    return kThisTarget;
  case TargetMark::kNeutral:
    break;
  }
  return outer;
}

// The names of the folder's sub-folders, sorted; links are not followed, a tree of sources
// holds its folders itself. One read of the folder: the kinds come with the names.
std::vector<std::string> SubFolders(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr)
    return names;
  while (const dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    bool isFolder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat status {};
      isFolder = lstat((folder + '/' + name).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    }
    if (isFolder && !IsPassedOver(name))
      names.push_back(std::move(name));
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// A folder of the sources with its rank and those of the folders below it.
struct SourceFolder {
  std::string Path;
  Rank FolderRank;
  bool Uniform = true; // every folder below has the same rank
  std::vector<SourceFolder> Subs;
};

SourceFolder ReadTree(std::string path, Rank outer, const std::string& name, const CompilerInfo& compiler) {
  SourceFolder folder{std::move(path), RankOf(outer, name, compiler), true, {}};
  for (const std::string& sub : SubFolders(folder.Path)) {
    SourceFolder read = ReadTree(folder.Path + '/' + sub, folder.FolderRank, sub, compiler);
    folder.Uniform = folder.Uniform && read.Uniform && read.FolderRank == folder.FolderRank;
    folder.Subs.push_back(std::move(read));
  }
  return folder;
}

class FolderRanking {
public:
  // Adds the folders of the tree to the lists of their ranks: a tree (or sub-tree) whose
  // folders all have one rank as one entry.
  void Add(const SourceFolder& folder) {
    if (folder.Uniform) {
      FEntries[folder.FolderRank].push_back(folder.Path + (folder.Subs.empty() ? "" : "/**"));
      return;
    }
    FEntries[folder.FolderRank].push_back(folder.Path);
    for (const SourceFolder& sub : folder.Subs)
      Add(sub);
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> all;
    for (const std::vector<std::string>& entries : FEntries)
      all.insert(all.end(), entries.begin(), entries.end());
    return all;
  }

private:
  std::array<std::vector<std::string>, kRankCount> FEntries;
};

} // namespace

std::string PackageNameOf(const std::string& fpmakeFile) {
  std::string text;
  try {
    text = rtl::ReadFileBytes(fpmakeFile);
  } catch (const rtl::EFileReadError&) {
    return {};
  }
  const std::string lower = rtl::LowerCase(text);
  for (std::size_t at = lower.find("addpackage"); at != std::string::npos; at = lower.find("addpackage", at + 1)) {
    std::size_t i = at + 10;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
      ++i;
    if (i >= text.size() || text[i] != '(')
      continue;
    ++i;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
      ++i;
    if (i >= text.size() || text[i] != '\'')
      continue;
    const std::size_t end = text.find('\'', i + 1);
    if (end == std::string::npos)
      return {};
    return text.substr(i + 1, end - i - 1);
  }
  return {};
}

std::vector<std::string> BrowsingFolders(const std::string& root, const std::set<std::string>& unitFolders,
                                         const CompilerInfo& compiler) {
  FolderRanking ranking;
  const std::string base = rtl::ExcludeTrailingPathDelimiter(root);
  if (rtl::DirectoryExists(base + "/rtl"))
    ranking.Add(ReadTree(base + "/rtl", kNeutral, "rtl", compiler));
  const std::string packages = base + "/packages";
  for (const std::string& package : SubFolders(packages)) {
    const std::string folder = packages + '/' + package;
    const std::string name = PackageNameOf(folder + "/fpmake.pp");
    if (name.empty() || unitFolders.count(name) == 0)
      continue;
    if (rtl::DirectoryExists(folder + "/src"))
      ranking.Add(ReadTree(folder + "/src", RankOf(kNeutral, package, compiler), "src", compiler));
    else
      ranking.Add(ReadTree(folder, kNeutral, package, compiler));
  }
  return ranking.Entries();
}

} // namespace fpc
