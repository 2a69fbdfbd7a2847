/*
 * Tests the Find Project dialog and the command that opens what is chosen in it, with real files
 * in temporary folders, a settings store on disk and a simulated IDE. A typical test creates
 * files, stores the comma list of folders and only then makes a finder, because the finder takes
 * its folders from the store. The search runs on a thread of its own, so results are compared once
 * it has ended. Modal dialogs are answered by a function put in user.OnForm before the click or
 * command that opens them. What is expected depends in places on kBuild, since some builds search
 * below the listed folders and others do not.
 */
#include "projectsearch/uProjectFinder.h"

#include "FinderFixture.h"
#include "ide/OTAQuery.h"
#include "ide/uIDEHelpers.h"
#include "projectsearch/uFrmProjectsPath.h"
#include "rtl/Exceptions.h"
#include "rtl/Registry.h"
#include "settings/uSettings.h"

#include <QDialog>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace vantor;
namespace fs = std::filesystem;

// Adds access to the stored folder list and scripted answers for the paths dialog. The helpers
// that read or write the store open a registry object of their own, so what they see does not
// depend on the finder under test.
class ProjectFinderTest : public FinderFixture {
protected:
  // The key is created when it is missing, so this works on an empty store. The ASSERT leaves this
  // helper only: a failure is recorded, but the calling test goes on. Storing "" leaves a value
  // that exists and is empty, which is not the same as no value.
  static void StorePaths(const std::string& paths) {
    rtl::TRegistry registry(rtl::KEY_READ_WRITE);
    ASSERT_TRUE(registry.OpenKey(kSettingsKey, true)) << registry.LastErrorMsg();
    registry.WriteString("ProjectSearchPath", paths);
  }
  // Reads the store itself, not the finder's copy, to prove that a save reached it. A missing key
  // or value gives nullopt, so a list saved as "" can still be told apart from one that was never
  // saved.
  static std::optional<std::string> StoredPaths() {
    rtl::TRegistry registry(rtl::KEY_READ);
    if (!registry.OpenKey(kSettingsKey, false) || !registry.ValueExists("ProjectSearchPath")) return std::nullopt;
    return registry.ReadString("ProjectSearchPath");
  }
  static std::vector<std::string> SearchDirs(TFrmProjectFinder& finder) {
    rtl::TStringList list;
    // GetSearchDirs has to replace what the list holds. If it appended, this entry would come out
    // in the result and fail each comparison made through this helper.
    list.Add("left over");
    finder.GetSearchDirs(list);
    std::vector<std::string> dirs;
    for (int i = 0; i < list.Count(); ++i) dirs.push_back(list[i]);
    return dirs;
  }
  // Drops the paths and keeps the order FoundOf gives, for tests where the folder is the same for
  // every file.
  static std::vector<std::string> Names(const Found& found) {
    std::vector<std::string> names;
    for (const auto& [name, path] : found) names.push_back(name);
    return names;
  }
  // The path of name in what finder found, or "".
  static std::string PathOf(const TFrmUnitFinder& finder, const std::string& name) {
    // The comparison is exact, case included. As a missing name gives "", a test can state that a
    // file was not found by expecting the empty path.
    for (const auto& [found, path] : FoundOf(finder))
      if (found == name) return path;
    return "";
  }
  // The user at the Projects Paths dialog, when "&Path..." opens it.
  void AnswerPathsWith(std::function<void(TFrmProjectsPath&)> act) {
    // The cast is to a reference, so a form of another type throws std::bad_cast instead of being
    // answered as if it were the paths dialog. The answer stays in place after the click and
    // serves later clicks too.
    user.OnForm = [act = std::move(act)](vcl::TForm& form) { act(dynamic_cast<TFrmProjectsPath&>(form)); };
  }
  // The list is captured by value because the function runs later, when the dialog opens, and by
  // then the caller's string may be gone.
  static std::function<void(TFrmProjectsPath&)> ConfirmPaths(const std::string& paths) {
    return [paths](TFrmProjectsPath& dialog) {
      dialog.SetPaths(paths);
      dialog.btnOK->Click();
    };
  }
};

