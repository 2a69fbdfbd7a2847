// What the window asks the user and what it keeps for them: unsaved changes on closing, a
// file changed on disk, a file that is no text, the files closed last and the window's
// place, the environment options.
#include "WindowTestSupport.h"

#include "EnvironmentDialog.h"
#include "editor/EditorPage.h"
#include "editor/PascalEditor.h"
#include "host/EditBuffer.h"
#include "host/EnvironmentOptions.h"
#include "host/UndoableWriter.h"
#include "vcl/MainMenu.h"
#include "vcl/MenuItem.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include <fstream>
#include <unistd.h>

namespace {

const char kUnit[] = "unit Alpha;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n";

std::string ReadFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Edit(host::TextDocument& document) {
  auto writer = document.CreateUndoableWriter();
  writer->Insert("{ edited }");
}

// Closing a tab with unsaved changes: Yes saves and closes, No closes and keeps the file as
// it was, Cancel keeps the tab and the changes. A closed unit's file is the first of Reopen.
TEST_F(WindowTest, ClosingATabWithUnsavedChangesAsksFirst) {
  struct Case {
    const char* name;
    int answer;
    bool closes;
    bool saved;
  };
  const Case cases[] = {
      {"Yes", vcl::IDYES, true, true}, {"No", vcl::IDNO, true, false}, {"Cancel", vcl::IDCANCEL, false, false}};
  Start();
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const std::string unit = FFolder.Write(std::string("Alpha") + row.name + ".pas", kUnit);
    ASSERT_TRUE(FWindow->OpenPath(unit));
    Edit(FIde->Buffer(unit).Document());
    FUser.Asked.clear();
    FUser.Answers = {row.answer};
    EXPECT_EQ(FWindow->CloseTab(FWindow->Tabs()->currentIndex()), row.closes);
    ASSERT_EQ(FUser.Asked.size(), 1u);
    EXPECT_NE(FUser.Asked[0].Text.find("Save the changes to Alpha"), std::string::npos) << FUser.Asked[0].Text;
    EXPECT_EQ(FWindow->PageOf(unit) == nullptr, row.closes);
    EXPECT_EQ(!FIde->FindModule(unit), row.closes);
    EXPECT_EQ(ReadFile(unit) != kUnit, row.saved);
    if (row.closes) {
      EXPECT_EQ(FWindow->ClosedFiles().front(), unit);
    }
  }
  // Closing the window asks for the tab still modified; Cancel keeps it open.
  FUser.Asked.clear();
  FUser.Answers = {vcl::IDCANCEL};
  EXPECT_FALSE(FWindow->close());
  EXPECT_TRUE(FWindow->isVisible());
  ASSERT_EQ(FUser.Asked.size(), 1u);
  FUser.Answers = {vcl::IDNO};
  EXPECT_TRUE(FWindow->close());
}

// Opening a project alone replaces the group, and the host closes the group's projects: a
// project source with unsaved changes is asked about, not dropped.
TEST_F(WindowTest, AProjectClosedWithItsGroupIsNotDroppedWithUnsavedChanges) {
  Start();
  const std::string inventory = Example("Inventory/Inventory.dpr");
  ASSERT_TRUE(FWindow->OpenPath(Example("Examples.bpg")));
  Edit(FIde->Buffer(inventory).Document());
  const std::string edited = FIde->Buffer(inventory).Document().FileBytes();
  FUser.Answers = {vcl::IDYES};
  ASSERT_TRUE(FWindow->OpenPath(FFolder.Write("Other/Other.dpr", "program Other;\nbegin\nend.\n")));
  ASSERT_EQ(FUser.Asked.size(), 1u);
  EXPECT_NE(FUser.Asked[0].Text.find("Inventory.dpr was closed with its project group"), std::string::npos)
      << FUser.Asked[0].Text;
  EXPECT_EQ(ReadFile(inventory), edited);
  EXPECT_FALSE(FIde->FindModule(inventory));
}

