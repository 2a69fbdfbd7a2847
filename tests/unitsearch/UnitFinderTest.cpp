#include "unitsearch/uUnitFinder.h"

#include "ChildProcess.h"
#include "FinderFixture.h"
#include "rtl/Exceptions.h"
#include "rtl/Registry.h"
#include "rtl/TextCase.h"
#include "settings/uSettings.h"
#include "unitsearch/SearchPlans.h"
#include "unitsearch/TypedQuery.h"
#include "unitsearch/uUnitAdder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace vantor;
namespace fs = std::filesystem;

// A dialog of the search's kind whose operations a test chooses: the Add Unit dialog's
// steering, which differs from Find Unit's in every operation the search consults.
class TUnitsOnlyFinder : public TFrmUnitFinder {
public:
  using TFrmUnitFinder::TFrmUnitFinder;
  // Becomes the caption once the search has ended; until then the caption carries a "(Running..)"
  // mark after the title.
  std::string GetTitle() override { return "Units Only"; }
  // The capitals in .DCU are deliberate input: the test below expects it to match a file ending in
  // .dcu.
  void GetExtensions(rtl::TStringList& list) override { list.SetCommaText(".pas,.DCU"); }
  bool IncludeBrowsingPath() override { return false; }
  // Without extensions, Classes.pas and Classes.dcu have the same name, so one of them is dropped
  // as a duplicate.
  bool KeepExtension() override { return false; }
  void AddProjectFile() override {}
  // The remembered window size is stored under this name, so a dialog class that kept the
  // inherited one would share its size with Find Unit.
  std::string ClassName() const override { return "TUnitsOnlyFinder"; }
};

using UnitFinderTest = FinderFixture;

// Names are compared without regard to case and a later equal name is dropped. The folder named
// first in the path is searched first, so its Alpha.pas beats both spellings in the second folder.
TEST_F(UnitFinderTest, TheFirstFileOfANameWinsInSearchOrderAndCaseVariantsAreOne) {
  const std::string first = Folder("first"), second = Folder("second");
  Touch("first/Alpha.pas");
  Touch("second/Alpha.pas");
  Touch("second/ALPHA.PAS");
  Touch("second/beta.inc");
  Touch("second/Beta.INC");
  Touch("second/notes.txt");
  Touch("second/Gamma.int");
  SetLibraryPath(first + ";" + second);

  const auto finder = Searched();
  const Found found = FoundOf(*finder);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0], std::make_pair(std::string("Alpha.pas"), first + "Alpha.pas"));
  // Both spellings are in one folder, and a directory listing has no fixed order, so either may
  // win; lower case makes the check hold for both.
  EXPECT_EQ(rtl::LowerCase(found[1].first), "beta.inc") << "one of the two spellings, the first listed";
  EXPECT_EQ(found[2], std::make_pair(std::string("Gamma.int"), second + "Gamma.int"));
  EXPECT_EQ(finder->Caption(), "Find Unit");
}

TEST_F(UnitFinderTest, AProjectsModulesComeFirstAndItsFileLast) {
  const std::string lib = Folder("lib");
  Touch("lib/Shared.pas", "unit Shared;\n");
  Touch("lib/Helpers.pas");
  Touch("app/Shared.pas", "unit Shared;\n");
  Touch("app/Unrelated.pas");
  const std::string dpr = Touch("app/App.dpr", "program App;\nuses\n  Shared in 'Shared.pas',\n  Missing in 'Missing.inc';\nbegin\nend.\n");
  // The project's own search path names lib, which is not in the library path here; Helpers.pas
  // can be found through it alone.
  Touch("app/App.dof", "[Directories]\nSearchPath=" + lib + "\n");
  ide.OpenProject(dpr, true);

  const auto finder = Searched();
  const Found found = FoundOf(*finder);
  const std::string app = root.Path() + "/app/";
  // The list is sorted by name, so the order of searching shows only in which path won: Shared.pas
  // exists in app and in lib, and the project's module in app is kept. Missing.inc was never
  // written to disk and is listed because the project names it.
  const Found expected = {{"App.dpr", app + "App.dpr"},
                          {"Helpers.pas", lib + "Helpers.pas"},
                          {"Missing.inc", app + "Missing.inc"},
                          {"Shared.pas", app + "Shared.pas"},
                          {"Unrelated.pas", app + "Unrelated.pas"}};
  EXPECT_EQ(found, expected) << "modules whether or not on disk, then the project's folder, then its UnitDir, then "
                                "the project file";
}

TEST_F(UnitFinderTest, TheFirstSearchRunsTheOperationsOfTheDialogsOwnClass) {
  const std::string lib = Folder("lib");
  Touch("lib/Classes.pas");
  Touch("lib/Classes.dcu");
  Touch("lib/Other.inc");
  Touch("browse/Browsed.pas");
  SetLibraryPath(lib);
  ide.SetEnvironmentOption("BrowsingPath", Folder("browse"));

  // While a base class constructor runs, virtual calls reach the base class's versions. The search
  // must therefore not consult the operations until the whole object is built; otherwise it would
  // use Find Unit's extensions and browsing path, and list Classes.pas, Other.inc and Browsed.pas
  // here.
  const auto finder = Searched<TUnitsOnlyFinder>();
  const Found expected = {{"Classes", lib + "Classes.dcu"}};
  EXPECT_EQ(FoundOf(*finder), expected) << ".dcu sorts first, names lose their extension, no browsing path";
  EXPECT_EQ(finder->Caption(), "Units Only");
}

