/*
 * Drives the projects-path command and checks the ProjectSearchPath setting it edits, both through
 * the tool's own output and through the stored settings file. A successful add or remove prints
 * the resulting list, one directory to a line. Calls that fail must leave the stored setting as it
 * was, whether the fault lies in the arguments (status 2) or in the entry or the file (status 1).
 */
#include "ToolRunner.h"

#include "TempConfigHome.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads the setting through the config command, so the stored form is checked apart from what
// projects-path prints.
std::string Stored() { return RunTool({"config", "get", "ProjectSearchPath"}).out; }

// add and remove go through the dialog and store the list; list shows it.
TEST(ProjectsPathCli, AddListAndRemoveEditTheSetting) {
  const TempConfigHome home;
  const TempFolder temp;
  // The space makes the stored form need quotes, which the printed list must not show.
  const std::string spaced = temp.Path() + "/My Projects";
  fs::create_directories(spaced);
  ToolResult r = RunTool({"projects-path", "list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");

  r = RunTool({"projects-path", "add", spaced});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, spaced + "\n");
  r = RunTool({"projects-path", "add", "/srv/shared"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Adding a listed directory again succeeds and keeps both entries in order; the removal below
  // relies on there being two.
  r = RunTool({"projects-path", "add", spaced});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Stored(), "\"" + spaced + "\",/srv/shared,\"" + spaced + "\"\n");
  EXPECT_EQ(RunTool({"projects-path", "list"}).out, spaced + "\n/srv/shared\n" + spaced + "\n");

  // Every entry spelled as DIR goes.
  r = RunTool({"projects-path", "remove", spaced});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "/srv/shared\n");
  EXPECT_EQ(Stored(), "/srv/shared\n");
}

TEST(ProjectsPathCli, RemovingADirectoryThatIsNotListedChangesNothing) {
  const TempConfigHome home;
  ASSERT_EQ(RunTool({"config", "set", "ProjectSearchPath", "/a,/b"}).status, 0);
  const std::string hive = home.ReadHive();
  // Entries are compared as text: neither a trailing slash nor another letter case makes these
  // match /a.
  for (const char* missing : {"/c", "/a/", "/A"}) {
    const ToolResult r = RunTool({"projects-path", "remove", missing});
    EXPECT_EQ(r.status, 1) << missing;
    EXPECT_NE(r.err.find("not in ProjectSearchPath"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(home.ReadHive(), hive);
}

// The check box is the build's that offers it; in the other, --sub-dirs is a usage error.
TEST(ProjectsPathCli, SubDirsAddsTheTreeInTheBuildThatOffersIt) {
  const TempConfigHome home;
  const TempFolder temp;
  fs::create_directories(temp.Path() + "/p/a/c");
  // Neither .git nor the folder below it may appear in the list, while the nested a/c must.
  fs::create_directories(temp.Path() + "/p/.git/objects");
  const std::string root = temp.Path() + "/p";
  ToolResult r = RunTool({"--build", "60", "projects-path", "add", root, "--sub-dirs"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, root + "\n" + root + "/a\n" + root + "/a/c\n");

  r = RunTool({"--build", "90", "projects-path", "add", root, "--sub-dirs"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--sub-dirs"), std::string::npos) << r.err;
  // The refused call added nothing, not even the root without its tree. This run names no build
  // and still lists what the run with build 60 stored.
  EXPECT_EQ(RunTool({"projects-path", "list"}).out, root + "\n" + root + "/a\n" + root + "/a/c\n");
}

TEST(ProjectsPathCli, UsageErrors) {
  const TempConfigHome home;
  // Besides absent, empty and surplus operands, the last row shows that --sub-dirs belongs to add
  // and is refused for remove.
  const std::vector<std::vector<std::string>> calls = {
      {"projects-path"},
      {"projects-path", "frob"},
      {"projects-path", "add"},
      {"projects-path", "add", ""},
      {"projects-path", "add", "/a", "/b"},
      {"projects-path", "list", "/a"},
      {"projects-path", "remove", "/a", "--sub-dirs"},
  };
  for (const auto& call : calls) {
    const ToolResult r = RunTool(call);
    EXPECT_EQ(r.status, 2) << call.size() << " " << r.err;
  }
  // None of the calls may even create the settings file.
  EXPECT_FALSE(home.HiveExists());
}

TEST(ProjectsPathCli, AnUnwritableSettingIsAnErrorAndKeepsTheFile) {
  const TempConfigHome home;
  // Text that cannot be parsed must stop the add before it writes, or the new list would replace
  // whatever the file held.
  home.WriteHive("not json");
  const ToolResult r = RunTool({"projects-path", "add", "/a"});
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(r.err.empty());
  EXPECT_EQ(home.ReadHive(), "not json");
}

// A file that cannot be read is no empty list: each action names the file.
TEST(ProjectsPathCli, AnUnreadableSettingIsAnErrorNotAnEmptyList) {
  const TempConfigHome home;
  home.WriteHive("{\"Software\":{");
  // The first element spells out its type because the element type of the braced list cannot be
  // deduced from nested braces alone.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"projects-path", "list"}, {"projects-path", "remove", "/a"}}) {
    SCOPED_TRACE(args[1]);
    const ToolResult r = RunTool(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("registry.json"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(home.ReadHive(), "{\"Software\":{");
}

} // namespace
