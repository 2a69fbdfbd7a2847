#include "unitsearch/NameStore.h"

#include "rtl/Exceptions.h"
#include "rtl/TextCase.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Design note. The store is a list of sorted chunks, the leaves of a B-tree without its
// inner levels: each chunk holds up to kMaxChunkEntries entries as their names folded to
// lower case and joined by NUL bytes in one string, where each name starts, and the
// entries' ids. Folding to lower case makes the folded bytes' unsigned order
// rtl::CompareText's order, so names are compared with memcmp. The chunk index holds each
// chunk's first 8 folded bytes as a number, so finding a name's chunk reads chunks only
// where those bytes tie. An Add costs two binary searches and moves at most one chunk's
// bytes; a full chunk splits in two before it takes the name.
//
// Filter passes once over each chunk's folded bytes, in chunk order. Candidates are the
// places where the text's first and last bytes both stand, 16 places at a time (64 where no
// match is near), and only they are compared whole; the text holds no NUL, so no match spans
// two names, and after a match the search goes on at the next name. Its cost is the folded
// bytes plus the matches. A million unit names fold to some 16 MB, more than the caches
// hold, so the pass runs at about the speed memory delivers; each chunk is a short stream
// that the hardware would start fetching only after its first misses, so the next chunk is
// asked for while one is searched. The caller's result vector is the scratch memory that
// calls reuse. (Reading 64-byte windows and taking names without a branch measured slower.)
//
// What chunks move must not be what the dialog paints: the names as given, the file names
// and the folders sit apart, by id. Names and file names are copied into fixed-size blocks
// that never move, so views of them stay valid until Clear; a file name shares its first
// bytes with the name where they agree (a key is usually the file name or its stem), and a
// folder is held once, entries giving its index.
//
// Chunk size: an insert moves half a chunk on average, and the filter pays for each chunk
// it starts. 256 entries of unit-like names make a chunk of some 4 KB. Measured with a
// million names (bench/name_store_bench): 128 entries made a filter up to 1.4 times as
// slow; 512 and 1024 made filling 1.4 and 1.8 times as slow for a filter at most a tenth
// faster. kMaxChunkBytes keeps a chunk of unusually long names as cheap to move.

namespace vantor::inline VANTOR_BUILD_NS {
namespace {

constexpr std::size_t kMaxChunkEntries = 256;
constexpr std::size_t kMaxChunkBytes = 16 * 1024;
constexpr std::size_t kNameBlockSize = 64 * 1024;
// Keeps every chunk's byte offsets within 32 bits.
constexpr std::size_t kMaxNameBytes = std::size_t{1} << 30;

void FoldInto(std::string& folded, std::string_view text) {
  folded.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) folded[i] = rtl::AsciiLowerChar(text[i]);
}

// Unsigned byte order, a prefix first: CompareText's order on folded names.
int CompareFolded(std::string_view a, std::string_view b) {
  const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The first 8 bytes of a folded name as a number: a smaller key is a smaller name, so the
// chunk index is searched without reading the chunks.
std::uint64_t KeyOf(std::string_view folded) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) key = key << 8 | (i < folded.size() ? static_cast<unsigned char>(folded[i]) : 0u);
  return key;
}

void Prefetch(const void* bytes, std::size_t size) {
  const char* p = static_cast<const char*>(bytes);
  for (std::size_t at = 0; at < size; at += 64) __builtin_prefetch(p + at);
}

// Filter's substring search, made for many short haystacks (see the design note).
class TTextFinder {
public:
  explicit TTextFinder(std::string_view text) : FText(text.data()), FSize(text.size()) {
#if defined(__SSE2__)
    FFirst = _mm_set1_epi8(text.front());
    FLast = _mm_set1_epi8(text.back());
#endif
  }

