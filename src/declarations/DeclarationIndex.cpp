/*
 * Indexes what a list of unit files declares and answers name queries on it. Build runs three
 * parallel passes: it takes file states and asks the cache, checks the include files of cached
 * units, then reuses or reads each unit. A last loop on the calling thread gathers the results in
 * list order. Queries walk FUnits or, after PrepareLookups, the name table, whose refs are
 * positions in FUnits and so hold only until the next Build.
 */
#include "declarations/DeclarationIndex.h"

#include "declarations/DeclarationCache.h"
#include "rtl/FileText.h"
#include "rtl/Parts.h"
#include "rtl/TextCase.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

namespace declarations {
namespace {

// What one file of the list came to.
struct TUnitRead {
  std::optional<TCachedUnit> Unit;
  std::string Failure;
  // Stays false for a unit copied from the cache, so that Build neither counts it nor puts it
  // back.
  bool Read = false;
};

TFileState StateOf(const std::string& file) {
  const rtl::TFileStamp stamp = rtl::FileStampOf(file);
  return {stamp.size, stamp.modifiedNs};
}

// An rtl::Exception becomes text in the result instead of leaving the worker thread, so one
// unreadable file does not end the pass.
TUnitRead ReadUnit(const std::string& file, const TIncludeFiles* includes, const TFileState& state) {
  TUnitRead result;
  try {
    TCachedUnit unit{state, {}, std::make_shared<const TUnitDeclarations>(ReadUnitFile(file, includes)), {}, nullptr};
    for (const std::string& source : unit.Declarations->Sources)
      unit.SourceStates.push_back(StateOf(source));
    result.Unit = std::move(unit);
    result.Read = true;
  } catch (const rtl::Exception& e) {
    result.Failure = e.Message();
  }
  return result;
}

// Runs work(i) for each i below count on up to parts threads.
template <class Work> void RunEach(std::size_t count, std::size_t parts, const Work& work) {
  // Each increment hands an index to one thread alone, so work(i) can write element i without a
  // lock.
  std::atomic<std::size_t> next{0};
  rtl::RunParts(parts, [&](std::size_t) {
    for (std::size_t i = next++; i < count; i = next++)
      work(i);
  });
}

} // namespace

void TDeclarationIndex::Build(const std::vector<std::string>& files, const TIncludeFiles* includes,
                              TDeclarationCache* cache, int threads) {
  FUnits.clear();
  FByName.clear();
  FLookupsPrepared = false;
  FUnreadable.clear();
  FFilesRead = 0;

  // hardware_concurrency may return 0; at least 1 keeps the upper bound of the clamp from falling
  // below its lower one.
  const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t wanted = threads > 0 ? static_cast<std::size_t>(threads) : processors;
  // A thread for fewer than a few dozen files costs more than it saves.
  const std::size_t parts = std::clamp<std::size_t>(files.size() / 32, 1, wanted);

  // Each file's state is taken before it is read: a file changed while it is read is read
  // again next time.
  std::vector<TFileState> states(files.size());
  std::vector<const TCachedUnit*> stored(files.size(), nullptr);
  // FindUnit is called from several threads here, while Put waits for the final loop, after the
  // last use of the stored pointers.
  RunEach(files.size(), parts, [&](std::size_t i) {
    states[i] = StateOf(files[i]);
    if (cache != nullptr)
      stored[i] = cache->FindUnit(files[i], states[i]);
  });

  // Include files that many units share are looked at once; one that is missing has no state.
  std::unordered_map<std::string, std::optional<TFileState>> sourceStates;
  for (const TCachedUnit* unit : stored)
    if (unit != nullptr)
      for (const std::string& source : unit->Declarations->Sources)
        sourceStates.try_emplace(source);
  // RunEach needs positions, which the map lacks. Pointers to its entries stay valid, as nothing
  // is inserted any more, and each thread writes only its own entry.
  std::vector<std::pair<const std::string, std::optional<TFileState>>*> sources;
  sources.reserve(sourceStates.size());
  for (auto& entry : sourceStates)
    sources.push_back(&entry);
  // With 100 include files and 8 threads wanted, 100 / 32 gives 3 threads; 10 files give 0, raised
  // to 1.
  RunEach(sources.size(), std::clamp<std::size_t>(sources.size() / 32, 1, wanted), [&](std::size_t i) {
    const rtl::TFileStamp stamp = rtl::FileStampOf(sources[i]->first);
    if (stamp.exists)
      sources[i]->second = TFileState{stamp.size, stamp.modifiedNs};
  });

  std::vector<TUnitRead> reads(files.size());
  RunEach(files.size(), parts, [&](std::size_t i) {
    if (const TCachedUnit* unit = stored[i]) {
      const std::vector<std::string>& unitSources = unit->Declarations->Sources;
      bool unchanged = true;
      // A missing include file has an empty state, which equals no stored one, so its unit is read
      // again.
      for (std::size_t s = 0; s < unitSources.size() && unchanged; ++s)
        unchanged = sourceStates.at(unitSources[s]) == unit->SourceStates[s];
      if (unchanged) {
        reads[i].Unit = *unit;
        return;
      }
    }
    reads[i] = ReadUnit(files[i], includes, states[i]);
  });

  FUnits.reserve(files.size());
  // Unreadable files get no entry, so unit numbers can lag behind list positions: with the second
  // of three files unreadable, the third becomes unit 1.
  for (std::size_t i = 0; i < files.size(); ++i) {
    TUnitRead& read = reads[i];
    if (!read.Unit) {
      FUnreadable.push_back({files[i], std::move(read.Failure)});
      continue;
    }
    if (read.Read)
      ++FFilesRead;
    if (cache != nullptr && read.Read)
      cache->Put(files[i], *read.Unit);
    FUnits.push_back({files[i], read.Unit->Declarations});
  }
}

// The ref must come from the current FUnits. The strings are copied, so a site outlives the next
// Build.
TDeclarationSite TDeclarationIndex::SiteOf(TDeclarationRef ref) const {
  const TUnitEntry& unit = FUnits[ref.Unit];
  const TDeclaration& declaration = unit.Declarations->Declarations[ref.Declaration];
  const std::string& file = declaration.Source == 0 ? unit.File : unit.Declarations->Sources[declaration.Source - 1];
  return {unit.Declarations->Unit, file, declaration.Name, declaration.Kind, declaration.Line, unit.File};
}

// Walking units and then declarations in rising order keeps each name's refs grouped by unit,
// which Lookup needs to drop repeats. Call it again after each Build, which clears the table.
void TDeclarationIndex::PrepareLookups() {
  FByName.clear();
  for (std::uint32_t u = 0; u < FUnits.size(); ++u) {
    const std::vector<TDeclaration>& declarations = FUnits[u].Declarations->Declarations;
    for (std::uint32_t d = 0; d < declarations.size(); ++d)
      FByName[rtl::UpperCase(declarations[d].Name)].push_back({u, d});
  }
  FLookupsPrepared = true;
}

std::vector<TDeclarationSite> TDeclarationIndex::Lookup(std::string_view identifier) const {
  std::vector<TDeclarationSite> sites;
  // Refs come in the order of the units and of their text: an overload's second
  // declaration follows its first, and only the first is listed.
  if (FLookupsPrepared) {
    const auto found = FByName.find(rtl::UpperCase(identifier));
    if (found == FByName.end())
      return sites;
    // Stands for no unit yet, so the first ref passes. Refs {0,4}, {0,7}, {2,1} give two sites,
    // from units 0 and 2.
    std::uint32_t lastUnit = UINT32_MAX;
    for (const TDeclarationRef ref : found->second) {
      if (ref.Unit == lastUnit)
        continue;
      lastUnit = ref.Unit;
      sites.push_back(SiteOf(ref));
    }
    return sites;
  }
  for (std::uint32_t u = 0; u < FUnits.size(); ++u) {
    const std::vector<TDeclaration>& declarations = FUnits[u].Declarations->Declarations;
    for (std::uint32_t d = 0; d < declarations.size(); ++d) {
      if (declarations[d].Name.size() == identifier.size() && rtl::SameText(declarations[d].Name, identifier)) {
        sites.push_back(SiteOf({u, d}));
        break;
      }
    }
  }
  return sites;
}

// Each site is a temporary, so visit must copy what it wants to keep.
void TDeclarationIndex::ForEachDeclaration(const std::function<void(const TDeclarationSite&)>& visit) const {
  for (std::uint32_t u = 0; u < FUnits.size(); ++u)
    for (std::uint32_t d = 0; d < FUnits[u].Declarations->Declarations.size(); ++d)
      visit(SiteOf({u, d}));
}

} // namespace declarations
