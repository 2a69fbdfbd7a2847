#include "projectsearch/ProjectSearch.h"

#include "rtl/Paths.h"
#include "settings/uSettings.h"

namespace vantor::inline VANTOR_BUILD_NS {

std::vector<std::string> ProjectSearchFolders(const std::string& projectSearchPath) {
  std::vector<std::string> folders;
  for (const std::string& entry : CommaListEntries(projectSearchPath)) {
    // An empty entry ("a,,b", or "" in quotes) is no folder: with its separator added it
    // would be the root, and the descent would walk the whole file system.
    if (entry.empty()) continue;
    folders.push_back(rtl::IncludeTrailingPathDelimiter(entry));
  }
  return folders;
}

std::vector<std::string> ProjectSearchExtensions() {
  std::vector<std::string> extensions = KindExtensions(kFindProjectSearch);
  bool lazarus = true;
  try {
    lazarus = ReadFindLazarusProjects();
  } catch (const ESettingsUnreadable&) {
  }
  if (lazarus)
    for (std::string& extension : CommaListEntries(kLazarusProjectExtensions)) extensions.push_back(std::move(extension));
  return extensions;
}

TSearchPlan ProjectSearchPlan(std::vector<std::string> folders) {
  return PlanSearch([&] { return SteeringOf(kFindProjectSearch, std::move(folders), ProjectSearchExtensions()); });
}

} // namespace vantor::inline VANTOR_BUILD_NS