  // The first place at or after from where the text stands in bytes[0, size), or npos.
  std::size_t Find(const char* bytes, std::size_t from, std::size_t size) const {
    const std::size_t m = FSize;
    if (size < m) return npos;
#if defined(__SSE2__)
    // A match close to from is looked for 16 places at a time; after that, 64 places are
    // looked at together before any of them is looked at closely.
    if (from + m + 15 <= size) {
      const std::size_t at = Confirmed(bytes, from, Mask(Candidates(bytes, from)));
      if (at != npos) return at;
      from += 16;
    }
    for (; from + m + 63 <= size; from += 64) {
      const __m128i c0 = Candidates(bytes, from), c1 = Candidates(bytes, from + 16);
      const __m128i c2 = Candidates(bytes, from + 32), c3 = Candidates(bytes, from + 48);
      if (Mask(_mm_or_si128(_mm_or_si128(c0, c1), _mm_or_si128(c2, c3))) == 0) continue;
      for (const auto& [offset, block] : {std::pair{0, c0}, std::pair{16, c1}, std::pair{32, c2}, std::pair{48, c3}}) {
        const std::size_t at = Confirmed(bytes, from + offset, Mask(block));
        if (at != npos) return at;
      }
    }
    for (; from + m + 15 <= size; from += 16) {
      const std::size_t at = Confirmed(bytes, from, Mask(Candidates(bytes, from)));
      if (at != npos) return at;
    }
#endif
    for (; from + m <= size; ++from)
      if (bytes[from] == FText[0] && std::memcmp(bytes + from + 1, FText + 1, m - 1) == 0) return from;
    return npos;
  }

  static constexpr std::size_t npos = std::string_view::npos;

private:
#if defined(__SSE2__)
  __m128i Candidates(const char* bytes, std::size_t at) const {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + FSize - 1));
    return _mm_and_si128(_mm_cmpeq_epi8(first, FFirst), _mm_cmpeq_epi8(last, FLast));
  }
  static unsigned Mask(__m128i block) { return static_cast<unsigned>(_mm_movemask_epi8(block)); }
  std::size_t Confirmed(const char* bytes, std::size_t at, unsigned mask) const {
    for (; mask != 0; mask &= mask - 1) {
      const std::size_t place = at + static_cast<std::size_t>(__builtin_ctz(mask));
      if (FSize <= 2 || std::memcmp(bytes + place + 1, FText + 1, FSize - 2) == 0) return place;
    }
    return npos;
  }
#endif

  const char* FText;
  std::size_t FSize;
#if defined(__SSE2__)
  __m128i FFirst, FLast;
#endif
};

[[noreturn]] void RaiseIndex(long long index) {
  throw rtl::Exception("List index out of bounds (" + std::to_string(index) + ")");
}

} // namespace

struct TNameStore::TEntry {
  const char* Text;         // the name, then the file name's tail
  std::uint32_t NameLength;
  std::uint32_t FileShared; // the file name's first bytes, taken from the name
  std::uint32_t FileTail;   // the rest of the file name, after the name in Text
  std::uint32_t Folder;
};

struct TNameStore::TChunk {
  std::size_t Count = 0;
  std::string Folded; // the folded names, each followed by NUL
  std::array<std::uint32_t, kMaxChunkEntries + 1> Starts{}; // of each name in Folded, then Folded's size
  std::array<TEntryId, kMaxChunkEntries> Ids{};

