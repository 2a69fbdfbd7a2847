/*
 * Checks how the config and configure commands treat values that are not stored: which defaults
 * they show, how a stored value takes a default's place and how unset brings it back. It also
 * covers which names and values are refused and what a damaged settings file does. The tests run
 * the tool against a temporary settings folder of their own. Two of them compare a whole listing
 * with kDefaults, once with no settings file and once with a file that lacks the tool's key.
 */
#include "ToolRunner.h"

#include "TempConfigHome.h"

#include <gtest/gtest.h>

namespace {

// Compared as a whole, so the order of the lines and the mark on each count too. A default that is
// empty still has its line, as ProjectSearchPath shows.
const char* const kDefaults =
    "FindExtensions=.pas,.pp,.inc,.int (default)\n"
    "ProjectSearchPath= (default)\n"
    "FindLazarusProjects=1 (default)\n"
    "SearchThreads=0 (default)\n"
    "TFrmUnitFinder-Width=302 (default)\n"
    "TFrmUnitFinder-Height=334 (default)\n"
    "TFrmUnitAdder-Width=306 (default)\n"
    "TFrmUnitAdder-Height=376 (default)\n"
    "TFrmProjectFinder-Width=305 (default)\n"
    "TFrmProjectFinder-Height=340 (default)\n";

TEST(ConfigDefaultsCli, AFreshMachineShowsTheDefaultsMarkedAsSuch) {
  const TempConfigHome home;
  ToolResult r = RunTool({"config", "list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kDefaults);
  r = RunTool({"config", "get", "FindExtensions"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The value stands alone on standard output and the remark that it is a default goes to standard
  // error, so a caller that captures the output gets just the value.
  EXPECT_EQ(r.out, ".pas,.pp,.inc,.int\n");
  EXPECT_NE(r.err.find("FindExtensions is not set; this is its default"), std::string::npos) << r.err;
  EXPECT_FALSE(home.HiveExists()) << "reading made the hive";
}

TEST(ConfigDefaultsCli, StoredValuesComeFirstAndReplaceTheirDefaults) {
  const TempConfigHome home;
  // The name is typed in small letters, yet the listing below must show it as TFrmUnitAdder-Width,
  // and the default of 306 must go.
  ASSERT_EQ(RunTool({"config", "set", "tfrmunitadder-width", "-5"}).status, 0) << "a negative number is a value";
  const ToolResult r = RunTool({"config", "list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("TFrmUnitAdder-Width=-5\nFindExtensions=", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find("TFrmUnitAdder-Width=306"), std::string::npos) << r.out;
}

TEST(ConfigDefaultsCli, UnsetGivesTheDefaultBack) {
  const TempConfigHome home;
  ASSERT_EQ(RunTool({"config", "set", "FindExtensions", ".pp"}).status, 0);
  EXPECT_EQ(RunTool({"config", "get", "FindExtensions"}).out, ".pp\n");
  EXPECT_EQ(RunTool({"config", "unset", "FindExtensions"}).status, 0);
  EXPECT_EQ(RunTool({"config", "get", "FindExtensions"}).out, ".pas,.pp,.inc,.int\n");
  // The first unset removed the value instead of storing the default, so a second one finds
  // nothing to remove and ends with 1.
  const ToolResult again = RunTool({"config", "unset", "FindExtensions"});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("no value 'FindExtensions'"), std::string::npos) << again.err;
}

TEST(ConfigDefaultsCli, ANameTheAddinDoesNotReadNeedsForce) {
  const TempConfigHome home;
  // The name lacks the last letter of FindExtensions; such a slip is refused with 2 and no file is
  // made. With --force the same name is stored, and get then reads it without the flag.
  ToolResult r = RunTool({"config", "set", "FindExtension", ".pas"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("the add-in reads no value 'FindExtension'"), std::string::npos) << r.err;
  EXPECT_FALSE(home.HiveExists());
  r = RunTool({"config", "set", "FindExtension", ".pas", "--force"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(RunTool({"config", "get", "FindExtension"}).out, ".pas\n");
  EXPECT_EQ(RunTool({"config", "get", "NoSuchValue"}).status, 1);
}

TEST(ConfigDefaultsCli, ConfigureStoresCleanExtensions) {
  const TempConfigHome home;
  struct Row {
    const char* typed;
    const char* stored;
  };
  // Blanks and empty entries go, and each extension ends up with one full stop: " pas , inc "
  // becomes ".pas,.inc". Where nothing is left, as with " , ", the default is stored.
  const Row rows[] = {{".pas,.pp", ".pas,.pp"}, {" pas , inc ", ".pas,.inc"}, {"pas,,inc,", ".pas,.inc"},
                      {"", ".pas,.pp,.inc,.int"},   {" , ", ".pas,.pp,.inc,.int"}, {"..pas", ".pas"}};
  for (const Row& row : rows) {
    const ToolResult r = RunTool({"configure", "--extensions", row.typed});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("FindExtensions=") + row.stored + "\n") << "typed '" << row.typed << "'";
  }
}

} // namespace

namespace {

TEST(ConfigDefaultsCli, AHiveWithoutTheKeyShowsTheDefaults) {
  const TempConfigHome home;
  // The first file has no Software key at all; the second has one, but with another program's key
  // under it. Both must read like a fresh machine, with status 0.
  for (const char* hive : {"{}", R"({"Software":{"Other":{"X":"1"}}})"}) {
    home.WriteHive(hive);
    const ToolResult r = RunTool({"config", "list"});
    EXPECT_EQ(r.status, 0) << hive << ": " << r.err;
    EXPECT_EQ(r.out, kDefaults) << hive;
    EXPECT_EQ(RunTool({"config", "get", "FindExtensions"}).out, ".pas,.pp,.inc,.int\n") << hive;
  }
}

TEST(ConfigDefaultsCli, AnUnreadableHiveIsNamedByEveryAction) {
  const TempConfigHome home;
  // The JSON breaks off after an opening brace. This must be told as an error with the file's
  // name, not taken for a file without values.
  home.WriteHive("{\"Software\":{");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"config", "list"},
                                               std::vector<std::string>{"config", "get", "FindExtensions"},
                                               std::vector<std::string>{"config", "unset", "FindExtensions"}}) {
    const ToolResult r = RunTool(args);
    EXPECT_EQ(r.status, 1) << args[1];
    EXPECT_NE(r.err.find("registry.json"), std::string::npos) << args[1] << ": " << r.err;
  }
}

TEST(ConfigDefaultsCli, WhatTheDialogOrAListingCouldNotHoldIsRefused) {
  const TempConfigHome home;
  // The byte FF occurs in no UTF-8 text. A listing writes name=value on a line each, so a line
  // break or "=" in a name would make it ambiguous; --force does not lift that rule.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"configure", "--extensions", "p\xffs"},
        std::vector<std::string>{"configure", "--extensions", std::string(32768, 'a')},
        std::vector<std::string>{"config", "set", "--force", "Multi\nLine", "x"},
        std::vector<std::string>{"config", "set", "--force", "Key=Eq", "x"}}) {
    const ToolResult r = RunTool(args);
    EXPECT_EQ(r.status, 2) << args[0] << ": " << r.err;
  }
  EXPECT_FALSE(home.HiveExists());
}

} // namespace
