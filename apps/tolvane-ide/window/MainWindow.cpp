#include "MainWindow.h"

#include "DiskWatch.h"
#include "EnvironmentDialog.h"
#include "MenuBarView.h"
#include "MessageView.h"
#include "ProjectManager.h"
#include "ShortCutKeys.h"
#include "WindowSettings.h"
#include "editor/EditorPage.h"
#include "editor/PascalEditor.h"
#include "host/AddinLibrary.h"
#include "host/EditBuffer.h"
#include "host/EnvironmentOptions.h"
#include "host/HostPaths.h"
#include "host/Modules.h"
#include "host/UnitHeading.h"
#include "rtl/Exceptions.h"
#include "rtl/FileText.h"
#include "rtl/FileWriter.h"
#include "rtl/Paths.h"
#include "rtl/QtStrings.h"
#include "vcl/Dialogs.h"
#include "vcl/MainMenu.h"
#include "vcl/MenuItem.h"
#include "widgets/EventLoop.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace {

using vcl::scAlt;
using vcl::scCtrl;
using vcl::scNone;
using vcl::scShift;

constexpr const char* kTitle = "Tolvane";

std::string NameOf(const std::string& fileName) { return rtl::ExtractFileName(fileName); }

// A new unit's text, with the line breaks the IDE's buffers hold.
std::string NewUnitText(const std::string& unitName) {
  return "unit " + unitName + ";\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n";
}

} // namespace

host::IdeOptions MainWindow::IdeMenuOptions() {
  host::IdeOptions options;
  options.FileMenuItems = {
      {"FileNewItem", "&New Unit..."},    {"FileOpenItem", "&Open..."},     {"FileOpenProjectItem", "Open &Project..."},
      {"FileClosedFilesItem", "&Reopen"}, {"FileSeparator1", "-"},          {"FileSaveItem", "&Save"},
      {"FileSaveAsItem", "Save &As..."},  {"FileSaveAllItem", "Sav&e All"}, {"FileSeparator2", "-"},
      {"FileCloseItem", "&Close"},        {"FileExitItem", "E&xit"}};
  return options;
}

MainWindow::MainWindow(host::Ide& ide, QWidget* parent)
    : QMainWindow(parent), FIde(ide), FDialogs(this), FChooser(&FDialogs),
      FMenus(new MenuBarView(ide, *menuBar(), [this] { TakeFocusBack(); })), FTabs(new QTabWidget),
      FCursorLabel(new QLabel), FDiskWatch([this](const std::string& fileName) { FileChangedOnDisk(fileName); }) {
  setObjectName("MainWindow");
  setWindowTitle(kTitle);
  resize(1000, 700);

  auto* central = new QWidget;
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  FTabs->setObjectName("EditorTabs");
  FTabs->setTabsClosable(true);
  FTabs->setMovable(true);
  FTabs->setDocumentMode(true);
  column->addWidget(FTabs, 1);

  // The find bar below the editors, hidden until Edit > Find.
  FFindBar = new QWidget;
  FFindBar->setObjectName("FindBar");
  auto* findRow = new QHBoxLayout(FFindBar);
  findRow->setContentsMargins(6, 3, 6, 3);
  FFindText = new QLineEdit;
  FFindText->setObjectName("FindText");
  FFindText->setPlaceholderText("Find in the unit");
  auto* next = new QPushButton("Find &Next");
  auto* hide = new QToolButton;
  hide->setText("x");
  findRow->addWidget(new QLabel("Find:"));
  findRow->addWidget(FFindText, 1);
  findRow->addWidget(next);
  findRow->addWidget(hide);
  FFindBar->hide();
  column->addWidget(FFindBar);
  connect(FFindText, &QLineEdit::returnPressed, this, &MainWindow::FindNext);
  connect(next, &QPushButton::clicked, this, &MainWindow::FindNext);
  connect(hide, &QToolButton::clicked, FFindBar, &QWidget::hide);
  setCentralWidget(central);

  statusBar()->addPermanentWidget(FCursorLabel);
  BuildDocks();
  BuildMenus();

  connect(FTabs, &QTabWidget::tabCloseRequested, this, [this](int index) { CloseTab(index); });
  connect(FTabs, &QTabWidget::currentChanged, this, [this](int) {
    if (ide::TEditorPage* page = CurrentPage(); page != nullptr && !FShowing) {
      FShowing = true;
      FIde.ShowEditor(&page->Buffer());
      FShowing = false;
    }
    UpdateTitles();
    UpdateCursorLabel();
  });

  // The window's event loop runs what the add-ins' threads synchronize. This also keeps the
  // widgets layer loaded for as long as the program runs, not only while an add-in that
  // links it is: its objects live as long as the application.
  vcl::ServeSynchronizedProcedures();
  FIde.SetObserver(this);
  FIde.SetOnError([this](const std::string& message) { ShowError(message); });
  FIde.SetSaveAsPrompt([this](const std::string& fileName) {
    return FChooser->ChooseFileToSave("Save " + NameOf(fileName) + " As", fileName);
  });

  // A settings file that cannot be read is left as it is for the user to mend; the window
  // opens all the same, and says why it remembers nothing.
  if (const std::string problem = host::EnvironmentOptions::Read().Unreadable(); !problem.empty())
    statusBar()->showMessage(rtl::ToQString("The settings cannot be read, so nothing is kept in them: " + problem));
  FClosedFiles = window_settings::ReadClosedFiles();
  ShowClosedFiles();
  const window_settings::Geometry geometry = window_settings::ReadGeometry();
  if (!geometry.Window.isEmpty())
    restoreGeometry(geometry.Window);
  if (!geometry.Docks.isEmpty())
    restoreState(geometry.Docks);
  RefreshMenusAndKeys();
}