struct SearchDirsCase {
  const char* name;
  std::string library, browsing;
  bool unitsOnly;
  std::vector<std::string> expected;
};

TEST_F(UnitFinderTest, SearchFoldersFollowTheEnvironmentInOrder) {
  const std::string r = root.Path();
  const std::string cwd = fs::current_path().string();
  // A short-lived dialog supplies the folder that the root macro stands for, so the expected value
  // follows the machine the test runs on.
  const auto rootDir = [] {
    const auto finder = NewFinder<TFrmUnitFinder>(nullptr);
    return finder->RootDir();
  }();
  const std::string macro = kBuild.rootMacro;
  // Paths are split at semicolons, empty pieces are dropped and each folder gets one trailing
  // slash: "/a;;/b/;" has four pieces, two of them empty, and gives "/a/" and "/b/". A piece of
  // one blank counts as a relative folder, and so does a macro the build does not know; both are
  // put behind the current folder.
  const SearchDirsCase cases[] = {
      {"empty pieces skipped, separators doubled and trailing", r + "/a;;" + r + "/b/;", "", false, {r + "/a/", r + "/b/"}},
      {"browsing path after the library path", r + "/a", r + "/b", false, {r + "/a/", r + "/b/"}},
      {"browsing path left out", r + "/a", r + "/b", true, {r + "/a/"}},
      {"a relative entry against the current folder", "rel/x", "", false, {cwd + "/rel/x/"}},
      {"a piece of blanks is not empty", " ", "", false, {cwd + "/ /"}},
      {"the root macro in any case", rtl::LowerCase(macro) + "/lib", "", false, {rootDir + "/lib/"}},
      {"the same folder twice stays twice", r + "/a;" + r + "/a", "", false, {r + "/a/", r + "/a/"}},
      {"the other build's macro stays", (kBuild.build == 90 ? "$(DELPHI)" : "$(BDS)") + std::string("/x"), "", false,
       {cwd + (kBuild.build == 90 ? "/$(DELPHI)/x/" : "/$(BDS)/x/")}},
  };
  for (const SearchDirsCase& c : cases) {
    ide.SetEnvironmentOption("LibraryPath", c.library);
    ide.SetEnvironmentOption("BrowsingPath", c.browsing);
    // The arms of the conditional need one common type, so the derived pointer is converted to the
    // base type before the choice.
    std::unique_ptr<TFrmUnitFinder> finder =
        c.unitsOnly ? std::unique_ptr<TFrmUnitFinder>(NewFinder<TUnitsOnlyFinder>(nullptr)) : NewFinder<TFrmUnitFinder>(nullptr);
    rtl::TStringList dirs;
    // Called directly on the test's thread, so the result does not depend on how far the dialog's
    // own search has come.
    finder->GetSearchDirs(dirs);
    std::vector<std::string> listed;
    for (int i = 0; i < dirs.Count(); ++i) listed.push_back(dirs[i]);
    EXPECT_EQ(listed, c.expected) << c.name;
  }
}

TEST_F(UnitFinderTest, TheIdesLibraryKeyAddsItsPathsInTheNewerBuildOnly) {
  {
    rtl::TRegistry registry(rtl::KEY_READ_WRITE);
    // The key is written in both builds. The one without a libraryKey has to ignore it, which the
    // second expectation below shows.
    ASSERT_TRUE(registry.OpenKey("\\Software\\Borland\\BDS\\3.0\\Library", true));
    registry.WriteString("Search Path", root.Path() + "/regsearch");
    registry.WriteString("Browsing Path", root.Path() + "/regbrowse");
  }
  ide.SetEnvironmentOption("LibraryPath", root.Path() + "/lib");
  ide.SetEnvironmentOption("BrowsingPath", root.Path() + "/browse");
  const auto finder = NewFinder<TFrmUnitFinder>(nullptr);
  rtl::TStringList dirs;
  finder->GetSearchDirs(dirs);
  const std::string r = root.Path();
  // The key's paths do not simply go to the end: its search path follows the library path, and its
  // browsing path follows the browsing path. None of these folders exists, and they are listed all
  // the same.
  if (kBuild.libraryKey != nullptr)
    EXPECT_EQ(dirs.CommaText(), r + "/lib/," + r + "/regsearch/," + r + "/browse/," + r + "/regbrowse/");
  else
    EXPECT_EQ(dirs.CommaText(), r + "/lib/," + r + "/browse/");
}

