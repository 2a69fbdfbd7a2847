#include "editor/BufferMirror.h"

#include "host/UndoableWriter.h"
#include "rtl/Exceptions.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace ide {
namespace {

// Some 10 ms of a QTextDocument's time each: the first lines come at once, the rest in pieces
// between events.
constexpr int kFirstLines = 4000;
constexpr int kLinesAPiece = 2500;

// The text of blocks first to last, joined by '\n'.
QString BlocksText(QTextBlock block, int last) {
  QString text;
  for (bool firstBlock = true; block.isValid() && block.blockNumber() <= last; block = block.next()) {
    if (!firstBlock)
      text += u'\n';
    text += block.text();
    firstBlock = false;
  }
  return text;
}

bool IsHighSurrogate(QChar c) { return c.isHighSurrogate(); }

} // namespace

BufferMirror::BufferMirror(host::TextDocument& document, QTextDocument* shown, QObject* parent)
    : QObject(parent), FDocument(document), FShown(shown), FCodec(TextCodec::EncodingOf(document.Text())),
      FLoader(new QTimer(this)) {
  FLoader->setSingleShot(true);
  FLoader->setInterval(0);
  connect(FLoader, &QTimer::timeout, this, [this] { ShowMore(kLinesAPiece); });
  FShown->setUndoRedoEnabled(false);
  // A QTextDocument tells of its changes only once it has a layout; an editor gives it its own.
  FShown->documentLayout();
  ShowAll();
  FSubscription = FDocument.Subscribe([this](const host::TextChangeRange& range) { OnBufferChanged(range); });
  connect(FShown, &QTextDocument::contentsChange, this, &BufferMirror::OnShownChanged);
}

BufferMirror::~BufferMirror() = default;

std::int32_t BufferMirror::LineStart(int line) const { return FDocument.CharPosToOffset({0, line + 1}); }

std::int32_t BufferMirror::LineLength(int line) const {
  return FDocument.CharPosToOffset({std::numeric_limits<std::int32_t>::max(), line + 1}) - LineStart(line);
}

QString BufferMirror::LineText(int line, std::vector<std::int32_t>* charToByte) const {
  const std::string_view bytes(FDocument.Text().data() + LineStart(line), static_cast<std::size_t>(LineLength(line)));
  return FCodec.DecodeLine(bytes, charToByte);
}

int BufferMirror::CharColumn(int line, std::int32_t byteColumn) const {
  std::vector<std::int32_t> charToByte;
  LineText(line, &charToByte);
  // The last QChar whose character starts at or before the byte.
  const auto after = std::upper_bound(charToByte.begin(), charToByte.end(), std::max(byteColumn, 0));
  int column = static_cast<int>(after - charToByte.begin()) - 1;
  // The second half of a surrogate pair starts the same character as the first.
  while (column > 0 && charToByte[static_cast<std::size_t>(column) - 1] == charToByte[static_cast<std::size_t>(column)])
    --column;
  return std::max(column, 0);
}

std::int32_t BufferMirror::ByteColumn(int line, int charColumn) const {
  std::vector<std::int32_t> charToByte;
  LineText(line, &charToByte);
  return charToByte[static_cast<std::size_t>(std::clamp(charColumn, 0, static_cast<int>(charToByte.size()) - 1))];
}

bool BufferMirror::InStep() const {
  if (!Loaded())
    return false;
  QString shown = FShown->toRawText();
  shown.replace(QChar::ParagraphSeparator, u'\n');
  return FShown->blockCount() == FDocument.LineCount() && shown == FCodec.DecodeText(FDocument.Text());
}

void BufferMirror::TakeFormatChanges() {
  QTextCursor cursor(FShown);
  FApplying = true;
  cursor.beginEditBlock();
  cursor.endEditBlock();
  FApplying = false;
}

void BufferMirror::ShowAll() {
  const int lines = std::min(FDocument.LineCount(), kFirstLines);
  const std::int32_t end = LineStart(lines - 1) + LineLength(lines - 1);
  FApplying = true;
  FShown->setPlainText(FCodec.DecodeText(std::string_view(FDocument.Text().data(), static_cast<std::size_t>(end))));
  FApplying = false;
  FShownLines = lines;
  FLines = FDocument.LineCount();
  if (!Loaded())
    FLoader->start();
}

void BufferMirror::ShowMore(int count) {
  if (Loaded())
    return;
  const int first = FShownLines;
  const int last = std::min(FDocument.LineCount(), first + count) - 1;
  const std::int32_t from = LineStart(first);
  const std::int32_t to = LineStart(last) + LineLength(last);
  QTextCursor cursor(FShown);
  cursor.movePosition(QTextCursor::End);
  FApplying = true;
  cursor.insertText(
      u'\n' + FCodec.DecodeText(std::string_view(FDocument.Text().data() + from, static_cast<std::size_t>(to - from))));
  FApplying = false;
  FShownLines = last + 1;
  if (!Loaded())
    FLoader->start();
  else
    emit LoadingFinished();
}