  std::string_view FoldedName(std::size_t slot) const {
    return {Folded.data() + Starts[slot], Starts[slot + 1] - Starts[slot] - 1};
  }
  // The first slot whose name does not sort before folded.
  std::size_t LowerBound(std::string_view folded) const {
    std::size_t low = 0, high = Count;
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (CompareFolded(FoldedName(middle), folded) < 0) low = middle + 1;
      else high = middle;
    }
    return low;
  }
  // Whether a name of that many folded bytes (with its NUL) must wait for a split.
  bool Full(std::size_t length) const {
    return Count == kMaxChunkEntries || (Count > 1 && Folded.size() + length > kMaxChunkBytes);
  }
  // The caller has made room: the chunk is not full and Folded has the capacity.
  void Insert(std::size_t slot, std::string_view folded, TEntryId id) {
    const std::uint32_t at = Starts[slot];
    const std::uint32_t length = static_cast<std::uint32_t>(folded.size() + 1);
    Folded.insert(at, length, '\0');
    std::memcpy(Folded.data() + at, folded.data(), folded.size());
    for (std::size_t i = Count + 1; i > slot; --i) Starts[i] = Starts[i - 1] + length;
    std::copy_backward(Ids.data() + slot, Ids.data() + Count, Ids.data() + Count + 1);
    Ids[slot] = id;
    ++Count;
  }
};

TNameStore::TNameStore() = default;
TNameStore::~TNameStore() = default;

int TNameStore::Count() const { return static_cast<int>(FEntries.size()); }

void TNameStore::Clear() {
  // Gives the memory back too, which clear() alone would keep.
  FEntries = decltype(FEntries)();
  FChunks = decltype(FChunks)();
  FBlocks = decltype(FBlocks)();
  FBlockNext = nullptr;
  FBlockLeft = 0;
  FFolderIndex = decltype(FFolderIndex)();
  FFolders = decltype(FFolders)();
  FLastFolder = 0;
  FRankBefore = decltype(FRankBefore)();
  FRanksStale = false;
}

std::size_t TNameStore::ChunkFor(std::string_view folded) const {
  // The last chunk whose first name does not sort after folded; the first chunk for a
  // name before all. Keys decide but for the chunks whose key ties with the name's.
  const auto tied = std::ranges::equal_range(FChunks, KeyOf(folded), {}, &TChunkRef::Key);
  std::size_t low = static_cast<std::size_t>(tied.begin() - FChunks.begin());
  std::size_t high = static_cast<std::size_t>(tied.end() - FChunks.begin());
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (CompareFolded(FChunks[middle].Chunk->FoldedName(0), folded) <= 0) low = middle + 1;
    else high = middle;
  }
  const std::size_t chunk = low == 0 ? 0 : low - 1;
  // The chunk's search and insert will read all of it: ask for it at once.
  const TChunk& c = *FChunks[chunk].Chunk;
  Prefetch(c.Starts.data(), (c.Count + 1) * sizeof(std::uint32_t));
  Prefetch(c.Folded.data(), c.Folded.size());
  return chunk;
}

bool TNameStore::Locate(std::string_view name, std::size_t& chunk, std::size_t& slot) const {
  if (FChunks.empty()) return false;
  FoldInto(FFoldedText, name);
  chunk = ChunkFor(FFoldedText);
  const TChunk& c = *FChunks[chunk].Chunk;
  slot = c.LowerBound(FFoldedText);
  return slot < c.Count && c.FoldedName(slot) == FFoldedText;
}

const char* TNameStore::StoreText(std::string_view name, std::string_view fileTail) {
  const std::size_t size = name.size() + fileTail.size();
  char* text;
  if (size > kNameBlockSize / 4) {
    // A long text gets a block of its own, and the current block keeps its free room.
    FBlocks.push_back(std::make_unique_for_overwrite<char[]>(size));
    text = FBlocks.back().get();
  } else {
    if (size > FBlockLeft) {
      FBlocks.push_back(std::make_unique_for_overwrite<char[]>(kNameBlockSize));
      FBlockNext = FBlocks.back().get();
      FBlockLeft = kNameBlockSize;
    }
    text = FBlockNext;
    FBlockNext += size;
    FBlockLeft -= size;
  }
  std::memcpy(text, name.data(), name.size());
  std::memcpy(text + name.size(), fileTail.data(), fileTail.size());
  return text;
}

