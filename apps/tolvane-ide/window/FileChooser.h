#pragma once

#include <optional>
#include <string>
#include <vector>

class QWidget;

// The window's questions for file names. The window asks Qt's file dialogs; a test puts in a
// chooser of its own that answers in the user's place.
class FileChooser {
public:
  virtual ~FileChooser() = default;
  // The files to open, none for Cancel; filter as Qt's file dialogs take it.
  virtual std::vector<std::string> ChooseFilesToOpen(const std::string& title, const std::string& filter) = 0;
  // The name to save under, starting from suggested; nullopt for Cancel.
  virtual std::optional<std::string> ChooseFileToSave(const std::string& title, const std::string& suggested) = 0;
};

// Qt's file dialogs, over the window.
class DialogFileChooser : public FileChooser {
public:
  explicit DialogFileChooser(QWidget* parent) : FParent(parent) {}
  std::vector<std::string> ChooseFilesToOpen(const std::string& title, const std::string& filter) override;
  std::optional<std::string> ChooseFileToSave(const std::string& title, const std::string& suggested) override;

private:
  QWidget* FParent;
};