MainWindow::~MainWindow() {
  FIde.SetObserver(nullptr);
  FIde.SetOnError({});
  FIde.SetSaveAsPrompt({});
  // The File menu stays the IDE's, without the window's commands; the other menus go.
  vcl::TMenuItem* root = FIde.MainMenu().Items();
  for (const host::MenuItemDef& entry : IdeMenuOptions().FileMenuItems)
    if (vcl::TMenuItem* item = FIde.FindMenuItem(entry.Name))
      item->SetOnClick({});
  if (vcl::TMenuItem* reopen = FIde.FindMenuItem("FileClosedFilesItem"))
    reopen->Clear();
  for (vcl::TMenuItem* menu : FOwnMenus) {
    root->Remove(menu);
    delete menu;
  }
}

void MainWindow::BuildDocks() {
  FMessages =
      new MessageView(FIde, [this](const std::string& file, int line, int column) { OpenPath(file, line, column); });
  FMessageDock = new QDockWidget("Messages", this);
  FMessageDock->setObjectName("MessageDock");
  FMessageDock->setWidget(FMessages);
  addDockWidget(Qt::BottomDockWidgetArea, FMessageDock);

  FProjects = new ProjectManager(FIde, [this](const std::string& file) { OpenPath(file); });
  FProjectDock = new QDockWidget("Project Manager", this);
  FProjectDock->setObjectName("ProjectDock");
  FProjectDock->setWidget(FProjects);
  addDockWidget(Qt::RightDockWidgetArea, FProjectDock);
  resizeDocks({FMessageDock}, {150}, Qt::Vertical);
  resizeDocks({FProjectDock}, {240}, Qt::Horizontal);
}

vcl::TMenuItem* MainWindow::AddMenu(const std::string& name, const std::string& caption) {
  auto* menu = new vcl::TMenuItem(nullptr);
  FIde.MainMenu().Items()->Add(menu);
  menu->SetName(name);
  menu->SetCaption(caption);
  FOwnMenus.push_back(menu);
  return menu;
}