std::uint32_t TNameStore::InternFolder(std::string_view folder) {
  // The search adds a folder's files one after another.
  if (!FFolders.empty() && FFolders[FLastFolder] == folder) return FLastFolder;
  const auto found = FFolderIndex.find(folder);
  if (found != FFolderIndex.end()) return FLastFolder = found->second;
  FLastFolder = static_cast<std::uint32_t>(FFolders.size());
  FFolderIndex.emplace(FFolders.emplace_back(folder), FLastFolder);
  return FLastFolder;
}

bool TNameStore::Add(std::string_view name, std::string_view fileName, std::string_view folder) {
  if (name.size() > kMaxNameBytes || fileName.size() > kMaxNameBytes)
    throw rtl::Exception("Name too long for the search list (" +
                         std::to_string(std::max(name.size(), fileName.size())) + " bytes)");
  FoldInto(FFolded, name);
  if (FChunks.empty()) FChunks.push_back({0, std::make_unique<TChunk>()});
  std::size_t c = ChunkFor(FFolded);
  std::size_t slot = FChunks[c].Chunk->LowerBound(FFolded);
  if (slot < FChunks[c].Chunk->Count && FChunks[c].Chunk->FoldedName(slot) == FFolded) return false;

  // Everything that can fail comes before the chunk changes, so that a failed Add leaves a
  // store without the name rather than a chunk half written.
  const std::size_t length = FFolded.size() + 1;
  if (FChunks[c].Chunk->Full(length)) {
    const std::size_t half = SplitChunk(c);
    if (slot > half) {
      ++c;
      slot -= half;
    }
  }
  TChunk& chunk = *FChunks[c].Chunk;
  chunk.Folded.reserve(chunk.Folded.size() + length);
  const std::size_t shared = static_cast<std::size_t>(
      std::mismatch(name.begin(), name.end(), fileName.begin(), fileName.end()).first - name.begin());
  const std::string_view tail = fileName.substr(shared);
  const TEntryId id = static_cast<TEntryId>(FEntries.size());
  FEntries.push_back({StoreText(name, tail), static_cast<std::uint32_t>(name.size()),
                      static_cast<std::uint32_t>(shared), static_cast<std::uint32_t>(tail.size()),
                      InternFolder(folder)});
  chunk.Insert(slot, FFolded, id);
  if (slot == 0) FChunks[c].Key = KeyOf(FFolded);
  FRanksStale = true;
  return true;
}

std::size_t TNameStore::SplitChunk(std::size_t c) {
  TChunk& chunk = *FChunks[c].Chunk;
  const std::size_t half = chunk.Count / 2;
  const std::uint32_t cut = chunk.Starts[half];
  auto upper = std::make_unique<TChunk>();
  upper->Count = chunk.Count - half;
  upper->Folded.assign(chunk.Folded, cut);
  for (std::size_t i = 0; i <= upper->Count; ++i) upper->Starts[i] = chunk.Starts[half + i] - cut;
  std::copy_n(chunk.Ids.begin() + static_cast<std::ptrdiff_t>(half), upper->Count, upper->Ids.begin());
  const std::uint64_t key = KeyOf(upper->FoldedName(0));
  FChunks.insert(FChunks.begin() + static_cast<std::ptrdiff_t>(c + 1), {key, std::move(upper)});
  chunk.Folded.resize(cut);
  chunk.Count = half;
  return half;
}

void TNameStore::UpdateRanks() const {
  if (!FRanksStale && FRankBefore.size() == FChunks.size() + 1) return;
  FRankBefore.resize(FChunks.size() + 1);
  int rank = 0;
  for (std::size_t c = 0; c < FChunks.size(); ++c) {
    FRankBefore[c] = rank;
    rank += static_cast<int>(FChunks[c].Chunk->Count);
  }
  FRankBefore.back() = rank;
  FRanksStale = false;
}

