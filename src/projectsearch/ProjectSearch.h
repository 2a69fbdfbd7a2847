#pragma once

#include "VantorBuild.h"
#include "unitsearch/SearchPlans.h"
#include "unitsearch/SearchRun.h"

#include <string>
#include <vector>

namespace vantor::inline VANTOR_BUILD_NS {

// Find Project's search: project, group and package files in the user's own list of
// project folders (the setting ProjectSearchPath) and, where the build descends, in every
// folder below them.
inline constexpr TSearchKind kFindProjectSearch{"Find Project", ".dpr,.bpg,.dpk", true, true, true, true, false};

// The builds whose Find Project does not descend into sub-directories offer to add a
// directory's sub-directories with it instead, in the Projects Paths dialog.
inline constexpr bool kOffersSubDirs = !kBuild.projectSearchDescends;

// The folders of a ProjectSearchPath (a comma list), in its order, each ending with '/'.
std::vector<std::string> ProjectSearchFolders(const std::string& projectSearchPath);

// Find Project's search over folders, as its dialog plans it.
TSearchPlan ProjectSearchPlan(std::vector<std::string> folders);

} // namespace vantor::inline VANTOR_BUILD_NS
