#pragma once

#include "host/EditBuffer.h"
#include "ota/Interface.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QTimer;

namespace ide {

class BufferMirror;
class PascalEditor;
class PascalHighlighter;

// One editor tab: the buffer of an open file in a PascalEditor. The buffer is the truth:
// the user's edits and an add-in's writers are one history, and undo and redo are the
// buffer's. The buffer's view follows the editor's cursor, so that an add-in reads where
// the user stands. The page holds the buffer for as long as it lives.
//
// Lines and columns are the buffer's, counted from 1: a column counts the bytes of its line,
// as the add-in's messages and the compiler count them (for ASCII, the characters).
class TEditorPage : public QWidget {
  Q_OBJECT
public:
  explicit TEditorPage(host::TEditBuffer& buffer, QWidget* parent = nullptr);
  ~TEditorPage() override;

  host::TEditBuffer& Buffer() { return *FBuffer.Get(); }
  PascalEditor* Editor() { return FEditor; }
  BufferMirror& Mirror() { return *FMirror; }
  PascalHighlighter& Highlighter() { return *FHighlighter; }

  // Places the cursor (a line or column out of range is taken as the nearest) and shows it.
  void GoTo(int line, int column);
  bool Modified() const;
  // Tells ModifiedChanged now if a save made elsewhere changed the state; the page also
  // looks by itself after every change and every little while.
  void RefreshModified();

  void Undo();
  void Redo();
  bool CanUndo() const;
  bool CanRedo() const;

  // Selects the next occurrence after the cursor, going on from the start at the end;
  // false when there is none.
  bool FindNext(const QString& text, bool caseSensitive);

  // Why a file of these bytes opens in no page; nullopt when it is text.
  static std::optional<std::string> CannotOpenReason(const std::string& fileBytes);

signals:
  void ModifiedChanged(bool modified);
  void CursorMoved(int line, int column);
  // Something the status bar should tell, such as a keystroke the file's encoding refused.
  void StatusMessage(const QString& message);

private:
  void OnCursorMoved();

  ota::IntfPtr<host::TEditBuffer> FBuffer;
  PascalEditor* FEditor;
  std::unique_ptr<BufferMirror> FMirror;
  std::unique_ptr<PascalHighlighter> FHighlighter;
  QTimer* FModifiedPoll;
  bool FModified = false;
};

} // namespace ide
