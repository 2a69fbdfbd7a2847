/*
 * Tests the Projects Paths dialog, which edits the comma list of folders, and the walk that
 * collects the sub-directories of one. A test fills the dialog through SetPaths, works its list,
 * buttons or actions, and reads the outcome back through Paths. New and Edit open a second modal
 * dialog, which AnswerSelectDir answers and records, so it has to be called before the click. The
 * walk is tested on a real tree with links, hidden names and a locked directory. Tests of what
 * depends on sub-directories being offered run with both settings.
 */
#include "projectsearch/uFrmProjectsPath.h"
#include "projectsearch/uFrmSelectDir.h"

#include "ChildProcess.h"
#include "ScriptedFormUser.h"
#include "TempFolder.h"
#include "rtl/FileSearch.h"
#include "vcl/Screen.h"

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace vantor;
namespace fs = std::filesystem;
using Entries = std::vector<std::string>;

// The dialog as the builds whose Find Project descends make it: New offers no
// sub-directories. The tests of what differs run with both.
constexpr bool kWithoutSubDirs = false;

// Goes through Paths, the text a caller gets, and splits it again. An entry that was quoted
// wrongly therefore shows up as a different number of entries.
Entries Listed(const TFrmProjectsPath& dialog) {
  rtl::TStringList list;
  list.SetCommaText(dialog.Paths());
  Entries entries;
  for (int i = 0; i < list.Count(); ++i) entries.push_back(list[i]);
  return entries;
}

// The inverse of Listed. TStringList does the quoting, so the tests need not spell out how blanks,
// commas and quotes are written.
std::string CommaList(const Entries& entries) {
  rtl::TStringList list;
  for (const std::string& entry : entries) list.Add(entry);
  return list.CommaText();
}

// The current item first (which selects it alone), then exactly the given selection.
void Select(TFrmProjectsPath& dialog, int current, const std::vector<int>& selected) {
  // The order matters: setting the current item also changes the selection, so it would undo
  // selections made before it. The final check makes sure that setting the selection did not move
  // the current item in turn.
  dialog.lbDirs->SetItemIndex(current);
  for (int i = 0; i < dialog.lbDirs->Count(); ++i)
    dialog.lbDirs->SetSelected(i, std::find(selected.begin(), selected.end(), i) != selected.end());
  ASSERT_EQ(dialog.lbDirs->ItemIndex(), current);
}

// The user at the Select Directory dialog: types the directory, ticks the box when asked
// (and it is there), presses OK or Cancel; what the dialog showed is kept.
struct TSelectDirAnswer {
  std::string Typed;
  bool SubDirs = false;
  bool Confirm = true;
};

// What the user found as the dialog opened.
struct TSelectDirSeen {
  std::string Shown;
  bool CheckBoxEnabled = false;
  bool CheckBoxTicked = false;
  // 0 means that the dialog was never opened, which is how a test shows that a button did nothing.
  int Shows = 0;
};

void AnswerSelectDir(ScriptedFormUser& user, const TSelectDirAnswer& answer, TSelectDirSeen& seen) {
  // The answer is copied into the function, but seen is held by reference, so the caller's record
  // must live until the last dialog has closed.
  user.OnForm = [answer, &seen](vcl::TForm& form) {
    auto& dialog = dynamic_cast<TFrmSelectDir&>(form);
    ++seen.Shows;
    // Read before SetDirectory below replaces it, so this is the directory the dialog opened with.
    seen.Shown = dialog.Directory();
    // The box does not exist where sub-directories are not offered; both fields then keep their
    // false. A disabled box is left alone, as a user could not tick it either.
    if (dialog.chkSubDirs != nullptr) {
      seen.CheckBoxEnabled = dialog.chkSubDirs->Enabled();
      seen.CheckBoxTicked = dialog.chkSubDirs->Checked();
      if (answer.SubDirs && dialog.chkSubDirs->Enabled()) dialog.chkSubDirs->SetChecked(true);
    }
    dialog.SetDirectory(answer.Typed);
    (answer.Confirm ? dialog.btnOK : dialog.btnCancel)->Click();
  };
}