vcl::TMenuItem* MainWindow::AddItem(vcl::TMenuItem* menu, const std::string& name, const std::string& caption,
                                    std::uint16_t shortCut, std::function<void()> command) {
  auto* item = new vcl::TMenuItem(nullptr);
  menu->Add(item);
  item->SetName(name);
  item->SetCaption(caption);
  item->SetShortCut(shortCut);
  if (command)
    item->SetOnClick([command = std::move(command)](rtl::TObject*) { command(); });
  return item;
}

void MainWindow::HookFileItem(const std::string& name, std::uint16_t shortCut, std::function<void()> command) {
  vcl::TMenuItem* item = FIde.FindMenuItem(name);
  if (item == nullptr)
    return; // an IDE made with another File menu
  item->SetShortCut(shortCut);
  item->SetOnClick([command = std::move(command)](rtl::TObject*) { command(); });
}

// The window's commands are items of the IDE's own menu, so that a key binding may name
// them as it names the add-ins' items, and one set of keys serves both.
void MainWindow::BuildMenus() {
  HookFileItem("FileNewItem", scCtrl | 'N', [this] { NewUnit(); });
  HookFileItem("FileOpenItem", scCtrl | 'O', [this] { OpenFiles(); });
  HookFileItem("FileOpenProjectItem", scCtrl | (vcl::VK_F1 + 10), [this] { OpenProjectFile(); });
  HookFileItem("FileSaveItem", scCtrl | 'S', [this] { SaveCurrent(); });
  HookFileItem("FileSaveAsItem", scNone, [this] { SaveCurrentAs(); });
  HookFileItem("FileSaveAllItem", scShift | scCtrl | 'S', [this] { SaveAll(); });
  HookFileItem("FileCloseItem", scCtrl | (vcl::VK_F1 + 3), [this] { CloseTab(FTabs->currentIndex()); });
  HookFileItem("FileExitItem", scCtrl | 'Q', [this] { close(); });

  vcl::TMenuItem* edit = AddMenu("EditMenu", "&Edit");
  const auto inEditor = [this](void (QPlainTextEdit::*operation)()) {
    return [this, operation] {
      if (ide::TEditorPage* page = CurrentPage())
        (page->Editor()->*operation)();
    };
  };
  AddItem(edit, "EditUndoItem", "&Undo", scCtrl | 'Z', [this] {
    if (ide::TEditorPage* page = CurrentPage())
      page->Undo();
  });
  AddItem(edit, "EditRedoItem", "&Redo", scShift | scCtrl | 'Z', [this] {
    if (ide::TEditorPage* page = CurrentPage())
      page->Redo();
  });
  AddItem(edit, "EditSeparator1", "-", scNone, {});
  AddItem(edit, "EditCutItem", "Cu&t", scCtrl | 'X', inEditor(&QPlainTextEdit::cut));
  AddItem(edit, "EditCopyItem", "&Copy", scCtrl | 'C', inEditor(&QPlainTextEdit::copy));
  AddItem(edit, "EditPasteItem", "&Paste", scCtrl | 'V', inEditor(&QPlainTextEdit::paste));
  AddItem(edit, "EditSelectAllItem", "Select &All", scCtrl | 'A', inEditor(&QPlainTextEdit::selectAll));
  AddItem(edit, "EditSeparator2", "-", scNone, {});
  AddItem(edit, "SearchFindItem", "&Find...", scCtrl | 'F', [this] { ShowFindBar(); });
  AddItem(edit, "SearchFindNextItem", "Find &Next", vcl::VK_F1 + 2, [this] { FindNext(); });
  AddItem(edit, "SearchGoToLineItem", "&Go to Line...", scCtrl | 'G', [this] { GoToLine(); });

  vcl::TMenuItem* view = AddMenu("ViewMenu", "&View");
  AddItem(view, "ViewMessagesItem", "&Messages", scNone,
          [this] { FMessageDock->setVisible(!FMessageDock->isVisible()); });
  AddItem(view, "ViewProjectManagerItem", "&Project Manager", scCtrl | scAlt | (vcl::VK_F1 + 10),
          [this] { FProjectDock->setVisible(!FProjectDock->isVisible()); });

  vcl::TMenuItem* tools = AddMenu("ToolsMenu", "&Tools");
  AddItem(tools, "ToolsEnvironmentOptionsItem", "&Environment Options...", scNone,
          [this] { ShowEnvironmentOptions(); });
}

