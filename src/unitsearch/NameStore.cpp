#include "unitsearch/NameStore.h"

#include "rtl/Exceptions.h"
#include "rtl/Parts.h"
#include "rtl/TextCase.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <thread>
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
// where those bytes tie.
//
// Filling: the search adds names as fast as it reads folders, and a name put into its chunk
// at once cost a chunk look-up that missed the caches and a shift of half a chunk, some
// 1.5 us a name at a million and more with every million. So an Add only appends the entry
// (its id is its place in the list of entries) and asks a hash of the folded names whether
// the name is held: open addressing, a slot of 8 bytes holding the hash's upper half and the
// id, compared with the held name only where those agree. The entries since the last read
// that needed the order wait. When they are few beside what the chunks hold (less than one
// in kBulkShare), each goes into its chunk the old way, so a dialog that filters while the
// search adds pays for what came since. Otherwise their names' first 24 folded bytes and
// their ids are sorted, in parts on a few threads where they are many (ties read the
// names), and one pass takes the least of the parts' heads and the held chunks' next name
// into new, full chunks, freeing each held chunk once read and asking for the entries it
// will read out of order ahead; the new chunks' character sets are built by the next Filter
// or PrepareFilter, on a few threads. A full chunk splits in two before a single insert
// takes its name.
//
// Each chunk also holds, for each character bucket (kBuckets: a letter without case, a digit,
// '_', '.', and one for every other byte), the set of its slots whose names hold a byte of
// that bucket, one bit a slot: a name can hold the text only if it is in the sets of all the
// text's buckets. For a text of one letter, digit, '_' or '.' that set is the answer, and
// Filter reads one or two cache lines of a chunk's sets and the ids it takes, not its names.
// The sets are kept a bucket at a time rather than as a 64-bit mask a name, so that a filter
// reads 32 bytes of a chunk per bucket of the text, not 8 bytes a name (masks measured
// slower for one letter, and any other text would read all 8 MB of them). For a million
// names the sets take some 6.5 MB. An Add only marks its chunk's sets stale, and they are
// rebuilt from the names, a chunk at a time, by the next Filter or PrepareFilter: keeping
// them up to date made every Add shift all 39 sets, a quarter of its time, where a rebuild
// costs a pass over the chunk's names once a search is done.
//
// For other texts the sets give the candidates, and a chunk with few is searched a candidate
// at a time: the name's 32 places at once, two 16-byte blocks without a branch, reading on
// into the next names. A chunk where candidates are many (a sixth of its names or more) is
// passed over whole: places where the text's first and last bytes both stand, 16 at a time
// (64 where no match is near), and only they compared whole; the text holds no NUL, so no
// match spans two names, and after a match the search goes on at the next name. Where the
// sets would save little (a sample of the chunks tells), they are not read at all, as
// they would cost their own reading: such a text, two common letters say, is filtered by the
// pass over all the bytes alone.
//
// A million unit names fold to some 16 MB, more than the caches hold, so a filter runs at the
// speed at which memory delivers what it reads, and how much it reads decides its time: the
// pass over all the bytes reads them all, a candidate read alone costs a few lines of its
// own (its id, its start, its bytes), which is why the many go by the pass. Each chunk is a
// few short streams that the hardware would start fetching only after their first misses,
// so the lines Filter will read are asked for ahead: the text's sets three chunks ahead, the
// candidates' ids and starts two ahead, their bytes (or the whole chunk's) one ahead. Where
// the names that begin with the text stand is found by the name search, not by the filter.
// The caller's result vector is the scratch memory that calls reuse. (Reading 64-byte
// windows and taking names without a branch measured slower, as did counting the NULs
// before a match in place of the binary search for its name, and reading all chunks' sets
// in a pass of their own before the names.)
//
// What chunks move must not be what the dialog paints: the names as given, the file names
// and the folders sit apart, by id. Names and file names are copied into fixed-size blocks
// that never move, so views of them stay valid until Clear; a file name shares its first
// bytes with the name where they agree (a key is usually the file name or its stem), and a
// folder is held once, entries giving its index.
//
// Chunk size: an insert moves half a chunk on average, and the filter pays for each chunk
// it starts. 256 entries of unit-like names make a chunk of some 4 KB of names. Measured with a
// million names (bench/name_store_bench): 128 entries made a filter up to 1.4 times as
// slow; 512 and 1024 made filling 1.4 and 1.8 times as slow for a filter at most a tenth
// faster. kMaxChunkBytes keeps a chunk of unusually long names as cheap to move.