TEST(FrmProjectsPath, Layout) {
  const TFrmProjectsPath dialog(nullptr, kWithoutSubDirs);
  EXPECT_EQ(dialog.Caption(), "Projects Paths");
  EXPECT_EQ(dialog.BorderStyle(), vcl::TFormBorderStyle::bsSizeable);
  EXPECT_EQ(dialog.Position(), vcl::TPosition::poScreenCenter);
  EXPECT_EQ(dialog.Width(), 315);
  EXPECT_EQ(dialog.Height(), 345);
  EXPECT_EQ(dialog.GroupBox1->Caption(), "Di&rectories: ");
  EXPECT_TRUE(dialog.lbDirs->MultiSelect());
  EXPECT_EQ(dialog.lbDirs->Parent(), dialog.GroupBox1);
  struct Row {
    vcl::TButton* button;
    const char* caption;
    vcl::TAction* action;
    int left, top, tabOrder;
  };
  // OK and Cancel have no action, hence the nullptr. Tab order is counted within each parent, so 1
  // and 2 can occur twice in this table.
  const Row rows[] = {
      {dialog.btnNew, "&New...", dialog.acNew, 88, 247, 1},
      {dialog.btnEdit, "&Edit...", dialog.acEdit, 160, 247, 2},
      {dialog.btnDelete, "&Delete", dialog.acDelete, 232, 247, 3},
      {dialog.btnOK, "OK", nullptr, 145, 287, 1},
      {dialog.btnCancel, "Cancel", nullptr, 229, 287, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.caption);
    EXPECT_EQ(row.button->Caption(), row.caption);
    EXPECT_EQ(row.button->Action(), row.action);
    EXPECT_EQ(row.button->Left(), row.left);
    EXPECT_EQ(row.button->Top(), row.top);
    EXPECT_EQ(row.button->TabOrder(), row.tabOrder);
  }
  EXPECT_EQ(dialog.DefaultButton(), dialog.btnOK);
  EXPECT_EQ(dialog.CancelButton(), dialog.btnCancel);
  ASSERT_EQ(dialog.alMain->Count(), 3);
  // The actions stand in another order than the buttons, which run New, Edit, Delete from the
  // left.
  EXPECT_EQ(dialog.alMain->Actions(0), dialog.acDelete);
  EXPECT_EQ(dialog.alMain->Actions(1), dialog.acEdit);
  EXPECT_EQ(dialog.alMain->Actions(2), dialog.acNew);
}

// Paths goes in and out as a comma list; an entry with blanks or quotes is one entry.
TEST(FrmProjectsPath, PathsKeepEveryEntryWhole) {
  // Each entry could be damaged in its own way: split at the blank or the comma, cut at the
  // quotes, or dropped for being empty. Six going in and six coming out rules that out, and the
  // relative path and the trailing slash have to stay as written.
  const Entries entries = {"/home/me/My Projects", "/srv/a,b", "/srv/\"q\"", "relative", "", "/tmp/"};
  TFrmProjectsPath dialog(nullptr, kWithoutSubDirs);
  dialog.SetPaths(CommaList(entries));
  EXPECT_EQ(dialog.lbDirs->Count(), 6);
  EXPECT_EQ(Listed(dialog), entries);
  EXPECT_EQ(dialog.Paths(), CommaList(entries));
  // An empty text is no entries at all, not one empty entry.
  dialog.SetPaths("");
  EXPECT_EQ(dialog.lbDirs->Count(), 0);
  EXPECT_EQ(dialog.Paths(), "");
}

TEST(FrmProjectsPath, ADirectoryWithBlanksAddedThroughNewComesBackWhole) {
  const TempFolder temp;
  const std::string spaced = temp.Path() + "/My Projects";
  fs::create_directories(spaced);
  ScriptedFormUser user;
  const TSelectDirAnswer answer{.Typed = spaced};
  TSelectDirSeen seen;
  AnswerSelectDir(user, answer, seen);
  TFrmProjectsPath dialog(nullptr, kWithoutSubDirs);
  dialog.acNew->Execute();
  // The quotes are added for the blank in the name. Without them, the second dialog below would
  // read the one directory as two entries.
  EXPECT_EQ(dialog.Paths(), "\"" + spaced + "\"");
  TFrmProjectsPath again(nullptr, kWithoutSubDirs);
  again.SetPaths(dialog.Paths());
  EXPECT_EQ(Listed(again), Entries{spaced});
}