std::string MainWindow::LoadAddin(const std::string& fileName) {
  std::string problem;
  try {
    FIde.LoadAddin(fileName);
  } catch (const rtl::Exception& e) {
    problem = e.Message();
  }
  RefreshMenusAndKeys();
  if (!problem.empty())
    vcl::MessageBox("The add-in could not be loaded; the IDE goes on without it.\n\n" + problem, kTitle,
                    vcl::MB_OK | vcl::MB_ICONWARNING);
  return problem;
}

void MainWindow::RefreshMenusAndKeys() {
  FIde.BuildKeyMaps();
  FMenus->Rebuild();
  BindKeys();
}

// Each key runs once: a key binding's through the IDE's key map, which runs the item it
// names; an item's own key (the window's items have them) clicks the item.
void MainWindow::BindKeys() {
  for (QShortcut* key : FKeys)
    delete key;
  FKeys.clear();
  std::set<int> bound;
  const auto bind = [&](vcl::TShortCut shortCut, std::function<void()> run) {
    const QKeySequence sequence = ToKeySequence(shortCut);
    if (sequence.isEmpty() || !bound.insert(sequence[0].toCombined()).second)
      return;
    auto* key = new QShortcut(sequence, this);
    key->setContext(Qt::WindowShortcut);
    connect(key, &QShortcut::activated, this, std::move(run));
    FKeys.push_back(key);
  };
  // The bindings made last come first, as the key map takes them.
  const std::vector<host::KeyBindingRecord>& bindings = FIde.KeyBindings();
  for (auto binding = bindings.rbegin(); binding != bindings.rend(); ++binding)
    for (const vcl::TShortCut shortCut : binding->Keys)
      bind(shortCut, [this, shortCut] {
        FIde.UpdateActions();
        FIde.PressKey(shortCut);
        TakeFocusBack();
      });
  std::function<void(vcl::TMenuItem*)> bindItems = [&](vcl::TMenuItem* menu) {
    for (int i = 0; i < menu->Count(); ++i) {
      vcl::TMenuItem* item = menu->Items(i);
      if (item->ShortCut() != scNone && item->Count() == 0)
        bind(item->ShortCut(), [this, name = item->Name()] {
          FIde.UpdateActions();
          // Found again by name: an add-in's item may have gone since the keys were bound.
          if (vcl::TMenuItem* found = FIde.FindMenuItem(name))
            FIde.Click(*found);
          TakeFocusBack();
        });
      bindItems(item);
    }
  };
  bindItems(FIde.MainMenu().Items());
}

// The add-ins' dialogs have no parent window, so nothing gives the focus back when one
// closes where no window manager does it: the window takes it, as the user expects.
void MainWindow::TakeFocusBack() {
  if (isVisible() && QApplication::activeWindow() == nullptr)
    activateWindow();
}

ide::TEditorPage* MainWindow::CurrentPage() const { return qobject_cast<ide::TEditorPage*>(FTabs->currentWidget()); }

int MainWindow::IndexOf(const host::TEditBuffer* buffer) const {
  for (int i = 0; i < FTabs->count(); ++i)
    if (auto* page = qobject_cast<ide::TEditorPage*>(FTabs->widget(i)); page != nullptr && &page->Buffer() == buffer)
      return i;
  return -1;
}

ide::TEditorPage* MainWindow::PageOf(const std::string& fileName) const {
  const std::string wanted = host::ResolveFileName(".", fileName);
  for (int i = 0; i < FTabs->count(); ++i)
    if (auto* page = qobject_cast<ide::TEditorPage*>(FTabs->widget(i));
        page != nullptr && host::SameFile(page->Buffer().GetFileName(), wanted))
      return page;
  return nullptr;
}

