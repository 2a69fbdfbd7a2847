// The add-in's commands as a user runs them in the window: keys, dialogs, tabs, the message
// view and the project manager.
#include "WindowTestSupport.h"

#include "MessageView.h"
#include "ProjectManager.h"
#include "editor/EditorPage.h"
#include "editor/PascalEditor.h"
#include "host/EditBuffer.h"
#include "host/UndoableWriter.h"
#include "widgets/Forms.h"

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTextBlock>

#include <filesystem>

namespace {

std::string CurrentFile(const MainWindow& window) {
  ide::TEditorPage* page = window.CurrentPage();
  return page != nullptr ? page->Buffer().GetFileName() : std::string();
}

int CursorLine(ide::TEditorPage& page) { return page.Editor()->textCursor().blockNumber() + 1; }

class WindowCommands : public WindowTest, public ::testing::WithParamInterface<AddinBuild> {};

// Ctrl+U over the example group: the unit chosen in Find Unit opens in a tab, in front.
TEST_P(WindowCommands, CtrlUOpensTheUnitChosenInFindUnitInATab) {
  Start(GetParam());
  ASSERT_TRUE(FWindow->OpenPath(Example("Examples.bpg")));
  EXPECT_EQ(FWindow->Tabs()->count(), 0) << "a group opens no editor";
  std::string caption;
  FUser.OnForm = [&](vcl::TForm& form) {
    caption = form.Caption();
    TypeAndPressOk(form, "StrTo");
  };
  Press(QKeySequence("Ctrl+U"));
  EXPECT_EQ(FUser.FormsShown, 1);
  EXPECT_EQ(caption.substr(0, 9), "Find Unit");
  ASSERT_EQ(FWindow->Tabs()->count(), 1);
  EXPECT_EQ(CurrentFile(*FWindow), Example("Lib/StrTools.pas"));
  EXPECT_EQ(FWindow->Tabs()->tabText(0), "StrTools.pas");
  EXPECT_TRUE(FIde->Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Builds, WindowCommands, ::testing::Values(kVantor90, kVantor60),
                         [](const auto& info) { return "Vantor" + std::to_string(info.param.Number); });

// Alt+F11 in a unit: the unit chosen joins the uses clause as one undo step, and Ctrl+Z in
// the editor takes it back at once.
TEST_F(WindowTest, AltF11AddsTheUnitAndCtrlZTakesItBackInOneStep) {
  Start();
  const std::string unit = Example("Inventory/MainForm.pas");
  ASSERT_TRUE(FWindow->OpenPath(Example("Examples.bpg")));
  ASSERT_TRUE(FWindow->OpenPath(unit, 5, 1));
  host::TextDocument& document = FIde->Buffer(unit).Document();
  const std::string before = document.Text();
  FUser.OnForm = [&](vcl::TForm& form) { TypeAndPressOk(form, "MathTools"); };
  Press(QKeySequence("Alt+F11"));
  ASSERT_EQ(FUser.FormsShown, 1);
  EXPECT_NE(document.Text(), before);
  EXPECT_NE(document.Text().find("MathTools"), std::string::npos);
  EXPECT_NE(FWindow->CurrentPage()->Editor()->toPlainText().indexOf("MathTools"), -1) << "the editor shows it";
  EXPECT_EQ(FWindow->Tabs()->tabText(0), "MainForm.pas*") << "the tab is marked modified";
  EXPECT_EQ(document.UndoCount(), 1u);

  FWindow->CurrentPage()->Editor()->setFocus();
  Press(QKeySequence("Ctrl+Z"));
  EXPECT_EQ(document.Text(), before);
  EXPECT_FALSE(document.Modified());
  EXPECT_EQ(FWindow->Tabs()->tabText(0), "MainForm.pas");
  EXPECT_TRUE(FIde->Errors().empty());
}

// File > Tolvane > Rename Unit: the save-as question is the window's, answered here; the
// corrections are rows of the message view, and a double click on one goes to its line.
TEST_F(WindowTest, RenameUnitShowsItsReplacementsAndADoubleClickGoesToTheLine) {
  Start();
  ASSERT_TRUE(FWindow->OpenPath(Example("Examples.bpg")));
  ASSERT_TRUE(FWindow->OpenPath(Example("Inventory/StockItems.pas")));
  FChooser.Files = {Example("Inventory/StockData.pas")};
  FUser.Answer = vcl::IDYES; // delete the old files
  ASSERT_TRUE(ChooseMenuItem({"File", "Tolvane", "Rename Unit..."}));
  EXPECT_EQ(FChooser.Asked, std::vector<std::string>{"Save StockItems.pas As"});
  EXPECT_TRUE(FIde->Errors().empty()) << FIde->Errors().front();
  EXPECT_EQ(CurrentFile(*FWindow), Example("Inventory/StockData.pas"));
  EXPECT_EQ(FWindow->Tabs()->tabText(FWindow->Tabs()->currentIndex()), "StockData.pas") << "the tab follows";

  MessageModel& messages = FWindow->Messages()->Messages();
  int replaced = -1;
  for (int row = 0; row < messages.rowCount(); ++row)
    if (messages.index(row, MessageModel::kText).data().toString() == "Replaced StockItems with StockData" &&
        messages.index(row, MessageModel::kFile).data().toString() == "MainForm.pas")
      replaced = row;
  ASSERT_GE(replaced, 0) << "the message view shows the replacement in MainForm.pas";
  EXPECT_EQ(messages.rowCount(), static_cast<int>(FIde->Messages().size())) << "one row per message";
  const int line = messages.index(replaced, MessageModel::kLine).data().toInt();
  EXPECT_GT(line, 1);

  MessageView& view = *FWindow->Messages();
  view.scrollTo(messages.index(replaced, 0));
  const QRect row = view.visualRect(messages.index(replaced, MessageModel::kText));
  // As the mouse sends a double click: a press and release first, then the second press.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, row.center());
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, row.center());
  ASSERT_EQ(CurrentFile(*FWindow), Example("Inventory/MainForm.pas"));
  EXPECT_EQ(CursorLine(*FWindow->CurrentPage()), line);
  EXPECT_NE(FWindow->CurrentPage()->Editor()->textCursor().block().text().indexOf("StockData"), -1);
  EXPECT_EQ(FWindow->CursorLabel()->text().section(':', 0, 0).toInt(), line) << "the status bar tells the line";
}

// Ctrl+Alt+U: Find Project over the stored folders; OK opens the project in a group of its
// own, which the project manager shows with the project active.
TEST_F(WindowTest, CtrlAltUOpensTheProjectChosenInFindProject) {
  FHome.WriteHive(R"({"Software":{"Corvale":{"Vantor":{"ProjectSearchPath":")" + Example("Reports") + R"("}}}})");
  Start();
  FUser.OnForm = [&](vcl::TForm& form) { TypeAndPressOk(form, "Repo"); };
  Press(QKeySequence("Ctrl+Alt+U"));
  ASSERT_EQ(FUser.FormsShown, 1);
  EXPECT_TRUE(FIde->Errors().empty());
  ProjectManager& projects = *FWindow->Projects();
  ASSERT_EQ(projects.topLevelItemCount(), 1);
  QTreeWidgetItem* group = projects.topLevelItem(0);
  ASSERT_EQ(group->childCount(), 1);
  EXPECT_EQ(group->child(0)->text(0), "Reports.dpr");
  EXPECT_TRUE(group->child(0)->font(0).bold()) << "the active project";
  EXPECT_GE(group->child(0)->childCount(), 2) << "its modules";
}

// The Tolvane sub-menu sits right after Reopen with the add-in's captions and keys; its
// items are enabled as the add-in's actions say at the moment the menu opens.
TEST_F(WindowTest, TheMenuShowsTheAddinsItemsWithTheirKeysAndStates) {
  Start();
  std::vector<QMenu*> opened;
  ASSERT_NE(MenuAction({"File", "Tolvane", "Find Unit..."}, &opened), nullptr);
  QStringList file;
  for (QAction* action : opened[0]->actions())
    file << action->text();
  EXPECT_EQ(file.mid(0, 5), (QStringList{"&New Unit...\tCtrl+N", "&Open...\tCtrl+O", "Open &Project...\tCtrl+F11",
                                         "&Reopen", "Tolvane"}));
  QStringList tolvane;
  for (QAction* action : opened[1]->actions())
    tolvane << action->text() + (action->isEnabled() ? "" : " (disabled)");
  EXPECT_EQ(tolvane,
            (QStringList{"Find U&nit...\tCtrl+U", "Find &Project...\tCtrl+Alt+U", "&Add Unit...\tAlt+F11 (disabled)",
                         "&Rename Unit... (disabled)", "&Configure Tolvane..."}));
  QStringList bar;
  for (QAction* action : FWindow->menuBar()->actions())
    bar << action->text();
  EXPECT_EQ(bar, (QStringList{"&File", "&Edit", "&View", "&Tools"}));

  ASSERT_TRUE(FWindow->OpenPath(Example("Inventory/MainForm.pas")));
  EXPECT_TRUE(MenuAction({"File", "Tolvane", "Add Unit..."})->isEnabled()) << "a unit is in front now";
  EXPECT_TRUE(MenuAction({"File", "Tolvane", "Rename Unit..."})->isEnabled());
}

// An add-in that does not load is told with its reason, and the window goes on without it.
TEST_F(WindowTest, AnAddinThatDoesNotLoadIsToldAndTheWindowGoesOn) {
  FIde.emplace(pascal::kDottedNames, MainWindow::IdeMenuOptions());
  FWindow = std::make_unique<MainWindow>(*FIde);
  FWindow->show();
  const std::string broken = FFolder.Write("libBroken.so", "not a library");
  const std::string problem = FWindow->LoadAddin(broken);
  EXPECT_NE(problem.find(broken), std::string::npos) << problem;
  ASSERT_EQ(FUser.Asked.size(), 1u);
  EXPECT_NE(FUser.Asked[0].Text.find(problem), std::string::npos) << FUser.Asked[0].Text;
  EXPECT_EQ(MenuAction({"File", "Tolvane"}), nullptr);
  ASSERT_TRUE(FWindow->OpenPath(Example("Inventory/MainForm.pas")));
  EXPECT_EQ(FWindow->Tabs()->count(), 1);
}

// The window's own commands, chosen in its menus: a new unit from its file name, Find in the
// unit in front, Go to Line, and Undo and Redo of an add-in's write.
TEST_F(WindowTest, TheWindowsOwnCommandsWorkOnTheUnitInFront) {
  Start();
  const std::string unit = Example("Lib/Fresh.pas");
  FChooser.Files = {unit, unit};
  ASSERT_TRUE(ChooseMenuItem({"File", "New Unit..."}));
  ASSERT_EQ(CurrentFile(*FWindow), unit);
  EXPECT_EQ(FIde->Buffer(unit).Document().Text(), "unit Fresh;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n");
  ASSERT_TRUE(ChooseMenuItem({"File", "New Unit..."}));
  EXPECT_EQ(FUser.Asked.size(), 1u) << "a file there already is not made again";

  ASSERT_TRUE(ChooseMenuItem({"Edit", "Find..."}));
  auto* findText = FWindow->findChild<QLineEdit*>("FindText");
  ASSERT_TRUE(findText != nullptr && findText->isVisible());
  QTest::keyClicks(findText, "implementation");
  QTest::keyClick(findText, Qt::Key_Return);
  EXPECT_EQ(FWindow->CurrentPage()->Editor()->textCursor().selectedText(), "implementation");
  EXPECT_EQ(CursorLine(*FWindow->CurrentPage()), 5);

  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->setIntValue(3);
    dialog->accept();
  });
  ASSERT_TRUE(ChooseMenuItem({"Edit", "Go to Line..."}));
  EXPECT_EQ(CursorLine(*FWindow->CurrentPage()), 3);

  host::TextDocument& document = FIde->Buffer(unit).Document();
  document.CreateUndoableWriter()->Insert("{ added } ");
  ASSERT_TRUE(ChooseMenuItem({"Edit", "Undo"}));
  EXPECT_FALSE(document.Modified());
  ASSERT_TRUE(ChooseMenuItem({"Edit", "Redo"}));
  EXPECT_EQ(document.Text().substr(0, 10), "{ added } ");
  ASSERT_TRUE(ChooseMenuItem({"File", "Save"}));
  EXPECT_FALSE(document.Modified());
  EXPECT_EQ(FWindow->Tabs()->tabText(0), "Fresh.pas");
}

