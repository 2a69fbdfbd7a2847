#pragma once

// What the window's tests share: a window over a real host with the real add-in loaded,
// on the offscreen platform, in a configuration home of its own, over a copy of the
// example group; the user who answers its questions and its file dialogs.
#include "FileChooser.h"
#include "MainWindow.h"
#include "ScriptedFormUser.h"
#include "TempConfigHome.h"
#include "TempFolder.h"

#include <QKeySequence>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <ostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace vcl {
class TForm;
}

struct AddinBuild {
  int Number;
  const char* Library;
  const char* Mutex;
  pascal::TDialect Dialect;
};
void PrintTo(const AddinBuild& build, std::ostream* out);
extern const AddinBuild kVantor90;
extern const AddinBuild kVantor60;

// Answers the window's file dialogs from a list, and cancels once it is used up.
class ScriptedChooser : public FileChooser {
public:
  std::vector<std::string> ChooseFilesToOpen(const std::string& title, const std::string& filter) override;
  std::optional<std::string> ChooseFileToSave(const std::string& title, const std::string& suggested) override;

  std::deque<std::string> Files;
  std::vector<std::string> Asked; // the titles
};

class WindowTest : public ::testing::Test {
protected:
  WindowTest();
  ~WindowTest() override;

  // The IDE and its window, shown and active, with the build's add-in loaded.
  void Start(const AddinBuild& build = kVantor90);
  // Takes the window and the IDE down, checking that the add-in left nothing behind.
  void Stop();

  // A file of the copy of the example group.
  std::string Example(const std::string& name) const;
  // Presses the key where the focus is in the window, as the window system sends it.
  void Press(const QKeySequence& key);
  // Opens the menu bar's menus along the captions (without '&'), the last one's item is
  // triggered; false when one is missing or disabled.
  bool ChooseMenuItem(const std::vector<QString>& path);
  // The action of the menus along the captions, which are made as they open; nullptr when
  // one is missing.
  QAction* MenuAction(const std::vector<QString>& path, std::vector<QMenu*>* opened = nullptr);
  // Runs the event loop until the condition holds or 20 seconds passed; whether it holds.
  static bool WaitFor(const std::function<bool()>& condition);
  // Types into the add-in's dialog's edit box, waits for OK to be enabled and presses it.
  static void TypeAndPressOk(vcl::TForm& form, const char* text);

  TempConfigHome FHome;
  TempFolder FFolder;
  ScriptedFormUser FUser;
  ScriptedChooser FChooser;
  std::optional<host::Ide> FIde;
  std::unique_ptr<MainWindow> FWindow;
  const AddinBuild* FBuild = nullptr;
};
