#pragma once

#include "declarations/UnitDeclarations.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace declarations {

// What a unit file was read as, with the size and modification time it had then.
struct TFileState {
  std::int64_t Size = 0;
  std::int64_t ModifiedNs = 0;
  friend bool operator==(const TFileState&, const TFileState&) = default;
};

// What a unit file was read as, with the state it and each of its include files
// (Declarations.Sources) had then.
struct TCachedUnit {
  TFileState State;
  std::vector<TFileState> SourceStates;
  std::shared_ptr<const TUnitDeclarations> Declarations; // never null; shared with the index
  // A unit loaded for one identifier that it does not declare keeps its declarations as
  // stored (their count, then each), unread, in the loaded bytes that Bytes keeps: they are
  // written back as they came. Empty otherwise, when Declarations holds them all.
  std::string_view StoredDeclarations;
  std::shared_ptr<const void> Bytes;
};

// The declarations read from unit files on an earlier run, by each file's full path: a
// file whose size and modification time are those stored, as are its include files', need
// not be read again.
class TDeclarationCache {
public:
  // What the file holds; a file that is missing, of another version of the format, cut
  // short or not one at all gives an empty cache: any bytes are taken without harm.
  // With an identifier, only the units that declare it (ASCII case ignored) have their
  // declarations read: the others come with none, which a look-up of that identifier does
  // not miss, and are saved as they were.
  void Load(const std::string& fileName, std::string_view identifier = {});
  // Replaces the file's bytes at once (the careful writer), making its folder where
  // missing. Throws rtl::EFileWriteError when it cannot be written.
  void Save(const std::string& fileName) const;

  // The bytes of the format; an empty cache for bytes that are not one.
  std::string Encode() const;
  void Decode(const std::string& bytes, std::string_view identifier = {});

  // What the file was read as, if it and its include files are as they were then.
  const TCachedUnit* Find(const std::string& path, const TFileState& state) const;
  // What the file was read as, if it is as it was then; its include files are the caller's
  // to check (SourceStates), as an index that reads many units checks each shared one once.
  const TCachedUnit* FindUnit(const std::string& path, const TFileState& state) const;
  void Put(const std::string& path, TCachedUnit unit) { FUnits[path] = std::move(unit); }
  std::size_t Count() const { return FUnits.size(); }

private:
  void DecodeKept(std::string_view bytes, const std::shared_ptr<const void>& kept, std::string_view identifier);

  std::unordered_map<std::string, TCachedUnit> FUnits;
};

// $XDG_CACHE_HOME/tolvane/declarations.cache, with ~/.cache in place of XDG_CACHE_HOME when
// that is unset or not an absolute path; empty when there is no home folder to tell.
std::string DefaultDeclarationCacheFile();

} // namespace declarations