// A file that another program changed is never overwritten unasked: the window tells of
// the change as it happens, and Save asks before it writes over it.
TEST_F(WindowTest, AFileChangedOnDiskIsToldAndNotOverwrittenUnasked) {
  Start();
  const std::string unit = FFolder.Write("Alpha.pas", kUnit);
  ASSERT_TRUE(FWindow->OpenPath(unit));
  host::TextDocument& document = FIde->Buffer(unit).Document();
  Edit(document);
  FUser.Answers = {vcl::IDNO}; // do not reload
  std::ofstream(unit, std::ios::binary) << "unit Alpha; { from elsewhere }\n";
  ASSERT_TRUE(WaitFor([&] { return !FUser.Asked.empty(); })) << "the change is told";
  EXPECT_NE(FUser.Asked[0].Text.find("was changed by another program"), std::string::npos) << FUser.Asked[0].Text;
  EXPECT_TRUE(document.Modified()) << "No keeps the editor's text";

  FUser.Asked.clear();
  FUser.Answers = {vcl::IDNO}; // do not overwrite
  EXPECT_FALSE(FWindow->SavePage(*FWindow->CurrentPage()));
  ASSERT_EQ(FUser.Asked.size(), 1u);
  EXPECT_NE(FUser.Asked[0].Text.find("Overwrite it"), std::string::npos) << FUser.Asked[0].Text;
  EXPECT_EQ(ReadFile(unit), "unit Alpha; { from elsewhere }\n");

  FUser.Answers = {vcl::IDYES};
  EXPECT_TRUE(FWindow->SavePage(*FWindow->CurrentPage()));
  EXPECT_EQ(ReadFile(unit), document.FileBytes());

  // Changed again, and reloaded this time: the editor shows what the file holds.
  FUser.Asked.clear();
  FUser.Answers = {vcl::IDYES};
  std::ofstream(unit, std::ios::binary) << "unit Alpha;\nend.\n";
  ASSERT_TRUE(WaitFor([&] { return document.Text() == "unit Alpha;\r\nend.\r\n"; }));
  EXPECT_FALSE(document.Modified());
  EXPECT_EQ(FWindow->CurrentPage()->Editor()->toPlainText(), "unit Alpha;\nend.\n");
}

// A link to a unit open in a tab goes to that tab, where the edits are, and to the place
// asked for; the file is edited in one buffer only.
TEST_F(WindowTest, ALinkToAnOpenUnitGoesToItsTab) {
  Start();
  const std::string unit = FFolder.Write("Alpha.pas", kUnit);
  const std::string link = FFolder.Path() + "/Link.pas";
  ASSERT_EQ(symlink(unit.c_str(), link.c_str()), 0);
  ASSERT_TRUE(FWindow->OpenPath(unit));
  Edit(FIde->Buffer(unit).Document());
  ASSERT_TRUE(FWindow->OpenPath(link, 3, 1));
  EXPECT_EQ(FWindow->Tabs()->count(), 1);
  EXPECT_EQ(FWindow->CurrentPage()->Buffer().GetFileName(), unit);
  EXPECT_EQ(FWindow->CurrentPage()->Editor()->textCursor().blockNumber(), 2);
  EXPECT_TRUE(FWindow->CurrentPage()->Modified()) << "the tab with the edits";
  EXPECT_FALSE(FIde->FindModule(link));
}

TEST_F(WindowTest, AFileThatIsNoTextOpensNothingAndSaysWhy) {
  Start();
  const std::string binary = FFolder.Write("Data.pas", std::string("unit\0\x01\x02", 7));
  EXPECT_FALSE(FWindow->OpenPath(binary));
  ASSERT_EQ(FUser.Asked.size(), 1u);
  EXPECT_NE(FUser.Asked[0].Text.find("not a text file"), std::string::npos) << FUser.Asked[0].Text;
  EXPECT_FALSE(FIde->FindModule(binary));
  EXPECT_EQ(FWindow->Tabs()->count(), 0);
  FUser.Asked.clear();
  EXPECT_FALSE(FWindow->OpenPath(FFolder.Path() + "/Missing.pas"));
  ASSERT_EQ(FUser.Asked.size(), 1u);
  EXPECT_NE(FUser.Asked[0].Text.find("Missing.pas"), std::string::npos) << FUser.Asked[0].Text;
}