void BufferMirror::FinishLoading() {
  FLoader->stop();
  ShowMore(FDocument.LineCount());
}

void BufferMirror::OnBufferChanged(const host::TextChangeRange& range) {
  if (FApplying)
    return; // the user's own edit, which the QTextDocument shows already
  FRun = Run::None;
  const int newLines = FDocument.LineCount();
  const int oldLines = FLines;
  FLines = newLines;
  const int first = FDocument.OffsetToCharPos(range.Offset).Line - 1;
  const int lastNew = FDocument.OffsetToCharPos(range.Offset + range.InsertedLength).Line - 1;
  // The lines behind the change are the same on both sides, and as many.
  const int lastOld = lastNew - (newLines - oldLines);
  // A text that is new throughout (a reload) may be in another encoding than the one before;
  // shown and typed in the old one, its characters would show wrong and what the user types
  // would go into the file in the wrong bytes.
  if (range.Offset == 0 && range.InsertedLength == FDocument.Length())
    FCodec = TextCodec(TextCodec::EncodingOf(FDocument.Text()));
  // A large text that is new throughout (a reload) comes in pieces again; any other change
  // replaces only what differs, and keeps the cursor where it was.
  if (range.Offset == 0 && range.InsertedLength == FDocument.Length() && newLines > kFirstLines) {
    ShowAll();
  } else if (first < FShownLines) {
    // Shown lines that the change reaches all show its result; lines not yet shown come later.
    const int lastShown = std::min(lastOld, FShownLines - 1);
    ShowLines(first, lastShown, lastNew);
    FShownLines = lastOld < FShownLines ? FShownLines + newLines - oldLines : lastNew + 1;
  }
  emit LinesChanged(first, lastNew, newLines - oldLines);
}

// Only what differs is replaced, so that the cursor and the colours of what did not
// change stay where they are.
void BufferMirror::ShowLines(int first, int lastOld, int lastNew) {
  QString text;
  for (int line = first; line <= lastNew; ++line) {
    if (line > first)
      text += u'\n';
    text += LineText(line);
  }
  const QTextBlock firstBlock = FShown->findBlockByNumber(first);
  const QTextBlock lastBlock = FShown->findBlockByNumber(lastOld);
  const int from = firstBlock.position();
  const int to = lastBlock.position() + lastBlock.length() - 1;
  const QString old = BlocksText(firstBlock, lastOld);
  const qsizetype common = std::min(old.size(), text.size());
  qsizetype prefix = 0;
  while (prefix < common && old[prefix] == text[prefix])
    ++prefix;
  if (prefix > 0 && IsHighSurrogate(old[prefix - 1]))
    --prefix;
  qsizetype suffix = 0;
  while (suffix < common - prefix && old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix])
    ++suffix;
  if (suffix > 0 && old[old.size() - suffix].isLowSurrogate())
    --suffix;
  const QString middle = text.mid(prefix, text.size() - prefix - suffix);
  if (middle.isEmpty() && old.size() == prefix + suffix)
    return;
  QTextCursor cursor(FShown);
  cursor.setPosition(from + static_cast<int>(prefix));
  cursor.setPosition(to - static_cast<int>(suffix), QTextCursor::KeepAnchor);
  FApplying = true;
  if (middle.isEmpty())
    cursor.removeSelectedText();
  else
    cursor.insertText(middle);
  FApplying = false;
}