void MainWindow::EditorShown(host::TEditBuffer& buffer) {
  int index = IndexOf(&buffer);
  if (index < 0) {
    if (const auto reason = ide::TEditorPage::CannotOpenReason(buffer.Document().FileBytes())) {
      const std::string fileName = buffer.GetFileName();
      ShowError("Cannot open " + fileName + ": " + *reason);
      QTimer::singleShot(0, this, [this, fileName] { FIde.Modules().CloseUnit(fileName); });
      return;
    }
    // The page holds the buffer for as long as it lives, also after its module closed.
    auto* page = new ide::TEditorPage(buffer);
    connect(page, &ide::TEditorPage::StatusMessage, this,
            [this](const QString& message) { statusBar()->showMessage(message, 5000); });
    connect(page, &ide::TEditorPage::ModifiedChanged, this, [this] { UpdateTitles(); });
    connect(page, &ide::TEditorPage::CursorMoved, this, [this, page] {
      if (page == CurrentPage())
        UpdateCursorLabel();
    });
    FShowing = true;
    index = FTabs->addTab(page, QString());
    FShowing = false;
    // A new page starts where the buffer's view has its cursor: 1:1, or where an add-in put it.
    if (const host::EditView* view = buffer.View())
      page->GoTo(view->GetCursorPos().Line, view->GetCursorPos().Col);
    FDiskWatch.Watch(buffer.GetFileName());
  }
  if (FTabs->currentIndex() != index) {
    FShowing = true;
    FTabs->setCurrentIndex(index);
    FShowing = false;
  }
  UpdateTitles();
  UpdateCursorLabel();
  FTabs->widget(index)->setFocus();
}

// A module the host closes by itself, as a project of the group that another replaces, may
// hold changes the user has not saved: they are not lost unasked.
void MainWindow::ModuleClosed(host::TEditBuffer* source, const std::string& fileName) {
  if (source != nullptr && source != FClosing && source->Document().Modified() &&
      vcl::MessageBox(NameOf(fileName) + " was closed with its project group.\n\nSave the changes made to it?", kTitle,
                      vcl::MB_YESNO | vcl::MB_ICONQUESTION) == vcl::IDYES) {
    try {
      source->Document().Save();
    } catch (const rtl::Exception& e) {
      ShowError(e.Message());
    }
  }
  if (const int index = IndexOf(source); index >= 0)
    RemovePage(index);
}

void MainWindow::ModuleFileRenamed(const std::string& oldFileName, const std::string& newFileName) {
  FDiskWatch.Forget(oldFileName);
  if (PageOf(newFileName) != nullptr)
    FDiskWatch.Watch(newFileName);
  UpdateTitles();
}

void MainWindow::MessageAdded(const host::ToolMessage&) {
  FMessages->Messages().MessageAdded();
  FMessageDock->show();
  FMessages->scrollToBottom();
}

void MainWindow::ProjectsChanged() { FProjects->Refresh(); }

void MainWindow::RemovePage(int index) {
  QWidget* page = FTabs->widget(index);
  if (auto* editor = qobject_cast<ide::TEditorPage*>(page))
    FDiskWatch.Forget(editor->Buffer().GetFileName());
  FTabs->removeTab(index);
  page->hide();
  page->deleteLater();
  UpdateTitles();
  UpdateCursorLabel();
}

void MainWindow::UpdateTitles() {
  for (int i = 0; i < FTabs->count(); ++i)
    if (auto* page = qobject_cast<ide::TEditorPage*>(FTabs->widget(i))) {
      const std::string fileName = page->Buffer().GetFileName();
      FTabs->setTabText(i, rtl::ToQString(NameOf(fileName)) + (page->Modified() ? "*" : ""));
      FTabs->setTabToolTip(i, rtl::ToQString(fileName));
    }
  ide::TEditorPage* page = CurrentPage();
  setWindowTitle(page != nullptr ? QString("%1 - %2").arg(rtl::ToQString(NameOf(page->Buffer().GetFileName())), kTitle)
                                 : QString(kTitle));
}

