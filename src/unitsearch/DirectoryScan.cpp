#include "unitsearch/DirectoryScan.h"

#include "rtl/TextCase.h"

#include <algorithm>
#include <string_view>
#include <utility>

// Design note. A folder costs the system calls of one listing (opendir, a few getdents,
// closedir) however many extensions are asked for, and no look-up per entry: with every
// attribute allowed FindFirst passes over nothing that exists, so the names alone decide.
// The names are copied once into the scanner's buffer; each extension is then one pass over
// them in memory, which keeps the order and the stop points of a listing per extension.
// Between matches the stop is also asked every kNamesBetweenStops names looked at: a pass
// that matches nothing may be long (many extensions over a large folder, or a mask such as
// "*aaaa...b" that tries each position of each name), and a stop must not wait for it.

namespace vantor {
namespace {

// An extension of ASCII without '*' or '?' matches "*" + extension exactly when the name
// ends with it, ignoring ASCII case: nothing in it is a mask character, and an ASCII byte
// never sits inside a UTF-8 sequence, so the mask's '*' can always stop where the extension
// begins. Other extensions go through the mask itself.
bool IsPlainSuffix(std::string_view extension) {
  return std::none_of(extension.begin(), extension.end(), [](char c) {
    return c == '*' || c == '?' || static_cast<unsigned char>(c) >= 0x80;
  });
}

// Small enough that the slowest mask over the longest names (255 bytes) passes this many
// in a few milliseconds; large enough that a folder of a few dozen names is asked only
// after its matches.
constexpr std::size_t kNamesBetweenStops = 64;

// folded: the extension with its ASCII letters in lower case. Compared here, byte by byte,
// rather than through SameText: a search asks it of every name once per extension.
bool EndsWithFolded(std::string_view name, std::string_view folded) {
  if (name.size() < folded.size()) return false;
  const char* tail = name.data() + (name.size() - folded.size());
  for (std::size_t k = 0; k < folded.size(); ++k)
    if (rtl::AsciiLowerChar(tail[k]) != folded[k]) return false;
  return true;
}

} // namespace

bool TFolderScanner::Scan(const std::string& folder, const std::vector<std::string>& extensions,
                          const std::function<bool()>& stopRequested,
                          const std::function<void(const std::string& name)>& found) {
  // A folder that ends in an error part way keeps the names read before it, as each
  // FindFirst listing would have given them before the same error.
  const int error = FNames.Read(folder.empty() ? "." : folder);
  return Scan(FNames, error, extensions, stopRequested, found);
}

bool TFolderScanner::Scan(const rtl::TFolderNames& names, int readError, const std::vector<std::string>& extensions,
                          const std::function<bool()>& stopRequested,
                          const std::function<void(const std::string& name)>& found) {
  FReadError = readError;
  const std::size_t count = names.Count();
  std::size_t sinceAsked = 0;
  for (const std::string& extension : extensions) {
    const bool plain = IsPlainSuffix(extension);
    if (plain) {
      FFolded.resize(extension.size());
      std::transform(extension.begin(), extension.end(), FFolded.begin(), rtl::AsciiLowerChar);
    } else {
      FMask.clear();
      FMask.push_back('*');
      // FindFirst reads "*.*" as every name.
      if (extension != ".*") FMask.append(extension);
    }
    for (std::size_t i = 0; i < count; ++i) {
      const std::string_view name = names.Name(i);
      if (plain ? !EndsWithFolded(name, FFolded) : !rtl::MatchesMask(name, FMask)) {
        if (++sinceAsked < kNamesBetweenStops) continue;
      } else {
        FName.assign(name);
        found(FName);
      }
      sinceAsked = 0;
      if (stopRequested()) return true;
    }
  }
  return false;
}

std::size_t TVisitedFolders::SlotOf(const rtl::TFileId& id) const {
  std::uint64_t h = id.Inode * 0x9E3779B97F4A7C15ull ^ (id.Device + 0x632BE59BD9B4E019ull);
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  // The hash taken to [0, size) by a multiplication: the table grows by half, not double.
  return static_cast<std::size_t>(((h >> 32) * FSlots.size()) >> 32);
}

void TVisitedFolders::Grow() {
  std::vector<rtl::TFileId> old(FSlots.empty() ? 64 : FSlots.size() + FSlots.size() / 2);
  old.swap(FSlots);
  for (const rtl::TFileId& id : old) {
    if (id == rtl::TFileId{}) continue;
    std::size_t slot = SlotOf(id);
    while (!(FSlots[slot] == rtl::TFileId{})) slot = slot + 1 == FSlots.size() ? 0 : slot + 1;
    FSlots[slot] = id;
  }
}

bool TVisitedFolders::Enter(const rtl::TFileId& id) {
  if (id == rtl::TFileId{}) {
    if (FHoldsZero) return false;
    FHoldsZero = true;
    ++FCount;
    return true;
  }
  // At most seven tenths full, which keeps the runs of linear probing short.
  if ((FCount + 1) * 10 > FSlots.size() * 7) Grow();
  std::size_t slot = SlotOf(id);
  for (; !(FSlots[slot] == rtl::TFileId{}); slot = slot + 1 == FSlots.size() ? 0 : slot + 1)
    if (FSlots[slot] == id) return false;
  FSlots[slot] = id;
  ++FCount;
  return true;
}

bool TVisitedFolders::Holds(const rtl::TFileId& id) const {
  if (id == rtl::TFileId{}) return FHoldsZero;
  if (FSlots.empty()) return false;
  for (std::size_t slot = SlotOf(id); !(FSlots[slot] == rtl::TFileId{}); slot = slot + 1 == FSlots.size() ? 0 : slot + 1)
    if (FSlots[slot] == id) return true;
  return false;
}

void TVisitedFolders::Clear() {
  FSlots.clear();
  FCount = 0;
  FHoldsZero = false;
}

bool TVisitedFolders::Enter(const std::string& folder) {
  const std::optional<rtl::TFileId> id = rtl::FolderIdOf(folder.empty() ? "." : folder);
  return id && Enter(*id);
}

bool TVisitedFolders::Holds(const std::string& folder) const {
  const std::optional<rtl::TFileId> id = rtl::FolderIdOf(folder.empty() ? "." : folder);
  return id && Holds(*id);
}

bool AppendSubFolders(const std::string& folder, TVisitedFolders& visited, std::deque<std::string>& queue,
                      const std::function<bool()>& stopRequested, TEntryOrder order, int* readError) {
  rtl::TFolderNames names;
  const int error = names.Read(folder.empty() ? "." : folder);
  if (readError != nullptr) *readError = error;
  return AppendSubFolders(folder, names, visited, queue, stopRequested, order);
}

bool AppendSubFolders(const std::string& folder, const rtl::TFolderNames& names, TVisitedFolders& visited,
                      std::deque<std::string>& queue, const std::function<bool()>& stopRequested, TEntryOrder order) {
  std::vector<std::size_t> entries(names.Count());
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i] = i;
  // Sorted before any is entered, so that of two names that lead to one folder the first in
  // that order keeps it.
  if (order == TEntryOrder::kNameBytes)
    std::sort(entries.begin(), entries.end(),
              [&names](std::size_t a, std::size_t b) { return names.Name(a) < names.Name(b); });
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (stopRequested && k > 0 && k % kNamesBetweenStops == 0 && stopRequested()) return true;
    const std::size_t i = entries[k];
    const std::string_view name = names.Name(i);
    // FindFirst without faHidden passes over every name that begins with '.'.
    if (name[0] == '.' || !names.MayBeFolder(i)) continue;
    std::string path;
    path.reserve(folder.size() + name.size() + 1);
    path.append(folder).append(name).push_back('/');
    if (visited.Enter(path)) queue.push_back(std::move(path));
  }
  return false;
}

} // namespace vantor