TEST_F(UnitFinderTest, TheExtensionsComeFromTheSettingOrItsDefault) {
  const std::string lib = Folder("lib");
  for (const char* name : {"A.pas", "B.inc", "C.int", "D.pp", "E.txt"}) Touch(std::string("lib/") + name);
  SetLibraryPath(lib);
  const auto names = [&] {
    std::vector<std::string> names;
    for (const auto& [name, path] : FoundOf(*Searched())) names.push_back(name);
    return names;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"A.pas", "B.inc", "C.int", "D.pp"}));
  WriteFindExtensions(".PP,\".txt\"");
  EXPECT_EQ(names(), (std::vector<std::string>{"D.pp", "E.txt"}));
}

TEST_F(UnitFinderTest, AFailedSearchTellsTheUserOnTheDialogsThreadAndKeepsWhatItFound) {
  {
    rtl::TRegistry registry(rtl::KEY_READ_WRITE);
    ASSERT_TRUE(registry.OpenKey(kSettingsKey, true));
    // The setting is expected to be text, so an integer under its name makes the search fail as
    // soon as it reads the extensions.
    registry.WriteInteger(kFindExtensionsValue, 7);
  }
  const std::thread::id dialogThread = std::this_thread::get_id();
  std::thread::id askedOn;
  // Runs when the message box would be shown; it notes the thread and answers in place of the
  // user.
  user.OnBox = [&](const vcl::TMessageBoxRequest&) {
    askedOn = std::this_thread::get_id();
    return vcl::IDOK;
  };
  const auto finder = Searched();
  ASSERT_EQ(user.Asked.size(), 1u);
  EXPECT_EQ(user.Asked[0].Caption, "Find Unit Thread");
  EXPECT_EQ(user.Asked[0].Flags, vcl::MB_OK | vcl::MB_ICONERROR);
  EXPECT_NE(user.Asked[0].Text.find("FindExtensions"), std::string::npos) << user.Asked[0].Text;
  // The search fails on its own thread, but the box must come up on the one that created the
  // dialog, where its windows live.
  EXPECT_EQ(askedOn, dialogThread);
  // The failed search does not reach the step that takes the mark off the caption.
  EXPECT_EQ(finder->Caption(), "Find Unit  (Running..)");
}

