#include "unitsearch/SearchRun.h"

#include "rtl/Exceptions.h"
#include "rtl/FileSearch.h"
#include "rtl/Paths.h"
#include "rtl/TextCase.h"
#include "unitsearch/DirectoryScan.h"

#include <algorithm>
#include <cerrno>
#include <deque>

namespace vantor {
namespace {

// A folder that is not there (ENOENT), or a path that names no folder (ENOTDIR), is no
// folder that could not be read: a search path may well list one.
bool IsMissingFolder(int error) { return error == ENOENT || error == ENOTDIR; }

// How far below a folder of the plan the search goes.
enum class TReach { kFolder, kSubFolders, kTree };

// A folder of the plan without its "*" or "**", and how far below it the search goes.
TReach ReachOf(const std::string& entry, std::string& folder) {
  if (entry.size() >= 3 && entry.compare(entry.size() - 3, 3, "/**") == 0) {
    folder = entry.substr(0, entry.size() - 2);
    return TReach::kTree;
  }
  if (entry.size() >= 2 && entry.compare(entry.size() - 2, 2, "/*") == 0) {
    folder = entry.substr(0, entry.size() - 1);
    return TReach::kSubFolders;
  }
  folder = entry;
  return TReach::kFolder;
}

void AddPathOf(TSearchSink& sink, const std::string& fileName) {
  sink.AddFile(rtl::ExtractFileName(fileName), rtl::IncludeTrailingPathDelimiter(rtl::ExtractFilePath(fileName)));
}

} // namespace

void TSearchSink::AddProjectFile(const TSearchPlan& plan) {
  if (plan.ListsProjectFile && !plan.ProjectFile.empty()) AddPathOf(*this, plan.ProjectFile);
}

bool RunSearch(const TSearchPlan& plan, TSearchSink& sink, const std::function<bool()>& stopRequested) {
  if (!plan.Failure.empty()) throw rtl::Exception(plan.Failure);
  if (stopRequested()) return false;

  // A stop among the modules ends their step only; the folders' step then ends at its
  // first question.
  for (const std::string& fileName : plan.ModuleFiles) {
    const std::string extension = rtl::LowerCase(rtl::ExtractFileExt(fileName));
    if (!std::binary_search(plan.Extensions.begin(), plan.Extensions.end(), extension)) continue;
    AddPathOf(sink, fileName);
    if (stopRequested()) break;
  }

  TFolderScanner scanner;
  // A folder may be searched without being descended into (an explicit one, or one of a
  // "*") and be reached again by a descent, which must still go below it: the run keeps the
  // folders searched outside descents apart from those descended into, which are searched.
  TVisitedFolders searched, descended;
  std::deque<std::string> folders;
  std::string root;
  const auto tellUnreadable = [&sink](const std::string& folder, int error) {
    if (error != 0 && !IsMissingFolder(error)) sink.FolderUnreadable(folder, error);
  };
  for (std::size_t next = 0; next < plan.Folders.size();) {
    TReach reach = ReachOf(plan.Folders[next++], root);
    folders.clear();
    if (reach == TReach::kSubFolders) {
      TVisitedFolders listed;
      int error = 0;
      if (AppendSubFolders(root, listed, folders, stopRequested, TEntryOrder::kNameBytes, &error)) return false;
      tellUnreadable(root, error);
    } else if (reach == TReach::kFolder && !plan.SubFolders) {
      folders.push_back(root);
    } else {
      // A plan that descends takes the folders listed one after another as one descent,
      // level by level through them all, as Find Project searches its folders.
      const bool together = reach == TReach::kFolder;
      reach = TReach::kTree;
      while (true) {
        if (descended.Enter(root) || !rtl::FolderIdOf(root)) folders.push_back(root);
        if (!together || next == plan.Folders.size() || ReachOf(plan.Folders[next], root) != TReach::kFolder) break;
        ++next;
      }
    }
    while (!folders.empty()) {
      const std::string folder = std::move(folders.front());
      folders.pop_front();
      // A folder that cannot be looked at is searched all the same: the scan tells why it
      // cannot be read, or passes over one that does not exist.
      const bool search = reach == TReach::kTree
                              ? searched.Count() == 0 || !searched.Holds(folder)
                              : !descended.Holds(folder) && (searched.Enter(folder) || !rtl::FolderIdOf(folder));
      bool stopped = false;
      if (search) {
        stopped = scanner.Scan(folder, plan.Extensions, stopRequested,
                               [&](const std::string& name) { sink.AddFile(name, folder); });
        tellUnreadable(folder, scanner.ReadError());
      }
      if (stopped || stopRequested()) return false;
      if (reach != TReach::kTree) continue;
      // The names the scan read serve the descent too: each folder is listed once.
      if (search ? AppendSubFolders(folder, scanner.Names(), descended, folders, stopRequested, TEntryOrder::kNameBytes)
                 : AppendSubFolders(folder, descended, folders, stopRequested, TEntryOrder::kNameBytes))
        return false;
    }
  }

  sink.AddProjectFile(plan);
  return true;
}

std::optional<std::string> FailureOf(const std::function<void()>& work) {
  try {
    work();
    return std::nullopt;
  } catch (const rtl::Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return e.what();
  }
}

} // namespace vantor
