/*
 * Runs the tool's find-unit command, and add-unit with --find, over temporary source folders.
 * QUERY is treated as keys typed one after another into the IDE's dialog, so the tests check which
 * entries stay listed, which one is selected, and how builds 60 and 90 differ. Two tests measure
 * instead of comparing text alone: one the time a long query takes, the other the processor time
 * used while waiting. The add-unit tests write a small unit, run the command and read the file
 * back.
 */
#include "TempConfigHome.h"
#include "TempFolder.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class FindUnitCli : public ::testing::Test {
protected:
  // Overwrites a file that exists, which lets a test put the same unit back before each run.
  std::string Touch(const std::string& name, const std::string& text = "unit x;\n") const {
    const fs::path path = fs::path(root.Path()) / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    return path.string();
  }

  const TempConfigHome home;
  const TempFolder root;
};

TEST_F(FindUnitCli, PrintsWhatTheListShowsOnceTheQueryIsTyped) {
  for (const char* name : {"SysUtils.pas", "System.pas", "FileSys.pas", "Classes.pas", "notes.txt"})
    Touch(std::string("lib/") + name);
  const std::string lib = root.Path() + "/lib/";
  ToolResult r = RunTool({"find-unit", "sys", "--library-path", lib});
  EXPECT_EQ(r.status, 0) << r.err;
  // FileSys.pas is listed because it contains sys, but the star goes to the first name that starts
  // with it. The order ignores case: by plain byte values the U of SysUtils would come before the
  // t of System.
  EXPECT_EQ(r.out, "  FileSys.pas\t" + lib + "FileSys.pas\n* System.pas\t" + lib + "System.pas\n  SysUtils.pas\t" + lib +
                       "SysUtils.pas\n");

  r = RunTool({"find-unit", "--library-path", lib});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "  Classes.pas\t" + lib + "Classes.pas\n  FileSys.pas\t" + lib + "FileSys.pas\n  System.pas\t" + lib +
                       "System.pas\n  SysUtils.pas\t" + lib + "SysUtils.pas\n")
      << "without QUERY, everything found";
  EXPECT_FALSE(home.HiveExists()) << "a search from the command line keeps nothing";
}

TEST_F(FindUnitCli, TheBuildsDifferWhenOnlyAnInnerMatchExists) {
  Touch("lib/FileUtils.pas");
  Touch("lib/StrUtils.pas");
  const std::string lib = root.Path() + "/lib/";
  ToolResult r = RunTool({"--build", "90", "find-unit", "utils", "--library-path", lib});
  // No name starts with utils. Build 90 then selects the first entry, while build 60 below selects
  // none.
  EXPECT_EQ(r.out, "* FileUtils.pas\t" + lib + "FileUtils.pas\n  StrUtils.pas\t" + lib + "StrUtils.pas\n");
  r = RunTool({"--build", "60", "find-unit", "utils", "--library-path", lib});
  EXPECT_EQ(r.out, "  FileUtils.pas\t" + lib + "FileUtils.pas\n  StrUtils.pas\t" + lib + "StrUtils.pas\n");
}