// The error box waits on the dialog's thread, inside the search's procedure; a dialog deleted
// there (its owner going while the box is up) cannot wait for its search, and goes whole
// without it: no error leaves the deletion, and its window goes with it.
TEST_F(UnitFinderTest, ADialogDeletedWhileItsErrorBoxIsUpGoesWithoutWaitingForItsSearch) {
  {
    rtl::TRegistry registry(rtl::KEY_READ_WRITE);
    ASSERT_TRUE(registry.OpenKey(kSettingsKey, true));
    registry.WriteInteger(kFindExtensionsValue, 7);
  }
  const auto windows = [] { return QApplication::topLevelWidgets().size(); };
  const auto before = windows();
  std::unique_ptr<TFrmUnitFinder> finder;
  std::string deleting = "not deleted";
  user.OnBox = [&](const vcl::TMessageBoxRequest&) {
    try {
      finder.reset();
      deleting = "";
    } catch (const std::exception& e) {
      deleting = e.what();
    }
    return vcl::IDOK;
  };
  finder = NewFinder<TFrmUnitFinder>(nullptr);
  QElapsedTimer waited;
  waited.start();
  while (user.Asked.empty() && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_EQ(user.Asked.size(), 1u);
  EXPECT_EQ(deleting, "");
  EXPECT_EQ(windows(), before) << "the dialog's window is gone";

  // The next dialog searches as ever, and frees the search left behind once it has ended.
  user.OnBox = nullptr;
  WriteFindExtensions(".pas");
  Touch("lib/Alpha.pas");
  SetLibraryPath(Folder("lib"));
  EXPECT_EQ(FoundOf(*Searched()).size(), 1u);
}

TEST_F(UnitFinderTest, AStopBeforeTheScanChangesNeitherListNorCaption) {
  SetLibraryPath(Folder("lib"));
  Touch("lib/Alpha.pas");
  const auto finder = NewFinder<TFrmUnitFinder>(nullptr);
  finder->StopSearch();
  // Gives a refresh that the search might have queued before the stop its chance to run; the list
  // and the caption must stay as they were even then.
  QCoreApplication::processEvents();
  EXPECT_EQ(finder->Caption(), "Find Unit  (Running..)");
  // The search may or may not have reached the one file before it was stopped, so both 0 and 1 are
  // right.
  EXPECT_LE(finder->FoundCount(), 1);
  EXPECT_EQ(finder->lbUnits->Count(), 0);
}

TEST_F(UnitFinderTest, TypingFiltersSelectsAndCompletesTheFirstNameThatBeginsWithIt) {
  const std::string lib = Folder("lib");
  for (const char* name : {"SysUtils.pas", "System.pas", "FileSys.pas", "Classes.pas", "SysConst.pas"})
    Touch(std::string("lib/") + name);
  SetLibraryPath(lib);
  const auto finder = Searched();
  finder->Show();
  EXPECT_TRUE(Listed(*finder).empty()) << "an empty edit box lists nothing";
  EXPECT_FALSE(finder->btnOK->Enabled());

  Type(*finder, "sys");
  EXPECT_EQ(Listed(*finder), (std::vector<std::string>{"FileSys.pas", "SysConst.pas", "System.pas", "SysUtils.pas"}));
  // FileSys.pas is listed first but holds the text in its middle. The selection goes to the first
  // name that begins with the text, which is at index 1.
  EXPECT_EQ(finder->lbUnits->SelectedIndices(), std::vector<int>{1});
  EXPECT_EQ(finder->edUnitName->Text(), "SysConst.pas");
  EXPECT_EQ(TypedPart(*finder), "Sys") << "the name as found, its rest selected";
  // "SysConst.pas" has 12 characters, 3 of them typed, so the other 9 are selected and the next
  // key replaces them.
  EXPECT_EQ(finder->edUnitName->SelLength(), 9);
  EXPECT_TRUE(finder->btnOK->Enabled());

  // The key replaces the selected completion, so the text becomes "Syst", not "SysConst.past";
  // System.pas alone holds that.
  Type(*finder, "t");
  EXPECT_EQ(Listed(*finder), (std::vector<std::string>{"System.pas"}));
  EXPECT_EQ(finder->edUnitName->Text(), "System.pas");

  // The selected rest "em.pas" goes and the four typed characters stay. Completing again at once
  // would put the rest back and make it impossible to shorten the text.
  QTest::keyClick(finder->edUnitName->Widget(), Qt::Key_Backspace);
  EXPECT_EQ(finder->edUnitName->Text(), "Syst") << "Backspace takes the completion away and does not complete again";
  EXPECT_EQ(Listed(*finder), (std::vector<std::string>{"System.pas"}));
  EXPECT_EQ(finder->lbUnits->SelectedIndices(), std::vector<int>{0});
  EXPECT_EQ(finder->lblFullPath->Width() > 0, true);
}

TEST_F(UnitFinderTest, ATextFoundOnlyInsideNamesSelectsInTheNewerBuildOnly) {
  const std::string lib = Folder("lib");
  Touch("lib/FileUtils.pas");
  Touch("lib/StrUtils.pas");
  SetLibraryPath(lib);
  const auto finder = Searched();
  finder->Show();
  Type(*finder, "utils");
  EXPECT_EQ(Listed(*finder), (std::vector<std::string>{"FileUtils.pas", "StrUtils.pas"}));
  EXPECT_EQ(finder->edUnitName->Text(), "utils") << "nothing begins with it, so nothing is completed";
  // OK in this dialog needs a selected entry, so the two builds differ in the button as well. The
  // Add Unit dialog is different: there a typed text is enough.
  if (kBuild.selectsInnerMatch) {
    EXPECT_EQ(finder->lbUnits->SelectedIndices(), std::vector<int>{0});
    EXPECT_TRUE(finder->btnOK->Enabled());
  } else {
    EXPECT_TRUE(finder->lbUnits->SelectedIndices().empty());
    EXPECT_FALSE(finder->btnOK->Enabled());
  }
}

// A front end without the dialogs plans their searches from their kinds: each finds what
// its dialog finds, over every place the IDE gives.
TEST_F(UnitFinderTest, TheCoresPlanOfEachKindFindsWhatItsDialogFinds) {
  const std::string lib = Folder("lib"), browse = Folder("browse"), keyed = Folder("keyed");
  for (const char* name : {"lib/Classes.pas", "lib/Classes.dcu", "lib/Notes.inc", "lib/Old.int", "lib/Readme.txt",
                           "browse/Browsed.pas", "keyed/Keyed.pas", "app/Shared.pas", "app/Forms.dcu"})
    Touch(name);
  const std::string dpr = Touch("app/App.dpr", "program App;\nuses\n  Shared in 'Shared.pas';\nbegin\nend.\n");
  Touch("app/App.dof", "[Directories]\nSearchPath=" + lib + "\n");
  {
    rtl::TRegistry registry(rtl::KEY_READ_WRITE);
    ASSERT_TRUE(registry.OpenKey("\\Software\\Borland\\BDS\\3.0\\Library", true));
    registry.WriteString("Search Path", keyed);
  }
  ide.SetEnvironmentOption("BrowsingPath", browse);
  ide.OpenProject(dpr, true);

  const Found findUnit = CoreFound(IdeSearchPlan(kFindUnitSearch));
  EXPECT_EQ(FoundOf(*Searched<TFrmUnitFinder>()), findUnit);
  const Found addUnit = CoreFound(IdeSearchPlan(kAddUnitSearch));
  EXPECT_EQ(FoundOf(*Searched<TFrmUnitAdder>()), addUnit);
  EXPECT_NE(findUnit, addUnit);
}

// The command line types a query into a model of the edit box (TTypedQuery); the dialog's
// box, typed into key by key, shows the same text and list and selects the same entry.
TEST_F(UnitFinderTest, TheCommandLinesTypingShowsWhatTheDialogShows) {
  const std::string lib = Folder("lib");
  for (const char* name : {"SysUtils.pas", "System.pas", "FileSys.pas", "Classes.pas", "MySystem.pax", "StrUtils.pas"})
    Touch(std::string("lib/") + name);
  WriteFindExtensions(".pas,.pax");
  SetLibraryPath(lib);
  TFoundFiles found;
  found.Clear(true);
  RunSearch(IdeSearchPlan(kFindUnitSearch), found, [] { return false; });

  for (const char* query : {"s", "sys", "sysx", "system.pas", "SYSTEM.PAS", "system.pax", "utils", "u", "ileS", "zz"}) {
    SCOPED_TRACE(query);
    TTypedQuery typed(found, kBuild.selectsInnerMatch);
    typed.Type(query);
    std::vector<std::string> modelRows;
    for (const TNameStore::TEntryId id : typed.Listing().Rows) modelRows.push_back(found.NameOf(id));
    const std::vector<int> modelSelected =
        typed.Listing().Selected < 0 ? std::vector<int>{} : std::vector<int>{typed.Listing().Selected};

    const auto finder = Searched();
    finder->Show();
    Type(*finder, query);
    EXPECT_EQ(finder->edUnitName->Text(), typed.Text());
    EXPECT_EQ(Listed(*finder), modelRows);
    EXPECT_EQ(finder->lbUnits->SelectedIndices(), modelSelected);
  }
}

TEST_F(UnitFinderTest, UpAndDownMoveThroughTheListFromTheEditBox) {
  const std::string lib = Folder("lib");
  for (const char* name : {"Alpha.pas", "Alpine.pas", "Beta.pas"}) Touch(std::string("lib/") + name);
  SetLibraryPath(lib);
  const auto finder = Searched();
  finder->Show();

  Type(*finder, "zz");
  QTest::keyClick(finder->edUnitName->Widget(), Qt::Key_Down);
  EXPECT_EQ(finder->edUnitName->Text(), "zz") << "with nothing listed the key does nothing";

  // Type adds to what is in the box, so the old text is cleared before a new word.
  finder->edUnitName->SetText("");
  Type(*finder, "beta");
  // With a single entry there is no row to move to, so the key must select the current one rather
  // than count as no move.
  finder->lbUnits->ClearSelection();
  QTest::keyClick(finder->edUnitName->Widget(), Qt::Key_Up);
  EXPECT_EQ(finder->lbUnits->SelectedIndices(), std::vector<int>{0}) << "one entry: Up selects it";
  EXPECT_EQ(finder->edUnitName->Text(), "Beta.pas");

  finder->edUnitName->SetText("");
  Type(*finder, "alp");
  EXPECT_EQ(finder->edUnitName->Text(), "Alpha.pas");
  QTest::keyClick(finder->edUnitName->Widget(), Qt::Key_Down);
  EXPECT_EQ(finder->lbUnits->ItemIndex(), 1);
  EXPECT_EQ(finder->edUnitName->Text(), "Alpine.pas") << "the list reports the move as a click";
  // A window that is not active has no focused widget, as may happen under a test's display; the
  // focus is therefore required only when the window is active.
  EXPECT_TRUE(finder->edUnitName->Focused() || !finder->Window()->isActiveWindow());
}

TEST_F(UnitFinderTest, OKGivesTheSelectedPathsInListOrder) {
  const std::string lib = Folder("lib");
  for (const char* name : {"Unit1.pas", "Unit2.pas", "Unit3.pas", "Unit4.pas"}) Touch(std::string("lib/") + name);
  SetLibraryPath(lib);
  const auto finder = Searched();
  finder->Show();
  Type(*finder, "unit");
  // An item view takes its mouse events on its viewport, and visualRect gives positions in the
  // viewport's coordinates, so the clicks have to be sent there.
  QWidget* rows = static_cast<QAbstractItemView*>(finder->lbUnits->Widget())->viewport();
  const auto rowCentre = [&](int row) {
    const auto* view = static_cast<QAbstractItemView*>(finder->lbUnits->Widget());
    return view->visualRect(view->model()->index(row, 0)).center();
  };
  // The plain click leaves row 3 alone selected, the Control click adds row 0, and the Shift click
  // adds the range from row 0 to row 1 while row 3 stays selected.
  QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, rowCentre(3));
  QTest::mouseClick(rows, Qt::LeftButton, Qt::ControlModifier, rowCentre(0));
  QTest::mouseClick(rows, Qt::LeftButton, Qt::ShiftModifier, rowCentre(1));
  EXPECT_EQ(finder->lbUnits->SelectedIndices(), (std::vector<int>{0, 1, 3}));
  finder->btnOK->Click();
  // The rows were clicked in the order 3, 0, 1, but the paths follow the list.
  EXPECT_EQ(finder->SelectedFiles.CommaText(), lib + "Unit1.pas," + lib + "Unit2.pas," + lib + "Unit4.pas");
  EXPECT_EQ(finder->ModalResult(), vcl::mrOk);
}

