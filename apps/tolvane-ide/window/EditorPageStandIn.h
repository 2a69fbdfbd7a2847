#pragma once

// A stand-in for the editor page until the real one (apps/tolvane-ide/editor) is built in:
// the same interface, over a read-only view of the buffer's text that follows every change
// of the document. Typing arrives with the real page.

#include "host/TextDocument.h"

#include <QWidget>

#include <optional>
#include <string>

class QPlainTextEdit;

namespace host {
class TEditBuffer;
}

class TEditorPage : public QWidget {
  Q_OBJECT
public:
  explicit TEditorPage(host::TEditBuffer& buffer, QWidget* parent = nullptr);
  ~TEditorPage() override;

  host::TEditBuffer& Buffer() { return FBuffer; }
  QPlainTextEdit* Editor() { return FEditor; }
  // Both counted from 1.
  void GoTo(int line, int column);
  bool Modified() const;
  void Undo();
  void Redo();
  bool CanUndo() const;
  bool CanRedo() const;
  bool FindNext(const QString& text, bool caseSensitive);
  // Why the bytes cannot be shown as text; nullopt when they can.
  static std::optional<std::string> CannotOpenReason(const std::string& fileBytes);

signals:
  void ModifiedChanged(bool modified);
  void CursorMoved(int line, int column);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ShowText();

  host::TEditBuffer& FBuffer;
  QPlainTextEdit* FEditor;
  host::TextDocument::Subscription FSubscription;
  bool FModified = false;
};
