/*
 * Runs the tool's declares command over two small folders of Pascal sources and checks the
 * listing, the exit status and the declaration cache. The fixture writes the sources before each
 * test and points XDG_CACHE_HOME into the same temporary root, so a test can look for the cache
 * file or spoil it. Both folders hold a unit named Shapes, which makes the order of --library-path
 * show in the results.
 */
#include "TempConfigHome.h"
#include "TempFolder.h"
#include "TempHome.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class DeclaresCli : public ::testing::Test {
protected:
  const TempConfigHome home;
  const TempFolder root;
  // The root has to be declared before this member and the two paths below it: members are
  // initialized in declaration order, and these call root.Path().
  const ScopedEnvironment cacheHome{"XDG_CACHE_HOME", root.Path() + "/cache"};
  const std::string first = root.Path() + "/first";
  const std::string second = root.Path() + "/second";

  void SetUp() override {
    root.Write("first/Shapes.pas", "unit Shapes;\ninterface\ntype\n  TShape = class\n    Area: Integer;\n  end;\n"
                                   "implementation\nend.\n");
    root.Write("second/Shapes.pp", "unit Shapes;\ninterface\ntype TShape = Integer;\nimplementation\nend.\n");
    root.Write("second/Drawing.pas", "unit Drawing;\ninterface\n{$I drawing.inc}\nimplementation\nend.\n");
    root.Write("second/drawing.inc", "\nprocedure Paint(Shape: TShape);\nvar Area: Integer;\n");
  }
};

TEST_F(DeclaresCli, ListsTheDeclaringUnitsInTheSearchsOrder) {
  ToolResult r = RunTool({"declares", "tshape", "--library-path", first + ";" + second});
  EXPECT_EQ(r.status, 0) << r.err;
  // The second Shapes is passed over, as the search passes over it.
  EXPECT_EQ(r.out, "Shapes\t" + first + "/Shapes.pas\t4\ttype\n");

  r = RunTool({"declares", "Area", "--library-path", second + ";" + first, "--json"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The unit is Drawing, but file and line point into the include file where the variable stands;
  // the unit's own file is given apart, as unitFile.
  EXPECT_EQ(r.out, "[\n  {\"unit\":\"Drawing\",\"file\":\"" + second +
                       "/drawing.inc\",\"line\":3,\"kind\":\"variable\","
                       "\"unitFile\":\"" +
                       second + "/Drawing.pas\"}\n]\n")
      << "a class's field is not the unit's";
  EXPECT_TRUE(std::filesystem::exists(root.Path() + "/cache/tolvane/declarations.cache"));

  // From the cache, the same.
  r = RunTool({"declares", "Paint", "--library-path", second});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Drawing\t" + second + "/drawing.inc\t2\troutine\n");
}

TEST_F(DeclaresCli, ExitStatuses) {
  struct {
    std::vector<std::string> args;
    int status;
    const char* err;
  } cases[] = {
      {{"declares", "Nothing", "--library-path", first}, 1, "no unit on the search paths declares 'Nothing'"},
      {{"declares", "--library-path", first}, 2, "missing IDENT"},
      {{"declares", "A", "B", "--library-path", first}, 2, "unexpected operand 'B'"},
      {{"declares", "TShape", "--library-path", ""}, 1, "nothing to search"},
  };
  for (const auto& c : cases) {
    const ToolResult r = RunTool(c.args);
    // The second argument labels a failure, so a row needs at least two.
    EXPECT_EQ(r.status, c.status) << c.args[1];
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

TEST_F(DeclaresCli, AGarbledCacheIsReadAgainAndAnUnwritableOneIsTold) {
  // The spoiled file must be in place before the tool first runs; Paint then has to come from the
  // sources.
  root.Write("cache/tolvane/declarations.cache", "tolvane declarations 2\n\xff\xff\xff\xff garbage");
  ToolResult r = RunTool({"declares", "Paint", "--library-path", second});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Drawing\t" + second + "/drawing.inc\t2\troutine\n");

  // A cache folder that is a file: the listing stands, the cache is told.
  const ScopedEnvironment blocked("XDG_CACHE_HOME", second + "/Drawing.pas");
  r = RunTool({"declares", "Paint", "--library-path", second});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Drawing\t" + second + "/drawing.inc\t2\troutine\n");
  EXPECT_NE(r.err.find("cannot keep the declarations"), std::string::npos) << r.err;
}

} // namespace
