/*
 * Brings an IDE and its main window up and down around a test, and drives them as a user would.
 * Start builds the IDE, then the window over it, then loads the add-in; Stop takes them down
 * window first and may run twice, as the destructor calls it again after a test's own call. Menu
 * items are looked up by caption, level by level, and waiting keeps the event loop running.
 * Scripted file dialogs take their answers from the front of one shared list.
 */
#include "WindowTestSupport.h"

#include "host/AddinLibrary.h"
#include "rtl/NamedMutex.h"
#include "widgets/Forms.h"
#include "widgets/StdCtrls.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <filesystem>
#include <semaphore.h>

const AddinBuild kVantor90 = {90, TOLVANE_ADDIN_90, "Vantor70", pascal::kDottedNames};
const AddinBuild kVantor60 = {60, TOLVANE_ADDIN_60, "Vantor60", pascal::kPlainNames};

void PrintTo(const AddinBuild& build, std::ostream* out) { *out << "Vantor" << build.Number; }

std::vector<std::string> ScriptedChooser::ChooseFilesToOpen(const std::string& title, const std::string&) {
  Asked.push_back(title);
  if (Files.empty())
    return {};
  // One call hands out one file, so a test that lists two files gets the second only from the next
  // dialog.
  std::vector<std::string> chosen{Files.front()};
  Files.pop_front();
  return chosen;
}

std::optional<std::string> ScriptedChooser::ChooseFileToSave(const std::string& title, const std::string&) {
  Asked.push_back(title);
  if (Files.empty())
    return std::nullopt;
  std::string chosen = Files.front();
  Files.pop_front();
  return chosen;
}

WindowTest::WindowTest() {
  // Without the recursive option only the files directly in the folder are copied, and
  // Inventory/Inventory.dpr would be missing.
  std::filesystem::copy(TOLVANE_EXAMPLES, FFolder.Path() + "/examples", std::filesystem::copy_options::recursive);
}

WindowTest::~WindowTest() { Stop(); }

void WindowTest::Start(const AddinBuild& build) {
  // Only the address is kept, so the build must live until Stop has used its mutex name.
  FBuild = &build;
  FIde.emplace(build.Dialect, MainWindow::IdeMenuOptions());
  FWindow = std::make_unique<MainWindow>(*FIde);
  FWindow->SetFileChooser(&FChooser);
  FWindow->show();
  FWindow->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
  ASSERT_EQ(FWindow->LoadAddin(build.Library), "");
}

void WindowTest::Stop() {
  // The window was built on a reference to the IDE, so it goes first.
  FWindow.reset();
  if (FIde) {
    FIde->Addins().UnloadAll();
    // Leftovers are read after the unloading but before the IDE goes, and each fails the test
    // without cutting the teardown short.
    for (const host::AddinLeftover& leftover : FIde->AddinLeftovers())
      ADD_FAILURE() << leftover.Library << ": " << leftover.What;
    FIde.reset();
  }
  if (FBuild != nullptr)
    sem_unlink(rtl::NamedMutexObjectName(FBuild->Mutex).c_str());
  FBuild = nullptr;
}

std::string WindowTest::Example(const std::string& name) const { return FFolder.Path() + "/examples/" + name; }

void WindowTest::Press(const QKeySequence& key) {
  // The user types into the active window; the window takes the focus back after a dialog.
  if (!QTest::qWaitForWindowActive(FWindow.get()))
    ADD_FAILURE() << "the window is not active";
  QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : FWindow.get();
  // Only the first combination of a key sequence is sent.
  const QKeyCombination combination = key[0];
  QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
}

namespace {

// Drops the mnemonic marks and whatever follows a tab: "E&xit\tAlt+F4" becomes "Exit".
QString Plain(QString caption) { return caption.remove('&').section('\t', 0, 0); }

QAction* Find(const QList<QAction*>& actions, const QString& caption) {
  for (QAction* action : actions)
    if (Plain(action->text()) == caption)
      return action;
  return nullptr;
}

} // namespace

QAction* WindowTest::MenuAction(const std::vector<QString>& path, std::vector<QMenu*>* opened) {
  QList<QAction*> actions = FWindow->menuBar()->actions();
  QAction* action = nullptr;
  for (std::size_t i = 0; i < path.size(); ++i) {
    action = Find(actions, path[i]);
    if (action == nullptr)
      return nullptr;
    // The last caption's own submenu, if it has one, is not opened.
    if (i + 1 == path.size())
      break;
    QMenu* menu = action->menu();
    if (menu == nullptr)
      return nullptr;
    // The menu's items are made as it is about to show.
    emit menu->aboutToShow();
    if (opened != nullptr)
      opened->push_back(menu);
    // Read only after aboutToShow, since a list taken earlier would lack the items made by it.
    actions = menu->actions();
  }
  return action;
}

bool WindowTest::ChooseMenuItem(const std::vector<QString>& path) {
  QAction* action = MenuAction(path);
  if (action == nullptr || !action->isEnabled())
    return false;
  // The handlers run before trigger returns, so whatever answers a dialog run modally by the item
  // must be queued beforehand.
  action->trigger();
  return true;
}

bool WindowTest::WaitFor(const std::function<bool()>& condition) {
  QElapsedTimer waited;
  waited.start();
  // The condition is tested before the clock, so one that already holds succeeds without handling
  // any event.
  while (!condition()) {
    if (waited.elapsed() > 20000)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

void WindowTest::TypeAndPressOk(vcl::TForm& form, const char* text) {
  auto* edit = dynamic_cast<vcl::TEdit*>(form.FindComponent("edUnitName"));
  auto* ok = dynamic_cast<vcl::TButton*>(form.FindComponent("btnOK"));
  ASSERT_TRUE(edit != nullptr && ok != nullptr) << form.Caption();
  QTest::keyClicks(edit->Widget(), text);
  ASSERT_TRUE(WaitFor([&] { return ok->Enabled(); })) << form.Caption() << ": nothing found for " << text;
  ok->Click();
}