void MainWindow::UpdateCursorLabel() {
  ide::TEditorPage* page = CurrentPage();
  if (page == nullptr)
    return FCursorLabel->clear();
  // The buffer's view follows the editor's cursor, in the buffer's lines and columns.
  const host::EditView* view = page->Buffer().View();
  if (view == nullptr)
    return FCursorLabel->clear();
  FCursorLabel->setText(QString("%1:%2").arg(view->GetCursorPos().Line).arg(view->GetCursorPos().Col));
}

void MainWindow::ShowError(const std::string& message) {
  vcl::MessageBox(message, kTitle, vcl::MB_OK | vcl::MB_ICONERROR);
}

bool MainWindow::OpenPath(const std::string& fileName, int line, int column) {
  std::string name = host::ResolveFileName(".", fileName);
  // Another name of a file open in a tab (a link to it) is that tab: a second buffer of the
  // file would take each save of the first for a change by another program.
  if (ide::TEditorPage* open = PageOf(name))
    name = open->Buffer().GetFileName();
  try {
    // A file that is no text opens nothing: the host would hold it as a buffer all the same.
    if (!host::IsProjectGroupFileName(name) && !FIde.FindModule(name))
      if (const auto reason = ide::TEditorPage::CannotOpenReason(rtl::ReadFileBytes(name))) {
        ShowError("Cannot open " + name + ": " + *reason);
        return false;
      }
    FIde.OpenFile(name);
  } catch (const rtl::Exception& e) {
    ShowError(e.Message());
    return false;
  }
  SetClosedFiles(window_settings::WithoutFile(FClosedFiles, name));
  if (line > 0)
    if (ide::TEditorPage* page = PageOf(name)) {
      page->GoTo(line, std::max(column, 1));
      page->setFocus();
    }
  return true;
}

bool MainWindow::SavePage(ide::TEditorPage& page) {
  host::TextDocument& document = page.Buffer().Document();
  const std::string fileName = document.FileName();
  try {
    try {
      document.Save();
    } catch (const rtl::EFileWriteError& e) {
      // The buffer's file changed on disk since it was read: it is overwritten only when the
      // user says so.
      if (document.FileUnchanged())
        throw;
      if (vcl::MessageBox(NameOf(fileName) + " was changed by another program since it was opened.\n\n"
                                             "Overwrite it with the text in the editor?",
                          kTitle, vcl::MB_YESNO | vcl::MB_ICONWARNING) != vcl::IDYES)
        return false;
      document.SaveAs(fileName);
    }
  } catch (const rtl::Exception& e) {
    ShowError(e.Message());
    return false;
  }
  FDiskWatch.Watch(fileName);
  page.RefreshModified();
  UpdateTitles();
  return true;
}

bool MainWindow::AskToSaveChanges(ide::TEditorPage& page) {
  if (!page.Modified())
    return true;
  switch (vcl::MessageBox("Save the changes to " + NameOf(page.Buffer().GetFileName()) + "?", kTitle,
                          vcl::MB_YESNOCANCEL | vcl::MB_ICONQUESTION)) {
  case vcl::IDYES:
    return SavePage(page);
  case vcl::IDNO:
    return true;
  default:
    return false;
  }
}

bool MainWindow::CloseTab(int index) {
  auto* page = qobject_cast<ide::TEditorPage*>(FTabs->widget(index));
  if (page == nullptr || !AskToSaveChanges(*page))
    return false;
  const std::string fileName = page->Buffer().GetFileName();
  // A unit's module closes with its tab; a project's source only leaves the tabs, as the
  // project stays open in its group.
  FClosing = &page->Buffer(); // asked already
  if (!FIde.Modules().CloseUnit(fileName))
    if (const int still = IndexOf(&page->Buffer()); still >= 0)
      RemovePage(still);
  FClosing = nullptr;
  RememberClosed(fileName);
  return true;
}