TEST_F(ProjectFinderTest, FindsProjectsGroupsAndPackagesInTheListedFolders) {
  const std::string top = Folder("top"), other = Folder("other dir");
  // Upper case extensions have to match as well, while the unit, .dof and .res files beside them
  // have to be left out.
  for (const char* name : {"App.dpr", "All.BPG", "Pack.dpk", "Unit1.pas", "App.dof", "App.res"}) Touch(std::string("top/") + name);
  Touch("other dir/App.dpr");
  Touch("other dir/Tool.DPR");
  // The second folder is quoted because of its blank. Unquoted, it would be read as two entries,
  // and neither would name the folder.
  StorePaths(top + ",\"" + other + "\"");
  const auto finder = Searched<TFrmProjectFinder>();
  // Folder gives its path with the separator at the end, so adding a file name makes the full
  // path. Five project files exist but four are expected, as App.dpr lies in both folders and a
  // name is kept once.
  const Found expected = {{"All.BPG", top + "All.BPG"},
                          {"App.dpr", top + "App.dpr"},
                          {"Pack.dpk", top + "Pack.dpk"},
                          {"Tool.DPR", other + "Tool.DPR"}};
  EXPECT_EQ(FoundOf(*finder), expected) << "names keep their extension; the first folder's App.dpr wins";
  EXPECT_EQ(finder->Caption(), "Find Project");
  EXPECT_EQ(finder->ProjectSearchPath(), top + ",\"" + other + "\"");
}

// Lazarus's three after the add-in's own, unless the setting says not.
TEST_F(ProjectFinderTest, SearchesForTheProjectExtensionsOnly) {
  // No stored value and 1 have to give the same result, which makes the Lazarus extensions the
  // default. Only a stored 0 leaves them out. The extensions text also serves as the trace label
  // of the case.
  const struct {
    std::optional<int> stored;
    std::vector<std::string> found;
    const char* extensions;
  } cases[] = {
      {std::nullopt, {"A.dpr", "B.DPK", "C.bpg", "H.lpi", "I.LPK", "J.lpg"}, ".dpr,.bpg,.dpk,.lpi,.lpk,.lpg"},
      {1, {"A.dpr", "B.DPK", "C.bpg", "H.lpi", "I.LPK", "J.lpg"}, ".dpr,.bpg,.dpk,.lpi,.lpk,.lpg"},
      {0, {"A.dpr", "B.DPK", "C.bpg"}, ".dpr,.bpg,.dpk"},
  };
  const std::string top = Folder("top");
  // The near misses matter here: G.dpr.bak has .dpr inside its name but not as its extension, and
  // F.dproj begins like .dpr without being it. The mixed case of B.DPK and I.LPK shows that case
  // is ignored.
  for (const char* name : {"A.dpr", "B.DPK", "C.bpg", "D.dof", "E.pas", "F.dproj", "G.dpr.bak", "H.lpi", "I.LPK",
                           "J.lpg", "K.lpr", "L.lps"})
    Touch(std::string("top/") + name);
  StorePaths(top);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extensions);
    {
      rtl::TRegistry registry(rtl::KEY_READ_WRITE);
      ASSERT_TRUE(registry.OpenKey(kSettingsKey, true));
      // All cases share one store, so the value is deleted for nullopt instead of being left
      // alone. That way a case does not depend on its place in the table.
      if (c.stored) registry.WriteInteger(kFindLazarusProjectsValue, *c.stored);
      else registry.DeleteValue(kFindLazarusProjectsValue);
    }
    const auto finder = Searched<TFrmProjectFinder>();
    EXPECT_EQ(Names(FoundOf(*finder)), c.found);
    rtl::TStringList list;
    list.Add(".pas");
    finder->GetExtensions(list);
    EXPECT_EQ(list.CommaText(), c.extensions) << "the list is replaced";
  }
}

// One stored comma list and the folders it must turn into, in order; name is what a failure
// prints.
struct SearchDirsCase {
  const char* name;
  std::string stored;
  std::vector<std::string> expected;
};

TEST_F(ProjectFinderTest, TheFolderListIsTheCommaListWithASeparatorAddedAndEmptyEntriesSkipped) {
  const std::string r = root.Path();
  // An empty entry has to be dropped before the separator is added, since "" with a separator
  // would become "/". In the row for empty entries only r/a has any text, so r/a/ is the whole
  // result. In the row with unquoted blanks, "r/my projects" splits into "r/my" and "projects",
  // and the second, without a leading slash, becomes the relative folder "projects/".
  const SearchDirsCase cases[] = {
      {"nothing stored", "", {}},
      {"a separator added where missing", r + "/a," + r + "/b/", {r + "/a/", r + "/b/"}},
      {"a quoted entry keeps its blanks", "\"" + r + "/my projects\"", {r + "/my projects/"}},
      {"unquoted blanks end an entry", r + "/my projects", {r + "/my/", "projects/"}},
      {"empty entries are no folder, never the root", "," + r + "/a,,\"\",", {r + "/a/"}},
      {"a relative entry stays relative", "rel/x", {"rel/x/"}},
      {"no macro is expanded", "$(BDS)/x", {"$(BDS)/x/"}},
  };
  for (const SearchDirsCase& c : cases) {
    StorePaths(c.stored);
    // The folder list is asked of the finder directly, so there is no need to wait for a search. A
    // new finder is made for each case because the stored list has just changed.
    const auto finder = NewFinder<TFrmProjectFinder>(nullptr);
    EXPECT_EQ(SearchDirs(*finder), c.expected) << c.name;
  }
}