// A module whose file name is no UTF-8 (a Latin-1 name) opens from the project manager
// under its own name.
TEST_F(WindowTest, TheProjectManagerOpensAModuleWhoseNameIsNoUtf8) {
  Start();
  const std::string unit = FFolder.Write("Caf\xE9.pas", "unit Caf;\r\nend.\r\n");
  const std::string project =
      FFolder.Write("Menu.dpr", "program Menu;\r\nuses\r\n  Caf in 'Caf\xE9.pas';\r\nbegin\r\nend.\r\n");
  ASSERT_TRUE(FWindow->OpenPath(project));
  ProjectManager& projects = *FWindow->Projects();
  ASSERT_EQ(projects.topLevelItemCount(), 1);
  QTreeWidgetItem* projectItem = projects.topLevelItem(0)->child(0);
  ASSERT_NE(projectItem, nullptr);
  ASSERT_GE(projectItem->childCount(), 1);
  emit projects.itemActivated(projectItem->child(0), 0);
  ASSERT_NE(FWindow->CurrentPage(), nullptr) << (FUser.Asked.empty() ? "" : FUser.Asked[0].Text);
  EXPECT_EQ(CurrentFile(*FWindow), unit);
}

// Go to Line in a large file whose lines still come into the editor: any line of the file
// can be chosen, and the editor goes there.
TEST_F(WindowTest, GoToLineReachesLinesTheEditorDoesNotShowYet) {
  Start();
  std::string text = "unit Long;\r\ninterface\r\nimplementation\r\n";
  for (int i = 0; i < 100000; ++i)
    text += "// " + std::to_string(i) + "\r\n";
  const std::string unit = FFolder.Write("Long.pas", text + "end.\r\n");
  ASSERT_TRUE(FWindow->OpenPath(unit));
  ASSERT_LT(FWindow->CurrentPage()->Editor()->document()->blockCount(), 90000) << "the lines still come";
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->setIntValue(90000);
    dialog->accept();
  });
  ASSERT_TRUE(ChooseMenuItem({"Edit", "Go to Line..."}));
  EXPECT_EQ(CursorLine(*FWindow->CurrentPage()), 90000);
}

