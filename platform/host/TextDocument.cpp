#include "host/TextDocument.h"

#include "host/UndoableWriter.h"
#include "rtl/ContentHash.h"
#include "rtl/Exceptions.h"
#include "rtl/FileText.h"
#include "rtl/FileWriter.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <sys/stat.h>

namespace host {
namespace {

// The piece of a file on disk that a save's check reads at a time, on the stack: a buffer of
// the file's size would be fresh memory, whose pages cost more to map than to fill.
constexpr std::size_t kDiskCheckBuffer = 64 * 1024;

// What a loaded text can grow by in place.
constexpr std::size_t kEditRoom = 64 * 1024;

// Room for the bytes of a file to become a buffer's text in place, each break a CR LF, and
// for the edits to come; the pages of the room that stays unused are never touched.
std::size_t TextCapacityFor(std::size_t fileSize) { return 2 * fileSize + kEditRoom; }

std::size_t Next(const char* text, std::size_t n, std::size_t from, char c) {
  const void* hit = from < n ? std::memchr(text + from, c, n - from) : nullptr;
  return hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - text) : n;
}

} // namespace

struct TextDocument::Subscription::Observers {
  struct Entry {
    std::uint64_t Id;
    std::shared_ptr<const TextObserver> Observer;
  };
  std::vector<Entry> Entries;
  std::uint64_t NextId = 1;
  bool Notifying = false;
};

TextDocument::Subscription::Subscription(Subscription&& other) noexcept
    : FObservers(std::move(other.FObservers)), FId(std::exchange(other.FId, 0)) {}

TextDocument::Subscription& TextDocument::Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    Unsubscribe();
    FObservers = std::move(other.FObservers);
    FId = std::exchange(other.FId, 0);
  }
  return *this;
}

void TextDocument::Subscription::Unsubscribe() {
  if (const std::shared_ptr<Observers> observers = FObservers.lock())
    std::erase_if(observers->Entries, [&](const Observers::Entry& entry) { return entry.Id == FId; });
  FObservers.reset();
  FId = 0;
}

TextDocument::TextDocument()
    : FObservers(std::make_shared<Subscription::Observers>()), FLifetime(std::make_shared<char>()) {}

TextDocument::~TextDocument() {
  if (FOpenWriter != nullptr) FOpenWriter->Detach();
}

void TextDocument::Reset() {
  FTypingOpen = false;
  FUndo.clear();
  FRedo.clear();
  FSavedId = StateId();
}

void TextDocument::LoadFromBytes(const std::string& fileBytes) {
  std::string text;
  text.reserve(TextCapacityFor(fileBytes.size()));
  text = fileBytes;
  Load(std::move(text));
  Notify();
}