// Takes the empty entries of the table above through a whole search. Were one of them taken as
// "/", a build that descends would walk the entire file system. The caption without its running
// mark shows that the search came to its end.
TEST_F(ProjectFinderTest, AnEmptyEntryDoesNotSearchTheRoot) {
  StorePaths(",\"\",");
  const auto finder = Searched<TFrmProjectFinder>();
  EXPECT_EQ(finder->FoundCount(), 0);
  EXPECT_EQ(finder->Caption(), "Find Project");
}

TEST_F(ProjectFinderTest, TheNewerBuildDescendsBreadthFirstTheOlderSearchesOnlyTheListedFolders) {
  const std::string top = Folder("top");
  Touch("top/Top.dpr");
  Touch("top/l1/l2/l3/l4/Deep.dpk");
  // Each name lies one level down under one folder and two levels down under another: only
  // a walk level by level finds every shallow one first, whatever order the folders come in.
  for (int i = 0; i < 8; ++i) {
    const std::string name = "Same" + std::to_string(i) + ".dpr";
    // For i = 3 the files are top/s3/Same3.dpr and top/d3/x/Same3.dpr. The first file found under
    // a name is kept, so a depth-first walk that entered d3 before s3 would keep the deeper one.
    // Eight such pairs make it unlikely that a lucky folder order hides this.
    Touch("top/s" + std::to_string(i) + "/" + name);
    Touch("top/d" + std::to_string(i) + "/x/" + name);
  }
  StorePaths(top);
  const auto finder = Searched<TFrmProjectFinder>();
  if constexpr (kBuild.projectSearchDescends) {
    EXPECT_EQ(PathOf(*finder, "Deep.dpk"), top + "l1/l2/l3/l4/Deep.dpk");
    for (int i = 0; i < 8; ++i) {
      const std::string name = "Same" + std::to_string(i) + ".dpr";
      EXPECT_EQ(PathOf(*finder, name), top + "s" + std::to_string(i) + "/" + name) << "one level before the next";
    }
    // Top.dpr, Deep.dpk and the eight Same files. The eight deeper copies are dropped as names
    // already found.
    EXPECT_EQ(finder->FoundCount(), 10);
  } else {
    const Found expected = {{"Top.dpr", top + "Top.dpr"}};
    EXPECT_EQ(FoundOf(*finder), expected);
  }
}

// Getting a result at all is part of the test: a walk that followed the links without noting where
// it had been would go round top/a/b/up/a/b/up and so on.
TEST_F(ProjectFinderTest, TheDescentFollowsALinkCycleOnceAndPassesOverHiddenFolders) {
  const std::string top = Folder("top");
  Touch("top/a/b/Inner.dpr");
  Touch("top/.hidden/Hidden.dpr");
  Touch("top/a/.git/Git.dpr");
  fs::create_directory_symlink(top, top + "a/b/up");       // back to the listed folder
  fs::create_directory_symlink(top + "a", top + "a/b/self"); // and to one on the way
  fs::create_directory_symlink(top + "a/b", top + "sibling"); // a second way to a folder
  StorePaths(top);
  const auto finder = Searched<TFrmProjectFinder>();
  if constexpr (kBuild.projectSearchDescends) {
    const Found found = FoundOf(*finder);
    ASSERT_EQ(found.size(), 1u) << "the walk ended, and hidden folders gave nothing";
    EXPECT_EQ(found[0].first, "Inner.dpr");
    // One directory has two names here, top/a/b and the link top/sibling. It is searched once, and
    // the test leaves open under which of the two names the walk enters it.
    EXPECT_TRUE(found[0].second == top + "a/b/Inner.dpr" || found[0].second == top + "sibling/Inner.dpr")
        << found[0].second;
  } else {
    // The listed folder itself holds no project file; all of them lie at least one level down.
    EXPECT_EQ(finder->FoundCount(), 0);
  }
  EXPECT_EQ(finder->Caption(), "Find Project");
}

