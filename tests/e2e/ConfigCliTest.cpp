/*
 * Drives the tool's configure and config commands end to end, checking exit status, both output
 * streams and the settings file they leave. Each test makes a TempConfigHome before its first
 * call, and the calls within a test share it, so later ones see what earlier ones stored. Where a
 * listing is checked, Stored first strips the lines that merely show defaults. Expected statuses
 * separate a problem with the settings, 1, from a mistake in the command line, 2.
 */
#include "ToolRunner.h"

#include "TempConfigHome.h"
#include "TmpfsMount.h"

#include <gtest/gtest.h>

namespace {

// The stored values of a listing, without the defaults it shows for the values not stored.
std::string Stored(const std::string& listing) {
  std::string stored;
  // Without a final line break find gives npos; substr then takes the rest of the text, and start
  // moves to the end so that the loop stops.
  for (std::size_t start = 0; start < listing.size();) {
    const std::size_t end = listing.find('\n', start);
    const std::string line = listing.substr(start, end - start);
    // The mark " (default)" is 10 characters long. The length test must come first: on a shorter
    // line size() - 10 would wrap round and compare would throw. "SearchThreads=0 (default)" is
    // dropped, "SearchThreads=0" is kept.
    if (line.size() < 10 || line.compare(line.size() - 10, 10, " (default)") != 0) stored += line + "\n";
    start = end == std::string::npos ? listing.size() : end + 1;
  }
  return stored;
}

TEST(ConfigCli, ConfigureStoresWhatTheDialogIsGiven) {
  const TempConfigHome home;
  // The extensions are typed without full stops, and the output must show each with one.
  ToolResult r = RunTool({"configure", "--extensions", "pas,inc,int,dpr"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "FindExtensions=.pas,.inc,.int,.dpr\n");

  // An emptied box stores the default, not a lone full stop.
  r = RunTool({"--build", "60", "configure", "--extensions", ""});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "FindExtensions=.pas,.pp,.inc,.int\n");
  r = RunTool({"config", "get", "FindExtensions"});
  EXPECT_EQ(r.out, ".pas,.pp,.inc,.int\n");
}

TEST(ConfigCli, SetGetAndListTheValuesByType) {
  const TempConfigHome home;
  // No shell stands between to take the quotes off: they belong to the value and must show up
  // again in the listing below.
  EXPECT_EQ(RunTool({"config", "set", "ProjectSearchPath", "\"/home/a b\",/src"}).status, 0);
  EXPECT_EQ(RunTool({"config", "set", "TFrmUnitAdder-Width", "412"}).status, 0);
  EXPECT_EQ(RunTool({"config", "get", "TFrmUnitAdder-Width"}).out, "412\n");
  // The file must hold 412 as a JSON number. The output of get could not show this, as it would
  // read the same for a string.
  EXPECT_NE(home.ReadHive().find("\"TFrmUnitAdder-Width\": 412"), std::string::npos) << home.ReadHive();
  const ToolResult r = RunTool({"config", "list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Stored(r.out), "ProjectSearchPath=\"/home/a b\",/src\nTFrmUnitAdder-Width=412\n");
}

// A folder name in Latin-1 is stored and shown as the bytes it is.
TEST(ConfigCli, AValueThatIsNotUtf8IsShownAsItWasSet) {
  const TempConfigHome home;
  const std::string folder = "/home/j\xF6rg/src";
  ASSERT_EQ(RunTool({"config", "set", "ProjectSearchPath", folder}).status, 0);
  ASSERT_EQ(RunTool({"config", "set", "FindExtensions", ".pas,.inc"}).status, 0);
  EXPECT_EQ(RunTool({"config", "get", "ProjectSearchPath"}).out, folder + "\n");
  const ToolResult r = RunTool({"config", "list"});
  EXPECT_EQ(r.status, 0) << r.err;
  // FindExtensions was set second but is expected first, so the listing does not follow the order
  // of the calls.
  EXPECT_EQ(Stored(r.out), "FindExtensions=.pas,.inc\nProjectSearchPath=" + folder + "\n");
}

// On a full disk `config set` fails, names the file and keeps every value stored before.
TEST(ConfigCli, SetOnAFullDiskFailsAndKeepsTheValues) {
  const TmpfsMount disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Error();
  // Declared after the disk, home is destroyed before it, while the mount it lies on is still
  // there.
  const TempConfigHome home(disk.Path());
  ASSERT_EQ(RunTool({"config", "set", "FindExtensions", ".pas,.inc"}).status, 0);
  ASSERT_EQ(RunTool({"config", "set", "TFrmUnitFinder-Width", "412"}).status, 0);
  const std::string before = home.ReadHive();
  // 80 KB cannot fit on a disk of 64 KB, however little the file takes so far.
  const ToolResult r = RunTool({"config", "set", "ProjectSearchPath", std::string(80 * 1024, 'p')});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(home.HiveFile()), std::string::npos) << r.err;
  EXPECT_TRUE(home.ReadHive() == before) << "the hive changed";
  // A short value must still go in afterwards, so the failed write may not leave the disk filled
  // up.
  EXPECT_EQ(RunTool({"config", "set", "ProjectSearchPath", "/src"}).status, 0);
  const ToolResult listed = RunTool({"config", "list"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(Stored(listed.out), "FindExtensions=.pas,.inc\nProjectSearchPath=/src\nTFrmUnitFinder-Width=412\n");
}

TEST(ConfigCli, ProblemsGiveStatusOneAndLeaveTheHiveAlone) {
  struct Row {
    const char* name;
    std::string hive; // "" for none
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // FindExtensions is an array here, which stops configure and list. A-Width is a string, which
  // get can still show, so that row expects 0 from the same file.
  const std::string wrongType = R"({"Software":{"Corvale":{"Vantor":{"FindExtensions":[1],"A-Width":"x"}}}})";
  const Row rows[] = {
      {"no key yet: the defaults", "", {"config", "list"}, 0, ""},
      {"a missing value: its default", "", {"config", "get", "FindExtensions"}, 0, "this is its default"},
      {"a missing value the add-in does not read", "", {"config", "get", "Other"}, 1, "no value 'Other'"},
      {"a truncated hive", "{\"Software\":{", {"config", "set", "FindExtensions", ".pas"}, 1, "registry.json"},
      {"a truncated hive, configured", "{\"Software\":{", {"configure", "--extensions", "pas"}, 1, "registry.json"},
      {"a value of another type, configured", wrongType, {"configure", "--extensions", "pas"}, 1, "Invalid data type"},
      {"a value of another type, got", wrongType, {"config", "get", "A-Width"}, 0, ""},
      {"a value of another type, listed", wrongType, {"config", "list"}, 1, "neither a string nor"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new home for each row keeps one row's file from reaching the next.
    const TempConfigHome home;
    if (!row.hive.empty()) home.WriteHive(row.hive);
    const ToolResult r = RunTool(row.args);
    EXPECT_EQ(r.status, row.status) << r.err;
    // An empty message is found in any text, so rows with "" check the status and the file alone.
    EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
    if (!row.hive.empty()) EXPECT_EQ(home.ReadHive(), row.hive);
    else EXPECT_FALSE(home.HiveExists());
  }
}

TEST(ConfigCli, MistakesGiveStatusTwo) {
  const TempConfigHome home;
  // The height fails once for not being a number and once for its size: 99999999999 is more than
  // 32 bits can hold.
  const std::vector<std::vector<std::string>> calls = {
      {"config"},
      {"config", "frob"},
      {"config", "get"},
      {"config", "set", "TFrmUnitFinder-Height", "tall"},
      {"config", "set", "TFrmUnitFinder-Height", "99999999999"},
      {"config", "set", "A\\B", "x"},
      {"configure"},
  };
  for (const auto& call : calls) {
    const ToolResult r = RunTool(call);
    EXPECT_EQ(r.status, 2) << call[0] << ' ' << (call.size() > 1 ? call[1] : "");
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the tool's name.
    EXPECT_EQ(r.err.rfind("tolvane: ", 0), 0u) << r.err;
  }
  // One check after the loop covers all the calls, since they share the home: had one of them
  // stored something, the file would exist.
  EXPECT_FALSE(home.HiveExists());
  EXPECT_EQ(RunTool({"configure", "--help"}).status, 0);
  EXPECT_EQ(RunTool({"config", "--help"}).status, 0);
}

} // namespace
