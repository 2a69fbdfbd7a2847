#pragma once

#include <QDialog>

#include <string>

class QLineEdit;
class QSpinBox;

namespace host {
class Ide;
}

// Tools > Environment Options: the library path, the browsing path and the editor's right
// margin, the values that `tolvane env` shows and sets. OK stores what the user changed for
// the next runs and gives it to the running IDE and its open buffers.
class EnvironmentDialog : public QDialog {
public:
  EnvironmentDialog(host::Ide& ide, QWidget* parent = nullptr);

  QLineEdit* LibraryPath() const { return FLibraryPath; }
  QLineEdit* BrowsingPath() const { return FBrowsingPath; }
  QSpinBox* RightMargin() const { return FRightMargin; }

  // Stores the changed values and applies them; the reason when one cannot be stored (the
  // dialog then stays open), "" when all were.
  std::string Apply();

private:
  void accept() override;

  host::Ide& FIde;
  QLineEdit* FLibraryPath;
  QLineEdit* FBrowsingPath;
  QSpinBox* FRightMargin;
  std::string FShown[3];
};
