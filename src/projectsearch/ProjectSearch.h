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
// Lazarus's project, package and group files, which Find Project finds after those of the
// kind unless the setting FindLazarusProjects is 0.
inline constexpr const char* kLazarusProjectExtensions = ".lpi,.lpk,.lpg";

// The extensions Find Project looks for: the kind's, then Lazarus's where the setting asks
// for them (as where the settings cannot be read at all); rtl::ERegistryException for a
// setting that is no integer.
std::vector<std::string> ProjectSearchExtensions();

// The builds whose Find Project does not descend into sub-directories offer to add a
// directory's sub-directories with it instead, in the Projects Paths dialog.
inline constexpr bool kOffersSubDirs = !kBuild.projectSearchDescends;

// The folders of a ProjectSearchPath (a comma list), in its order, each ending with '/'.
std::vector<std::string> ProjectSearchFolders(const std::string& projectSearchPath);

// Find Project's search over folders, as its dialog plans it.
TSearchPlan ProjectSearchPlan(std::vector<std::string> folders);

} // namespace vantor::inline VANTOR_BUILD_NS
