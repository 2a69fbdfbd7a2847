#include "ProjectTree.h"
#include "TempConfigHome.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr long kLimit = 16 * 1024;
constexpr std::size_t kPastTheLimit = 24 * 1024;

// A write that fails stops the rename and takes it back: every file is as it
// was, the new unit is gone, and no correction is printed as made.
TEST(FailedWrites, AProjectThatCannotBeWrittenTakesTheRenameBack) {
  const TempConfigHome home;
  const ProjectTree tree;
  tree.WriteProject(2, kPastTheLimit);
  const auto before = tree.Snapshot();
  const ToolOutcome r = RunToolWith({"rename-unit", tree.Path("Unit1.pas"), tree.Path("Renamed.pas"), "--yes"},
                                    {.FileSizeLimit = kLimit});
  EXPECT_EQ(r.Status, 3) << r.Err;
  EXPECT_NE(r.Err.find("App.dpr"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("the rename is taken back"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(tree.Snapshot(), before);
}

// The project and the first units are saved before a large unit fails: they are
// written back as they were.
TEST(FailedWrites, AUnitThatFailsAfterOthersWereSavedPutsThemBack) {
  const TempConfigHome home;
  const ProjectTree tree;
  tree.WriteProject(3);
  tree.Write("U2.pas", ProjectTree::UnitText("U2", {"Unit1"}, kPastTheLimit));
  const auto before = tree.Snapshot();
  const ToolOutcome r = RunToolWith({"rename-unit", tree.Path("Unit1.pas"), tree.Path("Renamed.pas"), "--yes"},
                                    {.FileSizeLimit = kLimit});
  EXPECT_EQ(r.Status, 3) << r.Err;
  EXPECT_NE(r.Err.find("U2.pas"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("the rename is taken back"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(tree.Snapshot(), before);
}

// Under a file-size limit as a shell sets it, the first write past the limit sends the
// signal that ends a process by default, in the middle of a write: the tool fails the write
// as on a full disk instead, so that every file is as it was and none of its own is left.
// The unit is written in place (it has a second link) after a backup copy within the limit;
// the settings and the rename's files are replaced.
TEST(FailedWrites, AFileSizeLimitThatSignalsFailsTheWriteAndLeavesEveryFileAsItWas) {
  const TempConfigHome home;
  const ProjectTree tree;
  tree.WriteProject(2, kPastTheLimit);
  const std::string linked = ProjectTree::UnitText("Linked", {}, kLimit - 200);
  ASSERT_LT(linked.size(), static_cast<std::size_t>(kLimit)) << "the backup copy fits";
  tree.Write("lib/Linked.pas", linked);
  fs::create_hard_link(tree.Path("lib/Linked.pas"), tree.Path("lib/Other.pas"));
  home.WriteHive("{\"Other\": {\"Pad\": \"" + std::string(kLimit - 100, 'x') + "\"}}\n");
  const std::string hive = home.ReadHive();
  const auto before = tree.Snapshot();
  struct Call {
    std::vector<std::string> args;
    int status;
  };
  const Call calls[] = {
      {{"add-unit", tree.Path("lib/Linked.pas"), "FirstAddedUnit", "SecondAddedUnit", "ThirdAddedUnit",
        "FourthAddedUnit", "FifthAddedUnit", "SixthAddedUnit", "SeventhAddedUnit", "EighthAddedUnit"},
       3},
      {{"env", "set", "LibraryPath", std::string(400, 'p')}, 1},
      {{"rename-unit", tree.Path("Unit1.pas"), tree.Path("Renamed.pas"), "--yes"}, 3},
  };
  for (const Call &call : calls) {
    SCOPED_TRACE(call.args[0]);
    const ToolOutcome r = RunToolWith(call.args, {.FileSizeLimit = kLimit, .FileSizeSignal = true});
    EXPECT_EQ(r.Status, call.status) << r.Err;
    EXPECT_TRUE(tree.Snapshot() == before) << "a file changed or was left";
    EXPECT_TRUE(tree.Read("lib/Other.pas") == linked);
    EXPECT_TRUE(home.ReadHive() == hive) << "the settings changed";
    for (const auto &entry : fs::directory_iterator(fs::path(home.HiveFile()).parent_path()))
      EXPECT_NE(entry.path().filename().string().rfind(".tlv", 0), 0u) << entry.path();
  }
}

// An old file that cannot be deleted (its folder is not writable) is told, and
// the rename says it did not end as it should; the project names the new unit.
TEST(FailedWrites, AnOldFileThatCannotBeDeletedIsTold) {
  const TempConfigHome home;
  const ProjectTree tree;
  tree.Write("lib/Unit1.pas", ProjectTree::UnitText("Unit1", {}));
  tree.Write("U0.pas", ProjectTree::UnitText("U0", {"Unit1"}));
  tree.Write("App.dpr", "program App;\n\nuses\n  Unit1 in 'lib/Unit1.pas',\n  "
                        "U0 in 'U0.pas';\n\nbegin\nend.\n");
  tree.OpenToAll();
  fs::permissions(home.Path(), fs::perms::all);
  fs::permissions(tree.Path("lib"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const ToolOutcome r = RunToolWith(
      {"rename-unit", tree.Path("lib/Unit1.pas"), tree.Path("Renamed.pas"), "--project", tree.Path("App.dpr"), "--yes"},
      ToolFaults{std::nullopt, true});
  fs::permissions(tree.Path("lib"), fs::perms::all);
  EXPECT_EQ(r.Status, 1) << r.Err;
  EXPECT_NE(r.Out.find(tree.Path("lib/Unit1.pas") + ":0:0: Rename Unit: Cannot delete"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("U0.pas:6:3: Rename Unit: Replaced Unit1 with Renamed"), std::string::npos) << r.Out;
  EXPECT_TRUE(tree.Exists("lib/Unit1.pas"));
  EXPECT_TRUE(tree.MissingModules("App.dpr").empty()) << tree.Read("App.dpr");
}

} // namespace

namespace {

// A take-back that cannot write a unit back (its old text, longer than the
// corrected one, passes the limit) leaves that unit naming the new unit: the new
// unit stays, so that no file names a unit that is gone, and that is told. The
// corrections are staged together, so the failure must come once some are in
// place: U1 has a second link and is written in place at its turn, after U0.
TEST(FailedWrites, ANewUnitThatACorrectionStillNamesIsKept) {
  const TempConfigHome home;
  const ProjectTree tree;
  tree.WriteProject(2);
  tree.Write("U0.pas", ProjectTree::UnitText("U0", {"Unit1"}, kPastTheLimit));
  tree.Write("U1.pas", ProjectTree::UnitText("U1", {"Unit1"}, 2 * kPastTheLimit));
  fs::create_directory(tree.Path("links"));
  fs::create_hard_link(tree.Path("U1.pas"), tree.Path("links/U1.txt"));
  // U0 corrected (Unit1 twice as R) is 8 bytes shorter: it fits, its old text
  // does not.
  const long limit = static_cast<long>(tree.Read("U0.pas").size()) - 1;
  const ToolOutcome r =
      RunToolWith({"rename-unit", tree.Path("Unit1.pas"), tree.Path("R.pas"), "--yes"}, {.FileSizeLimit = limit});
  EXPECT_EQ(r.Status, 3) << r.Err;
  EXPECT_NE(r.Err.find("the rename could not be taken back entirely"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find(tree.Path("U0.pas")), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find(tree.Path("R.pas") + " is kept"), std::string::npos) << r.Err;
  EXPECT_NE(tree.Read("U0.pas").find("uses\n  R;"), std::string::npos);
  EXPECT_TRUE(tree.Exists("R.pas"));
  EXPECT_TRUE(tree.Exists("Unit1.pas"));
  EXPECT_TRUE(tree.MissingModules("App.dpr").empty()) << tree.Read("App.dpr");
  EXPECT_NE(r.Out.find("U0.pas:6:3: Rename Unit: Replaced Unit1 with R"), std::string::npos) << r.Out;
  for (const auto &[name, bytes] : tree.Snapshot())
    EXPECT_EQ(fs::path(name).filename().string().rfind(".tlv", 0), std::string::npos) << name << " is left";
}


#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Memory that runs out part way through the corrections, under address spaces from too
// small to start the tool to enough for the whole rename: it is done whole or taken back,
// never left with some units corrected and the old unit gone.
TEST(FailedWrites, MemoryThatRunsOutTakesTheRenameBackWhole) {
  const TempConfigHome home;
  bool renamed = false, takenBack = false;
  for (long mebibytes = 40; mebibytes <= 160 && !renamed; mebibytes += 3) {
    SCOPED_TRACE(std::to_string(mebibytes) + " MiB");
    const ProjectTree tree;
    tree.WriteProject(300);
    const auto before = tree.Snapshot();
    const ToolOutcome r = RunToolWith({"rename-unit", tree.Path("Unit1.pas"), tree.Path("Renamed.pas"), "--yes"},
                                      {.AddressSpaceLimit = mebibytes << 20});
    ASSERT_LT(r.Status, 128) << r.Err;
    if (r.Status == 0) {
      renamed = true;
      EXPECT_FALSE(tree.Exists("Unit1.pas"));
      continue;
    }
    EXPECT_EQ(tree.Snapshot(), before) << r.Err;
    takenBack = takenBack || r.Err.find("the rename is taken back") != std::string::npos;
  }
  EXPECT_TRUE(renamed);
  EXPECT_TRUE(takenBack) << "no limit met the rename part way";
}
#endif

} // namespace
