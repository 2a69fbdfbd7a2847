#pragma once

#include "VantorBuild.h"
#include "declarations/DeclarationIndex.h"
#include "unitsearch/FoundFiles.h"
#include "unitsearch/SearchPlans.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What tolvane declares reads, for every command that looks up what units declare.
namespace vantor::inline VANTOR_BUILD_NS {

// The folders of Find Unit, the library path's and the browsing path's, for unit sources and
// the include files they name; each file listed with its extension, so that the units and
// the include files of one name are both found.
inline constexpr TSearchKind kDeclarationSearch{"Declarations", ".pas,.pp,.inc", true, false, true, false, false};

// The files of a search of kDeclarationSearch in the order it came to them, split into units
// (the first of a name, its extension aside, winning, as in the Add Unit dialog) and include
// files.
struct TSearchedUnits {
  std::vector<std::string> Units;
  declarations::TIncludeFiles Includes;
};
TSearchedUnits SplitSearched(const TFoundFiles& found);

// The index of the units, with the cache of declarations.DefaultDeclarationCacheFile, which
// spares reading the files that did not change; a cache that cannot be written is told on
// standard error, and the index stands. With an identifier, the index serves only look-ups of
// it: the units that do not declare it come from the cache with no declarations.
declarations::TDeclarationIndex IndexOfSearched(const TSearchedUnits& searched, std::optional<int> threads,
                                                std::string_view identifier = {});

} // namespace vantor::inline VANTOR_BUILD_NS
