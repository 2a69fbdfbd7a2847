/*
 * Sets up one editor tab and carries events between the widget, the mirror and the buffer. A
 * keystroke passes the input check and the before-edit hook, then changes the shown text; the
 * mirror writes it to the buffer and answers with LinesChanged, which refreshes colours, line
 * numbers, the modified state and the cursor. Undo and redo start at the buffer and come back by
 * the same signal. Positions leave here as 1-based lines and byte columns, while the widget counts
 * QChars from 0.
 */
#include "editor/EditorPage.h"

#include "editor/BufferMirror.h"
#include "editor/PascalEditor.h"
#include "editor/PascalHighlighter.h"
#include "editor/TextCodec.h"

#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ide {
namespace {

// Saves that others make (the add-in's, Save All) leave no trace in the text: the page
// looks at the buffer's state this often.
constexpr int kModifiedPollMs = 300;

} // namespace

TEditorPage::TEditorPage(host::TEditBuffer& buffer, QWidget* parent)
    : QWidget(parent), FBuffer(&buffer), FEditor(new PascalEditor(this)), FModifiedPoll(new QTimer(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FEditor);
  buffer.OpenView();
  // The mirror fills the editor's document in its constructor and the highlighter takes the
  // mirror, so the order matters. Members die in reverse, and the editor, a child widget, goes
  // after them.
  FMirror = std::make_unique<BufferMirror>(buffer.Document(), FEditor->document());
  FHighlighter = std::make_unique<PascalHighlighter>(*FMirror);
  FEditor->SetHighlighter(FHighlighter.get());
  FEditor->SetBufferOptions(&buffer.Options());
  FEditor->SetInputCheck([this](const QString& text) {
    // A file that holds a NUL byte is no text: it would not open in the editor again.
    if (text.contains(QChar(0)))
      return QStringLiteral("A NUL character cannot go into the file: a file with one is no text, and would not "
                            "open again");
    qsizetype at = 0;
    if (FMirror->Codec().Encode(text, &at))
      return QString();
    // Encode has left in at the index of the first QChar it cannot write; a surrogate pair is
    // quoted whole.
    return QStringLiteral("%1 cannot be typed into this file: its encoding, %2, has no such character")
        .arg(text.mid(at, text[at].isHighSurrogate() ? 2 : 1), QString::fromLatin1(FMirror->Codec().EncodingName()));
  });
  // A keystroke at the cursor goes into the lines shown so far; anything that may reach
  // further (a selection taken away, a paste) waits until all are shown.
  FEditor->SetBeforeEdit([this](bool keystroke) {
    if (!keystroke)
      FMirror->FinishLoading();
  });
  FEditor->SetUndoState([this] { return CanUndo(); }, [this] { return CanRedo(); });
  FEditor->SetLinesToNumber(buffer.Document().LineCount());
  FModified = Modified();

  connect(FMirror.get(), &BufferMirror::LinesChanged, this, [this](int first, int last, int lineDelta) {
    // The highlighter hears of the shifted lines first; the viewport update below only schedules
    // the repaint in which visible blocks are coloured again.
    FHighlighter->LinesChanged(first, last, lineDelta);
    FEditor->SetLinesToNumber(FBuffer->Document().LineCount());
    // The edited blocks lose their colours; those whose start state changed see it themselves.
    for (QTextBlock block = FEditor->document()->findBlockByNumber(first);
         block.isValid() && block.blockNumber() <= last; block = block.next())
      block.setUserState(-1);
    FEditor->viewport()->update();
    RefreshModified();
    OnCursorMoved();
  });
  connect(FMirror.get(), &BufferMirror::EditRefused, this, &TEditorPage::StatusMessage);
  connect(FEditor, &PascalEditor::InputRefused, this, &TEditorPage::StatusMessage);
  connect(FEditor, &PascalEditor::UndoRequested, this, &TEditorPage::Undo);
  connect(FEditor, &PascalEditor::RedoRequested, this, &TEditorPage::Redo);
  connect(FEditor, &QPlainTextEdit::cursorPositionChanged, this, &TEditorPage::OnCursorMoved);
  connect(FEditor, &PascalEditor::CursorJumped, FMirror.get(), &BufferMirror::EndTypingRun);
  connect(FModifiedPoll, &QTimer::timeout, this, &TEditorPage::RefreshModified);
  FModifiedPoll->start(kModifiedPollMs);
  setFocusProxy(FEditor);
}