namespace vantor {
namespace {

constexpr std::size_t kMaxChunkEntries = 256;
constexpr std::size_t kMaxChunkBytes = 16 * 1024;
constexpr std::size_t kNameBlockSize = 64 * 1024;
constexpr std::size_t kSmallNameBlocks = 32, kLargeNameBlockSize = std::size_t{2} << 20;
// Keeps every chunk's byte offsets within 32 bits.
constexpr std::size_t kMaxNameBytes = std::size_t{1} << 30;
// Waiting entries go into their chunks one by one while they are fewer than one in
// kBulkShare of the settled ones: an insert costs about as much as kBulkShare names passed
// through a bulk merge. Sorting is split over up to kSortThreads threads from kThreadedSort
// entries on, where a thread's start costs little beside its part.
constexpr std::size_t kBulkShare = 16;
constexpr std::size_t kMinBatch = 128 * 1024;
constexpr unsigned kSortThreads = 8;
constexpr std::size_t kThreadedSort = 64 * 1024;
// A chunk whose candidates are at least one in kDenseShare of its names is passed over
// whole: a candidate looked at alone costs some six names passed over. 3 and 10 measured
// slower for texts of two letters. Filter samples some kSampledChunks chunks, spread over the
// store, to choose whether to read the sets at all, a bucket's set counted as kSetCost
// names: enough names to tell their share of candidates, and a few microseconds to read.
constexpr std::size_t kDenseShare = 6;
constexpr std::size_t kSampledChunks = 64;
constexpr std::size_t kSetCost = 8;
// Filter's distances ahead, in chunks (see the design note); longer ones measured slower.
constexpr std::ptrdiff_t kSetsAhead = 3, kIdsAhead = 2, kNamesAhead = 1;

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

bool SameUnfolded(std::string_view name, std::string_view folded) {
  if (name.size() != folded.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (rtl::AsciiLowerChar(name[i]) != folded[i]) return false;
  return true;
}

std::uint64_t HashOf(std::string_view folded) { return std::hash<std::string_view>{}(folded); }

// CompareFolded of two names folded as they are read.
int CompareUnfolded(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(rtl::AsciiLowerChar(a[i]));
    const auto y = static_cast<unsigned char>(rtl::AsciiLowerChar(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// A waiting entry as the sorting moves it: its name's first kInlineBytes bytes folded, as
// big-endian numbers that compare as the bytes do (zeros after the name's end), its size
// and its id. Most comparisons and the merge read no more than that; only names that tie
// over those bytes and go on are read where the entry keeps them.
constexpr std::size_t kInlineWords = 3, kInlineBytes = 8 * kInlineWords;
struct TSortItem {
  std::array<std::uint64_t, kInlineWords> Words;
  std::uint32_t Size;
  std::uint32_t Id;
};

TSortItem SortItemOf(std::string_view name, std::uint32_t id) {
  TSortItem item{{}, static_cast<std::uint32_t>(name.size()), id};
  for (std::size_t w = 0; w < kInlineWords; ++w)
    for (std::size_t i = 8 * w; i < 8 * w + 8; ++i)
      item.Words[w] = item.Words[w] << 8 |
                      (i < name.size() ? static_cast<unsigned char>(rtl::AsciiLowerChar(name[i])) : 0u);
  return item;
}

// The folded name of an item of no more than kInlineBytes bytes.
void InlineNameInto(std::string& folded, const TSortItem& item) {
  folded.resize(item.Size);
  for (std::size_t i = 0; i < item.Size; ++i)
    folded[i] = static_cast<char>(item.Words[i / 8] >> (56 - 8 * (i % 8)) & 0xFF);
}

using TSortItems = std::vector<TSortItem, TLargeArrayAllocator<TSortItem>>;

// Sorts items in the parts that bounds cut them into, each on a thread of its own but the
// first, which is this thread's.
template <class Before> void SortParts(TSortItems& items, const std::vector<std::size_t>& bounds, Before before) {
  const auto at = [&items](std::size_t i) { return items.begin() + static_cast<std::ptrdiff_t>(i); };
  rtl::RunParts(bounds.size() - 1, [&](std::size_t p) { std::sort(at(bounds[p]), at(bounds[p + 1]), before); });
}

// The build targets processors without a population count instruction, where the builtin
// is a library call.
constexpr unsigned BitCount(std::uint64_t bits) {
  bits -= bits >> 1 & 0x5555555555555555u;
  bits = (bits & 0x3333333333333333u) + (bits >> 2 & 0x3333333333333333u);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<unsigned>((bits * 0x0101010101010101u) >> 56);
}
static_assert(BitCount(0) == 0 && BitCount(~std::uint64_t{0}) == 64 && BitCount(0x8000000000000101u) == 3);

// The bucket of each byte: the 26 letters without case, the 10 digits, '_' and '.' have
// one each; every other byte, NUL too, shares kSharedBucket.
constexpr std::size_t kSharedBucket = 38;
constexpr std::size_t kBucketCount = kSharedBucket + 1;
constexpr std::array<std::uint8_t, 256> kBuckets = [] {
  std::array<std::uint8_t, 256> buckets{};
  for (int c = 0; c < 256; ++c) {
    int bucket = kSharedBucket;
    if (c >= 'a' && c <= 'z') bucket = c - 'a';
    else if (c >= 'A' && c <= 'Z') bucket = c - 'A';
    else if (c >= '0' && c <= '9') bucket = 26 + (c - '0');
    else if (c == '_') bucket = 36;
    else if (c == '.') bucket = 37;
    buckets[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(bucket);
  }
  return buckets;
}();
static_assert(kBuckets['a'] == 0 && kBuckets['Z'] == 25 && kBuckets['9'] == 35 && kBuckets['.'] == 37 &&
              kBuckets['-'] == kSharedBucket && kBuckets[0] == kSharedBucket && kBuckets[0xC1] == kSharedBucket);

// The buckets of the text's bytes, a bit each.
std::uint64_t BucketsOf(std::string_view text) {
  std::uint64_t buckets = 0;
  for (const char c : text) buckets |= std::uint64_t{1} << kBuckets[static_cast<unsigned char>(c)];
  return buckets;
}

// A set of a chunk's slots, a bit each. Slots at or after the chunk's count are never in it.
struct alignas(32) TSlotSet {
  static constexpr std::size_t kWords = kMaxChunkEntries / 64;
  std::array<std::uint64_t, kWords> Words{};

  void Add(std::size_t slot) { Words[slot / 64] |= std::uint64_t{1} << (slot % 64); }
  // The slots before slot.
  TSlotSet Below(std::size_t slot) const {
    TSlotSet kept;
    for (std::size_t w = 0; w < kWords; ++w) {
      const std::size_t first = w * 64;
      if (slot >= first + 64) kept.Words[w] = Words[w];
      else if (slot > first) kept.Words[w] = Words[w] & ((std::uint64_t{1} << (slot - first)) - 1);
    }
    return kept;
  }
  // The slots from slot on.
  TSlotSet NotBelow(std::size_t slot) const {
    TSlotSet kept = Below(slot);
    for (std::size_t w = 0; w < kWords; ++w) kept.Words[w] = Words[w] & ~kept.Words[w];
    return kept;
  }
  // The slots from slot on, moved down by slot: the set of a split chunk's upper half.
  TSlotSet MovedDown(std::size_t slot) const {
    TSlotSet moved;
    const std::size_t word = slot / 64, offset = slot % 64;
    for (std::size_t w = 0; w + word < kWords; ++w) {
      moved.Words[w] = Words[w + word] >> offset;
      if (offset != 0 && w + word + 1 < kWords) moved.Words[w] |= Words[w + word + 1] << (64 - offset);
    }
    return moved;
  }
  void IntersectWith(const TSlotSet& other) {
    for (std::size_t w = 0; w < kWords; ++w) Words[w] &= other.Words[w];
  }
  std::size_t Count() const {
    std::size_t count = 0;
    for (const std::uint64_t word : Words) count += BitCount(word);
    return count;
  }
  template <class Visit> void ForEach(Visit visit) const {
    for (std::size_t w = 0; w < kWords; ++w)
      for (std::uint64_t word = Words[w]; word != 0; word &= word - 1)
        visit(w * 64 + static_cast<std::size_t>(__builtin_ctzll(word)));
  }
  // Asks for the cache lines of a slot-indexed array of 4-byte values, aligned to a line,
  // that hold the set's slots.
  void PrefetchLines(const std::uint32_t* values) const {
    for (std::size_t w = 0; w < kWords; ++w)
      for (std::size_t line = 0; line < 4; ++line)
        if ((Words[w] >> (16 * line) & 0xFFFF) != 0) __builtin_prefetch(values + w * 64 + line * 16);
  }
};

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

  // Whether the text stands in bytes[from, end), one name. Bytes up to limit may be read,
  // so that a name of up to 32 places is looked at in two blocks without a branch.
  bool In(const char* bytes, std::size_t from, std::size_t end, std::size_t limit) const {
    const std::size_t m = FSize;
    if (end < from + m) return false;
#if defined(__SSE2__)
    const std::size_t places = end - from - m + 1;
    if (places <= 32 && from + m + 31 <= limit) {
      std::uint32_t mask = Mask(Candidates(bytes, from)) | Mask(Candidates(bytes, from + 16)) << 16;
      mask &= static_cast<std::uint32_t>((std::uint64_t{1} << places) - 1);
      return m <= 2 ? mask != 0 : Confirmed(bytes, from, mask) != npos;
    }
#endif
    return Find(bytes, from, end) != npos;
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

// What Filter knows of a chunk before it reads the chunk's names: the slots whose names may
// hold the text, and whether it passes over all the chunk's bytes rather than the candidates'.
struct TAhead {
  TSlotSet Candidates;
  bool Whole = false;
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
  // On lines of their own, so that Filter asks for the lines of the candidates alone.
  alignas(64) std::array<std::uint32_t, kMaxChunkEntries + 1> Starts{}; // of each name in Folded, then Folded's size
  alignas(64) std::array<TEntryId, kMaxChunkEntries> Ids{};
  std::array<TSlotSet, kBucketCount> Holds{}; // Holds[b]: the slots whose names hold a byte of bucket b
  bool SetsStale = false;                      // Holds wait to be rebuilt from the names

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
    SetsStale = true;
    ++Count;
  }
  void RebuildSets() {
    Holds = {};
    for (std::size_t slot = 0; slot < Count; ++slot)
      for (std::uint64_t buckets = BucketsOf(FoldedName(slot)); buckets != 0; buckets &= buckets - 1)
        Holds[static_cast<std::size_t>(__builtin_ctzll(buckets))].Add(slot);
    SetsStale = false;
  }
};

TNameStore::TNameStore() = default;
TNameStore::~TNameStore() = default;

int TNameStore::Count() const { return static_cast<int>(FEntries.size()); }

void TNameStore::Clear() {
  // Gives the memory back too, which clear() alone would keep.
  FEntries = decltype(FEntries)();
  FChunks = decltype(FChunks)();
  FSettled = 0;
  FHash = decltype(FHash)();
  FBlocks = decltype(FBlocks)();
  FBlockNext = nullptr;
  FBlockLeft = 0;
  FFolderIndex = decltype(FFolderIndex)();
  FFolders = decltype(FFolders)();
  FLastFolder = 0;
  FRankBefore = decltype(FRankBefore)();
  FRanksStale = false;
  FSetsStale = false;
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
  Settle();
  if (FChunks.empty()) return false;
  FoldInto(FFoldedText, name);
  chunk = ChunkFor(FFoldedText);
  const TChunk& c = *FChunks[chunk].Chunk;
  slot = c.LowerBound(FFoldedText);
  return slot < c.Count && c.FoldedName(slot) == FFoldedText;
}

const char* TNameStore::StoreText(std::string_view name, std::string_view fileTail) {
  const std::size_t size = name.size() + fileTail.size();
  const auto newBlock = [this](std::size_t bytes) {
    FBlocks.emplace_back(static_cast<char*>(AllocateLarge(bytes)), TLargeFree{bytes});
    return FBlocks.back().get();
  };
  char* text;
  if (size > kNameBlockSize / 4) {
    // A long text gets a block of its own, and the current block keeps its free room.
    text = newBlock(size);
  } else {
    if (size > FBlockLeft) {
      // A large store's later blocks are large ones, whose memory comes in huge pages.
      FBlockLeft = FBlocks.size() < kSmallNameBlocks ? kNameBlockSize : kLargeNameBlockSize;
      FBlockNext = newBlock(FBlockLeft);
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

namespace {

// A hash's first slot in a table of size slots: its upper bits, so that a table grown to
// twice the size takes the slots' hashes in about the order they stand in, each near twice
// its place, and the growth writes its memory in order.
std::uint64_t HomeSlot(std::uint64_t upper, std::size_t size) { return upper * size >> 32; }

} // namespace

std::size_t TNameStore::HashSlotOf(std::string_view folded, std::uint64_t hash) const {
  const std::uint64_t mask = FHash.size() - 1, upper = hash >> 32;
  for (std::uint64_t slot = HomeSlot(upper, FHash.size());; slot = (slot + 1) & mask) {
    const std::uint64_t held = FHash[slot];
    if (held == 0) return slot;
    if (held >> 32 == upper) {
      const TEntry& entry = FEntries[static_cast<std::size_t>((held & 0xFFFFFFFFu) - 1)];
      if (SameUnfolded({entry.Text, entry.NameLength}, folded)) return slot;
    }
  }
}

void TNameStore::GrowHash() {
  decltype(FHash) grown(std::max<std::size_t>(64, FHash.size() * 2));
  const std::uint64_t mask = grown.size() - 1;
  for (const std::uint64_t held : FHash) {
    if (held == 0) continue;
    std::uint64_t slot = HomeSlot(held >> 32, grown.size());
    while (grown[slot] != 0) slot = (slot + 1) & mask;
    grown[slot] = held;
  }
  FHash.swap(grown);
}

bool TNameStore::Add(std::string_view name, std::string_view fileName, std::string_view folder) {
  if (name.size() > kMaxNameBytes || fileName.size() > kMaxNameBytes)
    throw rtl::Exception("Name too long for the search list (" +
                         std::to_string(std::max(name.size(), fileName.size())) + " bytes)");
  if (FEntries.size() >= 0xFFFFFFFEu) throw rtl::Exception("Too many names for the search list");
  // Everything that can fail comes before the hash takes the name, so that a failed Add
  // leaves a store without it.
  if ((FEntries.size() + 1) * 4 > FHash.size() * 3) GrowHash();
  FoldInto(FFolded, name);
  const std::uint64_t hash = HashOf(FFolded);
  // The hash's slot is far in a large store: it is asked for while the folder is looked up.
  __builtin_prefetch(&FHash[HomeSlot(hash >> 32, FHash.size())]);
  const std::uint32_t folderIndex = InternFolder(folder);
  const std::size_t slot = HashSlotOf(FFolded, hash);
  if (FHash[slot] != 0) return false;

  const std::size_t shared = static_cast<std::size_t>(
      std::mismatch(name.begin(), name.end(), fileName.begin(), fileName.end()).first - name.begin());
  const std::string_view tail = fileName.substr(shared);
  FEntries.push_back({StoreText(name, tail), static_cast<std::uint32_t>(name.size()),
                      static_cast<std::uint32_t>(shared), static_cast<std::uint32_t>(tail.size()), folderIndex});
  FHash[slot] = (hash >> 32 << 32) | FEntries.size();
  return true;
}

void TNameStore::Settle() const {
  if (FSettled == FEntries.size()) return;
  FRanksStale = true;
  FSetsStale = true;
  while (FSettled < FEntries.size()) {
    const std::size_t waiting = FEntries.size() - FSettled;
    if (waiting * kBulkShare < FSettled) {
      InsertEach(FEntries.size());
    } else {
      // A merge takes no more than the store already holds, and at least kMinBatch: the
      // sorting's memory stays below the store's, for about one more pass over its names.
      const std::size_t batch = std::min(waiting, std::max(kMinBatch, FSettled));
      MergeSorted(FSettled + batch);
    }
  }
}

void TNameStore::InsertEach(std::size_t end) const {
  for (std::size_t id = FSettled; id < end; ++id) {
    FoldInto(FFoldedText, {FEntries[id].Text, FEntries[id].NameLength});
    std::size_t c = ChunkFor(FFoldedText);
    std::size_t slot = FChunks[c].Chunk->LowerBound(FFoldedText);
    if (FChunks[c].Chunk->Full(FFoldedText.size() + 1)) {
      const std::size_t half = SplitChunk(c);
      if (slot > half) {
        ++c;
        slot -= half;
      }
    }
    FChunks[c].Chunk->Insert(slot, FFoldedText, static_cast<TEntryId>(id));
    if (slot == 0) FChunks[c].Key = KeyOf(FFoldedText);
  }
  FSettled = end;
}

void TNameStore::MergeSorted(std::size_t end) const {
  const auto nameOf = [this](std::uint32_t id) {
    const TEntry& entry = FEntries[id];
    return std::string_view(entry.Text, entry.NameLength);
  };
  // The entries' texts were stored in order of addition, so this reads them in order.
  TSortItems items(end - FSettled);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto id = static_cast<std::uint32_t>(FSettled + i);
    items[i] = SortItemOf(nameOf(id), id);
  }
  // The hash keeps equal names out, so no two compare equal. Where the inline bytes tie, a
  // name that ends within them is a prefix of the other.
  const auto before = [&nameOf](const TSortItem& a, const TSortItem& b) {
    for (std::size_t w = 0; w < kInlineWords; ++w)
      if (a.Words[w] != b.Words[w]) return a.Words[w] < b.Words[w];
    if (a.Size <= kInlineBytes || b.Size <= kInlineBytes) return a.Size < b.Size;
    return CompareUnfolded(nameOf(a.Id), nameOf(b.Id)) < 0;
  };
  const auto foldedInto = [&nameOf](std::string& folded, const TSortItem& item) {
    if (item.Size <= kInlineBytes) InlineNameInto(folded, item);
    else FoldInto(folded, nameOf(item.Id));
  };
  const std::size_t parts =
      items.size() < kThreadedSort ? 1u : std::clamp(std::thread::hardware_concurrency(), 1u, kSortThreads);
  std::vector<std::size_t> bounds(parts + 1);
  for (std::size_t p = 0; p <= parts; ++p) bounds[p] = items.size() * p / parts;
  SortParts(items, bounds, before);

  // A pass takes the least of the sorted runs' heads and the held chunks' next name into new
  // chunks, filled up, and frees each held chunk once it is read.
  // The held chunks' names from one place to another, each a chunk and a slot in it; a chunk
  // wholly within them is freed once read.
  struct THeldRange {
    std::size_t FromChunk = 0, FromSlot = 0, ToChunk = 0, ToSlot = 0;
  };
  const auto mergeRuns = [&](std::vector<std::size_t> heads, const std::vector<std::size_t>& ends,
                             const THeldRange& held, std::vector<TChunkRef>& merged, std::string& folded) {
    const std::size_t runs = heads.size();
    auto out = std::make_unique<TChunk>();
    const auto close = [&] {
      out->SetsStale = true;
      out->Folded.shrink_to_fit();
      const std::uint64_t key = KeyOf(out->FoldedName(0));
      merged.push_back({key, std::move(out)});
      out = std::make_unique<TChunk>();
    };
    const auto append = [&](std::string_view name, TEntryId id) {
      if (out->Full(name.size() + 1)) close();
      out->Folded.append(name).push_back('\0');
      out->Ids[out->Count] = id;
      out->Starts[++out->Count] = static_cast<std::uint32_t>(out->Folded.size());
    };
    const auto leastRun = [&] {
      std::size_t least = runs;
      for (std::size_t r = 0; r < runs; ++r)
        if (heads[r] < ends[r] && (least == runs || before(items[heads[r]], items[heads[least]]))) least = r;
      return least;
    };
    // The long names among a run's next ones are read out of order: their entries are asked
    // for kAhead names ahead, and their texts half as far.
    constexpr std::size_t kAhead = 16;
    const auto readAhead = [&](std::size_t r) {
      const std::size_t next = heads[r];
      if (next + kAhead < ends[r] && items[next + kAhead].Size > kInlineBytes)
        __builtin_prefetch(&FEntries[items[next + kAhead].Id]);
      if (next + kAhead / 2 < ends[r] && items[next + kAhead / 2].Size > kInlineBytes)
        __builtin_prefetch(FEntries[items[next + kAhead / 2].Id].Text);
    };
    std::size_t least = leastRun();
    if (least < runs) foldedInto(folded, items[heads[least]]);
    std::size_t c = held.FromChunk, slot = held.FromSlot;
    while (least < runs || c < held.ToChunk || (c == held.ToChunk && slot < held.ToSlot)) {
      const bool inHeld = c < held.ToChunk || (c == held.ToChunk && slot < held.ToSlot);
      const TChunk* chunk = inHeld ? FChunks[c].Chunk.get() : nullptr;
      if (chunk != nullptr && slot == chunk->Count) {
        if ((c > held.FromChunk || held.FromSlot == 0) && c < held.ToChunk) FChunks[c].Chunk.reset();
        ++c;
        slot = 0;
        continue;
      }
      if (least < runs && (chunk == nullptr || CompareFolded(folded, chunk->FoldedName(slot)) < 0)) {
        append(folded, items[heads[least]].Id);
        ++heads[least];
        readAhead(least);
        least = leastRun();
        if (least < runs) foldedInto(folded, items[heads[least]]);
        continue;
      }
      append(chunk->FoldedName(slot), chunk->Ids[slot]);
      ++slot;
    }
    if (out->Count > 0) close();
  };

  const std::vector<std::size_t> starts(bounds.begin(), bounds.end() - 1), ends(bounds.begin() + 1, bounds.end());
  std::vector<TChunkRef> merged;
  const THeldRange allHeld{0, 0, FChunks.size(), 0};
  if (parts == 1) {
    merged.reserve(FChunks.size() + items.size() / kMaxChunkEntries + 1);
    mergeRuns(starts, ends, allHeld, merged, FFoldedText);
  } else {
    // The merge is cut into as many slices as there are parts, at names of the first part,
    // and each slice's runs and held names are merged on a thread of its own. The chunks that
    // two slices share are freed after them.
    std::vector<std::vector<std::size_t>> cuts(parts + 1, starts);
    cuts[parts] = ends;
    std::vector<THeldRange> heldSlices(parts, allHeld);
    for (std::size_t j = 1; j < parts; ++j) {
      const TSortItem& splitter = items[bounds[0] + (bounds[1] - bounds[0]) * j / parts];
      for (std::size_t p = 0; p < parts; ++p)
        cuts[j][p] = static_cast<std::size_t>(
            std::lower_bound(items.begin() + static_cast<std::ptrdiff_t>(bounds[p]),
                             items.begin() + static_cast<std::ptrdiff_t>(bounds[p + 1]), splitter, before) -
            items.begin());
      std::size_t c = FChunks.size(), slot = 0;
      if (!FChunks.empty()) {
        foldedInto(FFoldedText, splitter);
        c = ChunkFor(FFoldedText);
        slot = FChunks[c].Chunk->LowerBound(FFoldedText);
        if (slot == FChunks[c].Chunk->Count) {
          ++c;
          slot = 0;
        }
      }
      heldSlices[j - 1].ToChunk = heldSlices[j].FromChunk = c;
      heldSlices[j - 1].ToSlot = heldSlices[j].FromSlot = slot;
    }
    std::vector<std::vector<TChunkRef>> slices(parts);
    std::vector<std::string> folded(parts);
    for (std::size_t j = 0; j < parts; ++j)
      slices[j].reserve((FChunks.size() + items.size() / kMaxChunkEntries) / parts + 2);
    rtl::RunParts(parts, [&](std::size_t j) { mergeRuns(cuts[j], cuts[j + 1], heldSlices[j], slices[j], folded[j]); });
    std::size_t total = 0;
    for (const auto& slice : slices) total += slice.size();
    merged.reserve(total);
    for (auto& slice : slices) std::move(slice.begin(), slice.end(), std::back_inserter(merged));
  }
  FChunks = std::move(merged);
  FSettled = end;
}

std::size_t TNameStore::SplitChunk(std::size_t c) const {
  TChunk& chunk = *FChunks[c].Chunk;
  const std::size_t half = chunk.Count / 2;
  const std::uint32_t cut = chunk.Starts[half];
  auto upper = std::make_unique<TChunk>();
  upper->Count = chunk.Count - half;
  upper->Folded.assign(chunk.Folded, cut);
  for (std::size_t i = 0; i <= upper->Count; ++i) upper->Starts[i] = chunk.Starts[half + i] - cut;
  std::copy_n(chunk.Ids.begin() + static_cast<std::ptrdiff_t>(half), upper->Count, upper->Ids.begin());
  upper->SetsStale = chunk.SetsStale;
  if (!chunk.SetsStale) {
    for (std::size_t b = 0; b < kBucketCount; ++b) {
      upper->Holds[b] = chunk.Holds[b].MovedDown(half);
      chunk.Holds[b] = chunk.Holds[b].Below(half);
    }
  }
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
  Settle();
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
  if (FHash.empty()) return false;
  FoldInto(FFoldedText, name);
  const std::uint64_t held = FHash[HashSlotOf(FFoldedText, HashOf(FFoldedText))];
  if (held == 0) return false;
  id = static_cast<TEntryId>((held & 0xFFFFFFFFu) - 1);
  return true;
}

void TNameStore::PrepareFilter() const {
  Settle();
  if (!FSetsStale) return;
  // After a bulk merge every chunk waits: its sets are built on a few threads.
  const std::size_t parts = FChunks.size() * kMaxChunkEntries < kThreadedSort
                                ? 1u
                                : std::clamp(std::thread::hardware_concurrency(), 1u, kSortThreads);
  const auto rebuild = [this, parts](std::size_t part) {
    for (std::size_t c = FChunks.size() * part / parts; c < FChunks.size() * (part + 1) / parts; ++c)
      if (FChunks[c].Chunk->SetsStale) FChunks[c].Chunk->RebuildSets();
  };
  rtl::RunParts(parts, rebuild);
  FSetsStale = false;

}

int TNameStore::Filter(std::string_view text, std::vector<TEntryId>& matches) const {
  matches.clear();
  if (text.empty() || text.find('\0') != std::string_view::npos) return -1;
  PrepareFilter();
  if (FChunks.empty()) return -1;
  FoldInto(FFoldedText, text);
  const std::string_view folded = FFoldedText;
  const TTextFinder finder(folded);
  const std::size_t chunks = FChunks.size();
  const auto chunkAt = [this](std::size_t c) -> const TChunk& { return *FChunks[c].Chunk; };

  // The names that begin with the text, if any, start where the text would be inserted.
  std::size_t prefixChunk = ChunkFor(folded);
  std::size_t prefixSlot = chunkAt(prefixChunk).LowerBound(folded);
  if (prefixSlot == chunkAt(prefixChunk).Count) {
    ++prefixChunk;
    prefixSlot = 0;
  }
  if (prefixChunk < chunks &&
      (prefixSlot == chunkAt(prefixChunk).Count || !chunkAt(prefixChunk).FoldedName(prefixSlot).starts_with(folded)))
    prefixChunk = chunks;

  std::array<std::uint8_t, kBucketCount> buckets;
  std::size_t bucketCount = 0;
  for (std::uint64_t set = BucketsOf(folded); set != 0; set &= set - 1)
    buckets[bucketCount++] = static_cast<std::uint8_t>(__builtin_ctzll(set));
  const bool setDecides = folded.size() == 1 && buckets[0] != kSharedBucket;
  const auto candidatesOf = [&](const TChunk& chunk) {
    TSlotSet candidates = chunk.Holds[buckets[0]];
    for (std::size_t k = 1; k < bucketCount; ++k) candidates.IntersectWith(chunk.Holds[buckets[k]]);
    return candidates;
  };
  // The sets save reading where candidates are few in many chunks; where they are many in
  // most, reading the sets costs and saves nothing. A sample of the chunks tells, in what a
  // chunk costs counted in names read: a candidate read alone is kDenseShare names' worth,
  // and a bucket's set kSetCost. The sets are read where they save two names in five
  // (measured: where they save less, a busy machine's memory made them slower).
  bool allWhole = false;
  if (!setDecides) {
    std::size_t whole = 0, sets = 0;
    for (std::size_t c = 0; c < chunks; c += std::max<std::size_t>(1, chunks / kSampledChunks)) {
      const TChunk& chunk = chunkAt(c);
      whole += chunk.Count;
      sets += std::min(chunk.Count, candidatesOf(chunk).Count() * kDenseShare) + kSetCost * bucketCount;
    }
    allWhole = 5 * sets >= 3 * whole;
  }

  // The matches among slots [from, to) of a chunk, in slot order.
  const auto take = [&](const TChunk& chunk, const TAhead& known, std::size_t from, std::size_t to) {
    const TEntryId* const ids = chunk.Ids.data();
    const char* const bytes = chunk.Folded.data();
    const std::uint32_t* const starts = chunk.Starts.data();
    if (known.Whole) {
      const std::size_t size = starts[to];
      std::size_t slot = from;
      while (slot < to) {
        const std::size_t at = finder.Find(bytes, starts[slot], size);
        if (at == TTextFinder::npos) break;
        // Where matches are dense the name is the next one or close by; where they are
        // sparse, a binary search skips the names between.
        if (starts[slot + 1] <= at) {
          ++slot;
          if (starts[slot + 1] <= at)
            slot = static_cast<std::size_t>(std::upper_bound(starts + slot + 1, starts + to, at) - starts) - 1;
        }
        matches.push_back(ids[slot]);
        ++slot;
      }
      return;
    }
    const TSlotSet candidates = known.Candidates.Below(to).NotBelow(from);
    // Room for every candidate, written without a branch and cut back to the matches.
    const std::size_t size = matches.size();
    matches.resize(size + candidates.Count());
    TEntryId* out = matches.data() + size;
    if (setDecides) {
      candidates.ForEach([&](std::size_t slot) { *out++ = ids[slot]; });
    } else {
      const std::size_t limit = chunk.Folded.size();
      candidates.ForEach([&](std::size_t slot) {
        *out = ids[slot];
        out += finder.In(bytes, starts[slot], starts[slot + 1] - 1, limit);
      });
    }
    matches.resize(static_cast<std::size_t>(out - matches.data()));
  };

  const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(chunks);
  const auto nth = [&](std::ptrdiff_t c) -> const TChunk& { return chunkAt(static_cast<std::size_t>(c)); };
  std::array<TAhead, kIdsAhead + 1> ahead; // chunk c's at c % (kIdsAhead + 1)
  const auto aheadOf = [&](std::ptrdiff_t c) -> TAhead& { return ahead[static_cast<std::size_t>(c) % ahead.size()]; };
  int first = -1;
  for (std::ptrdiff_t c = -kSetsAhead; c < count; ++c) {
    if (c + kSetsAhead < count) {
      const TChunk& later = nth(c + kSetsAhead);
      __builtin_prefetch(&later);
      if (!allWhole)
        for (std::size_t k = 0; k < bucketCount; ++k) __builtin_prefetch(&later.Holds[buckets[k]]);
    }
    if (c + kIdsAhead >= 0 && c + kIdsAhead < count) {
      const TChunk& later = nth(c + kIdsAhead);
      TAhead& known = aheadOf(c + kIdsAhead);
      if (allWhole) {
        known.Whole = true;
        __builtin_prefetch(later.Starts.data());
      } else {
        known.Candidates = candidatesOf(later);
        known.Whole = !setDecides && known.Candidates.Count() * kDenseShare >= later.Count;
        if (known.Whole) {
          __builtin_prefetch(later.Starts.data());
        } else {
          known.Candidates.PrefetchLines(later.Ids.data());
          if (!setDecides) known.Candidates.PrefetchLines(later.Starts.data());
        }
      }
    }
    if (!setDecides && c + kNamesAhead >= 0 && c + kNamesAhead < count) {
      const TChunk& later = nth(c + kNamesAhead);
      const TAhead& known = aheadOf(c + kNamesAhead);
      if (known.Whole) {
        Prefetch(later.Folded.data(), later.Folded.size());
      } else {
        const char* const bytes = later.Folded.data();
        known.Candidates.ForEach([&](std::size_t slot) {
          __builtin_prefetch(bytes + later.Starts[slot]);
          __builtin_prefetch(bytes + later.Starts[slot] + folded.size() + 31);
        });
      }
    }
    if (c < 0) continue;
    const TChunk& chunk = nth(c);
    if (static_cast<std::size_t>(c) == prefixChunk) {
      take(chunk, aheadOf(c), 0, prefixSlot);
      first = static_cast<int>(matches.size());
      take(chunk, aheadOf(c), prefixSlot, chunk.Count);
    } else {
      take(chunk, aheadOf(c), 0, chunk.Count);
    }
  }
  return first;
}

} // namespace vantor