// One pass in runs between line breaks, as rtl::AdjustLineBreaks does, noting each
// break's style and its place in the text with CR LF breaks; then, from the back, each run
// moves in place by the lone CRs and LFs before it, which become CR LF. A file of CR LF
// breaks moves nothing.
void TextDocument::Load(std::string&& fileBytes) {
  if (HasOpenWriter()) throw rtl::Exception("Cannot reload a buffer while a writer is open on it");
  CheckNotNotifying("reload");
  FDiskHash.reset();
  if (fileBytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 2))
    throw rtl::Exception("The file is too large for an edit buffer");
  const char* p = fileBytes.data();
  const std::size_t n = fileBytes.size();
  std::vector<LineBreak> breaks;
  breaks.reserve(static_cast<std::size_t>(std::count(fileBytes.begin(), fileBytes.end(), '\n')) +
                 static_cast<std::size_t>(std::count(fileBytes.begin(), fileBytes.end(), '\r')) + kEditRoom / 64);
  std::size_t counts[3] = {0, 0, 0};
  std::size_t lone = 0; // the breaks so far that are a CR or an LF alone
  std::size_t nextCr = Next(p, n, 0, '\r');
  std::size_t nextLf = Next(p, n, 0, '\n');
  std::size_t from = 0;
  while (from < n) {
    const std::size_t at = std::min(nextCr, nextLf);
    if (at == n) break;
    LineBreakStyle style = p[at] == '\n' ? LineBreakStyle::Lf : LineBreakStyle::Cr;
    from = at + 1;
    if (p[at] == '\r' && from < n && p[from] == '\n') {
      style = LineBreakStyle::CrLf;
      ++from;
    }
    breaks.push_back({static_cast<std::int32_t>(at + lone), style});
    if (style != LineBreakStyle::CrLf) ++lone;
    ++counts[static_cast<int>(style)];
    if (nextCr < from) nextCr = Next(p, n, from, '\r');
    if (nextLf < from) nextLf = Next(p, n, from, '\n');
  }
  std::string text = std::move(fileBytes);
  text.resize(n + lone);
  char* t = text.data();
  std::size_t runEnd = n; // in the bytes as read
  for (auto lineBreak = breaks.rbegin(); lineBreak != breaks.rend() && lone > 0; ++lineBreak) {
    const auto position = static_cast<std::size_t>(lineBreak->Position);
    const bool pair = lineBreak->Style == LineBreakStyle::CrLf;
    if (!pair) --lone;
    const std::size_t runStart = position - lone + (pair ? 2 : 1);
    std::memmove(t + position + 2, t + runStart, runEnd - runStart);
    t[position] = '\r';
    t[position + 1] = '\n';
    runEnd = position - lone;
  }
  // Most breaks decide; a tie goes to CR LF, then LF.
  LineBreakStyle dominant = LineBreakStyle::CrLf;
  if (counts[1] > counts[0]) dominant = LineBreakStyle::Lf;
  if (counts[2] > counts[static_cast<int>(dominant)]) dominant = LineBreakStyle::Cr;
  FChanged = TextChangeRange{0, Length(), static_cast<std::int32_t>(text.size())};
  FGrowth = FChanged->InsertedLength - FChanged->RemovedLength;
  FText = std::move(text);
  FBreaks = std::move(breaks);
  FDominant = dominant;
  Reset();
}

void TextDocument::LoadFromFile(const std::string& fileName) {
  rtl::TFileStamp stamp;
  std::string bytes = rtl::ReadFileBytes(fileName, stamp, TextCapacityFor);
  const std::uint64_t diskHash = rtl::TContentHash::Of(bytes);
  const std::int64_t diskSize = static_cast<std::int64_t>(bytes.size());
  Load(std::move(bytes));
  FFileName = fileName;
  FDiskHash = diskHash;
  FDiskSize = diskSize;
  Notify();
}

std::int32_t TextDocument::GetText(std::int32_t offset, char* buffer, std::int32_t count) const {
  if (offset < 0 || count <= 0 || offset >= Length()) return 0;
  const std::int32_t n = std::min(count, Length() - offset);
  std::memcpy(buffer, FText.data() + offset, static_cast<std::size_t>(n));
  return n;
}

// The file's bytes made from the text a piece at a time, each break in its file's style, for
// a save that writes and checks them without a copy of its own.
class TextDocument::FileBytesSource : public rtl::TByteSource {
public:
  explicit FileBytesSource(const TextDocument& document) : FText(document.FText), FBreaks(document.FBreaks) {
    FSize = FText.size();
    for (const LineBreak& lineBreak : FBreaks)
      if (lineBreak.Style != LineBreakStyle::CrLf) --FSize;
  }

  std::size_t Size() const { return FSize; }

  void Rewind() override {
    FHash = rtl::TContentHash();
    FAt = 0;
    FBreak = 0;
    FCrGiven = false;
  }

  // Works on locals: each byte stored through the buffer could otherwise be taken to change
  // the members.
  std::size_t Fill(char* buffer, std::size_t room) override {
    const char* text = FText.data();
    const LineBreak* breaks = FBreaks.data();
    const std::size_t breakCount = FBreaks.size();
    std::size_t at = FAt;
    std::size_t next = FBreak;
    bool crGiven = FCrGiven;
    std::size_t filled = 0;
    while (filled < room) {
      const std::size_t runEnd = next < breakCount ? static_cast<std::size_t>(breaks[next].Position) : FText.size();
      if (at < runEnd) {
        const std::size_t count = std::min(room - filled, runEnd - at);
        std::memcpy(buffer + filled, text + at, count);
        filled += count;
        at += count;
        continue;
      }
      if (next == breakCount) break;
      const LineBreakStyle style = breaks[next].Style;
      if (style == LineBreakStyle::CrLf && !crGiven) {
        buffer[filled++] = '\r';
        crGiven = true;
        if (filled == room) break;
      }
      buffer[filled++] = style == LineBreakStyle::Cr ? '\r' : '\n';
      crGiven = false;
      at += 2;
      ++next;
    }
    FAt = at;
    FBreak = next;
    FCrGiven = crGiven;
    FHash.Add(std::string_view(buffer, filled));
    return filled;
  }

