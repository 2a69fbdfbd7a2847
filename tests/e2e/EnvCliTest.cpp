/*
 * Runs the tool's env command, which lists, gets and sets three options, and checks both output
 * streams, the exit status and the stored hive. Tests that need a compiler put a shell script in
 * its place through FPC and an fpc.cfg in a temporary home, so the derived path defaults are known
 * in advance. One test follows a stored margin into add-unit. The statuses told apart are 0 for
 * success, 1 for a problem met with stored or derived values, and 2 for a mistake on the command
 * line.
 */
#include "TempConfigHome.h"
#include "TempHome.h"
#include "TextFixtures.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The members go into the JSON unescaped, so the caller passes ready name and value pairs; the
// five closing braces match the five opened here.
std::string HiveWithEnvironment(const std::string& members) {
  return R"({"Software":{"Tolvane":{"IDE":{"Environment":{)" + members + "}}}}}";
}

TEST(EnvCli, SetGetAndListTheOptionsWhateverTheCaseOfTheirNames) {
  const TempConfigHome home;
  ToolResult r = RunTool({"env", "list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "LibraryPath= (default: no tolvane-tests-ask-no-fpc on PATH)\nBrowsingPath= (default: no tolvane-tests-ask-no-fpc on PATH)\nRightMargin=80 (default)\n");
  // Listing defaults must not create the store as a side effect.
  EXPECT_FALSE(home.HiveExists());

  r = RunTool({"env", "get", "rightmargin"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "80\n");
  EXPECT_NE(r.err.find("RightMargin is not set; this is its default"), std::string::npos) << r.err;

  EXPECT_EQ(RunTool({"env", "set", "librarypath", "/opt/lib;/home/a b/lib"}).status, 0);
  // 1024 is the largest margin accepted; 1025 is refused in the test of mistakes below.
  EXPECT_EQ(RunTool({"env", "set", "RIGHTMARGIN", "1024"}).status, 0);
  r = RunTool({"env", "get", "LibraryPath"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "/opt/lib;/home/a b/lib\n");
  EXPECT_EQ(r.err, "");
  r = RunTool({"env", "list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "LibraryPath=/opt/lib;/home/a b/lib\nBrowsingPath= (default: no tolvane-tests-ask-no-fpc on PATH)\nRightMargin=1024\n");
  // Stored as the host spells the names, the margin as an integer.
  EXPECT_NE(home.ReadHive().find("\"RightMargin\": 1024"), std::string::npos) << home.ReadHive();
  EXPECT_NE(home.ReadHive().find("\"LibraryPath\": "), std::string::npos) << home.ReadHive();
}

// A line break that another program stored is shown escaped, so that a listing keeps a
// line for each option.
TEST(EnvCli, AStoredLineBreakIsShownEscaped) {
  const TempConfigHome home;
  // In the raw string the backslashes reach the JSON, which decodes them to C:\src, a line break
  // and RightMargin=3. Printed as it is, the value would add a false RightMargin line to the
  // listing. The expected output writes the break as \n and doubles the backslash already there,
  // so the two can be told apart.
  home.WriteHive(HiveWithEnvironment(R"("BrowsingPath":"C:\\src\nRightMargin=3")"));
  const ToolResult r = RunTool({"env", "list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "LibraryPath= (default: no tolvane-tests-ask-no-fpc on PATH)\nBrowsingPath=C:\\\\src\\nRightMargin=3\nRightMargin=80 (default)\n");
}

// A stand-in for fpc that tells its version and target and counts how often it is asked.
std::string FakeCompiler(const TempHome& home) {
  // The script has the folder's path written into it and adds one line to the file asked at each
  // run, which TimesAsked counts.
  const std::string file = home.Write("bin/fpc", "#!/bin/sh\necho asked >> \"" + home.Path() +
                                                    "/asked\"\necho '9.8.7 9.8.7-1 x86_64 linux'\n");
  // Without the execute permission the script could not be started as a compiler.
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  return file;
}

int TimesAsked(const TempHome& home) {
  // If the compiler was not asked, the file does not exist, the first getline fails and the count
  // is 0.
  std::ifstream in(home.Path() + "/asked");
  int times = 0;
  for (std::string line; std::getline(in, line);) ++times;
  return times;
}

TEST(EnvCli, ThePathsDefaultToTheCompilersAndSayWhereTheyCameFrom) {
  const TempConfigHome config;
  const TempHome home;
  const ScopedEnvironment compiler("FPC", FakeCompiler(home));
  const ScopedEnvironment noConfigPath("PPC_CONFIG_PATH", std::nullopt);
  std::filesystem::create_directories(home.Path() + "/units/x86_64-linux");
  const std::string cfg = home.Write(".fpc.cfg", "-Fu~/units/$fpctarget\n#IFDEF CPUX86_64\n-Fu~/units/*\n#ELSE\n"
                                                 "-Fu~/never\n#ENDIF\n-Fu~/missing\n-Fu~/odd/$fpcbogus\n");

  // Commands that do not read the paths' defaults do not ask the compiler.
  EXPECT_EQ(RunTool({"env", "get", "RightMargin"}).status, 0);
  const std::string unit = home.Write("U.pas", "unit U;\ninterface\nimplementation\nend.\n");
  // Both paths are given, the browsing path as empty, so neither default is needed.
  EXPECT_EQ(RunTool({"find-unit", "--library-path", home.Path(), "--browsing-path", "", "u"}).status, 0);
  EXPECT_EQ(RunTool({"add-unit", unit, "SysUtils"}).status, 0);
  EXPECT_EQ(TimesAsked(home), 0);

  const std::string origin = "the unit path of " + cfg + ", fpc 9.8.7 for x86_64-linux";
  // The folder of the later -Fu line comes first, and the star is kept rather than expanded.
  const std::string unitPath = home.Path() + "/units/*;" + home.Path() + "/units/x86_64-linux";
  ToolResult r = RunTool({"env", "list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "LibraryPath=" + unitPath + " (default: " + origin +
                       ")\nBrowsingPath= (default: no sources of fpc 9.8.7 for x86_64-linux in /usr/share/fpcsrc)\n"
                       "RightMargin=80 (default)\n");
  EXPECT_EQ(r.err, "tolvane: " + cfg +
                       ":8: -Fu~/odd/$fpcbogus: the macro $fpcbogus has no value for x86_64-linux; left out of the "
                       "LibraryPath default\n");
  // Two path defaults were worked out in that run, yet the compiler was started once.
  EXPECT_EQ(TimesAsked(home), 1);

  r = RunTool({"env", "get", "librarypath"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Standard output holds the value alone; where it came from goes to standard error.
  EXPECT_EQ(r.out, unitPath + "\n");
  EXPECT_NE(r.err.find("LibraryPath is not set; this is its default, " + origin + "\n"), std::string::npos) << r.err;

  // A stored value is taken as it is, and where it came from is not told.
  ASSERT_EQ(RunTool({"env", "set", "BrowsingPath", "/mine"}).status, 0);
  r = RunTool({"env", "list"});
  // The line break right after /mine shows that no origin follows the value.
  EXPECT_NE(r.out.find("\nBrowsingPath=/mine\n"), std::string::npos) << r.out;
}

// An fpc.cfg that cannot be read is told with its file and line, as a stored value the IDE
// cannot take is: the unit path's default is empty, and the other defaults still serve.
TEST(EnvCli, AnFpcCfgThatCannotBeReadIsToldAndFails) {
  const TempConfigHome config;
  const TempHome home;
  const ScopedEnvironment compiler("FPC", FakeCompiler(home));
  const ScopedEnvironment noConfigPath("PPC_CONFIG_PATH", std::nullopt);
  const std::string cfg = home.Write("fpc.cfg", "-Fu/opt/units\n#ELSE\n");
  ToolResult r = RunTool({"env", "list"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("LibraryPath= (default: the unit path of "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nRightMargin=80 (default)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("fpc.cfg:2: #ELSE without #IFDEF or #IFNDEF; the LibraryPath default is empty\n"),
            std::string::npos)
      << r.err;
  r = RunTool({"env", "get", "LibraryPath"});
  EXPECT_EQ(r.status, 1);
  // The empty default is still printed as a line, so the status and the message are what tell the
  // failure.
  EXPECT_EQ(r.out, "\n");
  r = RunTool({"env", "get", "RightMargin"});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(EnvCli, TheStoredMarginIsAddUnitsDefaultAndTheFlagWins) {
  const TempConfigHome home;
  const std::string text = "unit U;\n\ninterface\n\nuses Windows, SysUtils;\n\nimplementation\n\nend.\n";
  // With margin 20 the old line, 23 characters long, is already too wide; it stays as it is and
  // only the new name moves to the next line. On one line the clause takes 33 characters, which
  // fits in 80.
  const std::string wrapped = Replaced(text, "SysUtils;", "SysUtils,\n  Graphics;");
  const std::string sameLine = Replaced(text, "SysUtils;", "SysUtils, Graphics;");
  ASSERT_EQ(RunTool({"env", "set", "RightMargin", "20"}).status, 0);
  const std::string stored = WriteTempFile("StoredMargin.pas", text);
  ToolResult r = RunTool({"add-unit", stored, "Graphics"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFileText(stored), wrapped);
  const std::string flagged = WriteTempFile("FlaggedMargin.pas", text);
  r = RunTool({"add-unit", flagged, "Graphics", "--margin", "80"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFileText(flagged), sameLine);
}

TEST(EnvCli, MistakesGiveStatusTwoAndStoreNothing) {
  struct Row {
    std::vector<std::string> args;
    std::string message;
  };
  // SearchPath is too far from the three names for a suggestion, so its message goes on to the
  // help, while the two misspelt names get a guess. The margins try both sides of the range 1 to
  // 1024, a word, a leading blank and a number too large for 32 bits.
  const Row rows[] = {
      {{"env"}, "expected list, get NAME or set NAME VALUE"},
      {{"env", "show"}, "unknown action 'show'"},
      {{"env", "list", "RightMargin"}, "'env list' takes no operand"},
      {{"env", "get"}, "'env get' takes one NAME"},
      {{"env", "set", "RightMargin"}, "'env set' takes a NAME and a VALUE"},
      {{"env", "get", "LibaryPath"}, "no environment option 'LibaryPath' (it has LibraryPath, BrowsingPath, "
                                     "RightMargin); did you mean 'LibraryPath'?"},
      {{"env", "set", "rightmargn", "90"}, "did you mean 'RightMargin'?"},
      {{"env", "set", "SearchPath", "/opt"},
       "(it has LibraryPath, BrowsingPath, RightMargin); see 'tolvane env --help'"},
      {{"env", "set", "RightMargin", "0"}, "RightMargin must be a whole number from 1 to 1024, not '0'"},
      {{"env", "set", "RightMargin", "1025"}, "from 1 to 1024, not '1025'"},
      {{"env", "set", "RightMargin", "-5"}, "from 1 to 1024, not '-5'"},
      {{"env", "set", "RightMargin", "wide"}, "from 1 to 1024, not 'wide'"},
      {{"env", "set", "RightMargin", " 90"}, "from 1 to 1024, not ' 90'"},
      {{"env", "set", "RightMargin", "99999999999"}, "from 1 to 1024"},
      {{"env", "set", "LibraryPath", "/opt\n/lib"}, "VALUE must be one line"},
  };
  for (const Row& row : rows) {
    // A new home for each row, so that a hive found afterwards can only come from that row's
    // command.
    const TempConfigHome home;
    const ToolResult r = RunTool(row.args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
    EXPECT_FALSE(home.HiveExists()) << r.err;
  }
  EXPECT_EQ(RunTool({"env", "--help"}).status, 0);
}

TEST(EnvCli, ProblemsGiveStatusOneAndLeaveTheHiveAlone) {
  struct Row {
    const char* name;
    std::string hive;
    std::vector<std::string> args;
    std::string out;
    std::string message;
  };
  // The margin 0 is valid JSON but out of range: the listing is complete and shows the default 80,
  // and the status is still 1.
  const std::string badMargin = HiveWithEnvironment(R"("LibraryPath":"/opt/lib","RightMargin":0)");
  const Row rows[] = {
      {"a truncated hive, set", "{\"Software\":{", {"env", "set", "RightMargin", "90"}, "", "registry.json"},
      {"a truncated hive, listed", "{\"Software\":{", {"env", "list"}, "", "registry.json"},
      {"a truncated hive, got", "{\"Software\":{", {"env", "get", "LibraryPath"}, "", "registry.json"},
      {"a margin passed over, listed", badMargin, {"env", "list"},
       "LibraryPath=/opt/lib\nBrowsingPath= (default: no tolvane-tests-ask-no-fpc on PATH)\nRightMargin=80 (default)\n",
       "RightMargin is stored as 0, not a whole number from 1 to 1024; the IDE takes the default"},
      {"a margin passed over, got", badMargin, {"env", "get", "RightMargin"}, "80\n", "the IDE takes the default"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TempConfigHome home;
    home.WriteHive(row.hive);
    const ToolResult r = RunTool(row.args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, row.out);
    EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
    // This matters most for set: writing over a hive that could not be parsed would lose what it
    // still holds.
    EXPECT_EQ(home.ReadHive(), row.hive);
  }
}

// A configuration home where no folder can be made: the store cannot be written.
TEST(EnvCli, SetWhereTheHiveCannotBeMadeFails) {
  const TempConfigHome outer;
  const std::string blocker = outer.Path() + "/plain-file";
  // The temporary stream is closed at the end of the statement, so the byte is on disk before the
  // tool runs.
  std::ofstream(blocker) << "x";
  // The configuration home is a plain file, so the folder tolvane cannot be created below it.
  const TempConfigHome home(blocker);
  const ToolResult r = RunTool({"env", "set", "LibraryPath", "/opt/lib"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(blocker + "/tolvane"), std::string::npos) << r.err;
  EXPECT_EQ(std::filesystem::file_size(blocker), 1u);
}

} // namespace
