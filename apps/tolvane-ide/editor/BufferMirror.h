#pragma once

#include "editor/TextCodec.h"
#include "host/TextDocument.h"

#include <QObject>

#include <cstdint>
#include <vector>

class QTextDocument;
class QTimer;

namespace ide {

// Binds a host TextDocument, which is the truth, to the QTextDocument an editor shows:
// block n shows line n + 1 of the buffer, decoded by the codec. What the user does to the
// QTextDocument becomes a writer on the buffer (a run of typed characters one undo step);
// what others do to the buffer (an add-in's writer, undo, redo, a reload) reaches the
// QTextDocument through the buffer's observer. The QTextDocument keeps no undo of its own.
//
// A QTextDocument takes some microseconds for each block it makes, and a width change of
// its editor walks all blocks: a large text therefore shows its first lines at once and
// the rest in pieces from the event loop, with the editor already in place. Until then
// the QTextDocument shows the buffer's first ShownLines lines; an edit by the user, a jump
// past them or a search first shows them all.
class BufferMirror : public QObject {
  Q_OBJECT
public:
  BufferMirror(host::TextDocument& document, QTextDocument* shown, QObject* parent = nullptr);
  ~BufferMirror() override;

  host::TextDocument& Document() { return FDocument; }
  const host::TextDocument& Document() const { return FDocument; }
  const TextCodec& Codec() const { return FCodec; }

  // The byte offset of line's (0-based) first byte, and its byte length without its break.
  std::int32_t LineStart(int line) const;
  std::int32_t LineLength(int line) const;
  // Columns of a line (0-based): the QChar column of a byte column (of the character the
  // byte belongs to), and the byte column of a QChar column.
  int CharColumn(int line, std::int32_t byteColumn) const;
  std::int32_t ByteColumn(int line, int charColumn) const;

  // Colours given to blocks count as a change of the QTextDocument, which it reports with
  // the next edit, as if the text of all the blocks between had changed: they are taken
  // here, so that a keystroke reports itself alone.
  void TakeFormatChanges();

  // The user moved away: the next keystroke starts an undo step of its own.
  void EndTypingRun() { FRun = Run::None; }

  // The buffer's lines that the QTextDocument shows; all of them once loaded.
  int ShownLines() const { return FShownLines; }
  bool Loaded() const { return FShownLines == FDocument.LineCount(); }
  // Shows the lines that are still to come now.
  void FinishLoading();

  // Whether the QTextDocument shows exactly the buffer's text.
  bool InStep() const;

signals:
  // Lines first to last (0-based, in the new text) changed, and the text has lineDelta
  // lines more than before; both sides agree again when it is sent.
  void LinesChanged(int first, int last, int lineDelta);
  // What the user typed could not go into the buffer; the editor shows the buffer's text again.
  void EditRefused(const QString& reason);
  // All the buffer's lines are shown.
  void LoadingFinished();

private:
  void ShowAll();
  // Shows up to count more lines behind those shown.
  void ShowMore(int count);
  void OnBufferChanged(const host::TextChangeRange& range);
  void OnShownChanged(int position, int removed, int added);
  // Shows lines first to lastNew of the buffer in place of blocks first to lastOld.
  void ShowLines(int first, int lastOld, int lastNew);
  void Resync();
  QString LineText(int line, std::vector<std::int32_t>* charToByte = nullptr) const;

  host::TextDocument& FDocument;
  QTextDocument* FShown;
  TextCodec FCodec;
  host::TextDocument::Subscription FSubscription;
  // Set while the mirror changes one side itself, so that it does not hear its own change.
  bool FApplying = false;
  bool FResyncQueued = false;
  int FShownLines = 0;
  int FLines = 0; // the buffer's lines as the mirror last saw them
  QTimer* FLoader;
  // Where a run of typing would go on: behind the last typed character, or at the start of
  // the last character deleted.
  enum class Run : std::uint8_t { None, Insert, Delete };
  Run FRun = Run::None;
  std::int32_t FRunAt = 0;
};

} // namespace ide
