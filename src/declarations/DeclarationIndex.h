#pragma once

#include "declarations/UnitDeclarations.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace declarations {

class TDeclarationCache;

// One declaration of an identifier, where it stands.
struct TDeclarationSite {
  std::string Unit; // the unit's name as its heading gives it
  std::string File; // the full path of the file that declares it: the unit's, or an include file's
  std::string Name; // the identifier as spelled there
  TDeclarationKind Kind;
  std::int32_t Line;
  std::string UnitFile; // the full path of the unit's file
};

// A file of the list that could not be read, and why.
struct TUnreadableUnit {
  std::string File;
  std::string Reason;
};

// What the units of a list of files declare, in the list's order (a search's, the unit that
// wins first): built once and asked many times, as a session that answers look-ups keeps it.
class TDeclarationIndex {
public:
  // Reads every file of the list (ReadUnitFile, with includes) on up to threads threads (0:
  // as many as the machine has processors), each unit file taken from cache instead where
  // it and its include files have the size and modification time stored there, and puts
  // what it read into cache. A file that cannot be read is noted (UnreadableUnits) and
  // passed over.
  void Build(const std::vector<std::string>& files, const TIncludeFiles* includes = nullptr,
             TDeclarationCache* cache = nullptr, int threads = 0);

  // The units that declare the identifier (ASCII case ignored), one site each (its first
  // declaration there), in the order of the list. Reads every declaration, unless
  // PrepareLookups made the table of names.
  std::vector<TDeclarationSite> Lookup(std::string_view identifier) const;
  // Makes the table of names that each later Lookup takes, for a session that asks many
  // times; a single look-up costs less without it. Lookups may run at once on several
  // threads once it returns.
  void PrepareLookups();
  // Every declaration of every unit, in the order of the list and of each unit's text.
  void ForEachDeclaration(const std::function<void(const TDeclarationSite&)>& visit) const;

  std::size_t UnitCount() const { return FUnits.size(); }
  // How many files the last Build read rather than took from the cache.
  std::size_t FilesRead() const { return FFilesRead; }
  const std::vector<TUnreadableUnit>& UnreadableUnits() const { return FUnreadable; }

private:
  struct TUnitEntry {
    std::string File;
    std::shared_ptr<const TUnitDeclarations> Declarations;
  };
  struct TDeclarationRef {
    std::uint32_t Unit;
    std::uint32_t Declaration;
  };

  TDeclarationSite SiteOf(TDeclarationRef ref) const;

  std::vector<TUnitEntry> FUnits;
  std::unordered_map<std::string, std::vector<TDeclarationRef>> FByName; // upper case
  bool FLookupsPrepared = false;
  std::vector<TUnreadableUnit> FUnreadable;
  std::size_t FFilesRead = 0;
};

} // namespace declarations
