/*
 * Builds small trees of project files in a temporary folder, runs the tool's find-project command
 * over them and compares the printed list. The folders come from the stored ProjectSearchPath or
 * from --paths, which takes its place for one run. In the plain listing an entry is a mark, the
 * file name, a tab and the full path, with a star as the mark of the selected entry; --json gives
 * the same as objects. Several tests run the command again after changing one setting or option
 * and compare the two outputs.
 */
#include "TempConfigHome.h"
#include "TempFolder.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class FindProjectCli : public ::testing::Test {
protected:
  // Makes the folders on the way, so a name may lie at any depth. The text is the same for each
  // extension: what is listed here turns on names and folders, not on contents.
  std::string Touch(const std::string& name) const {
    const fs::path path = fs::path(root.Path()) / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "program P;\nbegin\nend.\n";
    return path.string();
  }
  // Ends in a slash, so an expected path is this plus the file name.
  std::string Dir(const std::string& name) const { return root.Path() + "/" + name + "/"; }

  const TempConfigHome home;
  const TempFolder root;
};

TEST_F(FindProjectCli, ListsWhatTheSettingsFoldersHoldAndWhatTheListShowsForAQuery) {
  for (const char* name : {"top/App.dpr", "top/Group.bpg", "top/Unit1.pas", "top/sub/deep/Pack.dpk", "top/.git/Old.dpr",
                           "my projects/Apex.dpr"})
    Touch(name);
  // The list is separated by commas, and the folder with a blank in its name is quoted.
  ASSERT_EQ(RunTool({"config", "set", "ProjectSearchPath", Dir("top") + ",\"" + Dir("my projects") + "\""}).status, 0);
  // Taken after the setting is stored, so the comparison at the end sees only what the searches
  // did.
  const std::string hive = home.ReadHive();

  ToolResult r = RunTool({"find-project"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "  Apex.dpr\t" + Dir("my projects") + "Apex.dpr\n  App.dpr\t" + Dir("top") + "App.dpr\n  Group.bpg\t" +
                       Dir("top") + "Group.bpg\n  Pack.dpk\t" + Dir("top") + "sub/deep/Pack.dpk\n")
      << "every file found, the folders below the listed ones too, but no hidden one";

  r = RunTool({"--build", "60", "find-project"});
  EXPECT_EQ(r.out, "  Apex.dpr\t" + Dir("my projects") + "Apex.dpr\n  App.dpr\t" + Dir("top") + "App.dpr\n  Group.bpg\t" +
                       Dir("top") + "Group.bpg\n")
      << "the older build: the listed folders only";

  r = RunTool({"find-project", "ap"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Both names start with the query; the star goes to the first of them in the list.
  EXPECT_EQ(r.out, "* Apex.dpr\t" + Dir("my projects") + "Apex.dpr\n  App.dpr\t" + Dir("top") + "App.dpr\n");
  EXPECT_EQ(home.ReadHive(), hive) << "a search from the command line keeps nothing";
}

// Lazarus's projects, packages and groups after the add-in's three, unless the setting says not.
TEST_F(FindProjectCli, LazarusFilesAreFoundUnlessSwitchedOff) {
  for (const char* name : {"top/App.dpr", "top/laz/app.lpi", "top/laz/app.lpr", "top/laz/app.lps", "top/pkg/tools.lpk",
                           "top/all.lpg"})
    Touch(name);
  // The list is sorted by name without regard to case, whatever the kind of file or its folder:
  // all.lpg, App.dpr, app.lpi, tools.lpk. The .lpr and .lps files beside app.lpi are not listed.
  const std::string all = "  all.lpg\t" + Dir("top") + "all.lpg\n  App.dpr\t" + Dir("top") + "App.dpr\n  app.lpi\t" +
                          Dir("top") + "laz/app.lpi\n  tools.lpk\t" + Dir("top") + "pkg/tools.lpk\n";
  ToolResult r = RunTool({"find-project", "--paths", Dir("top")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, all);
  ASSERT_EQ(RunTool({"config", "set", "FindLazarusProjects", "0"}).status, 0);
  r = RunTool({"find-project", "--paths", Dir("top")});
  EXPECT_EQ(r.out, "  App.dpr\t" + Dir("top") + "App.dpr\n");
  ASSERT_EQ(RunTool({"config", "set", "FindLazarusProjects", "1"}).status, 0);
  EXPECT_EQ(RunTool({"find-project", "--paths", Dir("top")}).out, all);
  EXPECT_EQ(RunTool({"config", "set", "FindLazarusProjects", "no"}).status, 2) << "a whole number";
}

TEST_F(FindProjectCli, PathsInPlaceOfTheSettingAndJson) {
  Touch("stored/Stored.dpr");
  Touch("given/Given.dpk");
  ASSERT_EQ(RunTool({"config", "set", "ProjectSearchPath", Dir("stored")}).status, 0);
  // The two leading commas make empty entries and the last folder does not exist; both are passed
  // over without an error.
  ToolResult r = RunTool({"find-project", "g", "--paths", ",," + Dir("given") + ",/nonexistent/folder", "--json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "[\n  {\"name\":\"Given.dpk\",\"path\":\"" + Dir("given") + "Given.dpk\",\"selected\":true}\n]\n");

  r = RunTool({"find-project", "zzz", "--json", "--paths", Dir("given")});
  EXPECT_EQ(r.out, "[]\n");
}

// The threads the search reads on change nothing of what it finds, nor of its order; a number
// below 1 is refused, and the setting takes whole numbers.
TEST_F(FindProjectCli, ThreadsChangeNothingOfWhatIsFound) {
  // Spreads 40 files over seven folders, each file in a folder of its own: number 39 becomes
  // tree/d4/e39/P39.dpr, since 39 % 7 is 4.
  for (int i = 0; i < 40; ++i)
    Touch("tree/d" + std::to_string(i % 7) + "/e" + std::to_string(i) + "/P" + std::to_string(i) + ".dpr");
  const ToolResult one = RunTool({"find-project", "--paths", Dir("tree"), "--threads", "1"});
  EXPECT_EQ(one.status, 0) << one.err;
  // The later runs are compared with this one, so it must be shown to be complete first; equal but
  // empty lists would prove nothing.
  EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 40) << one.out;
  EXPECT_EQ(RunTool({"find-project", "--paths", Dir("tree"), "--threads", "6"}).out, one.out);
  ASSERT_EQ(RunTool({"config", "set", "SearchThreads", "3"}).status, 0);
  EXPECT_EQ(RunTool({"find-project", "--paths", Dir("tree")}).out, one.out);
  EXPECT_EQ(RunTool({"config", "set", "SearchThreads", "many"}).status, 2) << "a whole number";
  for (const char* threads : {"0", "-2", "x", ""}) {
    const ToolResult r = RunTool({"find-project", "--paths", Dir("tree"), "--threads", threads});
    EXPECT_EQ(r.status, 2) << threads;
    EXPECT_NE(r.err.find("--threads needs a whole number from 1"), std::string::npos) << r.err;
  }
  EXPECT_EQ(RunTool({"find-unit", "--library-path", Dir("tree"), "--threads", "0"}).status, 2);
}

// A relative folder, of --paths or of the setting, is taken from the current folder: each
// file is printed with its full path, as find-unit prints it.
TEST_F(FindProjectCli, RelativeFoldersFromTheCurrentOneGiveFullPaths) {
  Touch("top/App.dpr");
  Touch("top/sub/Pack.dpk");
  ASSERT_EQ(RunTool({"config", "set", "ProjectSearchPath", "./top/"}).status, 0);
  // The current folder belongs to the whole test process. It is put back before the first check,
  // and no ASSERT may stand between the two changes, since its early return would leave the later
  // tests in a folder that is about to go.
  const fs::path before = fs::current_path();
  fs::current_path(root.Path());
  const ToolResult fromPaths = RunTool({"find-project", "--paths", "top"});
  // The query leaves out App.dpr, which does not contain pa. The ./ of the setting must not show
  // in the printed path.
  const ToolResult fromSetting = RunTool({"find-project", "pa", "--json"});
  fs::current_path(before);
  EXPECT_EQ(fromPaths.status, 0) << fromPaths.err;
  EXPECT_EQ(fromPaths.out, "  App.dpr\t" + Dir("top") + "App.dpr\n  Pack.dpk\t" + Dir("top") + "sub/Pack.dpk\n");
  EXPECT_EQ(fromSetting.status, 0) << fromSetting.err;
  EXPECT_EQ(fromSetting.out,
            "[\n  {\"name\":\"Pack.dpk\",\"path\":\"" + Dir("top") + "sub/Pack.dpk\",\"selected\":true}\n]\n");
}

// A file name in Latin-1: each letter typed after the byte that is no UTF-8 narrows the list.
TEST_F(FindProjectCli, AQueryTypedOverANameThatIsNotUtf8) {
  // The byte F6 alone is not valid UTF-8. Jxrg.dpr differs from this name in that one byte, so it
  // would be listed too if the byte were dropped or matched loosely.
  const std::string file = Touch("top/J\xF6rg.dpr");
  Touch("top/Jxrg.dpr");
  for (const std::string query : {"j\xF6", "j\xF6r", "j\xF6rg.d"}) {
    SCOPED_TRACE(query);
    const ToolResult r = RunTool({"find-project", query, "--paths", Dir("top")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "* J\xF6rg.dpr\t" + file + "\n");
  }
}

TEST_F(FindProjectCli, ProblemsAreToldWithTheirStatus) {
  ToolResult r = RunTool({"find-project", "a", "b"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("unexpected operand 'b'"), std::string::npos) << r.err;

  // Valid JSON, but a number where the list of folders belongs: the command fails and names the
  // setting instead of searching nothing.
  home.WriteHive(R"({"Software":{"Corvale":{"Vantor":{"ProjectSearchPath":7}}}})");
  r = RunTool({"find-project"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ProjectSearchPath"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");

  // A hive that is no JSON holds no list to search; that is told, not taken as an empty one.
  home.WriteHive("{\"Software\": {");
  r = RunTool({"find-project"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(home.HiveFile()), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  // The broken hive must be left as it was, not replaced by a new one.
  EXPECT_EQ(home.ReadHive(), "{\"Software\": {");
  Touch("given/Given.dpr");
  r = RunTool({"find-project", "--paths", Dir("given")});
  EXPECT_EQ(r.status, 0) << "the setting is not read: " << r.err;
  EXPECT_EQ(r.out, "  Given.dpr\t" + Dir("given") + "Given.dpr\n");
}

} // namespace