// Names found earlier win, so the order of the three sources shows in the paths. Lib.dpk and
// App.dpr exist both in the listed folder and beside the active project, and each is decided the
// other way.
TEST_F(ProjectFinderTest, TheActiveProjectsModulesComeFirstAndItsFileLast) {
  const std::string top = Folder("top");
  Touch("top/Lib.dpk");
  Touch("top/App.dpr");
  Touch("top/Other.dpr");
  Touch("app/Lib.dpk");
  Touch("app/Main.pas");
  // The uses clause gives the project two modules. Only Lib.dpk has an extension that is searched
  // for, so Main.pas must not turn up although it belongs to the project.
  const std::string dpr = Touch("app/App.dpr", "program App;\nuses\n  Main in 'Main.pas',\n  Lib in 'Lib.dpk';\nbegin\nend.\n");
  ide.OpenProject(dpr, true);
  StorePaths(top);
  const auto finder = Searched<TFrmProjectFinder>();
  const std::string app = root.Path() + "/app/";
  EXPECT_EQ(PathOf(*finder, "Lib.dpk"), app + "Lib.dpk") << "the module wins over the folder";
  EXPECT_EQ(PathOf(*finder, "App.dpr"), top + "App.dpr") << "the project's own file comes last";
  EXPECT_EQ(PathOf(*finder, "Main.pas"), "") << "a module of another extension";
  // Lib.dpk, App.dpr and Other.dpr. The folder's Lib.dpk came after the module and the project's
  // App.dpr came after the folder's, so both were dropped as repeated names.
  EXPECT_EQ(finder->FoundCount(), 3);

  // With no folders the project's App.dpr has no rival left, so the same name now leads to the
  // other file.
  StorePaths("");
  const auto alone = Searched<TFrmProjectFinder>();
  const Found expected = {{"App.dpr", app + "App.dpr"}, {"Lib.dpk", app + "Lib.dpk"}};
  EXPECT_EQ(FoundOf(*alone), expected) << "without folders, the project alone";
}

// A front end without the dialog plans Find Project's search from its kind and finds what
// the dialog finds, the active project's modules and file among it.
TEST_F(ProjectFinderTest, TheCoresPlanFindsWhatTheDialogFinds) {
  const std::string top = Folder("top"), other = Folder("other dir");
  for (const char* name : {"top/App.dpr", "top/All.bpg", "top/sub/Pack.dpk", "top/.git/Old.dpr", "top/Unit1.pas",
                           "other dir/Tool.dpr", "app/Lib.dpk"})
    Touch(name);
  const std::string dpr = Touch("app/Main.dpr", "program Main;\nuses\n  Lib in 'Lib.dpk';\nbegin\nend.\n");
  ide.OpenProject(dpr, true);
  // The list has an empty entry and a quoted one on purpose, so the core's splitting of the text
  // and the dialog's have to agree on both.
  const std::string paths = top + ",,\"" + other + "\"";
  StorePaths(paths);
  const Found core = CoreFound(ProjectSearchPlan(ProjectSearchFolders(paths)));
  EXPECT_EQ(FoundOf(*Searched<TFrmProjectFinder>()), core);
  // App.dpr, All.bpg, Tool.dpr, the module Lib.dpk and the project file Main.dpr make five.
  // Pack.dpk lies in top/sub and is the sixth where the search descends. Old.dpr in a hidden
  // folder and Unit1.pas count in neither case.
  EXPECT_EQ(core.size(), kBuild.projectSearchDescends ? 6u : 5u);
}

TEST_F(ProjectFinderTest, CancelInTheProjectsPathsDialogChangesNothing) {
  const std::string top = Folder("top");
  Touch("top/Alpha.dpr");
  Touch("top/Beta.dpr");
  StorePaths(top);
  // The whole store is kept as text before the finder exists. Comparing it at the end catches any
  // write, not just a changed folder list.
  const std::string hive = home.ReadHive();
  const auto finder = Searched<TFrmProjectFinder>();
  finder->Show();
  // "a" matches Alpha at its start and Beta at its end, so both rows are there to be lost if
  // Cancel wrongly emptied the list.
  Type(*finder, "a");
  ASSERT_EQ(Listed(*finder), (std::vector<std::string>{"Alpha.dpr", "Beta.dpr"}));
  std::string shown;
  // The new list is really entered before Cancel is pressed; otherwise the test could not tell a
  // discarded change from no change. Capturing shown by reference is fine because the dialog opens
  // within this test.
  AnswerPathsWith([&](TFrmProjectsPath& dialog) {
    shown = dialog.Paths();
    dialog.SetPaths(root.Path() + "/elsewhere");
    dialog.btnCancel->Click();
  });
  finder->btnPath->Click();
  EXPECT_EQ(user.FormsShown, 1);
  EXPECT_EQ(shown, top) << "the dialog shows the current list";
  EXPECT_EQ(finder->ProjectSearchPath(), top);
  EXPECT_EQ(Listed(*finder), (std::vector<std::string>{"Alpha.dpr", "Beta.dpr"}));
  EXPECT_TRUE(finder->btnOK->Enabled());
  EXPECT_EQ(home.ReadHive(), hive);
}

