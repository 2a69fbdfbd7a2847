#include "ProjectTree.h"
#include "TempConfigHome.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

struct RefusedName {
  const char *build;
  const char *newFile;
  const char *says;
};

// A NEWFILE that no uses clause could name, or that is no unit source at all,
// is refused before any file changes.
TEST(RenameChecks, ANewFileThatCannotHoldTheUnitChangesNothing) {
  const TempConfigHome home;
  const RefusedName rows[] = {
      {"90", "Other.dfm", "NEWFILE must be a unit source file (.pas or .pp)"},
      {"90", "Other.dpr", "NEWFILE must be a unit source file (.pas or .pp)"},
      {"90", "Other.dcu", "NEWFILE must be a unit source file (.pas or .pp)"},
      {"90", "Other", "NEWFILE must be a unit source file (.pas or .pp)"},
      {"90", "Index.pas", "read as a keyword of its own"},
      {"90", "Name.pas", "read as a keyword of its own"},
      {"90", "Read.pas", "read as a keyword of its own"},
      {"90", "Int64.pas", "read as a keyword of its own"},
      {"90", "Message.pas", "read as a keyword of its own"},
      {"90", "Absolute.pas", "read as a keyword of its own"},
      {"90", "My.Index.pas", "read as a keyword of its own"},
      {"60", "My.Renamed.pas", "NEWFILE must be named after a unit"},
      {"90", "Begin.pas", "is a reserved word"},
  };
  for (const RefusedName &row : rows) {
    const ProjectTree tree;
    tree.WriteProject(1);
    tree.Write("Unit1.dfm", "object Form1: TForm1\nend\n");
    const auto before = tree.Snapshot();
    const ToolOutcome r =
        RunToolWith({"--build", row.build, "rename-unit", tree.Path("Unit1.pas"), tree.Path(row.newFile), "--yes"});
    EXPECT_EQ(r.Status, 2) << row.newFile << ": " << r.Err;
    EXPECT_NE(r.Err.find(row.says), std::string::npos) << row.newFile << ": " << r.Err;
    EXPECT_EQ(tree.Snapshot(), before) << row.newFile;
  }
}

// Without the one project whose references to correct, the rename would leave
// units naming a unit that is gone: nothing changes unless the rename alone is
// asked for.
TEST(RenameChecks, WithoutOneProjectInTheFolderNothingIsRenamed) {
  const TempConfigHome home;
  struct Row {
    const char *name;
    std::vector<const char *> projects;
  };
  const Row rows[] = {{"no project", {}}, {"two projects", {"App.dpr", "Other.dpr"}}};
  for (const Row &row : rows) {
    const ProjectTree tree;
    tree.WriteProject(1);
    if (row.projects.empty())
      std::filesystem::remove(tree.Path("App.dpr"));
    else
      tree.Write("Other.dpr", tree.Read("App.dpr"));
    const auto before = tree.Snapshot();
    ToolOutcome r = RunToolWith({"rename-unit", tree.Path("Unit1.pas"), tree.Path("Renamed.pas"), "--yes"});
    EXPECT_EQ(r.Status, 2) << row.name << ": " << r.Err;
    EXPECT_NE(r.Err.find("--no-references"), std::string::npos) << row.name << ": " << r.Err;
    EXPECT_EQ(tree.Snapshot(), before) << row.name;

    r = RunToolWith({"rename-unit", tree.Path("Unit1.pas"), tree.Path("Renamed.pas"), "--no-references"});
    EXPECT_EQ(r.Status, 0) << row.name << ": " << r.Err;
    EXPECT_EQ(r.Out, "") << row.name;
    EXPECT_TRUE(tree.Exists("Renamed.pas")) << row.name;
    EXPECT_FALSE(tree.Exists("Unit1.pas")) << row.name;
  }
}

// Asked for the rename alone in a folder with one project, the project still
// names the unit's new file: it never names a file that is gone.
TEST(RenameChecks, TheRenameAloneStillMovesTheProjectsEntry) {
  const TempConfigHome home;
  const ProjectTree tree;
  tree.WriteProject(1);
  const ToolOutcome r =
      RunToolWith({"rename-unit", tree.Path("Unit1.pas"), tree.Path("Renamed.pas"), "--no-references"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(tree.MissingModules("App.dpr").empty()) << tree.Read("App.dpr");
  EXPECT_NE(tree.Read("U0.pas").find("Unit1"), std::string::npos) << "no reference is corrected";
}

} // namespace

namespace {

// Settings that cannot be read are told; the rename needs none of them and is made.
TEST(RenameChecks, SettingsThatCannotBeReadAreTold) {
  const TempConfigHome home;
  std::filesystem::create_directories(home.HiveFile());
  const ProjectTree tree;
  tree.WriteProject(1);
  const ToolOutcome r = RunToolWith({"rename-unit", tree.Path("Unit1.pas"), tree.Path("Renamed.pas"), "--yes"});
  EXPECT_EQ(r.Status, 1) << r.Err;
  EXPECT_NE(r.Err.find(home.HiveFile()), std::string::npos) << r.Err;
  EXPECT_TRUE(tree.Exists("Renamed.pas"));
  EXPECT_TRUE(tree.MissingModules("App.dpr").empty());
}

// A project entry that leads to no unit file to read (one that is missing, a
// FIFO, a folder, a file the user may not read) is told as not corrected; the
// rest of the rename is done.
TEST(RenameChecks, AnEntryThatIsNoReadableUnitIsToldAndTheRestRenamed) {
  const TempConfigHome home;
  std::filesystem::permissions(home.Path(), std::filesystem::perms::all);
  const char *kinds[] = {"missing", "FIFO", "folder", "unreadable"};
  for (const std::string kind : kinds) {
    const ProjectTree tree;
    tree.WriteProject(1);
    std::string project = tree.Read("App.dpr");
    project.replace(project.find(";\n\nbegin"), 1, ",\n  Odd in 'Odd.pas';");
    tree.Write("App.dpr", project);
    if (kind == "FIFO") {
      ASSERT_EQ(::mkfifo(tree.Path("Odd.pas").c_str(), 0666), 0);
    }
    if (kind == "folder")
      std::filesystem::create_directory(tree.Path("Odd.pas"));
    if (kind == "unreadable")
      tree.Write("Odd.pas", ProjectTree::UnitText("Odd", {"Unit1"}));
    tree.OpenToAll({"Odd.pas"});
    if (kind == "unreadable")
      std::filesystem::permissions(tree.Path("Odd.pas"), std::filesystem::perms::none);
    ToolFaults faults;
    faults.AsOtherUser = true;
    faults.TimeLimit = 20;
    const ToolOutcome r =
        RunToolWith({"rename-unit", tree.Path("Unit1.pas"), tree.Path("Renamed.pas"), "--yes"}, faults);
    EXPECT_EQ(r.Status, 1) << kind << ": " << r.Err;
    EXPECT_NE(r.Out.find(tree.Path("Odd.pas") + ":0:0: Rename Unit: "), std::string::npos) << kind << ": " << r.Out;
    EXPECT_NE(r.Out.find("U0.pas:6:3: Rename Unit: Replaced Unit1 with Renamed"), std::string::npos) << kind;
    EXPECT_FALSE(tree.Exists("Unit1.pas")) << kind;
    EXPECT_NE(tree.Read("App.dpr").find("Renamed in 'Renamed.pas'"), std::string::npos) << kind;
  }
}

} // namespace
