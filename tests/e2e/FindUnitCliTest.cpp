#include "TempConfigHome.h"
#include "TempFolder.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class FindUnitCli : public ::testing::Test {
protected:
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
  EXPECT_EQ(r.out, "* FileUtils.pas\t" + lib + "FileUtils.pas\n  StrUtils.pas\t" + lib + "StrUtils.pas\n");
  r = RunTool({"--build", "60", "find-unit", "utils", "--library-path", lib});
  EXPECT_EQ(r.out, "  FileUtils.pas\t" + lib + "FileUtils.pas\n  StrUtils.pas\t" + lib + "StrUtils.pas\n");
}

TEST_F(FindUnitCli, TheProjectTheExtensionsAndJson) {
  Touch("app/Main.pas");
  Touch("app/Sh\"ared.inc");
  const std::string dpr = Touch("app/App.dpr", "program App;\nuses Main in 'Main.pas';\nbegin\nend.\n");
  const std::string app = root.Path() + "/app/";
  ToolResult r = RunTool({"find-unit", "a", "--project", dpr, "--extensions", ".inc,.dpr", "--json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "[\n  {\"name\":\"App.dpr\",\"path\":\"" + app + "App.dpr\",\"selected\":true},\n  {\"name\":\"Sh\\\"ared.inc\","
                   "\"path\":\"" + app + "Sh\\\"ared.inc\",\"selected\":false}\n]\n");
  r = RunTool({"find-unit", "zzz", "--json", "--library-path", app});
  EXPECT_EQ(r.out, "[]\n");
}

TEST_F(FindUnitCli, TheStoredEnvironmentAndRelativeFoldersFromTheCurrentOne) {
  Touch("lib/Alpha.pas");
  ASSERT_EQ(RunTool({"env", "set", "LibraryPath", root.Path() + "/lib"}).status, 0);
  ToolResult r = RunTool({"find-unit", "alpha"});
  EXPECT_EQ(r.out, "* Alpha.pas\t" + root.Path() + "/lib/Alpha.pas\n") << r.err;

  const fs::path before = fs::current_path();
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
      {{"find-unit", "--project", "x.pas"}, 2, "--project takes a .dpr, .dpk or .bpg file"},
      {{"find-unit", "--project", "/nonexistent/App.dpr"}, 2, "App.dpr"},
  };
  for (const Row& row : rows) {
    const ToolResult r = RunTool(row.args);
    EXPECT_EQ(r.status, row.status) << row.says << ": " << r.err;
    EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
  }
  home.WriteHive(R"({"Software":{"Corvale":{"Vantor":{"FindExtensions":7}}}})");
  const ToolResult r = RunTool({"find-unit", "a"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Find Unit Thread: "), std::string::npos) << r.err;
}

constexpr const char* kUnit1 = "unit Unit1;\n\ninterface\n\nuses\n  Classes;\n\nimplementation\n\nend.\n";

std::string InterfaceUses(const std::string& list) {
  return "unit Unit1;\n\ninterface\n\nuses\n  " + list + ";\n\nimplementation\n\nend.\n";
}

std::string Read(const std::string& file) {
  std::ifstream in(file);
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
  };
  const Row rows[] = {
      {"completed to a unit found", {"sysu"}, 90, 0, "Classes, SysUtils"},
      {"found nowhere: as typed", {"Contnrs"}, 90, 0, "Classes, Contnrs"},
      {"a dotted name keeps its last part", {"System.Contnrs"}, 90, 0, "Classes, System.Contnrs"},
      {"inside names only, newer build: the first listed", {"utils"}, 90, 0, "Classes, StrUtils"},
      {"inside names only, older build: as typed", {"utils"}, 60, 0, "Classes, utils"},
      {"blanks: OK stays disabled, the others are added", {"  ", "sysu"}, 90, 1, "Classes, SysUtils"},
  };
  for (const Row& row : rows) {
    const std::string file = Touch("Unit1.pas", kUnit1);
    std::vector<std::string> args = {"--build", std::to_string(row.build), "add-unit", "--find", file};
    args.insert(args.end(), row.typed.begin(), row.typed.end());
    args.insert(args.end(), {"--library-path", lib});
    const ToolResult r = RunTool(args);
    EXPECT_EQ(r.status, row.status) << row.name << ": " << r.err;
    EXPECT_EQ(Read(file), InterfaceUses(row.list)) << row.name;
  }
  const ToolResult r = RunTool({"add-unit", Touch("Unit1.pas", kUnit1), "SysUtils", "--library-path", lib});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--library-path goes with --find"), std::string::npos) << r.err;

  const std::string file = Touch("Unit1.pas", kUnit1);
  const ToolResult notAProject = RunTool({"add-unit", "--find", file, "SysUtils", "--project", file});
  EXPECT_EQ(notAProject.status, 2) << notAProject.err;
  EXPECT_NE(notAProject.err.find("--project takes a .dpr, .dpk or .bpg file"), std::string::npos) << notAProject.err;
  EXPECT_EQ(Read(file), kUnit1);
}

} // namespace
