#pragma once

#include "VantorBuild.h"
#include "rtl/StringList.h"
#include "unitsearch/SearchRun.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantor::inline VANTOR_BUILD_NS {

// What tells the searches of Find Unit, Add Unit and Find Project apart, besides their
// folders. The dialogs' operations give these values; a search without a dialog takes them
// from here.
struct TSearchKind {
  const char* Title;
  const char* Extensions;   // a comma list; null: the setting FindExtensions
  bool IncludeBrowsingPath; // the IDE's browsing path is searched after its library path
  bool SearchSubDirs;       // the folders below are searched too, where the build descends
  bool KeepExtension;       // a file is listed by its name with its extension
  bool ListsProjectFile;    // the active project's own file is listed after the folders
  bool AcceptTypedName;     // OK gives back a typed text that selects no entry
};

inline constexpr TSearchKind kFindUnitSearch{"Find Unit", nullptr, true, false, true, true, false};
inline constexpr TSearchKind kAddUnitSearch{"Add Unit", ".pas,.pp,.dcu,.ppu", false, false, false, false, true};

// The caption of the box that tells a failed search, in every search dialog.
inline constexpr const char* kSearchFailedCaption = "Find Unit Thread";

// What steers one search: what the dialogs' operations give, in the order they are asked.
struct TSearchSteering {
  std::vector<std::string> Folders;    // in search order, each ending with '/'
  bool SubFolders = false;
  std::vector<std::string> Extensions; // with their full stops, in any case and order
  bool KeepExtension = true;
  bool ListsProjectFile = true;
};

// The plan of the search that steer gives (called here, on the thread that may ask the IDE):
// its extensions lower case and sorted, its sub-folders only where the build descends, and
// the active project's modules and file. An rtl::Exception on the way becomes the plan's
// Failure, which its run raises.
TSearchPlan PlanSearch(const std::function<TSearchSteering()>& steer);

// The IDE's folders that Find Unit and Add Unit search, in order: the active project's
// folder, the library path (the environment option, then the IDE's library key where the
// build has one), the browsing path likewise where included, the project's UnitDir. The
// root macro is replaced by rootDir, relative folders are taken from the current folder,
// empty entries are skipped and each folder ends with '/'; an entry that ends with "/*" or
// "/**" keeps it after its folder's '/', for the run to expand (TSearchPlan::Folders).
std::vector<std::string> IdeSearchFolders(bool includeBrowsingPath, const std::string& rootDir);
// The IDE's root folder, which its search paths' root macro stands for: the folder that
// holds the folder of its program, without a trailing '/'.
std::string IdeRootDir();

// The extensions a search of that kind looks for: its own, or the setting FindExtensions (its
// default where the settings cannot be read at all; rtl::ERegistryException for a value of
// another type).
std::vector<std::string> KindExtensions(const TSearchKind& kind);
// The entries of a comma list (".pas,.inc"), and of a string list, in order.
std::vector<std::string> CommaListEntries(const std::string& commaList);
std::vector<std::string> ListEntries(const rtl::TStringList& list);
// A search of that kind steered over folders for extensions.
TSearchSteering SteeringOf(const TSearchKind& kind, std::vector<std::string> folders,
                           std::vector<std::string> extensions);

// The search of that kind over the IDE's folders, as its dialog plans it; extensions (a
// comma list) in place of the kind's, where given.
TSearchPlan IdeSearchPlan(const TSearchKind& kind, const std::optional<std::string>& extensions = std::nullopt);

} // namespace vantor::inline VANTOR_BUILD_NS