// The next window finds the files closed last under Reopen, and its place, as they were.
TEST_F(WindowTest, ClosedFilesAndThePlaceOfTheWindowAreKeptForTheNextRun) {
  Start();
  const std::string first = FFolder.Write("First.pas", kUnit);
  const std::string second = FFolder.Write("Second.pas", kUnit);
  for (const std::string& unit : {first, second, first}) {
    ASSERT_TRUE(FWindow->OpenPath(unit));
    ASSERT_TRUE(FWindow->CloseTab(FWindow->Tabs()->currentIndex()));
  }
  FWindow->setGeometry(40, 50, 820, 610);
  EXPECT_TRUE(FWindow->close());
  Stop();

  Start();
  EXPECT_EQ(FWindow->ClosedFiles(), (std::vector<std::string>{first, second}));
  EXPECT_EQ(FWindow->size(), QSize(820, 610));
  vcl::TMenuItem* reopen = FIde->FindMenuItem("FileClosedFilesItem");
  ASSERT_EQ(reopen->Count(), 2);
  EXPECT_EQ(reopen->Items(1)->Caption(), "&2 " + second);
  ASSERT_TRUE(ChooseMenuItem({"File", "Reopen", "1 " + QString::fromStdString(first)}));
  ASSERT_NE(FWindow->PageOf(first), nullptr);
  EXPECT_EQ(FWindow->ClosedFiles(), std::vector<std::string>{second}) << "open, it is no longer a closed file";
}

// A settings file that is no JSON: the window opens and says so, works without it, and
// leaves the file as it is for the user to mend.
TEST_F(WindowTest, ASettingsFileThatCannotBeReadIsToldAndLeftAsItIs) {
  const std::string broken = R"({"Software": {"Tolvane": )";
  FHome.WriteHive(broken);
  Start();
  const std::string told = FWindow->statusBar()->currentMessage().toStdString();
  EXPECT_NE(told.find("The settings cannot be read"), std::string::npos) << told;
  EXPECT_NE(told.find(FHome.HiveFile()), std::string::npos) << told;
  const std::string unit = FFolder.Write("Alpha.pas", kUnit);
  ASSERT_TRUE(FWindow->OpenPath(unit));
  ASSERT_TRUE(FWindow->CloseTab(FWindow->Tabs()->currentIndex()));
  EXPECT_EQ(FWindow->ClosedFiles(), std::vector<std::string>{unit}) << "kept for this run";
  EXPECT_TRUE(FWindow->close());
  EXPECT_EQ(FHome.ReadHive(), broken);
}

// Tools > Environment Options stores what the user changed, as `tolvane env` reads it, and
// the running IDE and its open buffers take it at once.
TEST_F(WindowTest, EnvironmentOptionsAreStoredAndTakenAtOnce) {
  Start();
  const std::string unit = FFolder.Write("Alpha.pas", kUnit);
  ASSERT_TRUE(FWindow->OpenPath(unit));
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<EnvironmentDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->LibraryPath()->setText(QString::fromStdString(FFolder.Path() + "/lib"));
    dialog->RightMargin()->setValue(100);
    static_cast<QDialog*>(dialog)->accept();
  });
  ASSERT_TRUE(ChooseMenuItem({"Tools", "Environment Options..."}));
  const host::EnvironmentOptions stored = host::EnvironmentOptions::Read();
  EXPECT_EQ(stored.Value("LibraryPath").Text, FFolder.Path() + "/lib");
  EXPECT_TRUE(stored.Value("LibraryPath").Stored);
  EXPECT_FALSE(stored.Value("BrowsingPath").Stored) << "an option left as it was stays unstored";
  EXPECT_EQ(stored.RightMargin(), 100);
  EXPECT_EQ(FIde->EnvironmentOption("LibraryPath"), FFolder.Path() + "/lib");
  EXPECT_EQ(FIde->Buffer(unit).Options().GetRightMargin(), 100);
}

} // namespace
