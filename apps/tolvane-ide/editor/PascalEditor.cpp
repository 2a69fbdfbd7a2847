/*
 * Shows the text with a strip of line numbers and a right margin line, and filters what the user
 * enters before the text changes. Typed, composed and pasted text goes through Refused, then the
 * before-edit hook, and only then to QPlainTextEdit, which makes the change. Undo and redo go out
 * as signals instead. Painting has the highlighter colour just the blocks in view, so its cost
 * follows the window and not the file.
 */
#include "editor/PascalEditor.h"

#include "editor/PascalHighlighter.h"
#include "host/BufferOptions.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>

namespace ide {

// Hands its painting back to the editor, because the block geometry it needs is protected in
// QPlainTextEdit.
class PascalEditor::LineNumberArea : public QWidget {
public:
  explicit LineNumberArea(PascalEditor* editor) : QWidget(editor), FEditor(editor) {}
  QSize sizeHint() const override { return {FEditor->LineNumberAreaWidth(), 0}; }

protected:
  void paintEvent(QPaintEvent* event) override { FEditor->PaintLineNumbers(event); }

private:
  PascalEditor* FEditor;
};

PascalEditor::PascalEditor(QWidget* parent) : QPlainTextEdit(parent), FLineNumbers(new LineNumberArea(this)) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setStyleHint(QFont::TypeWriter);
  setFont(font);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setUndoRedoEnabled(false);
  setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 8);
  connect(this, &QPlainTextEdit::blockCountChanged, this,
          [this] { setViewportMargins(LineNumberAreaWidth(), 0, 0, 0); });
  connect(this, &QPlainTextEdit::updateRequest, this, &PascalEditor::UpdateLineNumberArea);
  setViewportMargins(LineNumberAreaWidth(), 0, 0, 0);
}

PascalEditor::~PascalEditor() = default;

int PascalEditor::RightMargin() const {
  return FOptions != nullptr ? FOptions->GetRightMargin() : host::BufferOptions::kDefaultRightMargin;
}

int PascalEditor::RightMarginX() const {
  const qreal charWidth = fontMetrics().horizontalAdvance(QLatin1Char('M'));
  // contentOffset turns negative as the view scrolls sideways, so the line moves with the text.
  // Unscrolled, with a document margin of 4, characters 8 wide and a right margin of 80, x is 4 +
  // 640 = 644.
  return static_cast<int>(contentOffset().x() + document()->documentMargin() + charWidth * RightMargin());
}

void PascalEditor::SetLinesToNumber(int lines) {
  if (lines == FLinesToNumber)
    return;
  const int width = LineNumberAreaWidth();
  FLinesToNumber = lines;
  // A change of the viewport's width lays out every block again: only when the digits change.
  if (LineNumberAreaWidth() != width)
    setViewportMargins(LineNumberAreaWidth(), 0, 0, 0);
}

int PascalEditor::LineNumberAreaWidth() const {
  int digits = 1;
  // The larger of shown blocks and buffer lines counts, so the strip has its full width while a
  // large text still loads: 12345 lines give five digits even with 4000 shown.
  for (int count = std::max({1, blockCount(), FLinesToNumber}); count >= 10; count /= 10)
    ++digits;
  return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 3);
}

void PascalEditor::UpdateLineNumberArea(const QRect& rect, int dy) {
  if (dy != 0)
    FLineNumbers->scroll(0, dy);
  else
    FLineNumbers->update(0, rect.y(), FLineNumbers->width(), rect.height());
}

void PascalEditor::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  // A new viewport margin resizes the viewport, which also lands here, so the strip follows a
  // change in digits.
  const QRect area = contentsRect();
  FLineNumbers->setGeometry(QRect(area.left(), area.top(), LineNumberAreaWidth(), area.height()));
}

void PascalEditor::PaintLineNumbers(QPaintEvent* event) {
  QPainter painter(FLineNumbers);
  painter.fillRect(event->rect(), palette().color(QPalette::AlternateBase));
  painter.setPen(palette().color(QPalette::PlaceholderText));
  painter.setFont(font());
  QTextBlock block = firstVisibleBlock();
  qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
  const int current = textCursor().blockNumber();
  // Blocks above the area to paint are not drawn but still move top on; the walk ends at the
  // area's lower edge.
  while (block.isValid() && top <= event->rect().bottom()) {
    const qreal height = blockBoundingRect(block).height();
    if (block.isVisible() && top + height >= event->rect().top()) {
      QFont numberFont = font();
      numberFont.setBold(block.blockNumber() == current);
      painter.setFont(numberFont);
      painter.drawText(QRectF(0, top, FLineNumbers->width() - 4, fontMetrics().height()), Qt::AlignRight,
                       QString::number(block.blockNumber() + 1));
    }
    top += height;
    block = block.next();
  }
}

