#pragma once

#include "host/EditPositions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class UndoableWriter;

enum class LineBreakStyle : std::uint8_t { CrLf, Lf, Cr };

// What one change did to the text: the bytes [Offset, Offset + RemovedLength) of the text
// before it are now [Offset, Offset + InsertedLength). Replaying it onto a copy, with the
// inserted bytes read from the document, gives the document's text.
struct TextChangeRange {
  std::int32_t Offset = 0;
  std::int32_t RemovedLength = 0;
  std::int32_t InsertedLength = 0;
  friend bool operator==(const TextChangeRange&, const TextChangeRange&) = default;
};

using TextObserver = std::function<void(const TextChangeRange&)>;

// The text of one file as an edit buffer holds it: every line break is CR LF, whatever
// the file has. Each break remembers how the file wrote it, so that saving gives back the
// file's bytes wherever no edit reached; breaks that edits add take the file's dominant
// style. Edits come through undoable writers, one undo step per writer.
//
// Only a CR LF pair counts as a line break in the buffer's positions. A lone CR or LF can
// appear only when a writer cuts a pair in two; it is then an ordinary byte of its line and
// is saved as it stands.
class TextDocument {
public:
  TextDocument();
  ~TextDocument();
  TextDocument(const TextDocument&) = delete;
  TextDocument& operator=(const TextDocument&) = delete;

  // Replaces the whole text and forgets undo history; the loaded state is the unmodified one.
  void LoadFromBytes(const std::string& fileBytes);
  void LoadFromFile(const std::string& fileName);

  const std::string& FileName() const { return FFileName; }
  const std::string& Text() const { return FText; }
  std::int32_t Length() const { return static_cast<std::int32_t>(FText.size()); }
  std::int32_t LineCount() const { return static_cast<std::int32_t>(FBreaks.size()) + 1; }
  LineBreakStyle DominantStyle() const { return FDominant; }

  // Copies up to count bytes from offset into buffer; fewer only at the end of the text.
  std::int32_t GetText(std::int32_t offset, char* buffer, std::int32_t count) const;

  // The text with every line break written in its file's style.
  std::string FileBytes() const;

  // Unmodified means the text is in the state last loaded or saved (also after undoing back).
  bool Modified() const;
  // Writes the file atomically when the text was modified and differs from the file on
  // disk; true when it wrote. An unmodified document never touches its file, and a file
  // that changed on disk since it was read or written here is not overwritten
  // (rtl::EFileWriteError). While an rtl::TStagedWrites lives on this thread, Save and
  // SaveAs stage their writes there (what they staged counts as the file's bytes), and a
  // write the batch discards leaves the document as it was before the save.
  bool Save();
  // Writes the text under a new name (always) and keeps that name.
  void SaveAs(const std::string& fileName);
  // Whether the file holds the bytes last read or written here: false when another program
  // changed or removed it since, or when the document has no file.
  bool FileUnchanged() const;

  // One writer at a time; its edits show in the text at once and become one undo step when
  // it is destroyed.
  std::unique_ptr<UndoableWriter> CreateUndoableWriter();
  // A writer for what the user types in an editor. With continuesRun its edits join the
  // last undo step when that step, too, came from typing and nothing else happened to the
  // text since (no other writer, undo, redo, load or save), so that a run of keystrokes
  // undoes at once. A writer from CreateUndoableWriter is always a step of its own, and no
  // typing joins it.
  std::unique_ptr<UndoableWriter> CreateTypingWriter(bool continuesRun);
  bool HasOpenWriter() const { return FOpenWriter != nullptr; }

  bool CanUndo() const { return !FUndo.empty(); }
  // The undo steps there are: one for each writer that changed the text.
  std::size_t UndoCount() const { return FUndo.size(); }
  bool CanRedo() const { return !FRedo.empty(); }
  // False when there is nothing to undo (redo); both raise while a writer is open.
  bool Undo();
  bool Redo();