TEST_F(UnitFinderTest, ADoubleClickClosesWithEverySelectedEntry) {
  const std::string lib = Folder("lib");
  for (const char* name : {"Unit1.pas", "Unit2.pas", "Unit3.pas"}) Touch(std::string("lib/") + name);
  SetLibraryPath(lib);
  std::string chosen;
  user.OnForm = [&](vcl::TForm& form) {
    auto& finder = dynamic_cast<TFrmUnitFinder&>(form);
    WaitForSearch(finder);
    Type(finder, "unit");
    const auto* view = static_cast<QAbstractItemView*>(finder.lbUnits->Widget());
    const QPoint third = view->visualRect(view->model()->index(2, 0)).center();
    // Typing has already selected Unit1.pas, and this click adds the third row. A Control click on
    // a selected row would normally take it out again, so the double click that follows must not
    // lose it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, third);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, third);
  };
  const auto finder = NewFinder<TFrmUnitFinder>(nullptr);
  // The handler above runs inside this call, and the double click is what ends it.
  EXPECT_EQ(finder->ShowModal(), vcl::mrOk);
  EXPECT_EQ(finder->SelectedFiles.CommaText(), lib + "Unit1.pas," + lib + "Unit3.pas");
}

TEST_F(UnitFinderTest, OKWhileTheSearchRunsStopsItAndGivesWhatTheUserSaw) {
  const std::string big = Folder("big");
  for (int i = 0; i < 20000; ++i) Touch("big/Unit" + std::to_string(i) + ".pas", "");
  // Naming the folder three times gives no new names but makes the search go through 60000 files,
  // so it is likely still running when OK is clicked.
  SetLibraryPath(big + ";" + big + ";" + big);
  const auto finder = NewFinder<TFrmUnitFinder>(nullptr);
  finder->Show();
  // Limits the wait to ten seconds. The loop yields without handling events, as names are counted
  // while the search goes on and need no refresh of the list.
  QElapsedTimer waited;
  waited.start();
  while (finder->FoundCount() == 0 && waited.elapsed() < 10000) std::this_thread::yield();
  Type(*finder, "unit");
  ASSERT_GT(finder->lbUnits->Count(), 0);
  // The names listed at this moment are what the user has seen; names the search finds later must
  // not get into the result or the list.
  const std::vector<std::string> seen = Listed(*finder);
  finder->lbUnits->SelectAll();
  finder->btnOK->Click();
  // The click returns with the search already stopped, not merely asked to stop.
  EXPECT_FALSE(finder->Searching());
  EXPECT_EQ(finder->SelectedFiles.Count(), static_cast<int>(seen.size()));
  EXPECT_EQ(Listed(*finder), seen) << "no refresh after the stop";
}

