#include "unitsearch/SearchPlans.h"

#include "ide/OTAQuery.h"
#include "ide/uIDEHelpers.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSearch.h"
#include "rtl/Paths.h"
#include "rtl/Registry.h"
#include "rtl/TextCase.h"
#include "settings/uSettings.h"
#include "vcl/Application.h"

#include <algorithm>

namespace vantor::inline VANTOR_BUILD_NS {
namespace {

using ota::IntfPtr;

// text with every occurrence of macro replaced by value, the macro's letters matched
// without regard to case.
std::string ReplaceMacro(const std::string& text, const std::string& macro, const std::string& value) {
  if (macro.empty()) return text;
  // The first character in either case: a search path is long, and the macro is rare.
  const char lower = rtl::AsciiLowerChar(macro[0]);
  const char first[] = {lower, lower >= 'a' && lower <= 'z' ? static_cast<char>(lower - 'a' + 'A') : lower, '\0'};
  std::string result;
  std::size_t done = 0;
  for (std::size_t at = text.find_first_of(first); at != std::string::npos; at = text.find_first_of(first, at)) {
    if (rtl::SameText(std::string_view(text).substr(at, macro.size()), macro)) {
      result.append(text, done, at - done).append(value);
      done = at += macro.size();
    } else {
      ++at;
    }
  }
  return result.append(text, done);
}

std::string EnvironmentOption(const char* name) {
  const IntfPtr<ota::IOTAServices> services = IDEService<ota::IOTAServices>();
  const IntfPtr<ota::IOTAOptions> options = services->GetEnvironmentOptions();
  return options ? options->GetOptionValue(name) : std::string();
}

IntfPtr<ota::IOTAProject> ActiveProject() {
  IntfPtr<ota::IOTAProject> project;
  FindActiveProject(project);
  return project;
}

// An entry of a search path as the plan takes it: the folder made absolute and ended with
// '/', and an entry's "/*" or "/**" kept after it for the run to expand.
std::string SearchFolderOf(const std::string& entry) {
  std::size_t stars = 0;
  while (stars < 2 && stars < entry.size() && entry[entry.size() - 1 - stars] == '*') ++stars;
  if (stars == 0 || entry.size() == stars || entry[entry.size() - 1 - stars] != '/')
    return rtl::IncludeTrailingPathDelimiter(rtl::ExpandFileName(entry));
  const std::string folder = entry.substr(0, entry.size() - stars);
  return rtl::IncludeTrailingPathDelimiter(rtl::ExpandFileName(folder)) + std::string(stars, '*');
}

} // namespace

TSearchPlan PlanSearch(const std::function<TSearchSteering()>& steer) {
  TSearchPlan plan;
  try {
    TSearchSteering steering = steer();
    plan.Folders = std::move(steering.Folders);
    plan.SubFolders = kBuild.projectSearchDescends && steering.SubFolders;
    for (const std::string& extension : steering.Extensions) plan.Extensions.push_back(rtl::LowerCase(extension));
    std::sort(plan.Extensions.begin(), plan.Extensions.end(),
              [](const std::string& a, const std::string& b) { return rtl::CompareText(a, b) < 0; });
    plan.KeepExtension = steering.KeepExtension;
    plan.ListsProjectFile = steering.ListsProjectFile;
    // Settings that cannot be read at all leave the search the machine's threads.
    try {
      plan.Threads = ReadSearchThreads();
    } catch (const ESettingsUnreadable&) {
    }

    if (const IntfPtr<ota::IOTAProject> project = ActiveProject()) {
      for (int32_t i = 0; i < project->GetModuleCount(); ++i) {
        const IntfPtr<ota::IOTAModuleInfo> module = project->GetModule(i);
        const std::string fileName = module ? module->GetFileName() : std::string();
        if (!fileName.empty()) plan.ModuleFiles.push_back(fileName);
      }
      plan.ProjectFile = project->GetFileName();
    }
  } catch (const rtl::Exception& e) {
    plan.Failure = e.Message();
  }
  return plan;
}

std::vector<std::string> IdeSearchFolders(bool includeBrowsingPath, const std::string& rootDir) {
  std::string library = EnvironmentOption("LibraryPath");
  std::string browsing = EnvironmentOption("BrowsingPath");
  if constexpr (kBuild.libraryKey != nullptr) {
    rtl::TRegistry registry(rtl::KEY_READ);
    if (registry.OpenKeyReadOnly(kBuild.libraryKey)) {
      library.append(";").append(registry.ReadString("Search Path"));
      browsing.append(";").append(registry.ReadString("Browsing Path"));
    }
  }
  const IntfPtr<ota::IOTAProject> project = ActiveProject();
  std::string unitDirs;
  if (project) {
    const IntfPtr<ota::IOTAOptions> options = project->GetProjectOptions();
    if (options) unitDirs = options->GetOptionValue("UnitDir");
  }
  std::string path = includeBrowsingPath ? library + ";" + browsing + ";" + unitDirs : library + ";" + unitDirs;
  if (project) path = rtl::ExcludeTrailingPathDelimiter(rtl::ExtractFilePath(project->GetFileName())) + ";" + path;
  path = ReplaceMacro(path, kBuild.rootMacro, rootDir);

  std::vector<std::string> folders;
  for (const std::string& entry : rtl::SplitPathList(path)) folders.push_back(SearchFolderOf(entry));
  return folders;
}

std::string IdeRootDir() {
  return rtl::ExcludeTrailingPathDelimiter(
      rtl::ExtractFilePath(rtl::ExcludeTrailingPathDelimiter(rtl::ExtractFilePath(vcl::Application->ExeName()))));
}

std::vector<std::string> CommaListEntries(const std::string& commaList) {
  rtl::TStringList list;
  list.SetCommaText(commaList);
  return ListEntries(list);
}

std::vector<std::string> ListEntries(const rtl::TStringList& list) {
  std::vector<std::string> entries;
  entries.reserve(static_cast<std::size_t>(list.Count()));
  for (int i = 0; i < list.Count(); ++i) entries.push_back(list[i]);
  return entries;
}

std::vector<std::string> KindExtensions(const TSearchKind& kind) {
  if (kind.Extensions != nullptr) return CommaListEntries(kind.Extensions);
  // Settings that cannot be read at all leave the search the default extensions, as the IDE
  // goes on without them; a value of another type fails the search.
  try {
    return CommaListEntries(ReadFindExtensions());
  } catch (const ESettingsUnreadable&) {
    return CommaListEntries(kDefaultFindExtensions);
  }
}

TSearchSteering SteeringOf(const TSearchKind& kind, std::vector<std::string> folders,
                           std::vector<std::string> extensions) {
  return {std::move(folders), kind.SearchSubDirs, std::move(extensions), kind.KeepExtension, kind.ListsProjectFile};
}

TSearchPlan IdeSearchPlan(const TSearchKind& kind, const std::optional<std::string>& extensions) {
  return PlanSearch([&] {
    std::vector<std::string> folders = IdeSearchFolders(kind.IncludeBrowsingPath, IdeRootDir());
    return SteeringOf(kind, std::move(folders), extensions ? CommaListEntries(*extensions) : KindExtensions(kind));
  });
}

} // namespace vantor::inline VANTOR_BUILD_NS
