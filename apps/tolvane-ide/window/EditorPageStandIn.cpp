/*
 * Shows the text of an edit buffer in a read-only editor and keeps it in step with the buffer's
 * document. Changes flow one way: Undo, Redo or another writer alters the document, the
 * subscription runs ShowText, and the whole text is set anew. The cursor flows the other way, from
 * the editor into the buffer's view and out through CursorMoved. The document holds the modified
 * state; FModified only remembers what was last announced.
 */
#include "EditorPageStandIn.h"

#include "host/EditBuffer.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

TEditorPage::TEditorPage(host::TEditBuffer& buffer, QWidget* parent)
    : QWidget(parent), FBuffer(buffer), FEditor(new QPlainTextEdit(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FEditor);
  FEditor->setReadOnly(true);
  FEditor->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  FEditor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  FEditor->setLineWrapMode(QPlainTextEdit::NoWrap);
  setFocusProxy(FEditor);
  FEditor->installEventFilter(this);
  ShowText();
  // Taken before the subscription starts, so ModifiedChanged is emitted only when the state
  // differs from the one at opening, not on each change of text.
  FModified = Modified();
  FSubscription = FBuffer.Document().Subscribe([this](const host::TextChangeRange&) {
    ShowText();
    if (Modified() != FModified) emit ModifiedChanged(FModified = Modified());
  });
  connect(FEditor, &QPlainTextEdit::cursorPositionChanged, this, [this] {
    const QTextCursor cursor = FEditor->textCursor();
    const int line = cursor.blockNumber() + 1;
    const int column = cursor.positionInBlock() + 1;
    // Qt counts blocks and positions from 0, the view from 1. The view takes the column first,
    // while the signal below passes the line first.
    if (host::EditView* view = FBuffer.View()) view->SetCursorPos({column, line});
    emit CursorMoved(line, column);
  });
}

TEditorPage::~TEditorPage() = default;

// Undo and Redo keys go to the buffer's document, whose history holds the add-ins' writes.
bool TEditorPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FEditor && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool undo = key->matches(QKeySequence::Undo);
    if (undo || key->matches(QKeySequence::Redo)) {
      // Accepting the ShortcutOverride makes Qt send the key on as a KeyPress instead of firing a
      // shortcut bound to it. Only that KeyPress runs the command, and returning true for it keeps
      // it from the editor's own handling.
      event->accept();
      if (event->type() == QEvent::KeyPress) undo ? Undo() : Redo();
      return event->type() == QEvent::KeyPress;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TEditorPage::ShowText() {
  const int position = FEditor->textCursor().position();
  // setPlainText resets the cursor and the scroll position, so both are read first. The scroll
  // value is put back last, because setTextCursor may scroll to make the cursor visible.
  const int scrolled = FEditor->verticalScrollBar()->value();
  std::string text = FBuffer.Document().Text();
  QString shown = QString::fromUtf8(text);
  shown.replace("\r\n", "\n");
  FEditor->setPlainText(shown);
  QTextCursor cursor = FEditor->textCursor();
  // characterCount includes the final block's separator: "ab" counts 3, so its last valid position
  // is 2. A cursor beyond a text that became shorter lands at the end.
  cursor.setPosition(std::min(position, static_cast<int>(FEditor->document()->characterCount() - 1)));
  FEditor->setTextCursor(cursor);
  FEditor->verticalScrollBar()->setValue(scrolled);
}

void TEditorPage::GoTo(int line, int column) {
  const QTextBlock block = FEditor->document()->findBlockByNumber(std::max(line, 1) - 1);
  if (!block.isValid()) return;
  QTextCursor cursor(block);
  // block.length() counts the separator too: for "end." it is 5, so column 99 becomes offset 4,
  // just after the last character. A line below 1 means the first; one past the end moves nothing.
  cursor.setPosition(block.position() + std::clamp(column - 1, 0, block.length() - 1));
  FEditor->setTextCursor(cursor);
  FEditor->centerCursor();
}

bool TEditorPage::Modified() const { return FBuffer.Document().Modified(); }

void TEditorPage::Undo() { FBuffer.Document().Undo(); }

void TEditorPage::Redo() { FBuffer.Document().Redo(); }

bool TEditorPage::CanUndo() const { return FBuffer.Document().CanUndo(); }

bool TEditorPage::CanRedo() const { return FBuffer.Document().CanRedo(); }

bool TEditorPage::FindNext(const QString& text, bool caseSensitive) {
  const QTextDocument::FindFlags flags = caseSensitive ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
  if (FEditor->find(text, flags)) return true;
  // Wraps around: when nothing follows the cursor, the search runs once more from the start of the
  // text.
  FEditor->moveCursor(QTextCursor::Start);
  return FEditor->find(text, flags);
}

std::optional<std::string> TEditorPage::CannotOpenReason(const std::string& fileBytes) {
  if (fileBytes.find('\0') != std::string::npos) return "it holds NUL bytes, so it is no text file";
  return std::nullopt;
}
