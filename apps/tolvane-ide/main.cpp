#include "IdeCommandLine.h"
#include "MainWindow.h"
#include "rtl/Exceptions.h"
#include "vcl/Dialogs.h"

#include <QApplication>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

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

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

bool HasDisplay() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM"); }

// Qt aborts the program when no window system of its list answers, as where DISPLAY names
// a server that is gone. The list it would try, in its order, gets the offscreen platform
// last, so that the program goes on to say what is wrong itself; the environment is as it
// was once the application is made, and programs started from the IDE see the user's.
class OffscreenLast {
public:
  OffscreenLast() {
    if (const char* chosen = std::getenv("QT_QPA_PLATFORM"); chosen != nullptr)
      FUsersChoice = chosen;
    std::string platforms = FUsersChoice.value_or("");
    if (platforms.empty()) {
      if (IsSet("WAYLAND_DISPLAY") ||
          (IsSet("XDG_SESSION_TYPE") && std::string(std::getenv("XDG_SESSION_TYPE")) == "wayland"))
        platforms = "wayland;";
      if (IsSet("DISPLAY"))
        platforms += "xcb;";
    } else if (platforms.find("offscreen") != std::string::npos) {
      return;
    } else {
      platforms += ';';
    }
    setenv("QT_QPA_PLATFORM", (platforms + "offscreen").c_str(), 1);
    FAdded = true;
  }

  // Puts the user's environment back.
  void Restore() const {
    if (!FAdded)
      return;
    if (FUsersChoice)
      setenv("QT_QPA_PLATFORM", FUsersChoice->c_str(), 1);
    else
      unsetenv("QT_QPA_PLATFORM");
  }

  // The platform Qt took is the one added here: no display answered.
  bool FellBack() const { return FAdded && QGuiApplication::platformName() == "offscreen"; }

private:
  std::optional<std::string> FUsersChoice;
  bool FAdded = false;
};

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
  const OffscreenLast platforms;
  QApplication application(argc, argv);
  platforms.Restore();
  if (platforms.FellBack() && !line.Check) {
    std::cerr << "tolvane-ide: the display does not answer (DISPLAY="
              << (IsSet("DISPLAY") ? std::getenv("DISPLAY") : "")
              << ", WAYLAND_DISPLAY=" << (IsSet("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "")
              << "); set QT_QPA_PLATFORM=offscreen to run without one\n";
    return 1;
  }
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
