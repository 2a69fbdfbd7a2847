#pragma once

#include "unitsearch/LargeArrays.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantor {

// The names a search dialog lists, each with the file it was found as (a folder that ends
// with '/' and a file name). Entries are kept in rtl::CompareText order: ASCII letters
// compare without case, every other byte as itself, unsigned. Names that differ only in
// ASCII case are one entry, the first one added. A name may hold any bytes.
//
// The store has no lock of its own: the search thread adds and the dialog filters and
// reads under the dialog's lock. Even const reads are not safe from two threads at once
// without that lock: reads put the entries added since in order, index look-ups rebuild a
// cache, and Filter reuses scratch memory and rebuilds the character sets of the chunks that
// changed.
// Views from NameOf stay valid while later entries are added, up to Clear, so a row
// painted from a view needs no copy.
//
// An Add appends the entry and looks its name up in a hash of the names, whatever the store
// holds; the entries are put in order by the first read that needs the order (Name and Path
// by index, IndexOf, Filter, PrepareFilter), which sorts those added since in bulk when they
// are many and inserts them one by one when they are few, so a read after a few Adds costs
// about those Adds. Count, NameOf, PathOf and FindId need no order. A Filter reads each name
// at most once, and for most short texts only a few of them. Name and Path by index search a
// count per chunk, recounted by the first index read after an Add.
// Index out of range, an id the store did not give, and a name or file name of more than
// 1 GiB raise rtl::Exception.
class TNameStore {
public:
  // Ids are dense, 0..Count()-1 in order of addition, and stable until Clear.
  using TEntryId = std::uint32_t;

  TNameStore();
  ~TNameStore();
  TNameStore(const TNameStore&) = delete;
  TNameStore& operator=(const TNameStore&) = delete;

  // Adds the file folder+fileName under name; false, and nothing changes, when an entry of
  // an equal name is held.
  bool Add(std::string_view name, std::string_view fileName, std::string_view folder);
  int Count() const;
  void Clear();

  // In store order, index 0..Count()-1.
  std::string Name(int index) const;
  std::string Path(int index) const; // folder + file name
  // The index of the entry of that name (ASCII case ignored), -1 for none.
  int IndexOf(std::string_view name) const;

  std::string_view NameOf(TEntryId id) const; // valid until Clear
  std::string PathOf(TEntryId id) const;
  // The id of the entry of that name (ASCII case ignored); false for none.
  bool FindId(std::string_view name, TEntryId& id) const;

  // The ids of the entries whose names contain text (ASCII case ignored), in store order,
  // into matches (replaced; its memory is kept for the next call). Returns the position in
  // matches of the first entry whose name begins with text, or -1. Empty text, and text
  // that holds a NUL byte, match nothing.
  int Filter(std::string_view text, std::vector<TEntryId>& matches) const;
  // Does now what the next Filter would do first for the names added since the last one
  // (their sorting, and a pass over the chunks they changed), so that a search can pay for
  // it at its end rather than the user's first keystroke.
  void PrepareFilter() const;

private:
  struct TEntry;
  struct TChunk;
  struct TChunkRef {
    std::uint64_t Key; // the chunk's first name's first 8 folded bytes, big-endian
    std::unique_ptr<TChunk> Chunk;
  };

  const TEntry& EntryAt(int index) const;
  const TEntry& EntryOf(TEntryId id) const;
  std::string PathOfEntry(const TEntry& entry) const;
  // The chunk that holds the folded name or would take it.
  std::size_t ChunkFor(std::string_view folded) const;
  // Whether the name is held, and where.
  bool Locate(std::string_view name, std::size_t& chunk, std::size_t& slot) const;
  const char* StoreText(std::string_view name, std::string_view fileTail);
  std::uint32_t InternFolder(std::string_view folder);
  // The hash's slot that holds the folded name's entry, or the empty slot where it would go.
  std::size_t HashSlotOf(std::string_view folded, std::uint64_t hash) const;
  void GrowHash();
  // Puts the entries added since the last read in order into the chunks.
  void Settle() const;
  // Put the entries from FSettled to end into the chunks, one by one or sorted and merged.
  void InsertEach(std::size_t end) const;
  void MergeSorted(std::size_t end) const;
  // Moves the upper half of a chunk into a new one after it; gives the entries that stay.
  std::size_t SplitChunk(std::size_t chunk) const;
  void UpdateRanks() const;

  std::vector<TEntry, TLargeArrayAllocator<TEntry>> FEntries; // by id
  // The chunks, in name order, hold the entries before FSettled; the later ones wait for a
  // read that needs the order.
  mutable std::vector<TChunkRef> FChunks;
  mutable std::size_t FSettled = 0;
  // The hash of the folded names by open addressing: a slot holds a name's hash's upper 32
  // bits and its id + 1, 0 when empty; the upper bits also choose the first slot.
  std::vector<std::uint64_t, TLargeArrayAllocator<std::uint64_t>> FHash;
  std::vector<std::unique_ptr<char[], TLargeFree>> FBlocks; // the names' and file names' bytes
  char* FBlockNext = nullptr;
  std::size_t FBlockLeft = 0;
  std::deque<std::string> FFolders; // never moved, so the index's keys can view them
  std::unordered_map<std::string_view, std::uint32_t> FFolderIndex;
  std::uint32_t FLastFolder = 0;
  std::string FFolded;             // Add's scratch
  mutable std::string FFoldedText; // the look-ups', the sorting's and Filter's scratch
  // FRankBefore[c] is the number of entries in the chunks before chunk c.
  mutable std::vector<int> FRankBefore;
  mutable bool FRanksStale = false;
  mutable bool FSetsStale = false; // some chunk's character sets wait to be rebuilt
};

// The paths of a store's entries in its order: FPaths[i] is the path of FNames[i], so
// code that reads two parallel lists reads one store.
class TStorePaths {
public:
  explicit TStorePaths(const TNameStore& store) : FStore(store) {}
  int Count() const { return FStore.Count(); }
  std::string operator[](int index) const { return FStore.Path(index); }

private:
  const TNameStore& FStore;
};

} // namespace vantor