TEST_F(ProjectFinderTest, OKEmptiesTheListSavesAtOnceAndSearchesTheNewFolders) {
  const std::string top = Folder("top"), next = Folder("next");
  Touch("top/Alpha.dpr");
  Touch("next/Able.dpk");
  Touch("next/sub/Axe.bpg");
  StorePaths(top);
  const auto finder = Searched<TFrmProjectFinder>();
  finder->Show();
  Type(*finder, "a");
  ASSERT_EQ(Listed(*finder), (std::vector<std::string>{"Alpha.dpr"}));
  ASSERT_TRUE(finder->btnOK->Enabled());
  AnswerPathsWith(ConfirmPaths(next));
  finder->btnPath->Click();
  // Read before waiting for the new search, so an empty list here comes from the click itself and
  // not from the search's results.
  EXPECT_EQ(Listed(*finder), std::vector<std::string>{}) << "emptied at once";
  EXPECT_FALSE(finder->btnOK->Enabled()) << "nothing left to choose";
  EXPECT_EQ(StoredPaths(), next);
  EXPECT_EQ(finder->ProjectSearchPath(), next);
  WaitForSearch(*finder);
  // The end of the search is not enough: its last refresh reaches the list through the event loop,
  // so pending events have to be handled before the rows are compared.
  QCoreApplication::processEvents();
  std::vector<std::string> expected = {"Able.dpk"};
  // Axe.bpg lies in next/sub, one level below the listed folder.
  if (kBuild.projectSearchDescends) expected.push_back("Axe.bpg");
  EXPECT_EQ(Listed(*finder), expected) << "the last refresh lists the new folders' matches of the text kept";
  // The user typed "a", and the box now holds the completed name Able.dpk. Its typed part takes
  // the case of that name, hence the capital.
  EXPECT_EQ(TypedPart(*finder), "A") << "the typed part of the completed name";
  EXPECT_TRUE(finder->btnOK->Enabled());
  EXPECT_EQ(finder->Caption(), "Find Project");
}

TEST_F(ProjectFinderTest, ASettingThatCannotBeSavedIsShownAndTheDialogStaysUsable) {
  const std::string top = Folder("top"), next = Folder("next");
  Touch("top/Alpha.dpr");
  Touch("next/Able.dpr");
  StorePaths(top);
  const auto finder = Searched<TFrmProjectFinder>();
  finder->Show();
  Type(*finder, "a");
  // JSON that breaks off in the middle, so the store can be neither parsed nor updated. It is
  // written only after the finder has read its folders, so the failure falls on the save alone.
  const std::string broken = "{\"Software\": {\"Corvale\"";
  home.WriteHive(broken);
  AnswerPathsWith(ConfirmPaths(next));
  EXPECT_NO_THROW(finder->btnPath->Click());
  ASSERT_EQ(user.Asked.size(), 1u);
  EXPECT_EQ(user.Asked[0].Caption, "Find Project");
  EXPECT_EQ(user.Asked[0].Flags, vcl::MB_OK | vcl::MB_ICONERROR);
  // The message has to say what went wrong and name the store's file, so that the user knows which
  // file to look at.
  EXPECT_NE(user.Asked[0].Text.find("not saved"), std::string::npos) << user.Asked[0].Text;
  EXPECT_NE(user.Asked[0].Text.find(home.HiveFile()), std::string::npos) << user.Asked[0].Text;
  // A save that fails must not replace the unreadable file with a new one, as that would lose
  // whatever the user could still repair in it.
  EXPECT_EQ(home.ReadHive(), broken) << "the store is left as it was";
  EXPECT_FALSE(finder->Searching()) << "no new search";
  // The list is empty although nothing was saved, so emptying it does not depend on the save
  // succeeding.
  EXPECT_EQ(Listed(*finder), std::vector<std::string>{});
  EXPECT_FALSE(finder->btnOK->Enabled());

  // Confirmed again once the store can be written, the list is saved and searched.
  fs::remove(home.HiveFile());
  // The scripted answer from before is still set, so this click confirms the same folders again.
  // With the broken file gone, the save can create a new store.
  finder->btnPath->Click();
  EXPECT_EQ(StoredPaths(), next);
  WaitForSearch(*finder);
  QCoreApplication::processEvents();
  EXPECT_EQ(Listed(*finder), (std::vector<std::string>{"Able.dpr"}));
}