  // The hash of the bytes given since the last Rewind: of them all, once a pass reached
  // their end.
  std::uint64_t Hash() const { return FHash.Value(); }

private:
  const std::string& FText;
  const std::vector<LineBreak>& FBreaks;
  std::size_t FSize = 0;
  std::size_t FAt = 0;    // in the text
  std::size_t FBreak = 0; // the next break
  bool FCrGiven = false; // of a CR LF break, when a piece ended between its bytes
  rtl::TContentHash FHash;
};

std::string TextDocument::FileBytes() const {
  FileBytesSource source(*this);
  std::string bytes(source.Size(), '\0');
  source.Fill(bytes.data(), bytes.size());
  return bytes;
}

std::uint64_t TextDocument::StateId() const { return FUndo.empty() ? 0 : FUndo.back().Id; }

bool TextDocument::Modified() const { return StateId() != FSavedId; }

// The file as a save finds it: whether it is there, whether it changed since it was read or
// written here and whether it holds the bytes to be saved. The file and the bytes are
// compared a piece at a time through two small buffers.
struct TextDocument::DiskCheck {
  bool Exists = false;
  bool Changed = false;
  bool SameBytes = false;
};

namespace {

// Whether the source gives these bytes and no more.
bool GivesBytes(rtl::TByteSource& bytes, std::string_view expected) {
  char piece[kDiskCheckBuffer];
  std::size_t at = 0;
  while (const std::size_t n = bytes.Fill(piece, sizeof piece)) {
    if (at + n > expected.size() || std::memcmp(piece, expected.data() + at, n) != 0) return false;
    at += n;
  }
  return at == expected.size();
}

} // namespace

TextDocument::DiskCheck TextDocument::CheckDisk(FileBytesSource& bytes) const {
  DiskCheck check;
  bytes.Rewind();
  // A write staged but not yet in place counts as on disk: it is what this save replaces.
  const rtl::TStagedWrites* staged = rtl::TStagedWrites::OfThisThread();
  if (const std::string* pending = staged != nullptr ? staged->StagedBytesOf(FFileName) : nullptr) {
    check.Exists = true;
    check.Changed = FDiskHash && rtl::TContentHash::Of(*pending) != *FDiskHash;
    check.SameBytes = GivesBytes(bytes, *pending);
    return check;
  }
  if (!rtl::FileStampOf(FFileName).exists) {
    check.Changed = FDiskHash.has_value();
    return check;
  }
  check.Exists = true;
  // A file that became unreadable (a folder, a FIFO, too large) since it was read cannot be
  // written either, and is left as it is.
  try {
    rtl::TFilePieces file(FFileName);
    const std::int64_t size = file.Stamp().size;
    // Another size is another file; the same size is told only by the bytes.
    if (FDiskHash && size != FDiskSize) {
      check.Changed = true;
      return check;
    }
    bool same = size == static_cast<std::int64_t>(bytes.Size());
    rtl::TContentHash diskHash;
    char onDisk[kDiskCheckBuffer];
    char ours[kDiskCheckBuffer];
    while (const std::size_t n = file.Read(onDisk, sizeof onDisk)) {
      diskHash.Add(std::string_view(onDisk, n));
      if (!same) continue;
      // The bytes to be saved, as many as were read, or fewer at their end.
      std::size_t filled = 0;
      for (std::size_t got = 1; filled < n && got > 0; filled += got) got = bytes.Fill(ours + filled, n - filled);
      same = filled == n && std::memcmp(onDisk, ours, n) == 0;
    }
    check.Changed = FDiskHash && diskHash.Value() != *FDiskHash;
    char next = 0;
    check.SameBytes = !check.Changed && same && bytes.Fill(&next, 1) == 0;
  } catch (const rtl::Exception& e) {
    throw rtl::EFileWriteError("Cannot write file \"" + FFileName + "\": it can no longer be read as it was (" +
                               e.Message() + "); it is left as it is");
  }
  return check;
}

