#include "unitsearch/SearchRun.h"

#include "rtl/Exceptions.h"
#include "rtl/FileSearch.h"
#include "rtl/Paths.h"
#include "rtl/TextCase.h"
#include "unitsearch/DirectoryScan.h"
#include "unitsearch/FolderReadAhead.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <thread>
#include <vector>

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

namespace {

// What a queued folder is to the run, which decides what is done with it once read.
enum TRole : std::uint8_t {
  kExplicit,  // a folder of the plan searched alone
  kListing,   // a folder followed by "*": its sub-folders are searched, not it
  kListed,    // one of those sub-folders
  kTreeRoot,  // where a descent begins
  kTreeChild, // a sub-folder the descent came to
};

// How many threads may read folders: the plan's number, or as many as there are processors.
unsigned ThreadsOf(const TSearchPlan& plan) {
  if (plan.Threads > 0) return static_cast<unsigned>(plan.Threads);
  return std::max(1u, std::thread::hardware_concurrency());
}

// Queues the sub-folders of folder, read into names, in the byte order of their names, as
// AppendSubFolders takes them: hidden ones passed over, links that lead to folders taken.
// Whether each is entered is decided when its turn comes, from the identity its own read
// gives, in the same order as entering them here would: the queue is first in, first out.
// One known already to lead to a folder that visited holds is left out at once (a link back
// up the tree), which that later decision would give as well. Asks stopRequested after every
// 64 entries; true when it said so.
bool QueueSubFolders(const std::string& folder, const rtl::TFolderNames& names, const TVisitedFolders& visited,
                     TFolderReadAhead& reader, TRole role, const std::function<bool()>& stopRequested,
                     std::vector<std::uint32_t>& order) {
  // Only the entries that may be folders are sorted: most of a folder of units are files.
  // FindFirst without faHidden passes over every name that begins with '.'.
  order.clear();
  for (std::size_t i = 0; i < names.Count(); ++i)
    if (names.Name(i)[0] != '.' && names.MayBeFolder(i)) order.push_back(static_cast<std::uint32_t>(i));
  std::sort(order.begin(), order.end(), [&names](std::uint32_t a, std::uint32_t b) { return names.Name(a) < names.Name(b); });
  const bool lookUp = role == kTreeChild;
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k > 0 && k % 64 == 0 && stopRequested()) return true;
    const std::uint32_t i = order[k];
    if (const std::optional<rtl::TFileId> known = names.LinkedFolderId(i); known && visited.Holds(*known)) continue;
    reader.Queue(folder, names.Name(i), role, lookUp);
  }
  return false;
}

} // namespace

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
  TVisitedFolders searched, descended, listed;
  std::vector<std::uint32_t> order;
  std::string root, folder;
  // Its workers touch nothing but their own slots; whatever ends the run, they are stopped
  // and joined as it goes, before RunSearch returns.
  TFolderReadAhead reader(ThreadsOf(plan));
  const auto tellUnreadable = [&sink](const std::string& folder, int error) {
    if (error != 0 && !IsMissingFolder(error)) sink.FolderUnreadable(folder, error);
  };
  for (std::size_t next = 0; next < plan.Folders.size();) {
    TReach reach = ReachOf(plan.Folders[next++], root);
    if (reach == TReach::kSubFolders) {
      listed.Clear();
      reader.Queue(root, "", kListing, true);
    } else if (reach == TReach::kFolder && !plan.SubFolders) {
      // Folders searched alone one after another are queued together, to be read ahead.
      reader.Queue(root, "", kExplicit, false);
      while (next < plan.Folders.size() && ReachOf(plan.Folders[next], root) == TReach::kFolder) {
        reader.Queue(root, "", kExplicit, false);
        ++next;
      }
    } else {
      // A plan that descends takes the folders listed one after another as one descent,
      // level by level through them all, as Find Project searches its folders.
      const bool together = reach == TReach::kFolder;
      while (true) {
        reader.Queue(root, "", kTreeRoot, true);
        if (!together || next == plan.Folders.size() || ReachOf(plan.Folders[next], root) != TReach::kFolder) break;
        ++next;
      }
    }
    while (!reader.Empty()) {
      const TFolderReadAhead::TRead read = reader.Next();
      folder.assign(read.Folder);
      // A folder that cannot be looked at has no identity; it is searched all the same where
      // the plan names it: the scan tells why it cannot be read, or passes over one that
      // does not exist. One reached by listing or descending is then no folder at all.
      const std::optional<rtl::TFileId> id = read.Names.FolderId();
      bool search = false;
      switch (read.Tag) {
      case kListing:
        tellUnreadable(folder, read.Error);
        if (QueueSubFolders(folder, read.Names, listed, reader, kListed, stopRequested, order)) return false;
        continue;
      case kListed:
        // Listed as a folder and now no folder that can be looked at: gone or replaced
        // meanwhile (passed over), or out of reach (a path longer than the system takes),
        // which is told, as its files are missed.
        if (!id) tellUnreadable(folder, read.Error);
        if (!id || !listed.Enter(*id)) continue;
        search = !descended.Holds(*id) && searched.Enter(*id);
        break;
      case kExplicit:
        search = !(id && descended.Holds(*id)) && (!id || searched.Enter(*id));
        break;
      case kTreeRoot:
        if (id && !descended.Enter(*id)) continue;
        search = !id || !searched.Holds(*id);
        break;
      case kTreeChild:
        if (!id) tellUnreadable(folder, read.Error);
        if (!id || !descended.Enter(*id)) continue;
        search = !searched.Holds(*id);
        break;
      }
      bool stopped = false;
      if (search) {
        stopped = scanner.Scan(read.Names, read.Error, plan.Extensions, stopRequested,
                               [&](const std::string& name) { sink.AddFile(name, folder); });
        tellUnreadable(folder, scanner.ReadError());
      }
      if (stopped || stopRequested()) return false;
      if (read.Tag != kTreeRoot && read.Tag != kTreeChild) continue;
      // The names read for the search serve the descent too: each folder is read once.
      if (QueueSubFolders(folder, read.Names, descended, reader, kTreeChild, stopRequested, order)) return false;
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