TEST_F(UnitFinderTest, TheEndOfTheSearchRefreshesTheListOnlyWithoutASelection) {
  const std::string lib = Folder("lib");
  Touch("lib/Alpha.pas");
  SetLibraryPath(lib);
  {
    // Typed before anything was found: the refresh at the end shows the match.
    const auto finder = NewFinder<TFrmUnitFinder>(nullptr);
    // Set from code, not typed, so no key press is involved; the match can appear only through the
    // refresh at the end of the search.
    finder->edUnitName->SetText("alp");
    WaitForSearch(*finder);
    EXPECT_EQ(Listed(*finder), std::vector<std::string>{"Alpha.pas"});
    EXPECT_EQ(finder->edUnitName->Text(), "alp") << "the refresh completes only after a key press";
  }
}

TEST_F(UnitFinderTest, CancelGivesNothingAndTheCommandOpensNothing) {
  const std::string lib = Folder("lib");
  Touch("lib/Alpha.pas");
  SetLibraryPath(lib);
  user.OnForm = [&](vcl::TForm& form) {
    auto& finder = dynamic_cast<TFrmUnitFinder&>(form);
    WaitForSearch(finder);
    Type(finder, "alpha");
    // "alpha" has matched and selected an entry by now, so OK would open Alpha.pas; Escape must
    // give up that choice too.
    QTest::keyClick(finder.Window(), Qt::Key_Escape);
  };
  ExecuteFindUnit();
  EXPECT_EQ(user.FormsShown, 1);
  EXPECT_EQ(ide.ModuleCount(), 0);
}

TEST_F(UnitFinderTest, TheCommandOpensTheChosenFilesInOrderAndShowsAnOpenOne) {
  const std::string lib = Folder("lib");
  const std::string one = Touch("lib/One.pas", "unit One;\ninterface\nimplementation\nend.\n");
  const std::string two = Touch("lib/Two.pas", "unit Two;\ninterface\nimplementation\nend.\n");
  const std::string three = Touch("lib/Three.pas", "unit Three;\ninterface\nimplementation\nend.\n");
  SetLibraryPath(lib);
  // Three is opened after Two and is therefore the current module, so the command has to bring Two
  // forward again.
  ide.OpenFile(two);
  ide.OpenFile(three);
  ASSERT_EQ(ide.CurrentModule()->GetFileName(), three);
  user.OnForm = [&](vcl::TForm& form) {
    auto& finder = dynamic_cast<TFrmUnitFinder&>(form);
    WaitForSearch(finder);
    // "o" is in One.pas and Two.pas but not in Three.pas. One is opened as a third module; Two,
    // open already, is shown without being opened twice, and comes last.
    Type(finder, "o");
    finder.lbUnits->SelectAll();
    finder.btnOK->Click();
  };
  ExecuteFindUnit();
  EXPECT_EQ(ide.ModuleCount(), 3) << "Two was open already";
  EXPECT_EQ(ide.CurrentModule()->GetFileName(), two) << "One, then Two, each shown";
  EXPECT_TRUE(ide.FindModule(one));
}