const TNameStore::TEntry& TNameStore::EntryAt(int index) const {
  if (index < 0 || index >= Count()) RaiseIndex(index);
  UpdateRanks();
  const auto after = std::upper_bound(FRankBefore.begin(), FRankBefore.end(), index);
  const std::size_t c = static_cast<std::size_t>(after - FRankBefore.begin()) - 1;
  return FEntries[FChunks[c].Chunk->Ids[static_cast<std::size_t>(index - FRankBefore[c])]];
}

const TNameStore::TEntry& TNameStore::EntryOf(TEntryId id) const {
  if (id >= FEntries.size()) RaiseIndex(id);
  return FEntries[id];
}

std::string TNameStore::PathOfEntry(const TEntry& entry) const {
  const std::string& folder = FFolders[entry.Folder];
  std::string path;
  path.reserve(folder.size() + entry.FileShared + entry.FileTail);
  path.append(folder).append(entry.Text, entry.FileShared).append(entry.Text + entry.NameLength, entry.FileTail);
  return path;
}

std::string TNameStore::Name(int index) const {
  const TEntry& entry = EntryAt(index);
  return {entry.Text, entry.NameLength};
}

std::string TNameStore::Path(int index) const { return PathOfEntry(EntryAt(index)); }

int TNameStore::IndexOf(std::string_view name) const {
  std::size_t chunk = 0, slot = 0;
  if (!Locate(name, chunk, slot)) return -1;
  UpdateRanks();
  return FRankBefore[chunk] + static_cast<int>(slot);
}

std::string_view TNameStore::NameOf(TEntryId id) const {
  const TEntry& entry = EntryOf(id);
  return {entry.Text, entry.NameLength};
}

std::string TNameStore::PathOf(TEntryId id) const { return PathOfEntry(EntryOf(id)); }

bool TNameStore::FindId(std::string_view name, TEntryId& id) const {
  std::size_t chunk = 0, slot = 0;
  if (!Locate(name, chunk, slot)) return false;
  id = FChunks[chunk].Chunk->Ids[slot];
  return true;
}

int TNameStore::Filter(std::string_view text, std::vector<TEntryId>& matches) const {
  matches.clear();
  if (text.empty() || text.find('\0') != std::string_view::npos) return -1;
  FoldInto(FFoldedText, text);
  const TTextFinder finder(FFoldedText);
  int first = -1;
  const std::size_t chunks = FChunks.size();
  for (std::size_t c = 0; c < chunks; ++c) {
    // Each chunk is a short stream of its own, which the hardware would start fetching only
    // after its first misses: the next chunk is asked for while this one is searched, and
    // the one after it has its header asked for, so that its bytes can be asked for next.
    if (c + 2 < chunks) __builtin_prefetch(FChunks[c + 2].Chunk.get());
    if (c + 1 < chunks) Prefetch(FChunks[c + 1].Chunk->Folded.data(), FChunks[c + 1].Chunk->Folded.size());
    const TChunk* const chunk = FChunks[c].Chunk.get();
    const char* const bytes = chunk->Folded.data();
    const std::uint32_t* const starts = chunk->Starts.data();
    const std::size_t size = chunk->Folded.size();
    const std::size_t count = chunk->Count;
    std::size_t slot = 0;
    while (slot < count) {
      const std::size_t at = finder.Find(bytes, starts[slot], size);
      if (at == TTextFinder::npos) break;
      // Where matches are dense the name is the next one or close by; where they are
      // sparse, a binary search skips the names between.
      if (starts[slot + 1] <= at) {
        ++slot;
        if (starts[slot + 1] <= at)
          slot = static_cast<std::size_t>(std::upper_bound(starts + slot + 1, starts + count, at) - starts) - 1;
      }
      if (first < 0 && at == starts[slot]) first = static_cast<int>(matches.size());
      matches.push_back(chunk->Ids[slot]);
      ++slot;
    }
  }
  return first;
}

} // namespace vantor::inline VANTOR_BUILD_NS
