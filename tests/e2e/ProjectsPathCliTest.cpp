/*
 * Runs the tool's projects-path command (list, add, remove) and compares its exit status, its two
 * output streams and the list it leaves in the settings. Every test first makes a TempConfigHome,
 * then calls the tool several times in a row; the stored ProjectSearchPath is what one call hands
 * on to the next. A call that succeeds gives status 0, a well-formed call that cannot be carried
 * out gives 1, and a usage error gives 2. Where nothing may change, the settings file itself is
 * looked at, not only the list.
 */
#include "ToolRunner.h"

#include "TempConfigHome.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Asks through config get instead of projects-path list, so that the stored form is seen: entries
// joined by commas, with quotes round one that has a space.
std::string Stored() { return RunTool({"config", "get", "ProjectSearchPath"}).out; }

// add and remove go through the dialog and store the list; list shows it.
TEST(ProjectsPathCli, AddListAndRemoveEditTheSetting) {
  const TempConfigHome home;
  const TempFolder temp;
  // The space in the name is what makes the stored entry quoted; list prints the same entry
  // without quotes on a line of its own.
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
  // A directory that is listed already is appended again, not merged: the list now has three
  // entries, and the remove below takes out both copies at once.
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
  // Entries are compared as plain text: against the stored /a, neither a closing slash nor another
  // letter case counts as the same directory.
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
  // A folder whose name begins with a dot has to be left out together with what lies below it: the
  // expected output names root, a and a/c, parents first, but neither .git nor .git/objects.
  fs::create_directories(temp.Path() + "/p/.git/objects");
  const std::string root = temp.Path() + "/p";
  ToolResult r = RunTool({"--build", "60", "projects-path", "add", root, "--sub-dirs"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, root + "\n" + root + "/a\n" + root + "/a/c\n");

  r = RunTool({"--build", "90", "projects-path", "add", root, "--sub-dirs"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--sub-dirs"), std::string::npos) << r.err;
  // The refused call added nothing: the three entries are those that the first call stored.
  EXPECT_EQ(RunTool({"projects-path", "list"}).out, root + "\n" + root + "/a\n" + root + "/a/c\n");
}

TEST(ProjectsPathCli, UsageErrors) {
  const TempConfigHome home;
  const std::pair<std::vector<std::string>, const char*> rows[] = {
      {{"projects-path"}, "expected list, add DIR or remove DIR; see 'tolvane projects-path --help'"},
      {{"projects-path", "frob"}, "unknown action 'frob'; expected list, add or remove"},
      {{"projects-path", "add"}, "'projects-path add' takes one DIR"},
      {{"projects-path", "add", ""}, "DIR must not be empty"},
      {{"projects-path", "add", "/a", "/b"}, "'projects-path add' takes one DIR"},
      {{"projects-path", "list", "/a"}, "'projects-path list' takes no operand"},
      {{"projects-path", "remove", "/a", "--sub-dirs"}, "--sub-dirs goes with 'projects-path add'"},
  };
  // Each message is searched for behind the "tolvane: " prefix, and more text may follow it.
  for (const auto& [call, message] : rows) {
    const ToolResult r = RunTool(call);
    EXPECT_EQ(r.status, 2) << call.size() << " " << r.err;
    EXPECT_NE(r.err.find(std::string("tolvane: ") + message), std::string::npos) << r.err;
  }
  // All the calls above ran in one home, so a single one that stored anything would have left a
  // file here.
  EXPECT_FALSE(home.HiveExists());
}

// A hive that is no JSON is neither shown as an empty list nor searched for DIR, and is left
// as it is.
TEST(ProjectsPathCli, SettingsThatCannotBeReadAreAnErrorAndKeepTheFile) {
  const TempConfigHome home;
  home.WriteHive("not json");
  for (const auto& call : std::vector<std::vector<std::string>>{
           {"projects-path", "list"}, {"projects-path", "add", "/a"}, {"projects-path", "remove", "/a"}}) {
    SCOPED_TRACE(call[1]);
    const ToolResult r = RunTool(call);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(home.HiveFile()), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(home.ReadHive(), "not json");
}

// Each change reads the list, edits it and stores it; changes made at once take turns, so
// none stores a list without another's entry.
TEST(ProjectsPathCli, AddsAtOnceKeepEveryEntry) {
  const TempConfigHome home;
  constexpr int kAdds = 12;
  // Sized before the threads start, so that no slot moves; each thread writes only its own, and
  // the results are read only after every join, which is why no lock is needed.
  std::vector<ToolResult> results(kAdds);
  std::vector<std::thread> tools;
  for (int i = 0; i < kAdds; ++i)
    tools.emplace_back([&results, i] {
      results[static_cast<std::size_t>(i)] = RunTool({"projects-path", "add", "/p/" + std::to_string(i)});
    });
  for (std::thread& tool : tools) tool.join();
  for (const ToolResult& r : results) EXPECT_EQ(r.status, 0) << r.err;

  const ToolResult listed = RunTool({"projects-path", "list"});
  // The order of the entries depends on which tool got its turn first, so the lines are compared
  // as a set.
  std::set<std::string> entries;
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);) entries.insert(line);
  std::set<std::string> expected;
  for (int i = 0; i < kAdds; ++i) expected.insert("/p/" + std::to_string(i));
  EXPECT_EQ(entries, expected) << listed.out;
}

} // namespace