// One press of Delete. The current item and the selection are set apart from each other, as the
// list allows several selected items but one current. A newCurrent of -1 means that no item is
// current.
struct DeleteCase {
  const char* name;
  int current;
  std::vector<int> selected;
  Entries remaining;
  int newCurrent;
};

// Every selected entry goes; the current item is the one now at the old current index, the
// last when that is past the end, none when nothing is left.
TEST(FrmProjectsPath, DeleteTakesTheSelectedEntriesAndKeepsTheCurrentIndex) {
  const Entries five = {"/p/a", "/p/b", "/p/c", "/p/d", "/p/e"};
  // In the first row entries 0, 2 and 3 go, which leaves /p/b and /p/e. The old current index 3 is
  // now past the end, so the last item, 1, becomes current. In the row "others than the current
  // one", index 1 still exists and stays.
  const DeleteCase cases[] = {
      {"three of five, current on the fourth", 3, {0, 2, 3}, {"/p/b", "/p/e"}, 1},
      {"all of them", 2, {0, 1, 2, 3, 4}, {}, -1},
      {"the first while it is current", 0, {0}, {"/p/b", "/p/c", "/p/d", "/p/e"}, 0},
      {"the last while it is current", 4, {4}, {"/p/a", "/p/b", "/p/c", "/p/d"}, 3},
      {"others than the current one", 1, {3, 4}, {"/p/a", "/p/b", "/p/c"}, 1},
      {"none selected", 2, {}, five, 2},
  };
  for (const DeleteCase& row : cases) {
    SCOPED_TRACE(row.name);
    TFrmProjectsPath dialog(nullptr, kWithoutSubDirs);
    dialog.SetPaths(CommaList(five));
    Select(dialog, row.current, row.selected);
    // The buttons take their enabled state from the actions, so it is brought up to date before
    // the click.
    dialog.UpdateActions();
    dialog.btnDelete->Click();
    EXPECT_EQ(Listed(dialog), row.remaining);
    EXPECT_EQ(dialog.lbDirs->Count(), static_cast<int>(row.remaining.size()));
    EXPECT_EQ(dialog.lbDirs->ItemIndex(), row.newCurrent);
    EXPECT_EQ(dialog.lbDirs->SelCount(), 0) << "the new current item is not selected";
    dialog.UpdateActions();
    EXPECT_EQ(dialog.btnEdit->Enabled(), row.newCurrent >= 0);
    EXPECT_EQ(dialog.btnDelete->Enabled(), row.newCurrent >= 0);
    EXPECT_TRUE(dialog.btnNew->Enabled());
    // Delete is still enabled when an item is current, but no item is selected any more. It goes
    // by the selection, so pressing it twice cannot eat through the list.
    dialog.btnDelete->Click();
    EXPECT_EQ(Listed(dialog), row.remaining) << "a second Delete takes nothing that was not chosen";
  }
}

TEST(FrmProjectsPath, EditAndDeleteNeedACurrentItem) {
  ScriptedFormUser user;
  // Were Edit to open its dialog against expectation, this directory would appear in the list and
  // the check of Paths would fail too.
  const TSelectDirAnswer answer{.Typed = "/never"};
  TSelectDirSeen seen;
  AnswerSelectDir(user, answer, seen);
  TFrmProjectsPath dialog(nullptr, kWithoutSubDirs);
  // Filling the list makes no item current, so there are entries here and still nothing to edit or
  // delete.
  dialog.SetPaths("/p/a,/p/b");
  dialog.UpdateActions();
  EXPECT_FALSE(dialog.btnEdit->Enabled());
  EXPECT_FALSE(dialog.btnDelete->Enabled());
  EXPECT_TRUE(dialog.btnNew->Enabled());
  // Pressed anyway (a click of the program's), they do nothing.
  dialog.btnEdit->Click();
  dialog.btnDelete->Click();
  EXPECT_EQ(seen.Shows, 0);
  EXPECT_EQ(dialog.Paths(), "/p/a,/p/b");
  dialog.lbDirs->SetItemIndex(1);
  dialog.UpdateActions();
  EXPECT_TRUE(dialog.btnEdit->Enabled());
  EXPECT_TRUE(dialog.btnDelete->Enabled());
}