// The lines about to be painted get their colours first; nothing else is coloured.
void PascalEditor::paintEvent(QPaintEvent* event) {
  if (FHighlighter != nullptr) {
    const qreal lineHeight = std::max(1, fontMetrics().lineSpacing());
    // Two more than fit whole, for lines cut at the top and bottom: 600 pixels at 16 a line give
    // 37 + 2 = 39.
    const int lines = static_cast<int>(viewport()->height() / lineHeight) + 2;
    FHighlighter->ColourBlocks(firstVisibleBlock(), lines);
  }
  QPlainTextEdit::paintEvent(event);
  QPainter painter(viewport());
  painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1));
  const int x = RightMarginX();
  painter.drawLine(x, event->rect().top(), x, event->rect().bottom());
}

// True means the reason has been sent and the caller must drop the input. Empty text, no check set
// or an empty reason lets it pass.
bool PascalEditor::Refused(const QString& text) {
  if (text.isEmpty() || !FInputCheck)
    return false;
  const QString reason = FInputCheck(text);
  if (reason.isEmpty())
    return false;
  emit InputRefused(reason);
  return true;
}

void PascalEditor::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Undo)) {
    emit UndoRequested();
    return event->accept();
  }
  // The platform's own Redo key may be Ctrl+Shift+Z alone, so Ctrl+Y is tested by itself.
  if (event->matches(QKeySequence::Redo) || (event->key() == Qt::Key_Y && event->modifiers() == Qt::ControlModifier)) {
    emit RedoRequested();
    return event->accept();
  }
  if (!isReadOnly() && Refused(event->text()))
    return event->accept();
  // Backspace and Delete count as edits even when the event has no text. Up to two QChars are one
  // keystroke, as a surrogate pair needs both; Ctrl+V may pass here as one too, but the paste then
  // calls the hook again with false.
  const bool edits = !event->text().isEmpty() || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
  if (!edits)
    emit CursorJumped();
  else if (FBeforeEdit)
    FBeforeEdit(!textCursor().hasSelection() && event->text().size() <= 2);
  QPlainTextEdit::keyPressEvent(event);
}

void PascalEditor::mousePressEvent(QMouseEvent* event) {
  emit CursorJumped();
  QPlainTextEdit::mousePressEvent(event);
}

void PascalEditor::inputMethodEvent(QInputMethodEvent* event) {
  if (!isReadOnly() && Refused(event->commitString()))
    return event->accept();
  if (FBeforeEdit && !event->commitString().isEmpty())
    FBeforeEdit(false);
  QPlainTextEdit::inputMethodEvent(event);
}

void PascalEditor::insertFromMimeData(const QMimeData* source) {
  // The whole text is checked before any of it goes in, so one refused character keeps out the
  // entire paste.
  if (source != nullptr && source->hasText() && Refused(source->text()))
    return;
  if (FBeforeEdit)
    FBeforeEdit(false);
  QPlainTextEdit::insertFromMimeData(source);
}

// The standard menu's Undo and Redo would ask the text's own history, which is off.
void PascalEditor::contextMenuEvent(QContextMenuEvent* event) {
  std::unique_ptr<QMenu> menu(createStandardContextMenu());
  for (QAction* action : menu->actions()) {
    const bool undo = action->objectName() == QLatin1String("edit-undo");
    if (!undo && action->objectName() != QLatin1String("edit-redo"))
      continue;
    // Cuts the action off from the document's own undo or redo, so that a click only sends the
    // signal connected below.
    action->disconnect();
    const std::function<bool()>& can = undo ? FCanUndo : FCanRedo;
    // Qt greys these out while the text keeps no history, so the state is set anew; without a
    // callback only a read-only editor disables them.
    action->setEnabled(!isReadOnly() && (!can || can()));
    connect(action, &QAction::triggered, this, undo ? &PascalEditor::UndoRequested : &PascalEditor::RedoRequested);
  }
  menu->exec(event->globalPos());
}

} // namespace ide