// A first search that is still running when the folders are confirmed and cannot be
// saved: it is stopped and none starts, so the running mark goes.
TEST_F(ProjectFinderTest, AFailedSaveDuringTheFirstSearchTakesTheRunningMarkAway) {
  // Holds the search at its last step for a second, so that it still runs at the click.
  class THeldFinder : public TFrmProjectFinder {
  public:
    THeldFinder() : TFrmProjectFinder(nullptr) {}
    void AddProjectFile() override {
      // Set before the sleep, so the test learns of this step while most of the second is still
      // ahead. The opening of the paths dialog and the click have to fit into that time.
      Reached = true;
      std::this_thread::sleep_for(std::chrono::seconds(1));
      TFrmProjectFinder::AddProjectFile();
    }
    // Atomic because the search thread sets it while the test's thread polls it.
    std::atomic<bool> Reached{false};
  };
  const std::string top = Folder("top");
  Touch("top/Alpha.dpr");
  StorePaths(top);
  const auto finder = NewFinder<THeldFinder>();
  while (!finder->Reached) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Guards the point of the test: had the search already ended, the checks after the click would
  // pass without showing anything.
  EXPECT_TRUE(finder->Searching());
  const std::string broken = "{\"Software\": {\"Corvale\"";
  home.WriteHive(broken);
  AnswerPathsWith(ConfirmPaths(Folder("next")));
  finder->btnPath->Click();
  ASSERT_EQ(user.Asked.size(), 1u);
  // Holds as soon as the click returns, with no waiting here, so the stop is complete by then and
  // the running mark cannot come back.
  EXPECT_FALSE(finder->Searching());
  EXPECT_EQ(finder->Caption(), "Find Project");
}

// Settings that cannot be read are told as a value of another type is, not searched as an
// empty list of folders.
TEST_F(ProjectFinderTest, AnUnreadableOrMistypedSettingEndsTheCommandBeforeTheDialog) {
  // The first store is valid JSON with a number where the list of folders should be text; the
  // second breaks off in the middle. Both have to end in the same kind of exception.
  const std::string hives[] = {R"({"Software":{"Corvale":{"Vantor":{"ProjectSearchPath":5}}}})",
                               "{\"Software\": {\"Corvale\""};
  for (const std::string& hive : hives) {
    SCOPED_TRACE(hive);
    home.WriteHive(hive);
    // The exception leaves the command before any form is shown. The count of forms is never reset
    // in the loop, so it has to be 0 after both stores.
    EXPECT_THROW(ExecuteFindProject(), rtl::ERegistryException);
    EXPECT_EQ(user.FormsShown, 0);
    EXPECT_EQ(home.ReadHive(), hive);
  }
}

// OK depends on a row of the list being chosen, not on text in the box. The typed path matches
// nothing, so there is no row.
TEST_F(ProjectFinderTest, TypedTextAloneDoesNotEnableOK) {
  const std::string top = Folder("top");
  Touch("top/Alpha.dpr");
  StorePaths(top);
  const auto finder = Searched<TFrmProjectFinder>();
  Type(*finder, "/no/such/Project.dpr");
  EXPECT_FALSE(finder->btnOK->Enabled());
}

// Runs the whole command, from the stored folders through the dialog to what is open in the
// simulated IDE afterwards. MakeProjects or a test's own files must come before RunCommand.
class FindProjectCommandTest : public ProjectFinderTest {
protected:
  // The command, the user choosing the rows of the entries named in the dialog.
  void RunCommand(const std::vector<std::string>& chosen) {
    user.OnForm = [&](vcl::TForm& form) {
      auto& dialog = dynamic_cast<TFrmProjectFinder&>(form);
      // The rows must be there before they can be chosen, so the search is waited for inside the
      // dialog's answer.
      WaitForSearch(dialog);
      // "p" occurs in each file name these tests choose, if only in the extension, as in all.lpg
      // or Folder.bpg. A file without it would not be listed and could not be chosen.
      Type(dialog, "p");
      // Each row is set one way or the other, which also takes back any selection that typing
      // made. Rows are matched by name, so the order of the names in chosen has no effect.
      for (int row = 0; row < dialog.lbUnits->Count(); ++row)
        dialog.lbUnits->SetSelected(row, std::find(chosen.begin(), chosen.end(), dialog.ListedName(row)) != chosen.end());
      dialog.btnOK->Click();
    };
    ExecuteFindProject();
  }
  // The pointer stays empty when no group is open, which the tests use as proof that nothing was
  // opened.
  static ota::IntfPtr<ota::IOTAProjectGroup> Group() {
    ota::IntfPtr<ota::IOTAProjectGroup> group;
    FindProjectGroup(group);
    return group;
  }
  // The file of every project open in the IDE, in its order.
  std::vector<std::string> OpenProjects() const {
    // Modules that are not projects, such as a group, answer the query with an empty pointer and
    // are passed over.
    std::vector<std::string> files;
    for (int i = 0; i < ide.ModuleCount(); ++i)
      if (const auto project = QueryTest<ota::IOTAProject>(ide.Module(i))) files.push_back(project->GetFileName());
    return files;
  }
  // Proj1 has one unit and Proj2 none, so a test can see whether modules were loaded with the
  // project. The group is a makefile naming Proj1 before Proj2, and tests rely on that order. The
  // full paths are kept in the members for comparison.
  void MakeProjects() {
    StorePaths(Folder("top"));
    Touch("top/Unit1.pas", "unit Unit1;\ninterface\nimplementation\nend.\n");
    first = Touch("top/Proj1.dpr", "program Proj1;\nuses\n  Unit1 in 'Unit1.pas';\nbegin\nend.\n");
    second = Touch("top/Proj2.dpr", "program Proj2;\nbegin\nend.\n");
    group = Touch("top/Projects.bpg", "all: Proj1.exe Proj2.exe\n\nProj1.exe: Proj1.dpr\n  $(DCC)\n\nProj2.exe: Proj2.dpr\n"
                                      "  $(DCC)\n");
  }
  std::string first, second, group;
};

