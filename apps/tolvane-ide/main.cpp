#include "IdeCommandLine.h"
#include "MainWindow.h"
#include "rtl/Exceptions.h"
#include "vcl/Dialogs.h"

#include <QApplication>

#include <cstdlib>
#include <iostream>

namespace {

// With --check nobody sits at the screen: a question is told on standard error and
// cancelled.
class TellingResponder : public vcl::TUserResponder {
public:
  int AnswerMessageBox(const vcl::TMessageBoxRequest& request) override {
    std::cerr << "tolvane-ide: " << request.Text << "\n";
    return vcl::CancellingAnswer(request.Flags);
  }
};

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0')
      return true;
  return false;
}

} // namespace

int main(int argc, char** argv) {
  IdeCommandLine line;
  AddinChoice addin;
  try {
    line = ParseIdeCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.Help)
      return std::cout << IdeUsage(), 0;
    if (line.Version)
      return std::cout << "tolvane-ide " << TOLVANE_VERSION << "\n", 0;
    addin = FindAddin(line.Addin, ProgramFolder());
  } catch (const rtl::Exception& e) {
    std::cerr << "tolvane-ide: " << e.Message() << "\n";
    return 2;
  }
  if (!HasDisplay()) {
    if (!line.Check) {
      std::cerr << "tolvane-ide: there is no display (DISPLAY is not set); set QT_QPA_PLATFORM=offscreen to run "
                   "without one\n";
      return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName("tolvane-ide");
  host::Ide ide(addin.Dialect, MainWindow::IdeMenuOptions());
  MainWindow window(ide);
  if (line.Check) {
    TellingResponder responder;
    vcl::SetUserResponder(&responder);
    const std::string problem = window.LoadAddin(addin.FileName);
    vcl::SetUserResponder(nullptr);
    if (!problem.empty())
      return 1;
    std::cout << "tolvane-ide: add-in " << addin.FileName << " loaded\n";
    return 0;
  }
  window.show();
  window.LoadAddin(addin.FileName);
  for (const FileToOpen& file : line.Files)
    window.OpenPath(file.FileName, file.Line, file.Column);
  return application.exec();
}