// The search lists whatever has a name of its extensions, a FIFO or a folder too; choosing
// one that cannot be opened is told, and the other chosen files open.
TEST_F(UnitFinderTest, AChosenFileThatCannotBeOpenedIsToldAndTheOthersOpen) {
  const std::string lib = Folder("lib");
  // Opening a FIFO for reading ordinarily blocks until something writes to it, so the command has
  // to refuse it without waiting; otherwise the test would hang.
  ASSERT_EQ(::mkfifo((lib + "AFifo.pas").c_str(), 0644), 0);
  Folder("lib/BFolder.pas");
  const std::string unit = Touch("lib/CUnit.pas", "unit CUnit;\ninterface\nimplementation\nend.\n");
  SetLibraryPath(lib);
  user.OnForm = [&](vcl::TForm& form) {
    auto& finder = dynamic_cast<TFrmUnitFinder&>(form);
    WaitForSearch(finder);
    Type(finder, ".pas");
    finder.lbUnits->SelectAll();
    finder.btnOK->Click();
  };
  ExecuteFindUnit();
  EXPECT_EQ(ide.ModuleCount(), 1);
  EXPECT_TRUE(ide.FindModule(unit));
  // The two that fail sort before CUnit.pas, so the count and the open unit together show that a
  // failure does not end the loop.
  ASSERT_EQ(ide.Errors().size(), 2u);
  EXPECT_NE(ide.Errors()[0].find("AFifo.pas"), std::string::npos) << ide.Errors()[0];
  EXPECT_NE(ide.Errors()[1].find("BFolder.pas"), std::string::npos) << ide.Errors()[1];
}

TEST_F(UnitFinderTest, EachDialogClassRemembersItsOwnSize) {
  SetLibraryPath(Folder("lib"));
  {
    const auto finder = Searched();
    EXPECT_EQ(finder->Width(), 302);
    EXPECT_EQ(finder->Height(), 334);
    // The size is remembered when the dialog goes at the end of this block, and the next dialog of
    // the same class opens with it.
    finder->SetBounds(finder->Left(), finder->Top(), 400, 500);
  }
  {
    const auto other = Searched<TUnitsOnlyFinder>();
    EXPECT_EQ(other->Width(), 302) << "another class keeps its own size";
    other->SetBounds(other->Left(), other->Top(), 250, 260);
  }
  // Looked up after the other class has stored 260 as its height, so 500 shows that neither
  // overwrote the other.
  EXPECT_EQ(Searched()->Height(), 500);
  EXPECT_EQ(Searched<TUnitsOnlyFinder>()->Width(), 250);
  rtl::TRegistry registry(rtl::KEY_READ);
  ASSERT_TRUE(registry.OpenKey(kSettingsKey, false));
  EXPECT_EQ(registry.ReadInteger("TFrmUnitFinder-Width"), 400);

  rtl::TRegistry writer(rtl::KEY_READ_WRITE);
  ASSERT_TRUE(writer.OpenKey(kSettingsKey, true));
  // Puts text where a number belongs. The dialog must then open at its designed width of 302, not
  // at the earlier 400 and not with an error.
  writer.WriteString("TFrmUnitFinder-Width", "wide");
  EXPECT_EQ(Searched()->Width(), 302) << "a value of another type is as good as none";
}

// Another program changes the remembered width between its type and its value now and
// then: the dialog opens at its designed width then, as for a value of another type.
TEST_F(UnitFinderTest, ASizeThatAnotherProgramRetypesMeanwhileIsAsGoodAsNone) {
  {
    rtl::TRegistry registry(rtl::KEY_READ_WRITE);
    ASSERT_TRUE(registry.OpenKey(kSettingsKey, true));
    registry.WriteInteger("TFrmUnitFinder-Width", 400);
  }
  // The child changes the type of the value back and forth without end, so a change can fall
  // between the two steps of reading it. It stops by itself only if the key cannot be opened;
  // otherwise it runs until it is killed below.
  const pid_t writer = StartChild([] {
    rtl::TRegistry registry(rtl::KEY_READ_WRITE);
    for (int i = 0;; ++i) {
      if (!registry.OpenKey(kSettingsKey, true)) return 1;
      if (i % 2 == 0) registry.WriteString("TFrmUnitFinder-Width", "wide");
      else registry.WriteInteger("TFrmUnitFinder-Width", 400);
    }
  });
  const auto finder = NewFinder<TFrmUnitFinder>(nullptr);
  // Only the size matters here, so the search is ended before the loop.
  finder->StopSearch();
  std::string failure;
  std::set<int> widths;
  QElapsedTimer spent;
  spent.start();
  while (failure.empty() && spent.elapsed() < 1000) {
    try {
      // Back to the designed size before each load: a load that ignores the value then leaves 302,
      // and a width of 400 must come from this load and not from the one before.
      finder->SetBounds(finder->Left(), finder->Top(), 302, 334);
      finder->LoadWindowSize();
      widths.insert(finder->Width());
    } catch (const std::exception& e) {
      failure = e.what();
    }
  }
  ::kill(writer, SIGKILL);
  WaitForChild(writer);
  EXPECT_EQ(failure, "");
  // Which of the widths turn up depends on timing, so one of them is enough; the next check rules
  // out a third.
  EXPECT_TRUE(widths.count(400) == 1 || widths.count(302) == 1);
  EXPECT_TRUE(std::all_of(widths.begin(), widths.end(), [](int w) { return w == 302 || w == 400; }));
}