  // An observer's registration, ended by Unsubscribe or when the handle goes. It may end
  // during a notification, its own included, and may outlive the document.
  class Subscription {
  public:
    Subscription() = default;
    ~Subscription() { Unsubscribe(); }
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    void Unsubscribe();

  private:
    friend class TextDocument;
    struct Observers;
    Subscription(std::weak_ptr<Observers> observers, std::uint64_t id) : FObservers(std::move(observers)), FId(id) {}
    std::weak_ptr<Observers> FObservers;
    std::uint64_t FId = 0;
  };

  // The observer is told of every change of the text once it is complete: a released
  // writer that changed it (one range around all its edits), an undo, a redo, a load (the
  // whole text). Observers are told in the order they subscribed; one that subscribes
  // during a notification hears the next. While they are being told, the text cannot be
  // changed (rtl::Exception), so that what they read is what the range describes. An
  // observer must not throw: a writer's destructor tells them.
  [[nodiscard]] Subscription Subscribe(TextObserver observer);

  // Offsets beyond the text are taken as its end, before it as its start.
  CharPos OffsetToCharPos(std::int32_t offset) const;
  // A line past the last gives the end of the text, a column past the line's end that end.
  std::int32_t CharPosToOffset(CharPos position) const;

private:
  friend class UndoableWriter;

  // A CR LF pair of the text: the offset of its CR (relative to a change inside changes).
  struct LineBreak {
    std::int32_t Position;
    LineBreakStyle Style;
  };
  // One replacement of bytes, kept with the breaks on both sides so that it can be taken
  // back and done again exactly. No CR LF pair crosses its edges.
  struct TextChange {
    std::int32_t At;
    std::string Removed;
    std::vector<LineBreak> RemovedBreaks;
    std::string Inserted;
    std::vector<LineBreak> InsertedBreaks;
  };
  struct UndoStep {
    std::uint64_t Id;
    std::vector<TextChange> Changes;
  };

  // Replaces count bytes at `at` with `text` (whose breaks are CR LF) and returns the change.
  TextChange Replace(std::int32_t at, std::int32_t count, std::string_view text);
  void Apply(std::int32_t at, std::int32_t count, const std::string& bytes, const std::vector<LineBreak>& breaks);
  std::unique_ptr<UndoableWriter> OpenWriter(bool joinsTyping);
  void CloseWriter(std::vector<TextChange> changes, bool typing, bool joinsTyping);
  std::uint64_t StateId() const;
  void Reset();
  void Load(std::string&& fileBytes);
  void CheckNotNotifying(const char* operation) const;
  class FileBytesSource;
  void WriteOrStage(const std::string& fileName, FileBytesSource& bytes);
  struct DiskCheck;
  DiskCheck CheckDisk(FileBytesSource& bytes) const;
  void Notify() noexcept;

  std::string FFileName;
  std::string FText;
  std::vector<LineBreak> FBreaks; // in text order
  LineBreakStyle FDominant = LineBreakStyle::CrLf;
  std::vector<UndoStep> FUndo;
  std::vector<UndoStep> FRedo;
  std::uint64_t FNextId = 1;
  std::uint64_t FSavedId = 0;
  // The last undo step came from typing and may take the next keystroke's edits.
  bool FTypingOpen = false;
  // Of the file's bytes as last read or written here (rtl::TContentHash), and their number.
  std::optional<std::uint64_t> FDiskHash;
  std::int64_t FDiskSize = 0;
  UndoableWriter* FOpenWriter = nullptr;
  // The range the edits since the last notification changed, and by how many bytes the
  // text grew meanwhile.
  std::optional<TextChangeRange> FChanged;
  std::int32_t FGrowth = 0;
  std::shared_ptr<Subscription::Observers> FObservers;
  // Ends with the document: a staged write discarded later finds it gone.
  std::shared_ptr<char> FLifetime;
};

} // namespace host