// New Unit names the unit after its file: a file name that is no unit name makes no file
// with a heading the compiler would refuse, and says why.
TEST_F(WindowTest, NewUnitRefusesAFileNameThatIsNoUnitName) {
  Start();
  for (const char* name : {"My Unit.pas", "2nd.pas", "begin.pas", "my-unit.pas"}) {
    SCOPED_TRACE(name);
    const std::string unit = Example(std::string("Lib/") + name);
    FChooser.Files = {unit};
    FUser.Asked.clear();
    ASSERT_TRUE(ChooseMenuItem({"File", "New Unit..."}));
    ASSERT_EQ(FUser.Asked.size(), 1u);
    EXPECT_NE(FUser.Asked[0].Text.find("A unit cannot be named after"), std::string::npos) << FUser.Asked[0].Text;
    EXPECT_FALSE(std::filesystem::exists(unit));
  }
  EXPECT_EQ(FWindow->Tabs()->count(), 0);
  const std::string dotted = Example("Lib/App.Tools.pas");
  FChooser.Files = {dotted};
  ASSERT_TRUE(ChooseMenuItem({"File", "New Unit..."}));
  EXPECT_EQ(FIde->Buffer(dotted).Document().Text().substr(0, 16), "unit App.Tools;\r") << "the dialect's names";
}

} // namespace