TEST_F(FindProjectCommandTest, OpensAGroupAsAFile) {
  MakeProjects();
  RunCommand({"Projects.bpg"});
  const auto opened = Group();
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->GetFileName(), group);
  // The projects open in the order the group names them, and the first of them becomes the active
  // one.
  EXPECT_EQ(OpenProjects(), (std::vector<std::string>{first, second}));
  EXPECT_EQ(opened->GetActiveProject()->GetFileName(), first);
}

TEST_F(FindProjectCommandTest, OpensALazarusGroupAsAFile) {
  StorePaths(Folder("top"));
  const std::string lpi = Touch("top/a/a.lpi", "<CONFIG><ProjectOptions/></CONFIG>\n");
  const std::string lpk = Touch("top/b/b.lpk", "<CONFIG><Package><Files/></Package></CONFIG>\n");
  // The targets are given relative to the group's own folder, so a/a.lpi has to be resolved to
  // top/a/a.lpi for the project to be found.
  const std::string lpg = Touch("top/all.lpg", "<CONFIG><ProjectGroup><Targets><Target FileName=\"a/a.lpi\"/>"
                                               "<Target FileName=\"b/b.lpk\"/></Targets></ProjectGroup></CONFIG>\n");
  RunCommand({"all.lpg"});
  const auto opened = Group();
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->GetFileName(), lpg);
  EXPECT_EQ(OpenProjects(), (std::vector<std::string>{lpi, lpk}));
  EXPECT_EQ(opened->GetActiveProject()->GetFileName(), lpi);
}

TEST_F(FindProjectCommandTest, OpensAProjectInANewGroupWithItsModules) {
  MakeProjects();
  // A group that already holds Proj2 is open first. Choosing Proj2 must still close it, or Proj1
  // would remain among the open projects.
  ide.OpenFile(group);
  RunCommand({"Proj2.dpr"});
  auto opened = Group();
  ASSERT_TRUE(opened);
  EXPECT_NE(opened->GetFileName(), group) << "a new group, not the open one";
  EXPECT_EQ(OpenProjects(), std::vector<std::string>{second});
  EXPECT_EQ(opened->GetActiveProject()->GetFileName(), second);

  // Runs again with the group from the first run open, so a group the command made itself is
  // replaced too.
  RunCommand({"Proj1.dpr"});
  opened = Group();
  EXPECT_EQ(OpenProjects(), std::vector<std::string>{first});
  const auto project = opened->GetActiveProject();
  EXPECT_EQ(project->GetFileName(), first);
  ASSERT_EQ(project->GetModuleCount(), 1);
  // The project names the unit as plain Unit1.pas; the path expected here shows that it is
  // resolved against the project's folder.
  EXPECT_EQ(project->GetModule(0)->GetFileName(), root.Path() + "/top/Unit1.pas");
}

TEST_F(FindProjectCommandTest, WithSeveralChosenOnlyTheFirstInListOrderIsOpened) {
  MakeProjects();
  // The names are given in reverse of the list's order, which is Proj1.dpr, Proj2.dpr,
  // Projects.bpg, since the digits sort before the "e". Taking the first name given instead of the
  // first row would open the group.
  RunCommand({"Projects.bpg", "Proj2.dpr", "Proj1.dpr"});
  const auto opened = Group();
  ASSERT_TRUE(opened);
  EXPECT_EQ(OpenProjects(), std::vector<std::string>{first}) << "Proj1.dpr, first in the list, not the group";
  EXPECT_EQ(opened->GetActiveProject()->GetFileName(), first);
}

TEST_F(FindProjectCommandTest, AFileTheIdeCannotOpenIsReportedByTheIde) {
  // Folders whose names end with an extension are listed too, as every attribute is asked for.
  for (const char* name : {"Folder.dpr", "Folder.bpg"}) {
    SCOPED_TRACE(name);
    StorePaths(Folder("top"));
    Folder(std::string("top/") + name);
    // Errors are cleared for each name, so the check for exactly one counts this run's alone.
    ide.Commands().ClearErrors();
    EXPECT_NO_THROW(RunCommand({name}));
    EXPECT_FALSE(Group());
    ASSERT_EQ(ide.Errors().size(), 1u);
    EXPECT_NE(ide.Errors()[0].find(name), std::string::npos) << ide.Errors()[0];
    fs::remove(root.Path() + "/top/" + name);
  }
}