// What is typed at New's dialog, whether it is confirmed, and the whole list expected afterwards.
struct NewCase {
  const char* name;
  std::string typed;
  bool confirm;
  Entries after;
};

TEST(FrmProjectsPath, NewAppendsWhatWasConfirmed) {
  // The text is taken as it is: repeated and empty entries are kept, and the directories named
  // here need not exist.
  const NewCase cases[] = {
      {"a new directory", "/p/c", true, {"/p/a", "/p/b", "/p/c"}},
      {"one listed already is listed twice", "/p/a", true, {"/p/a", "/p/b", "/p/a"}},
      {"an empty box adds an empty entry", "", true, {"/p/a", "/p/b", ""}},
      {"Cancel adds nothing", "/p/c", false, {"/p/a", "/p/b"}},
  };
  for (const bool offersSubDirs : {false, true})
    for (const NewCase& row : cases) {
      SCOPED_TRACE(std::string(row.name) + (offersSubDirs ? ", sub-directories offered" : ""));
      ScriptedFormUser user;
      const TSelectDirAnswer answer{.Typed = row.typed, .Confirm = row.confirm};
      TSelectDirSeen seen;
      AnswerSelectDir(user, answer, seen);
      TFrmProjectsPath dialog(nullptr, offersSubDirs);
      dialog.SetPaths("/p/a,/p/b");
      dialog.lbDirs->SetItemIndex(1);
      dialog.btnNew->Click();
      EXPECT_EQ(seen.Shows, 1);
      EXPECT_EQ(seen.Shown, "");
      // Where the box is missing, the record's initial false stands, so one comparison covers both
      // settings.
      EXPECT_EQ(seen.CheckBoxEnabled, offersSubDirs);
      EXPECT_FALSE(seen.CheckBoxTicked);
      EXPECT_EQ(Listed(dialog), row.after);
      // The entry the user was on stays current.
      EXPECT_EQ(dialog.lbDirs->ItemIndex(), 1);
    }
}

TEST(FrmProjectsPath, EditReplacesTheCurrentEntryAndNeverAddsSubDirectories) {
  const TempFolder temp;
  // Gives the directory something below it. If Edit added sub-directories, the list would grow
  // past its three entries.
  fs::create_directories(fs::path(temp.Path()) / "sub");
  for (const bool offersSubDirs : {false, true})
    for (const bool confirm : {true, false}) {
      SCOPED_TRACE(std::string(confirm ? "OK" : "Cancel") + (offersSubDirs ? ", sub-directories offered" : ""));
      ScriptedFormUser user;
      // Asks for the tick in every case, but Edit's dialog has the box disabled or missing, so the
      // answer cannot set it.
      const TSelectDirAnswer answer{.Typed = temp.Path(), .SubDirs = true, .Confirm = confirm};
      TSelectDirSeen seen;
      AnswerSelectDir(user, answer, seen);
      TFrmProjectsPath dialog(nullptr, offersSubDirs);
      dialog.SetPaths("/p/a,/p/b,/p/c");
      dialog.lbDirs->SetItemIndex(1);
      dialog.btnEdit->Click();
      EXPECT_EQ(seen.Shown, "/p/b");
      EXPECT_FALSE(seen.CheckBoxEnabled);
      EXPECT_FALSE(seen.CheckBoxTicked);
      const Entries after = confirm ? Entries{"/p/a", temp.Path(), "/p/c"} : Entries{"/p/a", "/p/b", "/p/c"};
      EXPECT_EQ(Listed(dialog), after);
      EXPECT_EQ(dialog.lbDirs->ItemIndex(), 1);
    }
}