void BufferMirror::OnShownChanged(int position, int removed, int added) {
  Q_UNUSED(removed); // the lines on both sides tell it, also where Qt reports more than changed
  if (FApplying || FResyncQueued)
    return;
  const auto queueResync = [this] {
    FRun = Run::None;
    if (FResyncQueued)
      return;
    FResyncQueued = true;
    QMetaObject::invokeMethod(this, &BufferMirror::Resync, Qt::QueuedConnection);
  };
  try {
    const int oldLines = FShownLines;
    const int newBlocks = FShown->blockCount();
    const int end = std::clamp(position + added, position, FShown->characterCount() - 1);
    const QTextBlock firstBlock = FShown->findBlock(position);
    const QTextBlock lastBlock = FShown->findBlock(end);
    const int first = firstBlock.blockNumber();
    const int lastNew = lastBlock.blockNumber();
    const int lastOld = lastNew - (newBlocks - oldLines);
    if (!firstBlock.isValid() || !lastBlock.isValid() || lastOld < first || lastOld >= oldLines)
      return queueResync();
    // The QChars behind the change on its last line are the same before it, as are those
    // before it on its first.
    const int startColumn = position - firstBlock.position();
    const int behind = lastBlock.position() + lastBlock.length() - 1 - end;
    std::vector<std::int32_t> firstMap;
    std::vector<std::int32_t> lastMap;
    LineText(first, &firstMap);
    LineText(lastOld, &lastMap);
    const int oldLastLength = static_cast<int>(lastMap.size()) - 1;
    const int oldEndColumn = oldLastLength - behind;
    if (startColumn > static_cast<int>(firstMap.size()) - 1 || oldEndColumn < 0 ||
        (first == lastOld && oldEndColumn < startColumn))
      return queueResync();
    const std::int32_t startByte = LineStart(first) + firstMap[static_cast<std::size_t>(startColumn)];
    const std::int32_t endByte = LineStart(lastOld) + lastMap[static_cast<std::size_t>(oldEndColumn)];

    QTextCursor cursor(FShown);
    cursor.setPosition(position);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    QString inserted = cursor.selectedText();
    inserted.replace(QChar::ParagraphSeparator, u'\n');
    qsizetype unencodable = 0;
    const std::optional<std::string> encoded = FCodec.Encode(inserted, &unencodable);
    if (!encoded) {
      emit EditRefused(QStringLiteral("%1 cannot be written in this file's encoding, %2; the file is left as it was")
                           .arg(QString(inserted.mid(unencodable, inserted[unencodable].isHighSurrogate() ? 2 : 1)),
                                QString::fromLatin1(FCodec.EncodingName())));
      return queueResync();
    }

    // Qt may report more than changed: only bytes that differ are written.
    const std::string_view old(FDocument.Text().data() + startByte, static_cast<std::size_t>(endByte - startByte));
    std::string_view now(*encoded);
    std::size_t prefix = 0;
    while (prefix < old.size() && prefix < now.size() && old[prefix] == now[prefix])
      ++prefix;
    std::size_t suffix = 0;
    while (suffix < old.size() - prefix && suffix < now.size() - prefix &&
           old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
      ++suffix;
    const auto at = static_cast<std::int32_t>(startByte + prefix);
    const auto removeCount = static_cast<std::int32_t>(old.size() - prefix - suffix);
    const std::string_view insertBytes = now.substr(prefix, now.size() - prefix - suffix);
    // Bytes that the edit brings together may make another character than either side
    // showed (the rest of a cut UTF-8 sequence), and an edit that split a character may
    // change no byte at all; the lines then show what the buffer holds.
    const auto showsBuffer = [&] {
      for (QTextBlock block = firstBlock; block.isValid() && block.blockNumber() <= lastNew; block = block.next())
        if (block.text() != LineText(block.blockNumber()))
          return false;
      return true;
    };
    if (removeCount == 0 && insertBytes.empty()) {
      if (!showsBuffer())
        queueResync();
      return;
    }

    // A keystroke adds one character or takes one away; a run of them on from where the
    // last one left off is one undo step.
    const int removedChars = first == lastOld ? oldEndColumn - startColumn : -1;
    const bool oneChar = inserted.size() == 1 || (inserted.size() == 2 && inserted[0].isHighSurrogate());
    const bool typedInsert = removedChars == 0 && oneChar && inserted != u"\n";
    const bool typedDelete =
        inserted.isEmpty() &&
        (removedChars == 1 || (removedChars == 2 && lastMap[static_cast<std::size_t>(startColumn)] ==
                                                        lastMap[static_cast<std::size_t>(startColumn) + 1]));
    const bool continues = (typedInsert && FRun == Run::Insert && at == FRunAt) ||
                           (typedDelete && FRun == Run::Delete && (at + removeCount == FRunAt || at == FRunAt));
    FApplying = true;
    try {
      std::unique_ptr<host::UndoableWriter> writer =
          typedInsert || typedDelete ? FDocument.CreateTypingWriter(continues) : FDocument.CreateUndoableWriter();
      writer->CopyTo(at);
      writer->DeleteTo(at + removeCount);
      writer->Insert(insertBytes);
    } catch (...) {
      FApplying = false;
      throw;
    }
    FApplying = false;
    FShownLines += newBlocks - oldLines;
    FLines = FDocument.LineCount();
    FRun = typedInsert ? Run::Insert : typedDelete ? Run::Delete : Run::None;
    FRunAt = typedInsert ? at + static_cast<std::int32_t>(insertBytes.size()) : at;

    if (!showsBuffer())
      return queueResync();
    emit LinesChanged(first, lastNew, newBlocks - oldLines);
  } catch (const rtl::Exception& e) {
    emit EditRefused(
        QStringLiteral("The edit could not go into the buffer: %1").arg(QString::fromStdString(e.Message())));
    queueResync();
  }
}

void BufferMirror::Resync() {
  FResyncQueued = false;
  FLoader->stop();
  const bool wasLoaded = Loaded();
  const int oldLines = FLines;
  const int newLines = FDocument.LineCount();
  ShowLines(0, FShown->blockCount() - 1, newLines - 1);
  FShownLines = FLines = newLines;
  emit LinesChanged(0, newLines - 1, newLines - oldLines);
  if (!wasLoaded)
    emit LoadingFinished();
}

} // namespace ide