void MainWindow::RememberClosed(const std::string& fileName) {
  SetClosedFiles(window_settings::WithClosedFile(FClosedFiles, fileName));
}

void MainWindow::SetClosedFiles(std::vector<std::string> files) {
  if (files == FClosedFiles)
    return;
  FClosedFiles = std::move(files);
  try {
    window_settings::StoreClosedFiles(FClosedFiles);
  } catch (const rtl::Exception& e) {
    statusBar()->showMessage(rtl::ToQString("The closed files cannot be kept: " + e.Message()), 10000);
  }
  ShowClosedFiles();
}

// The Reopen item's sub-menu follows the list.
void MainWindow::ShowClosedFiles() {
  vcl::TMenuItem* reopen = FIde.FindMenuItem("FileClosedFilesItem");
  if (reopen == nullptr)
    return;
  reopen->Clear();
  for (std::size_t i = 0; i < FClosedFiles.size(); ++i) {
    auto* item = new vcl::TMenuItem(nullptr);
    reopen->Add(item);
    // A '&' of the name would be taken for an accelerator.
    QString caption = rtl::ToQString(FClosedFiles[i]).replace('&', "&&");
    caption.prepend(QString("&%1 ").arg((i + 1) % 10));
    item->SetCaption(rtl::FromQString(caption));
    item->SetOnClick([this, file = FClosedFiles[i]](rtl::TObject*) { OpenPath(file); });
  }
  reopen->SetEnabled(!FClosedFiles.empty());
}

void MainWindow::FileChangedOnDisk(const std::string& fileName) {
  ide::TEditorPage* page = PageOf(fileName);
  if (page == nullptr || FDiskWatch.IsAsking(fileName))
    return;
  host::TextDocument& document = page->Buffer().Document();
  FDiskWatch.Watch(fileName);
  if (document.FileUnchanged() || !FDiskWatch.TellOnce(fileName))
    return; // written here or changed back, or told already
  std::optional<DiskWatch::Asking> asking(std::in_place, FDiskWatch, fileName);
  const bool gone = !QFileInfo::exists(rtl::ToQString(fileName));
  const std::string question = gone ? NameOf(fileName) +
                                          " was deleted or moved by another program. The editor keeps its text; saving "
                                          "writes the file again."
                                    : NameOf(fileName) + " was changed by another program.\n\nReload it from disk?" +
                                          (document.Modified() ? " The changes made in the editor are lost then." : "");
  const int answer = vcl::MessageBox(question, kTitle, (gone ? vcl::MB_OK : vcl::MB_YESNO) | vcl::MB_ICONWARNING);
  asking.reset();
  if (gone || answer != vcl::IDYES)
    return;
  try {
    document.LoadFromFile(fileName);
  } catch (const rtl::Exception& e) {
    ShowError(e.Message());
  }
  UpdateTitles();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  for (host::TEditBuffer* buffer : FIde.Modules().SourceBuffers()) {
    if (!buffer->Document().Modified())
      continue;
    if (const int index = IndexOf(buffer); index >= 0) {
      FTabs->setCurrentIndex(index);
      if (AskToSaveChanges(*qobject_cast<ide::TEditorPage*>(FTabs->widget(index))))
        continue;
      return event->ignore();
    }
    // A buffer that an add-in changed without showing it.
    const int answer = vcl::MessageBox("Save the changes to " + NameOf(buffer->GetFileName()) + "?", kTitle,
                                       vcl::MB_YESNOCANCEL | vcl::MB_ICONQUESTION);
    if (answer == vcl::IDCANCEL)
      return event->ignore();
    if (answer == vcl::IDYES)
      try {
        buffer->Document().Save();
      } catch (const rtl::Exception& e) {
        ShowError(e.Message());
        return event->ignore();
      }
  }
  try {
    window_settings::StoreGeometry({saveGeometry(), saveState()});
  } catch (const rtl::Exception&) {
    // The window closes all the same: its place is no reason to keep the user.
  }
  event->accept();
}