TEST_F(FindProjectCommandTest, CancelOrOKWithNothingChosenOpensNothing) {
  MakeProjects();
  ExecuteFindProject(); // cancelled: the user has no answer
  EXPECT_FALSE(Group());
  // Closes the dialog with OK's result without touching the list, so the command gets a
  // confirmation with no row selected.
  user.OnForm = [](vcl::TForm& form) { form.SetModalResult(vcl::mrOk); };
  EXPECT_NO_THROW(ExecuteFindProject());
  EXPECT_FALSE(Group());
  EXPECT_EQ(user.FormsShown, 2);
}

TEST_F(ProjectFinderTest, HasItsLayoutCaptionAndTabOrder) {
  const auto finder = NewFinder<TFrmProjectFinder>(nullptr);
  // Read straight after the finder is made. Builds that descend show the running mark from the
  // start, the others leave the caption plain.
  EXPECT_EQ(finder->Caption(), kBuild.projectSearchDescends ? "Find Project  (Running..)" : "Find Project");
  EXPECT_EQ(finder->Width(), 305);
  EXPECT_EQ(finder->Height(), 340);
  EXPECT_EQ(finder->MinWidth(), 200);
  EXPECT_EQ(finder->lbUnits->Height(), 215);
  EXPECT_EQ(finder->btnOK->Left(), 130);
  EXPECT_EQ(finder->btnOK->Top(), 278);
  EXPECT_EQ(finder->btnCancel->Left(), 210);
  EXPECT_EQ(finder->btnCancel->Top(), 278);
  EXPECT_EQ(finder->btnPath->Caption(), "&Path...");
  EXPECT_EQ(finder->btnPath->Left(), 8);
  EXPECT_EQ(finder->btnPath->Top(), 278);
  EXPECT_EQ(finder->btnPath->TabOrder(), 4);
  if constexpr (kBuild.fullPathInEditBox) {
    EXPECT_EQ(finder->lblFullPath->TabOrder(), 5);
  }
}

TEST_F(ProjectFinderTest, KeepsItsOwnSize) {
  {
    // The block destroys the finder before the store is read, so the size has to be saved by the
    // time the dialog is gone.
    const auto finder = NewFinder<TFrmProjectFinder>(nullptr);
    finder->SetBounds(finder->Left(), finder->Top(), 420, 380);
  }
  rtl::TRegistry registry(rtl::KEY_READ);
  ASSERT_TRUE(registry.OpenKey(kSettingsKey, false));
  EXPECT_EQ(registry.ReadInteger("TFrmProjectFinder-Width"), 420);
  EXPECT_EQ(registry.ReadInteger("TFrmProjectFinder-Height"), 380);
  // The values are named after the form's class, so resizing this dialog must leave the unit
  // finder's size alone.
  EXPECT_FALSE(registry.ValueExists("TFrmUnitFinder-Width"));
  const auto again = NewFinder<TFrmProjectFinder>(nullptr);
  EXPECT_EQ(again->Width(), 420);
}

// Renders the dialog with matches listed, for a look by eye:
// build/.../screenshots/FrmProjectFinder-v90.png.
TEST_F(ProjectFinderTest, Screenshot) {
  const std::string top = Folder("home/dev/projects");
  for (const char* name : {"Billing/Billing.dpr", "Billing/BillingGroup.bpg", "Tools/BillPrint.dpr", "Common/Bills.dpk",
                           "Viewer/Viewer.dpr"})
    Touch(std::string("home/dev/projects/") + name);
  // The four project folders are listed one by one instead of their parent, so builds that do not
  // descend find the same files. Typing "bil" then leaves Viewer.dpr out and lists the other four.
  StorePaths(top + "Billing," + top + "Tools," + top + "Common," + top + "Viewer");
  const auto finder = Searched<TFrmProjectFinder>();
  finder->Show();
  Type(*finder, "bil");
  QCoreApplication::processEvents();
  const QImage image = finder->Window()->grab().toImage();
  EXPECT_FALSE(image.isNull());
  // mkpath also succeeds when the folder is there already, so repeated runs pass.
  ASSERT_TRUE(QDir().mkpath(TOLVANE_SCREENSHOT_DIR));
  const QString file = QString(TOLVANE_SCREENSHOT_DIR) + "/FrmProjectFinder-v" + QString::number(kVantorBuild) + ".png";
  EXPECT_TRUE(image.save(file)) << file.toStdString();
}

} // namespace