bool TextDocument::Save() {
  if (FFileName.empty()) throw rtl::Exception("The buffer has no file name to save to");
  if (!Modified()) return false;
  FileBytesSource bytes(*this);
  // Another program's change since the file was read would be lost without a trace. The
  // bytes are compared, not only the time stamps: two writes within one clock tick that
  // keep the size look alike to stat.
  const DiskCheck disk = CheckDisk(bytes);
  if (disk.Changed)
    throw rtl::EFileWriteError("Cannot write file \"" + FFileName + "\": it " +
                               (disk.Exists ? "changed" : "was removed") + " on disk since it was read; it is left as it is");
  // Edits that cancel out (or undo to a state saved earlier) leave the file as it is.
  FTypingOpen = false;
  if (disk.SameBytes) {
    FSavedId = StateId();
    return false;
  }
  WriteOrStage(FFileName, bytes);
  FSavedId = StateId();
  FDiskHash = bytes.Hash();
  FDiskSize = static_cast<std::int64_t>(bytes.Size());
  return true;
}

void TextDocument::SaveAs(const std::string& fileName) {
  FTypingOpen = false;
  FileBytesSource bytes(*this);
  WriteOrStage(fileName, bytes);
  FFileName = fileName;
  FSavedId = StateId();
  FDiskHash = bytes.Hash();
  FDiskSize = static_cast<std::int64_t>(bytes.Size());
}

// Within a batch of staged writes the document counts as saved at once; should the batch
// discard the write, it is again as it was before the save.
// Either way the source gives all its bytes in one pass, and holds their hash.
void TextDocument::WriteOrStage(const std::string& fileName, FileBytesSource& bytes) {
  rtl::TStagedWrites* staged = rtl::TStagedWrites::OfThisThread();
  if (staged == nullptr) {
    rtl::WriteFileAtomically(fileName, bytes);
    return;
  }
  std::string whole(bytes.Size(), '\0');
  bytes.Rewind();
  bytes.Fill(whole.data(), whole.size());
  staged->Stage(fileName, whole,
                [this, alive = std::weak_ptr<char>(FLifetime), name = FFileName, savedId = FSavedId,
                 diskHash = FDiskHash, diskSize = FDiskSize] {
                  if (alive.expired()) return;
                  FFileName = name;
                  FSavedId = savedId;
                  FDiskHash = diskHash;
                  FDiskSize = diskSize;
                });
}

bool TextDocument::FileUnchanged() const {
  if (!FDiskHash || FFileName.empty()) return false;
  try {
    rtl::TFilePieces file(FFileName);
    if (file.Stamp().size != FDiskSize) return false;
    rtl::TContentHash hash;
    char buffer[kDiskCheckBuffer];
    while (const std::size_t n = file.Read(buffer, sizeof buffer)) hash.Add(std::string_view(buffer, n));
    return hash.Value() == *FDiskHash;
  } catch (const rtl::Exception&) {
    return false;
  }
}

std::unique_ptr<UndoableWriter> TextDocument::CreateUndoableWriter() { return OpenWriter(false); }

std::unique_ptr<UndoableWriter> TextDocument::CreateTypingWriter(bool continuesRun) {
  std::unique_ptr<UndoableWriter> writer = OpenWriter(continuesRun);
  writer->FTyping = true;
  return writer;
}

std::unique_ptr<UndoableWriter> TextDocument::OpenWriter(bool joinsTyping) {
  if (HasOpenWriter()) throw rtl::Exception("A writer is already open on this buffer");
  CheckNotNotifying("write to");
  std::unique_ptr<UndoableWriter> writer(new UndoableWriter(*this));
  writer->FJoinsTyping = joinsTyping;
  FOpenWriter = writer.get();
  return writer;
}

// A joined step takes a new id: the text is in a state that no save has seen, also when the
// step before the keystroke was saved (a save closes the run, so it cannot be).
void TextDocument::CloseWriter(std::vector<TextChange> changes, bool typing, bool joinsTyping) {
  FOpenWriter = nullptr;
  if (changes.empty()) return;
  if (typing && joinsTyping && FTypingOpen && !FUndo.empty()) {
    UndoStep& last = FUndo.back();
    last.Id = FNextId++;
    last.Changes.insert(last.Changes.end(), std::make_move_iterator(changes.begin()),
                        std::make_move_iterator(changes.end()));
  } else {
    FUndo.push_back({FNextId++, std::move(changes)});
  }
  FTypingOpen = typing;
  FRedo.clear();
  Notify();
}