void MainWindow::NewUnit() {
  const auto chosen = FChooser->ChooseFileToSave("New Unit", "Unit1.pas");
  if (!chosen)
    return;
  const std::string fileName = host::ResolveFileName(".", *chosen);
  if (QFileInfo::exists(rtl::ToQString(fileName)))
    return ShowError(fileName + " exists already: open it with File > Open");
  // The heading takes the file's name, which must then be a unit name.
  const std::string unitName = host::UnitNameOfFile(FIde.Dialect(), fileName);
  if (unitName.empty())
    return ShowError("A unit cannot be named after " + NameOf(fileName) +
                     ": the name of its file without the extension is the unit's name, which must be an identifier "
                     "(letters, digits and '_', not starting with a digit, no reserved word)");
  try {
    rtl::WriteFileAtomically(fileName, NewUnitText(unitName));
  } catch (const rtl::Exception& e) {
    return ShowError(e.Message());
  }
  OpenPath(fileName);
}

void MainWindow::OpenFiles() {
  for (const std::string& file : FChooser->ChooseFilesToOpen(
           "Open", "Pascal files (*.pas *.pp *.inc *.dpr *.dpk *.lpr *.lpi *.lpk *.bpg *.lpg);;All files (*)"))
    OpenPath(file);
}

void MainWindow::OpenProjectFile() {
  for (const std::string& file :
       FChooser->ChooseFilesToOpen("Open Project", "Projects and groups (*.dpr *.dpk *.lpi *.lpk *.bpg *.lpg)"))
    OpenPath(file);
}

void MainWindow::SaveCurrent() {
  if (ide::TEditorPage* page = CurrentPage())
    SavePage(*page);
}

// The IDE's Save As: the module asks for the name (the save-as question) and renames the
// unit's heading with its file.
void MainWindow::SaveCurrentAs() {
  ide::TEditorPage* page = CurrentPage();
  if (page == nullptr)
    return;
  const ota::IntfPtr<ota::IOTAModule> module = FIde.FindModule(page->Buffer().GetFileName());
  if (!module)
    return;
  FIde.RunCommand([&] { module->Save(true, true); });
  UpdateTitles();
}

void MainWindow::SaveAll() {
  for (int i = 0; i < FTabs->count(); ++i)
    if (auto* page = qobject_cast<ide::TEditorPage*>(FTabs->widget(i)); page != nullptr && page->Modified())
      if (!SavePage(*page))
        return;
  FIde.RunCommand([&] { FIde.SaveAll(); });
  UpdateTitles();
}

void MainWindow::ShowFindBar() {
  FFindBar->show();
  FFindText->setFocus();
  FFindText->selectAll();
}

void MainWindow::FindNext() {
  ide::TEditorPage* page = CurrentPage();
  if (page == nullptr || FFindText->text().isEmpty())
    return;
  if (!page->FindNext(FFindText->text(), false))
    statusBar()->showMessage(QString("\"%1\" is not in the unit").arg(FFindText->text()), 5000);
}

void MainWindow::GoToLine() {
  ide::TEditorPage* page = CurrentPage();
  if (page == nullptr)
    return;
  bool ok = false;
  // The buffer's lines: those of a large file that the editor does not show yet count too.
  const int line =
      QInputDialog::getInt(this, "Go to Line", "Line number:", page->Editor()->textCursor().blockNumber() + 1, 1,
                           page->Buffer().Document().LineCount(), 1, &ok);
  if (ok)
    page->GoTo(line, 1);
}

void MainWindow::ShowEnvironmentOptions() {
  EnvironmentDialog dialog(FIde, this);
  if (dialog.exec() != QDialog::Accepted)
    return;
  for (int i = 0; i < FTabs->count(); ++i)
    FTabs->widget(i)->update();
}
