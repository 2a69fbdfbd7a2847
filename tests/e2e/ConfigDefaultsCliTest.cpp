#include "ToolRunner.h"

#include "../rtl/TempConfigHome.h"

#include <gtest/gtest.h>

namespace {

const char* const kDefaults =
    "FindExtensions=.pas,.inc,.int (default)\n"
    "ProjectSearchPath= (default)\n"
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
  EXPECT_EQ(r.out, ".pas,.inc,.int\n");
  EXPECT_NE(r.err.find("FindExtensions is not set; this is its default"), std::string::npos) << r.err;
  EXPECT_FALSE(home.HiveExists()) << "reading made the hive";
}

TEST(ConfigDefaultsCli, StoredValuesComeFirstAndReplaceTheirDefaults) {
  const TempConfigHome home;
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
  EXPECT_EQ(RunTool({"config", "get", "FindExtensions"}).out, ".pas,.inc,.int\n");
  const ToolResult again = RunTool({"config", "unset", "FindExtensions"});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("no value 'FindExtensions'"), std::string::npos) << again.err;
}

TEST(ConfigDefaultsCli, ANameTheAddinDoesNotReadNeedsForce) {
  const TempConfigHome home;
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
  const Row rows[] = {{".pas,.pp", ".pas,.pp"}, {" pas , inc ", ".pas,.inc"}, {"pas,,inc,", ".pas,.inc"},
                      {"", ".pas,.inc,.int"},   {" , ", ".pas,.inc,.int"}, {"..pas", ".pas"}};
  for (const Row& row : rows) {
    const ToolResult r = RunTool({"configure", "--extensions", row.typed});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("FindExtensions=") + row.stored + "\n") << "typed '" << row.typed << "'";
  }
}

} // namespace