// The sub-directories of a tree, depth first, with the top level in the file system's order.
class SubDirs : public ::testing::Test {
protected:
  // The directory Elsewhere lies outside root and is reached only through the link b/out, so it
  // shows that links to new places are followed. The project file is there to show that plain
  // files are not listed.
  void SetUp() override {
    root = temp.Path() + "/Projects";
    fs::create_directories(root + "/a/c");
    fs::create_directories(root + "/b");
    fs::create_directories(root + "/.git/objects");
    fs::create_directories(temp.Path() + "/Elsewhere/x");
    fs::create_directory_symlink(root, root + "/a/c/up");             // a cycle
    fs::create_directory_symlink(root + "/b", root + "/b/self");      // a cycle of one
    fs::create_directory_symlink(temp.Path() + "/Elsewhere", root + "/b/out"); // new
    temp.Write("Projects/a/Project1.dpr", "program Project1;");
  }

  // Names in the order FindFirst lists the directories of folder.
  static Entries Order(const std::string& folder) {
    // FindFirst gives plain files along with the directories asked for, so the attribute is tested
    // for each result. Expected takes every name from here as it is, which means that a hidden
    // name must not come out of this search.
    Entries names;
    rtl::TSearchRec found;
    for (int r = rtl::FindFirst(folder + "/*.*", rtl::faDirectory, found); r == 0; r = rtl::FindNext(found))
      if ((found.Attr & rtl::faDirectory) != 0) names.push_back(found.Name);
    rtl::FindClose(found);
    return names;
  }

  // Only the top level is asked of the file system, whose order is not fixed. Below it, a and b
  // each lead to a single chain, so the order there is known. The links a/c/up and b/self are left
  // out because they lead back to directories already walked.
  Entries Expected() const {
    Entries expected;
    for (const std::string& top : Order(root)) {
      expected.push_back(root + "/" + top);
      if (top == "a") expected.push_back(root + "/a/c");
      if (top == "b") {
        expected.push_back(root + "/b/out");
        expected.push_back(root + "/b/out/x");
      }
    }
    return expected;
  }

  TempFolder temp;
  std::string root;
};

TEST_F(SubDirs, CollectedDepthFirstOncePastHiddenNamesAndLinkCycles) {
  rtl::TStringList list;
  // Collected directories have to be added behind what the list holds, so this entry must still be
  // first afterwards. The comparison therefore starts at index 1.
  list.Add("kept");
  TFrmProjectsPath::CollectSubDirs(root, list);
  Entries collected;
  for (int i = 1; i < list.Count(); ++i) collected.push_back(list[i]);
  EXPECT_EQ(list[0], "kept");
  EXPECT_EQ(collected, Expected());
  // A trailing slash changes nothing.
  rtl::TStringList again;
  TFrmProjectsPath::CollectSubDirs(root + "/", again);
  EXPECT_EQ(again.CommaText(), CommaList(Expected()));
}

// Where they are not offered, the answer's tick (the box is not there to take it) adds none.
TEST_F(SubDirs, NewWithTheBoxTickedAddsThemAfterTheDirectory) {
  for (const bool offersSubDirs : {false, true}) {
    SCOPED_TRACE(offersSubDirs ? "offered" : "not offered");
    ScriptedFormUser user;
    const TSelectDirAnswer answer{.Typed = root, .SubDirs = true};
    TSelectDirSeen seen;
    AnswerSelectDir(user, answer, seen);
    TFrmProjectsPath dialog(nullptr, offersSubDirs);
    dialog.SetPaths("/p/a");
    dialog.btnNew->Click();
    // The chosen directory itself comes first. CollectSubDirs lists what is below it and not the
    // directory, so it would be missing if New left it to the walk.
    Entries expected = {"/p/a", root};
    if (offersSubDirs)
      for (const std::string& sub : Expected()) expected.push_back(sub);
    EXPECT_EQ(Listed(dialog), expected);
    // The cursor has to be the default again once New is done, whether or not a walk took place.
    EXPECT_EQ(vcl::Screen().Cursor(), vcl::crDefault);
  }
}