TEST_F(FindUnitCli, TheProjectTheExtensionsAndJson) {
  Touch("app/Main.pas");
  Touch("app/Sh\"ared.inc");
  const std::string dpr = Touch("app/App.dpr", "program App;\nuses Main in 'Main.pas';\nbegin\nend.\n");
  const std::string app = root.Path() + "/app/";
  // No library path is given, and App.dpr does not name the .inc file, so that file is found
  // through the project's folder. Main.pas also contains an a, but its extension is not in the
  // list.
  ToolResult r = RunTool({"find-unit", "a", "--project", dpr, "--extensions", ".inc,.dpr", "--json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "[\n  {\"name\":\"App.dpr\",\"path\":\"" + app + "App.dpr\",\"selected\":true},\n  {\"name\":\"Sh\\\"ared.inc\","
                   "\"path\":\"" + app + "Sh\\\"ared.inc\",\"selected\":false}\n]\n");
  r = RunTool({"find-unit", "zzz", "--json", "--library-path", app});
  EXPECT_EQ(r.out, "[]\n");
}

// A file name may hold any byte but '/' and NUL; each entry stays one line of its fields.
TEST_F(FindUnitCli, ALineBreakOrTabInANameKeepsTheEntryOnOneLine) {
  const std::string lib = root.Path() + "/lib/";
  Touch("lib/new\nline.pas");
  Touch("lib/tab\tbed.pas");
  Touch("lib/back\\slash.pas");
  ToolResult r = RunTool({"find-unit", "--library-path", lib});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "  back\\slash.pas\t" + lib + "back\\slash.pas\n"
                   "  new\\nline.pas\t" + lib + "new\\nline.pas\n"
                   "  tab\\tbed.pas\t" + lib + "tab\\tbed.pas\n")
      << "a backslash stays as it is where nothing else is escaped";
  // With a backslash and a line break in one path, the backslash is doubled as well; otherwise a
  // reader could not tell a real backslash from one that starts an escape.
  fs::create_directories(root.Path() + "/odd\\\nlib");
  Touch("odd\\\nlib/A.pas");
  r = RunTool({"find-unit", "--library-path", root.Path() + "/odd\\\nlib/"});
  EXPECT_EQ(r.out, "  A.pas\t" + root.Path() + "/odd\\\\\\nlib/A.pas\n");
}

// The IDE runs without options it cannot read; what the search found is printed, and the
// command says that it was not the search of the stored options.
TEST_F(FindUnitCli, AHiveThatCannotBeReadIsToldAndFails) {
  Touch("lib/Alpha.pas");
  // The text stops after the path's closing quote, with the braces still open, so it is not valid
  // JSON.
  home.WriteHive(R"({"Software":{"Tolvane":{"IDE":{"Environment":{"LibraryPath":")" + root.Path() + "/lib\"");
  const ToolResult r = RunTool({"find-unit", "--library-path", root.Path() + "/lib"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("registry.json"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "  Alpha.pas\t" + root.Path() + "/lib/Alpha.pas\n");
}

// Once nothing is listed, no further key can list or complete anything: a long QUERY is
// typed in the time of a short one.
TEST_F(FindUnitCli, ALongQueryThatSoonMatchesNothingIsPrompt) {
  const std::string lib = root.Path() + "/lib/";
  Touch("lib/SysUtils.pas");
  Touch("lib/System.pas");
  struct Row {
    std::string query;
    std::string out;
  };
  // The first three queries lose their last match at the x, the second with almost 20,000 keys
  // still to come. The last row is the counterpart: the same files do give a result when the query
  // fits.
  const Row rows[] = {
      {"sysx", ""},
      {"sys" + std::string(20000, 'x'), ""},
      {"systemx.pas", ""},
      {"syst", "* System.pas\t" + lib + "System.pas\n"},
  };
  for (const Row& row : rows) {
    // The steady clock does not jump when the system time is set.
    const auto started = std::chrono::steady_clock::now();
    const ToolResult r = RunTool({"find-unit", row.query, "--library-path", lib});
    const auto spent = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(r.status, 0) << r.err;
    // Cut to 20 characters, so that a failure does not print the long query.
    EXPECT_EQ(r.out, row.out) << row.query.substr(0, 20);
    EXPECT_LT(spent, std::chrono::seconds(5)) << row.query.size() << " keys";
  }
}

// The command waits for its search asleep: over a search that keeps one processor busy, the
// program as a whole uses about one.
TEST_F(FindUnitCli, TheWaitForTheSearchSleeps) {
  const std::string lib = root.Path() + "/lib/";
  // At up to 208 bytes the names stay below the usual Linux limit of 255.
  for (int i = 0; i < 3000; ++i) Touch("lib/" + std::string(200, 'a') + std::to_string(i) + ".pas", "");
  // A mask that tries every position of each name: a long search that finds nothing.
  const std::string mask = "*" + std::string(100, 'a') + "b";
  // RUSAGE_CHILDREN adds up the children that have ended and been waited for, including those of
  // earlier tests in this process. Hence a reading before and one after, with the difference as
  // the cost of this run.
  rusage before{}, after{};
  ::getrusage(RUSAGE_CHILDREN, &before);
  const auto started = std::chrono::steady_clock::now();
  const ToolResult r = RunTool({"find-unit", "--library-path", lib, "--extensions", mask});
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ::getrusage(RUSAGE_CHILDREN, &after);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  // User and system time together, since a loop that keeps asking the system would show up mainly
  // in the second.
  const double cpu = seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
  // In a very short run, starting the process would outweigh the search and the ratio would mean
  // nothing.
  EXPECT_GT(wall, 0.2) << "the search is long enough to tell";
  // For a search of 2 seconds this allows 3 seconds of processor time; a waiting thread that spun
  // would bring the total to about 4.
  EXPECT_LT(cpu, 1.5 * wall) << "processor time " << cpu << " s over " << wall << " s";
}

TEST_F(FindUnitCli, TheStoredEnvironmentAndRelativeFoldersFromTheCurrentOne) {
  Touch("lib/Alpha.pas");
  ASSERT_EQ(RunTool({"env", "set", "LibraryPath", root.Path() + "/lib"}).status, 0);
  ToolResult r = RunTool({"find-unit", "alpha"});
  EXPECT_EQ(r.out, "* Alpha.pas\t" + root.Path() + "/lib/Alpha.pas\n") << r.err;

  const fs::path before = fs::current_path();
  // Restored right after the run and before any check, because the current folder is shared by the
  // whole test process.
  fs::current_path(root.Path());
  r = RunTool({"find-unit", "alpha", "--library-path", "lib"});
  fs::current_path(before);
  EXPECT_EQ(r.out, "* Alpha.pas\t" + root.Path() + "/lib/Alpha.pas\n") << r.err;
}

TEST_F(FindUnitCli, ProblemsAreToldWithTheirStatus) {
  struct Row {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const Row rows[] = {
      {{"find-unit", "a", "b"}, 2, "unexpected operand 'b'"},
      {{"find-unit", "--project", "x.pas"}, 2, "--project takes a .dpr, .dpk, .bpg, .lpi, .lpk or .lpg file"},
      {{"find-unit", "--project", "/nonexistent/App.dpr"}, 2, "App.dpr"},
  };
  for (const Row& row : rows) {
    const ToolResult r = RunTool(row.args);
    EXPECT_EQ(r.status, row.status) << row.says << ": " << r.err;
    EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
  }
  // A number where the list of extensions belongs makes the search itself fail, which gives 1 and
  // not the 2 of a usage mistake.
  home.WriteHive(R"({"Software":{"Corvale":{"Vantor":{"FindExtensions":7}}}})");
  const ToolResult r = RunTool({"find-unit", "a"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Find Unit Thread: "), std::string::npos) << r.err;
}

// The same text as InterfaceUses("Classes"). The two must be changed together, or the row that
// expects nothing to be added would fail.
constexpr const char* kUnit1 = "unit Unit1;\n\ninterface\n\nuses\n  Classes;\n\nimplementation\n\nend.\n";

std::string InterfaceUses(const std::string& list) {
  return "unit Unit1;\n\ninterface\n\nuses\n  " + list + ";\n\nimplementation\n\nend.\n";
}

std::string Read(const std::string& file) {
  std::ifstream in(file);
  // Stream buffer iterators copy each byte, blanks and line breaks included, so the comparison is
  // exact.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(FindUnitCli, AddUnitFindAddsWhatTheAddUnitDialogGivesBack) {
  Touch("lib/SysUtils.pas");
  Touch("lib/StrUtils.dcu");
  const std::string lib = root.Path() + "/lib";
  struct Row {
    const char* name;
    std::vector<std::string> typed;
    int build;
    int status;
    std::string list;
    std::string err;
  };
  // A name that no search found is added as typed, and that is told: it may be mistyped.
  const Row rows[] = {
      {"completed to a unit found", {"sysu"}, 90, 0, "Classes, SysUtils", ""},
      {"found nowhere: as typed", {"Contnrs"}, 90, 1, "Classes, Contnrs",
       "tolvane: nothing found for 'Contnrs'; added as typed\n"},
      {"a dotted name keeps its last part", {"System.Contnrs"}, 90, 1, "Classes, System.Contnrs",
       "tolvane: nothing found for 'System.Contnrs'; added as typed\n"},
      {"inside names only, newer build: the first listed", {"utils"}, 90, 0, "Classes, StrUtils", ""},
      {"inside names only, older build: as typed", {"utils"}, 60, 1, "Classes, utils",
       "tolvane: nothing found for 'utils'; added as typed\n"},
      {"a file name as typed loses its extension", {"Contnrs.pas", "sysu"}, 90, 1, "Classes, Contnrs, SysUtils",
       "tolvane: nothing found for 'Contnrs.pas'; added as typed\n"},
      {"used already: nothing is added, so nothing is told as added", {"classes"}, 90, 1, "Classes",
       "tolvane: classes is already used in this unit\n"},
      {"blanks: OK stays disabled, the others are added", {"  ", "sysu"}, 90, 1, "Classes, SysUtils",
       "tolvane: nothing to add for '  ': the Add Unit dialog's OK stays disabled\n"},
  };
  for (const Row& row : rows) {
    // Written anew for each row, because the run before may have changed it.
    const std::string file = Touch("Unit1.pas", kUnit1);
    std::vector<std::string> args = {"--build", std::to_string(row.build), "add-unit", "--find", file};
    args.insert(args.end(), row.typed.begin(), row.typed.end());
    args.insert(args.end(), {"--library-path", lib});
    const ToolResult r = RunTool(args);
    EXPECT_EQ(r.status, row.status) << row.name << ": " << r.err;
    // Compared whole and not searched, so an extra message fails the row too.
    EXPECT_EQ(r.err, row.err) << row.name;
    EXPECT_EQ(Read(file), InterfaceUses(row.list)) << row.name;
  }
  const ToolResult r = RunTool({"add-unit", Touch("Unit1.pas", kUnit1), "SysUtils", "--library-path", lib});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--library-path goes with --find"), std::string::npos) << r.err;

  // The unit itself is passed as the project. The refusal must come before anything is written,
  // which the last check confirms.
  const std::string file = Touch("Unit1.pas", kUnit1);
  const ToolResult notAProject = RunTool({"add-unit", "--find", file, "SysUtils", "--project", file});
  EXPECT_EQ(notAProject.status, 2) << notAProject.err;
  EXPECT_NE(notAProject.err.find("--project takes a .dpr, .dpk, .bpg, .lpi, .lpk or .lpg file"), std::string::npos) << notAProject.err;
  EXPECT_EQ(Read(file), kUnit1);
}

// Every UNIT is completed from one search: a search that fails (the IDE's library key holds
// a number where its path belongs) is told once however many UNITs there are.
TEST_F(FindUnitCli, AddUnitFindSearchesOnceForEveryUnit) {
  home.WriteHive(R"({"Software":{"Borland":{"BDS":{"3.0":{"Library":{"Search Path":5}}}}}})");
  const std::string file = Touch("Unit1.pas", kUnit1);
  const ToolResult r =
      RunTool({"--build", "90", "add-unit", "--find", file, "Alpha", "Beta", "Gamma", "--library-path", root.Path()});
  EXPECT_EQ(r.status, 1);
  std::size_t told = 0;
  // Counts the places where the prefix occurs; going on from one past the last match keeps it from
  // being found again.
  for (std::size_t at = r.err.find("Find Unit Thread: "); at != std::string::npos;
       at = r.err.find("Find Unit Thread: ", at + 1))
    ++told;
  EXPECT_EQ(told, 1u) << r.err;
  // The failed search does not stop the command: the three names are added as typed.
  EXPECT_EQ(Read(file), InterfaceUses("Classes, Alpha, Beta, Gamma"));
}

// Each key of QUERY filters the list as in the dialog, also the one that types the very
// letter the completion added.
TEST_F(FindUnitCli, TheLastKeyFiltersAsInTheDialog) {
  Touch("lib/System.pas");
  Touch("lib/MySystem.pax");
  const std::string lib = root.Path() + "/lib/";
  // Up to system.pa both files match, since MySystem.pax contains that text. The final s has to
  // drop it, even though completing to System.pas had already put that letter there; skipping the
  // key as already typed would leave two entries.
  const ToolResult r = RunTool({"find-unit", "system.pas", "--library-path", lib, "--extensions", ".pas,.pax"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "* System.pas\t" + lib + "System.pas\n");
}

} // namespace
