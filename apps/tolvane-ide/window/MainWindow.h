#pragma once

#include "DiskWatch.h"
#include "FileChooser.h"
#include "host/Ide.h"
#include "host/IdeObserver.h"

#include <QMainWindow>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QShortcut;
class QTabWidget;
class MenuBarView;
class MessageView;
class ProjectManager;
namespace ide {
class TEditorPage;
}

namespace vcl {
class TMenuItem;
}

// The IDE's main window over the headless host: the main menu of the host (the File menu it
// makes, the window's Edit, View and Tools menus added to it, and whatever the add-ins put
// in), one tab for each source buffer shown, the message view and the project manager as
// docks, and the keys of the add-ins' key bindings. It observes the IDE, so that what an
// add-in does (opens a unit, adds a message, opens a project) shows at once.
//
// The user's questions go through the platform (vcl::MessageBox): in a test a scripted
// responder answers them, here the window system's message boxes do. File names come
// from the FileChooser, Qt's file dialogs unless a test gives one; the IDE's save-as
// question is asked there too.
//
// The IDE must be made with IdeMenuOptions (its File menu is the window's) and must outlive
// the window.
class MainWindow : public QMainWindow, private host::IdeObserver {
  Q_OBJECT
public:
  explicit MainWindow(host::Ide& ide, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The IDE options whose File menu the window serves.
  static host::IdeOptions IdeMenuOptions();

  // Loads the add-in, binds its keys and shows its menus; the reason it failed, "" when it
  // loaded. A failure is told to the user too, and the window goes on without it.
  std::string LoadAddin(const std::string& fileName);
  // Builds the key maps afresh, binds their keys to the window and shows the menus again.
  void RefreshMenusAndKeys();

  // Opens a unit, project or project group as File > Open does, a unit (or a project's
  // source) in a tab, at the line and column when they are given (from 1). False when it
  // cannot be opened; the user was told why.
  bool OpenPath(const std::string& fileName, int line = 0, int column = 0);
  // Saves the page's buffer; false when it was not saved (the user was told why or cancelled).
  bool SavePage(ide::TEditorPage& page);
  // Closes the tab, asking first when its buffer has unsaved changes; false when it stays.
  bool CloseTab(int index);

  // nullptr gives the dialogs back.
  void SetFileChooser(FileChooser* chooser) { FChooser = chooser != nullptr ? chooser : &FDialogs; }

  QTabWidget* Tabs() const { return FTabs; }
  ide::TEditorPage* CurrentPage() const;
  ide::TEditorPage* PageOf(const std::string& fileName) const;
  MessageView* Messages() const { return FMessages; }
  ProjectManager* Projects() const { return FProjects; }
  QLabel* CursorLabel() const { return FCursorLabel; }
  std::vector<std::string> ClosedFiles() const { return FClosedFiles; }

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  // IdeObserver
  void EditorShown(host::TEditBuffer& buffer) override;
  void ModuleClosed(host::TEditBuffer* source, const std::string& fileName) override;
  void ModuleFileRenamed(const std::string& oldFileName, const std::string& newFileName) override;
  void MessageAdded(const host::ToolMessage& message) override;
  void ProjectsChanged() override;

  void BuildMenus();
  vcl::TMenuItem* AddMenu(const std::string& name, const std::string& caption);
  vcl::TMenuItem* AddItem(vcl::TMenuItem* menu, const std::string& name, const std::string& caption,
                          std::uint16_t shortCut, std::function<void()> command);
  void HookFileItem(const std::string& name, std::uint16_t shortCut, std::function<void()> command);
  void BindKeys();
  void TakeFocusBack();
  void BuildDocks();
  void ShowClosedFiles();
  void RememberClosed(const std::string& fileName);
  void SetClosedFiles(std::vector<std::string> files);
  void RemovePage(int index);
  int IndexOf(const host::TEditBuffer* buffer) const;
  void UpdateTitles();
  void UpdateCursorLabel();
  void ShowError(const std::string& message);
  void FileChangedOnDisk(const std::string& fileName);
  bool AskToSaveChanges(ide::TEditorPage& page);

  void NewUnit();
  void OpenFiles();
  void OpenProjectFile();
  void SaveCurrent();
  void SaveCurrentAs();
  void SaveAll();
  void ShowFindBar();
  void FindNext();
  void GoToLine();
  void ShowEnvironmentOptions();

  host::Ide& FIde;
  DialogFileChooser FDialogs;
  FileChooser* FChooser;
  MenuBarView* FMenus;
  QTabWidget* FTabs;
  QWidget* FFindBar;
  QLineEdit* FFindText;
  MessageView* FMessages;
  ProjectManager* FProjects;
  QDockWidget* FMessageDock;
  QDockWidget* FProjectDock;
  QLabel* FCursorLabel;
  std::vector<QShortcut*> FKeys;
  std::vector<vcl::TMenuItem*> FOwnMenus; // the top-level menus the window added to the IDE's
  std::vector<std::string> FClosedFiles;
  DiskWatch FDiskWatch;
  bool FShowing = false;                    // while the window brings a tab to the front itself
  host::TEditBuffer* FClosing = nullptr;    // the buffer whose tab the user is closing
};
