/*
 * Asks for file names through Qt's file dialogs and converts between the program's strings and
 * Qt's. Cancel comes back from Qt as an empty list or an empty string, which the callers get as an
 * empty vector or nullopt.
 */
#include "FileChooser.h"

#include "rtl/QtStrings.h"

#include <QFileDialog>

std::vector<std::string> DialogFileChooser::ChooseFilesToOpen(const std::string& title, const std::string& filter) {
  std::vector<std::string> files;
  for (const QString& file :
       QFileDialog::getOpenFileNames(FParent, rtl::ToQString(title), QString(), rtl::ToQString(filter)))
    files.push_back(rtl::FromQString(file));
  return files;
}

std::optional<std::string> DialogFileChooser::ChooseFileToSave(const std::string& title, const std::string& suggested) {
  const QString file = QFileDialog::getSaveFileName(FParent, rtl::ToQString(title), rtl::ToQString(suggested),
                                                    "Pascal units (*.pas *.pp);;All files (*)");
  if (file.isEmpty())
    return std::nullopt;
  return rtl::FromQString(file);
}
