#include "unitsearch/SearchRun.h"

#include "rtl/Exceptions.h"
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
  TVisitedFolders visited;
  std::deque<std::string> folders(plan.Folders.begin(), plan.Folders.end());
  while (!folders.empty()) {
    const std::string folder = std::move(folders.front());
    folders.pop_front();
    if (plan.SubFolders) visited.Enter(folder);
    scanner.Scan(folder, plan.Extensions, stopRequested, [&](const std::string& name) { sink.AddFile(name, folder); });
    if (const int error = scanner.ReadError(); error != 0 && !IsMissingFolder(error))
      sink.FolderUnreadable(folder, error);
    if (stopRequested()) return false;
    if (plan.SubFolders && AppendSubFolders(folder, visited, folders, stopRequested)) return false;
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