// edge says which side or corner is dragged, and so which sides may move when the rectangle is too
// small.
struct SizingCase {
  const char* name;
  int edge;
  vcl::TRect proposed, expected;
};

TEST_F(UnitFinderTest, DraggingPastTheMinimumStopsAtTheDraggedEdge) {
  const auto finder = NewFinder<TFrmUnitFinder>(nullptr);
  // The rectangles are left, top, right, bottom, and the minimum is 200 each way. Dragging the
  // left edge to 250 with the right at 400 leaves 150, so the left goes back to 200; at the
  // bottom-left corner the left becomes 150 - 200 = -50 and the bottom 10 + 200 = 210.
  const SizingCase cases[] = {
      {"left edge: the right edge stays", vcl::WMSZ_LEFT, {250, 10, 400, 300}, {200, 10, 400, 300}},
      {"right edge: the left edge stays", vcl::WMSZ_RIGHT, {100, 10, 150, 300}, {100, 10, 300, 300}},
      {"top-right corner", vcl::WMSZ_TOPRIGHT, {100, 250, 150, 300}, {100, 100, 300, 300}},
      {"bottom-left corner", vcl::WMSZ_BOTTOMLEFT, {100, 10, 150, 60}, {-50, 10, 150, 210}},
      {"large enough stays", vcl::WMSZ_BOTTOMRIGHT, {0, 0, 201, 201}, {0, 0, 201, 201}},
  };
  for (const SizingCase& c : cases) {
    vcl::TRect rect = c.proposed;
    finder->WMSizing(c.edge, rect);
    EXPECT_EQ(rect, c.expected) << c.name;
  }
}

TEST_F(UnitFinderTest, DeletingADialogStopsItsSearchBeforeItsPartsGo) {
  const std::string big = Folder("big");
  for (int i = 0; i < 2000; ++i) Touch("big/Unit" + std::to_string(i) + ".pas", "");
  std::string folders;
  // The same folder fifty times over makes a search of 100000 files, long enough to be running
  // when the dialog goes.
  for (int i = 0; i < 50; ++i) folders += big + ";";
  SetLibraryPath(folders);
  for (int round = 0; round < 5; ++round) {
    // Held as the base form, so the deletion starts from there. The search calls operations of
    // TUnitsOnlyFinder, which must not happen once that part of the object is destroyed. Nothing
    // is compared here: a failure would show as a crash or a hang.
    std::unique_ptr<vcl::TForm> form(NewFinder<TUnitsOnlyFinder>(nullptr).release());
    // Waits of 0 to 4 milliseconds let the deletion meet the search at different points.
    std::this_thread::sleep_for(std::chrono::milliseconds(round));
  }
}

TEST_F(UnitFinderTest, StopSearchIsPromptOnALargeFolder) {
  const std::string big = Folder("big");
  for (int i = 0; i < 5000; ++i) Touch("big/Unit" + std::to_string(i) + ".pas", "");
  SetLibraryPath(big + ";" + big + ";" + big + ";" + big);
  const auto finder = NewFinder<TFrmUnitFinder>(nullptr);
  while (finder->FoundCount() == 0) std::this_thread::yield();
  finder->StopSearch();
  // True right after the call, without handling events, so StopSearch itself waits until the
  // search has ended.
  EXPECT_FALSE(finder->Searching());
  // The four passes go over the same 5000 names, so a higher count would mean that a name was
  // taken twice.
  EXPECT_LT(finder->FoundCount(), 5001);
}

// Renders the dialog with matches listed, for a look by eye:
// build/.../screenshots/FrmUnitFinder-v90.png.
TEST_F(UnitFinderTest, Screenshot) {
  const std::string lib = Folder("usr/share/fpcsrc/rtl/objpas/sysutils");
  for (const char* name : {"SysUtils.pp", "SysConst.pp", "System.pas", "FileSys.pas", "SysInit.pas", "SysCall.inc"})
    Touch(std::string("usr/share/fpcsrc/rtl/objpas/sysutils/") + name);
  SetLibraryPath(lib);
  WriteFindExtensions(".pas,.pp,.inc");
  const auto finder = Searched();
  finder->Show();
  Type(*finder, "sys");
  QCoreApplication::processEvents();
  const QImage image = finder->Window()->grab().toImage();
  EXPECT_FALSE(image.isNull());
  ASSERT_TRUE(QDir().mkpath(TOLVANE_SCREENSHOT_DIR));
  const QString file = QString(TOLVANE_SCREENSHOT_DIR) + "/FrmUnitFinder-v" + QString::number(kVantorBuild) + ".png";
  EXPECT_TRUE(image.save(file)) << file.toStdString();
}

} // namespace