bool TextDocument::Undo() {
  if (HasOpenWriter()) throw rtl::Exception("Cannot undo while a writer is open on the buffer");
  CheckNotNotifying("undo in");
  if (FUndo.empty()) return false;
  FTypingOpen = false;
  UndoStep step = std::move(FUndo.back());
  FUndo.pop_back();
  for (auto change = step.Changes.rbegin(); change != step.Changes.rend(); ++change)
    Apply(change->At, static_cast<std::int32_t>(change->Inserted.size()), change->Removed, change->RemovedBreaks);
  FRedo.push_back(std::move(step));
  Notify();
  return true;
}

bool TextDocument::Redo() {
  if (HasOpenWriter()) throw rtl::Exception("Cannot redo while a writer is open on the buffer");
  CheckNotNotifying("redo in");
  if (FRedo.empty()) return false;
  FTypingOpen = false;
  UndoStep step = std::move(FRedo.back());
  FRedo.pop_back();
  for (const TextChange& change : step.Changes)
    Apply(change.At, static_cast<std::int32_t>(change.Removed.size()), change.Inserted, change.InsertedBreaks);
  FUndo.push_back(std::move(step));
  Notify();
  return true;
}

// Widens the replaced range by a CR just before it and an LF just after it, so that no
// CR LF pair crosses the change's edges, neither before nor after: a pair the edit cuts
// goes into the change whole, and a pair the edit joins is made inside it. Undo and redo
// then only swap bytes and their breaks.
TextDocument::TextChange TextDocument::Replace(std::int32_t at, std::int32_t count, std::string_view text) {
  std::int32_t start = at;
  std::int32_t end = at + count;
  const bool leadingCr = start > 0 && FText[static_cast<std::size_t>(start) - 1] == '\r';
  const bool trailingLf = end < Length() && FText[static_cast<std::size_t>(end)] == '\n';
  if (leadingCr) --start;
  if (trailingLf) ++end;

  TextChange change;
  change.At = start;
  change.Removed.assign(FText, static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  const auto first = std::lower_bound(FBreaks.begin(), FBreaks.end(), start,
                                      [](const LineBreak& b, std::int32_t p) { return b.Position < p; });
  const auto last = std::lower_bound(first, FBreaks.end(), end,
                                     [](const LineBreak& b, std::int32_t p) { return b.Position < p; });
  for (auto it = first; it != last; ++it) change.RemovedBreaks.push_back({it->Position - start, it->Style});

  change.Inserted.reserve(text.size() + 2);
  if (leadingCr) change.Inserted.push_back('\r');
  change.Inserted.append(text);
  if (trailingLf) change.Inserted.push_back('\n');
  // A pair that the edit joins from the two widened ends keeps the style of a pair that
  // either end came from; a pair of the inserted text gets the file's dominant style.
  LineBreakStyle joined = FDominant;
  if (!change.RemovedBreaks.empty()) {
    if (leadingCr && change.RemovedBreaks.front().Position == 0) joined = change.RemovedBreaks.front().Style;
    else if (trailingLf && change.RemovedBreaks.back().Position == end - start - 2) joined = change.RemovedBreaks.back().Style;
  }
  const std::string& inserted = change.Inserted;
  for (std::size_t i = 0; i + 1 < inserted.size(); ++i) {
    if (inserted[i] != '\r' || inserted[i + 1] != '\n') continue;
    const bool joinedEnds = leadingCr && trailingLf && text.empty();
    change.InsertedBreaks.push_back({static_cast<std::int32_t>(i), joinedEnds ? joined : FDominant});
    ++i;
  }
  Apply(start, end - start, change.Inserted, change.InsertedBreaks);
  return change;
}

// Each replacement widens the range since the last notification to cover it. In the
// current text the range runs from its offset to offset + inserted length; the text
// before the first replacement had FGrowth bytes fewer after it.
void TextDocument::Apply(std::int32_t at, std::int32_t count, const std::string& bytes,
                         const std::vector<LineBreak>& breaks) {
  const auto size = static_cast<std::int32_t>(bytes.size());
  if (!FChanged) {
    FChanged = TextChangeRange{at, count, size};
    FGrowth = size - count;
  } else {
    const std::int32_t start = std::min(FChanged->Offset, at);
    const std::int32_t end = std::max(FChanged->Offset + FChanged->InsertedLength, at + count) + size - count;
    FGrowth += size - count;
    FChanged = TextChangeRange{start, end - FGrowth - start, end - start};
  }
  FText.replace(static_cast<std::size_t>(at), static_cast<std::size_t>(count), bytes);
  const auto byPosition = [](const LineBreak& b, std::int32_t p) { return b.Position < p; };
  const auto first = std::lower_bound(FBreaks.begin(), FBreaks.end(), at, byPosition);
  const auto last = std::lower_bound(first, FBreaks.end(), at + count, byPosition);
  const auto delta = static_cast<std::int32_t>(bytes.size()) - count;
  for (auto it = last; it != FBreaks.end(); ++it) it->Position += delta;
  const auto kept = FBreaks.erase(first, last);
  const auto inserted = FBreaks.insert(kept, breaks.begin(), breaks.end());
  for (auto it = inserted; it != inserted + static_cast<std::ptrdiff_t>(breaks.size()); ++it) it->Position += at;
}

TextDocument::Subscription TextDocument::Subscribe(TextObserver observer) {
  if (!observer) throw rtl::Exception("Subscribe needs an observer");
  const std::uint64_t id = FObservers->NextId++;
  FObservers->Entries.push_back({id, std::make_shared<const TextObserver>(std::move(observer))});
  return Subscription(FObservers, id);
}

void TextDocument::CheckNotNotifying(const char* operation) const {
  if (FObservers->Notifying)
    throw rtl::Exception(std::string("Cannot ") + operation + " a buffer while its observers are told of a change");
}

// The observers of the moment are told in turn; one that an earlier one unsubscribed is
// skipped, and each is held while it runs, so that it may unsubscribe itself.
void TextDocument::Notify() noexcept {
  if (!FChanged) return;
  const TextChangeRange range = *FChanged;
  FChanged.reset();
  FGrowth = 0;
  const std::shared_ptr<Subscription::Observers> observers = FObservers;
  std::vector<std::uint64_t> ids;
  ids.reserve(observers->Entries.size());
  for (const auto& entry : observers->Entries) ids.push_back(entry.Id);
  observers->Notifying = true;
  for (const std::uint64_t id : ids) {
    const auto found = std::find_if(observers->Entries.begin(), observers->Entries.end(),
                                    [&](const auto& entry) { return entry.Id == id; });
    if (found == observers->Entries.end()) continue;
    const std::shared_ptr<const TextObserver> observer = found->Observer;
    (*observer)(range);
  }
  observers->Notifying = false;
}

CharPos TextDocument::OffsetToCharPos(std::int32_t offset) const {
  offset = std::clamp(offset, 0, Length());
  // Breaks that end at or before the offset lie on earlier lines.
  const auto after = std::upper_bound(FBreaks.begin(), FBreaks.end(), offset - 2,
                                      [](std::int32_t p, const LineBreak& b) { return p < b.Position; });
  const auto lineIndex = static_cast<std::int32_t>(after - FBreaks.begin());
  const std::int32_t lineStart = lineIndex == 0 ? 0 : FBreaks[static_cast<std::size_t>(lineIndex) - 1].Position + 2;
  return {offset - lineStart, lineIndex + 1};
}

std::int32_t TextDocument::CharPosToOffset(CharPos position) const {
  if (position.Line < 1) return 0;
  if (position.Line > LineCount()) return Length();
  const auto lineIndex = static_cast<std::size_t>(position.Line) - 1;
  const std::int32_t lineStart = lineIndex == 0 ? 0 : FBreaks[lineIndex - 1].Position + 2;
  const std::int32_t lineEnd = lineIndex < FBreaks.size() ? FBreaks[lineIndex].Position : Length();
  return lineStart + std::clamp(position.CharIndex, 0, lineEnd - lineStart);
}

} // namespace host