TEST_F(SubDirs, ADirectoryThatIsNotThereAddsNothing) {
  // Both calls share one list, so a single count at the end covers the missing directory and the
  // empty name.
  rtl::TStringList list;
  TFrmProjectsPath::CollectSubDirs(root + "/gone", list);
  // No directory at all is not the root of the file system, which the walk would list whole.
  TFrmProjectsPath::CollectSubDirs("", list);
  EXPECT_EQ(list.Count(), 0) << list.CommaText();
}

// A directory the user may not read is listed (its parent names it) but adds nothing below
// it; the others are collected. Root reads everything, so as root the walk runs as nobody.
TEST_F(SubDirs, AnUnreadableDirectoryAddsNothing) {
  fs::create_directories(root + "/b/locked/inner");
  // The temporary folder may be closed to other users. The walk in the child runs as another user
  // and has to pass through it to reach the tree.
  ASSERT_EQ(::chmod(temp.Path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod((root + "/b/locked").c_str(), 0000), 0);
  // Gives the directory its rights back however the test is left, the early return included.
  // Otherwise an ordinary user could not remove the tree when the fixture is destroyed.
  struct Reopen {
    std::string path;
    ~Reopen() { ::chmod(path.c_str(), 0755); }
  } reopen{root + "/b/locked"};
  const auto walk = [&] {
    rtl::TStringList list;
    TFrmProjectsPath::CollectSubDirs(root, list);
    // With a comma at both ends, the first and last entries can be searched for like the others.
    // Searching for ",…/b/locked," then finds that entry alone and not the start of
    // …/b/locked/inner.
    const std::string all = "," + list.CommaText() + ",";
    const bool lockedListed = all.find("," + root + "/b/locked,") != std::string::npos;
    const bool innerListed = all.find("/b/locked/inner") != std::string::npos;
    const bool othersListed = all.find("," + root + "/a/c,") != std::string::npos;
    // The result is a number, not an EXPECT, because a failure recorded in the child process would
    // not reach the test in the parent.
    if (lockedListed && !innerListed && othersListed) return 0;
    std::fprintf(stderr, "collected: %s\n", list.CommaText().c_str());
    return 1;
  };
  if (::geteuid() != 0) {
    EXPECT_EQ(walk(), 0);
    return;
  }
  const std::string ended = RunInChild([&] {
    // The groups have to go before the user: after setuid the process is no longer root and may
    // not change them. Exit 3 tells a failed change of user apart from a failed walk, which is 1.
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) return 3;
    return walk();
  });
  EXPECT_EQ(ended, "exit 0") << "exit 1: the locked directory gave its contents or the others went missing";
}

// The dialog as it opens and with a list in it, for a look by eye.
TEST(FrmProjectsPath, Screenshot) {
  ScriptedFormUser user;
  QImage image;
  bool editEnabled = true;
  user.OnForm = [&](vcl::TForm& form) {
    auto& dialog = dynamic_cast<TFrmProjectsPath&>(form);
    dialog.lbDirs->SetItemIndex(1);
    // The buttons' state is brought up to date by hand, so that the picture shows Edit and Delete
    // as they are with a current item.
    dialog.UpdateActions();
    editEnabled = dialog.btnEdit->Enabled();
    // The picture has to be taken in here, while ShowModal has the dialog open; the result set
    // next then lets ShowModal return.
    image = form.Window()->grab().toImage();
    form.SetModalResult(vcl::mrCancel);
  };
  TFrmProjectsPath dialog(nullptr, kWithoutSubDirs);
  dialog.SetPaths("/home/me/Projects,\"/home/me/My Projects\",/home/me/Projects/Tools,/srv/shared/Packages");
  EXPECT_EQ(dialog.ShowModal(), vcl::mrCancel);
  EXPECT_TRUE(editEnabled);
  ASSERT_TRUE(QDir().mkpath(TOLVANE_SCREENSHOT_DIR));
  const QString file = QString(TOLVANE_SCREENSHOT_DIR) + "/FrmProjectsPath.png";
  EXPECT_TRUE(image.save(file)) << file.toStdString();
}

} // namespace