TEditorPage::~TEditorPage() {
  // The editor goes with the widget; nothing may colour it once the highlighter is gone.
  FEditor->SetHighlighter(nullptr);
  FEditor->SetBufferOptions(nullptr);
}

bool TEditorPage::Modified() const { return FBuffer->Document().Modified(); }

void TEditorPage::RefreshModified() {
  const bool modified = Modified();
  if (modified == FModified)
    return;
  // Set before the signal, so that a slot calling back in here finds no difference and nothing is
  // sent twice.
  FModified = modified;
  emit ModifiedChanged(modified);
}

void TEditorPage::OnCursorMoved() {
  const QTextCursor cursor = FEditor->textCursor();
  const int line = cursor.blockNumber();
  // In a UTF-8 file with the cursor behind a leading "é", positionInBlock is 1, ByteColumn gives 2
  // and the column told is 3.
  const int column = FMirror->ByteColumn(line, cursor.positionInBlock()) + 1;
  if (host::EditView* view = FBuffer->View()) {
    const host::EditPos position{column, line + 1};
    view->SetCursorPos(position);
  }
  emit CursorMoved(line + 1, column);
}

void TEditorPage::GoTo(int line, int column) {
  QTextDocument* shown = FEditor->document();
  if (line > FMirror->ShownLines())
    FMirror->FinishLoading();
  const int blockNumber = std::clamp(line, 1, shown->blockCount()) - 1;
  const QTextBlock block = shown->findBlockByNumber(blockNumber);
  // A column inside a character leads to its start: with "é" first in a UTF-8 line, column 2 is
  // byte 1, which belongs to QChar 0.
  const int charColumn = FMirror->CharColumn(blockNumber, std::max(column, 1) - 1);
  QTextCursor cursor(block);
  cursor.setPosition(block.position() + std::min(charColumn, block.length() - 1));
  FMirror->EndTypingRun();
  FEditor->setTextCursor(cursor);
  FEditor->centerCursor();
  // Qt tells of a cursor move only when the position changes; this call also reports a jump to
  // where the cursor already stands.
  OnCursorMoved();
}

void TEditorPage::Undo() {
  if (FBuffer->Document().HasOpenWriter())
    return;
  // The mirror hears the buffer change and brings the shown text in line, so the editor is not
  // touched here.
  FBuffer->Document().Undo();
}

void TEditorPage::Redo() {
  if (FBuffer->Document().HasOpenWriter())
    return;
  FBuffer->Document().Redo();
}

bool TEditorPage::CanUndo() const { return FBuffer->Document().CanUndo(); }

bool TEditorPage::CanRedo() const { return FBuffer->Document().CanRedo(); }

bool TEditorPage::FindNext(const QString& text, bool caseSensitive) {
  if (text.isEmpty())
    return false;
  FMirror->FinishLoading();
  const QTextDocument::FindFlags flags =
      caseSensitive ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
  if (FEditor->find(text, flags))
    return true;
  // The search goes round once from the start; if the only match is the one already selected, it
  // is found again and the result is true. With no match the old cursor and selection come back.
  const QTextCursor kept = FEditor->textCursor();
  FEditor->moveCursor(QTextCursor::Start);
  if (FEditor->find(text, flags))
    return true;
  FEditor->setTextCursor(kept);
  return false;
}

std::optional<std::string> TEditorPage::CannotOpenReason(const std::string& fileBytes) {
  return TextCodec::NotTextReason(fileBytes);
}

} // namespace ide
