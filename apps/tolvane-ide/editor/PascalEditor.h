#pragma once

#include <QPlainTextEdit>

#include <functional>

namespace host {
class BufferOptions;
}

namespace ide {

class PascalHighlighter;

// The text widget of an editor page: a monospace font, line numbers on the left, the
// buffer's right margin drawn as a line, no wrapping. Undo and redo are the buffer's: the
// keys only ask for them. Typed or pasted text that the file's encoding cannot hold is
// refused before it reaches the text.
class PascalEditor : public QPlainTextEdit {
  Q_OBJECT
public:
  explicit PascalEditor(QWidget* parent = nullptr);
  ~PascalEditor() override;

  // Null for none; both must outlive the editor or be reset.
  void SetHighlighter(PascalHighlighter* highlighter) { FHighlighter = highlighter; }
  void SetBufferOptions(const host::BufferOptions* options) { FOptions = options; }
  // Null when the text can go into the file, else why not.
  void SetInputCheck(std::function<QString(const QString&)> check) { FInputCheck = std::move(check); }
  // Whether the buffer has a step to undo and to redo, for the context menu.
  void SetUndoState(std::function<bool()> canUndo, std::function<bool()> canRedo) {
    FCanUndo = std::move(canUndo);
    FCanRedo = std::move(canRedo);
  }
  // The lines to make room for in the numbers: all of the buffer's, also while the
  // text shows only its first ones.
  void SetLinesToNumber(int lines);
  // Runs before the user's edits reach the text; told whether the edit is a keystroke
  // that changes the cursor's place alone (no selection, no paste).
  void SetBeforeEdit(std::function<void(bool keystroke)> beforeEdit) { FBeforeEdit = std::move(beforeEdit); }

  int RightMargin() const;
  // Where the margin line is drawn, in the viewport's coordinates.
  int RightMarginX() const;
  int LineNumberAreaWidth() const;

signals:
  void UndoRequested();
  void RedoRequested();
  void InputRefused(const QString& reason);
  // The user moved the cursor by a key or the mouse, not by typing.
  void CursorJumped();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  class LineNumberArea;
  friend class LineNumberArea;
  void PaintLineNumbers(QPaintEvent* event);
  void UpdateLineNumberArea(const QRect& rect, int dy);
  bool Refused(const QString& text);

  LineNumberArea* FLineNumbers;
  PascalHighlighter* FHighlighter = nullptr;
  const host::BufferOptions* FOptions = nullptr;
  std::function<QString(const QString&)> FInputCheck;
  std::function<void(bool)> FBeforeEdit;
  std::function<bool()> FCanUndo;
  std::function<bool()> FCanRedo;
  int FLinesToNumber = 1;
};

} // namespace ide
