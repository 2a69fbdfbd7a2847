#include "TempConfigHome.h"
#include "TempFolder.h"
#include "TextFixtures.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool FpcInstalled() { return RunProgram({"sh", "-c", "command -v fpc"}).status == 0; }

std::string Read(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in folder whose part before the extension is stem, in any letter case.
std::vector<std::string> FilesOfUnit(const std::string &folder, const std::string &stem) {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().stem().string(), wanted = stem;
    for (char &c : name)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char &c : wanted)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == wanted)
      names.push_back(entry.path().filename().string());
  }
  return names;
}

// Every file below folder an hour older: fpc takes a compiled unit whose source is no newer
// than it, to the second, so a source the rename writes in the second of the build would be
// passed over.
void AgeFiles(const std::string &folder) {
  for (const auto &entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      fs::last_write_time(entry.path(), fs::last_write_time(entry.path()) - std::chrono::hours(1));
}

// fpc run in folder; its messages on failure.
ToolResult Fpc(const std::string &folder, const std::vector<std::string> &args) {
  std::string command = "cd '" + folder + "' && fpc -v0";
  for (const std::string &arg : args)
    command += " '" + arg + "'";
  return RunProgram({"sh", "-c", command + " 2>&1"});
}

class FreePascalFilesCli : public ::testing::Test {
protected:
  std::string Write(const std::string &name, const std::string &text) const {
    const fs::path path = fs::path(root.Path()) / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // A program of two units as Free Pascal's users write them: Tools, a .pp unit, and Frm1, a
  // unit with a form file for each IDE and a resource string, whose {$R *.lfm} names its
  // form file through the unit's own file name.
  void WriteProject(const std::string &outputDir) const {
    Write("tools.pp", "unit Tools;\n\n{$mode objfpc}{$H+}\n\ninterface\n\nfunction Twice(const S: string): string;\n\n"
                      "implementation\n\nfunction Twice(const S: string): string;\nbegin\n  Result := S + S;\nend;\n\n"
                      "end.\n");
    Write("Frm1.pas", "unit Frm1;\n\n{$mode objfpc}{$H+}\n\ninterface\n\nuses\n  Tools;\n\nresourcestring\n"
                      "  SHello = 'hello';\n\nfunction Greeting: string;\n\nimplementation\n\n{$R *.lfm}\n\n"
                      "function Greeting: string;\nbegin\n  Result := SHello + Tools.Twice('!');\nend;\n\nend.\n");
    Write("Frm1.lfm", kForm);
    Write("Frm1.dfm", kForm);
    Write("App.dpr", "program App;\n\n{$mode objfpc}{$H+}\n\nuses\n  Tools in 'tools.pp',\n  Frm1 in 'Frm1.pas';\n\n"
                     "begin\n  WriteLn(Greeting);\nend.\n");
    if (!outputDir.empty()) {
      Write("App.dof", "[Directories]\nUnitOutputDir=" + outputDir + "\n");
      fs::create_directories(root.Path() + "/" + outputDir);
    }
  }

  // The program built into folder (relative to the project; empty: beside the sources, where
  // fpc then writes the compiled units) and run; what it printed, or fpc's messages.
  ToolResult BuildAndRun(const std::string &folder) const {
    std::vector<std::string> args;
    if (!folder.empty()) {
      fs::create_directories(root.Path() + "/" + folder);
      args = {"-FU" + folder, "-FE" + folder};
    }
    args.push_back("App.dpr");
    const ToolResult built = Fpc(root.Path(), args);
    if (built.status != 0)
      return built;
    AgeFiles(root.Path());
    return RunProgram({root.Path() + "/" + (folder.empty() ? "" : folder + "/") + "App"});
  }

  static constexpr const char *kForm = "object Form1: TForm1\n  Left = 10\n  Caption = 'Frm1'\nend\n";
  const TempConfigHome home;
  const TempFolder root;
};

// After the rename, fpc builds the program over the old build's output and from clean, and a
// unit that still uses the old name finds no compiled unit of it left: fpc would take one
// silently and build against the unit as it was.
TEST_F(FreePascalFilesCli, ARenamedUnitLeavesNoOldCompiledUnitForFpc) {
  if (!FpcInstalled())
    GTEST_SKIP() << "fpc is not installed";
  struct Row {
    const char *file;
    const char *newFile;
    const char *output; // the project's UnitOutputDir; empty: beside the units
    std::vector<std::string> forms;
  };
  const Row rows[] = {
      {"tools.pp", "helpers.pp", "out", {}},
      {"tools.pp", "Helpers.pas", "", {}},
      {"Frm1.pas", "MainForm.pas", "out", {".lfm", ".dfm"}},
      {"Frm1.pas", "MainForm.pp", "", {".lfm", ".dfm"}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(std::string(row.file) + " as " + row.newFile + (*row.output ? " into " : " beside ") + row.output);
    fs::remove_all(root.Path());
    fs::create_directories(root.Path());
    WriteProject(row.output);
    ASSERT_EQ(BuildAndRun(row.output).out, "hello!!\n");
    const std::string oldUnit = fs::path(row.file).stem().string();
    const std::string output = root.Path() + (*row.output ? "/" + std::string(row.output) : "");
    ASSERT_FALSE(FilesOfUnit(output, oldUnit).empty()) << "fpc wrote no compiled unit";

    const ToolResult r =
        RunTool({"rename-unit", root.Path() + "/" + row.file, root.Path() + "/" + row.newFile, "--yes"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FilesOfUnit(root.Path(), oldUnit), std::vector<std::string>{}) << r.out;
    EXPECT_EQ(FilesOfUnit(output, oldUnit), std::vector<std::string>{}) << r.out;
    EXPECT_TRUE(fs::exists(root.Path() + "/" + row.newFile));
    // A form file names the form's class, never the unit: each moves byte for byte.
    for (const std::string &form : row.forms)
      EXPECT_EQ(Read(fs::path(root.Path() + "/" + row.newFile).replace_extension(form).string()), kForm) << form;

    EXPECT_EQ(BuildAndRun(row.output).out, "hello!!\n") << "over the old build";
    EXPECT_EQ(BuildAndRun("clean").out, "hello!!\n") << "from clean";
    Write("probe/Probe.pas", "program Probe;\n\nuses\n  " + oldUnit + ";\n\nbegin\nend.\n");
    const ToolResult probe = Fpc(root.Path() + "/probe", {"-Fu" + output, "-FU.", "Probe.pas"});
    EXPECT_NE(probe.status, 0) << "the old unit is still compiled in " << output;
    EXPECT_NE(probe.out.find("Can't find unit " + oldUnit), std::string::npos) << probe.out;
  }
}

// A unit of a Free Pascal package, renamed in a copy of the package's folder: the package's
// units that use it are corrected, and they build, over the old build and from clean.
TEST_F(FreePascalFilesCli, APackageOfFreePascalsSourcesBuildsAfterARename) {
  if (!FpcInstalled())
    GTEST_SKIP() << "fpc is not installed";
  std::string package;
  if (fs::exists("/usr/share/fpcsrc"))
    for (const auto &version : fs::directory_iterator("/usr/share/fpcsrc"))
      if (fs::exists(version.path() / "packages/hash/src/md5.pp"))
        package = (version.path() / "packages/hash").string();
  if (package.empty())
    GTEST_SKIP() << "the Free Pascal sources (fpc-source) are not installed";
  const std::string copy = root.Path() + "/hash";
  fs::copy(package, copy, fs::copy_options::recursive);
  Write("hash/HashUnits.dpr", "program HashUnits;\n\nuses\n  md5 in 'src/md5.pp',\n  sha1 in 'src/sha1.pp',\n"
                              "  hmac in 'src/hmac.pp',\n  ntlm in 'src/ntlm.pas',\n  uuid in 'src/uuid.pas';\n\n"
                              "begin\nend.\n");
  Write("hash/HashUnits.dof", "[Directories]\nUnitOutputDir=units\n");
  fs::create_directories(copy + "/units");
  // fpc finds the changed sources by the unit path, where a unit's compiled form is newer
  // than its source it takes that; the program's `in` clauses alone do not make it look.
  const std::vector<std::string> build = {"-Fusrc", "-Fisrc", "-FUunits", "-FEunits", "HashUnits.dpr"};
  ASSERT_EQ(Fpc(copy, build).status, 0);
  ASSERT_TRUE(fs::exists(copy + "/units/md5.ppu"));
  AgeFiles(copy);

  const ToolResult r = RunTool(
      {"rename-unit", copy + "/src/md5.pp", copy + "/src/MD5Hash.pp", "--project", copy + "/HashUnits.dpr", "--yes"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char *corrected : {"HashUnits.dpr:4:3", "src/hmac.pp:22:3", "src/ntlm.pas:23:18", "src/uuid.pas:24:24"})
    EXPECT_NE(r.out.find(copy + "/" + corrected + ": Rename Unit: Replaced md5 with MD5Hash\n"), std::string::npos)
        << r.out;
  EXPECT_EQ(FilesOfUnit(copy + "/units", "md5"), std::vector<std::string>{});
  EXPECT_EQ(FilesOfUnit(copy + "/src", "md5"), std::vector<std::string>{});
  const ToolResult again = Fpc(copy, build);
  EXPECT_EQ(again.status, 0) << again.out;
  fs::create_directories(copy + "/clean");
  const ToolResult clean = Fpc(copy, {"-Fusrc", "-Fisrc", "-FUclean", "-FEclean", "HashUnits.dpr"});
  EXPECT_EQ(clean.status, 0) << clean.out;
}

// The compiled units go with the care the old files get: a read-only one is asked about, and
// with it kept stay the files fpc wrote beside it; an .o alone may be another's, and stays.
TEST_F(FreePascalFilesCli, OldCompiledUnitsAreDeletedWithCare) {
  Write("tools.pp", "unit Tools;\n\ninterface\n\nimplementation\n\nend.\n");
  Write("App.dpr", "program App;\n\nuses\n  Tools in 'tools.pp';\n\nbegin\nend.\n");
  Write("App.dof", "[Directories]\nUnitOutputDir=out;$(FPCDIR)/units\n");
  for (const char *file :
       {"out/tools.ppu", "out/tools.o", "out/tools.rsj", "out/tools.lfm", "Tools.dcu", "tools.o", "out/keep/tools.ppu"})
    Write(file, "compiled");
  fs::permissions(root.Path() + "/out/tools.ppu", fs::perms::owner_read | fs::perms::group_read);
  // Yes to the references, no to the read-only compiled unit.
  const ToolResult r = RunTool(
      {"rename-unit", root.Path() + "/tools.pp", root.Path() + "/Helpers.pp", "--answer", "yes", "--answer", "no"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("File " + root.Path() + "/out/tools.ppu is read only. Delete anyway? no"), std::string::npos)
      << r.err;
  for (const char *kept :
       {"out/tools.ppu", "out/tools.o", "out/tools.rsj", "out/tools.lfm", "tools.o", "out/keep/tools.ppu"})
    EXPECT_TRUE(fs::exists(root.Path() + "/" + kept)) << kept;
  EXPECT_FALSE(fs::exists(root.Path() + "/Tools.dcu"));
  EXPECT_FALSE(fs::exists(root.Path() + "/tools.pp"));
}

// A unit output folder may be another project's source folder: a form file there beside a
// unit source of the old name is that unit's own, and stays; the compiled unit goes, as fpc
// would write over it.
TEST_F(FreePascalFilesCli, AFormFileBesideAUnitSourceInTheOutputFolderIsNoCopy) {
  Write("app/tools.pp", "unit Tools;\n\ninterface\n\nimplementation\n\nend.\n");
  Write("app/App.dpr", "program App;\n\nuses\n  Tools in 'tools.pp';\n\nbegin\nend.\n");
  Write("app/App.dof", "[Directories]\nUnitOutputDir=..\n");
  Write("tools.pas", "unit Tools;\n\ninterface\n\nimplementation\n\n{$R *.lfm}\n\nend.\n");
  Write("tools.lfm", "object ToolsForm: TToolsForm\nend\n");
  Write("tools.ppu", "compiled");
  Write("tools.o", "compiled");
  const ToolResult r = RunTool({"rename-unit", root.Path() + "/app/tools.pp", root.Path() + "/app/Helpers.pp", "--yes"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Read(root.Path() + "/tools.lfm"), "object ToolsForm: TToolsForm\nend\n");
  EXPECT_TRUE(fs::exists(root.Path() + "/tools.pas"));
  EXPECT_FALSE(fs::exists(root.Path() + "/tools.ppu"));
  EXPECT_FALSE(fs::exists(root.Path() + "/app/tools.pp"));
}

// A rename that fails takes back every file it made: each form file's copy goes too.
TEST_F(FreePascalFilesCli, ARenameTakenBackRemovesTheNewFormFiles) {
  WriteProject("");
  Write("Other.pas", "unit Other;\n\ninterface\n\nuses\n  Frm1;\n\nimplementation\n\nend.\n");
  Write("App.dpr", "program App;\n\nuses\n  Frm1 in 'Frm1.pas',\n  Other in 'Other.pas';\n\nbegin\nend.\n");
  fs::permissions(root.Path() + "/Other.pas", fs::perms::owner_read | fs::perms::group_read);
  const ToolResult r = RunTool({"rename-unit", root.Path() + "/Frm1.pas", root.Path() + "/MainForm.pp", "--yes"});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("the rename is taken back"), std::string::npos) << r.err;
  EXPECT_EQ(FilesOfUnit(root.Path(), "MainForm"), std::vector<std::string>{});
  for (const char *kept : {"Frm1.pas", "Frm1.lfm", "Frm1.dfm"})
    EXPECT_TRUE(fs::exists(root.Path() + "/" + kept)) << kept;
}

// Add Unit lists Free Pascal's units, sources and compiled, and a file name typed stands for
// its unit, in the spelling of the file found, else as typed: never with its extension.
TEST_F(FreePascalFilesCli, AddUnitTakesFreePascalsUnitFiles) {
  for (const char *file : {"lib/strings.ppu", "lib/sysutils.ppu", "lib/sysutils.o", "src/StrUtils.pp"})
    Write(file, "");
  const std::string path = root.Path() + "/lib;" + root.Path() + "/src";
  const std::string unit = "unit U;\n\ninterface\n\nuses\n  Classes;\n\nimplementation\n\nend.\n";
  struct Row {
    std::vector<std::string> typed;
    std::string path;
    int status;
    std::string list;
  };
  const Row rows[] = {
      {{"--find", "sysu", "STRUTILS.PP"}, path, 0, "Classes, sysutils, StrUtils"},
      {{"--find", "strutils.pp"}, root.Path() + "/lib", 1, "Classes, strutils"},
      {{"--find", "STRUTILS.PP"}, root.Path() + "/lib", 1, "Classes, STRUTILS"},
      {{"STRUTILS.PP", "lib/Math.PPU", "/usr/lib/fpc/units/DateUtils.ppu"},
       "",
       0,
       "Classes, STRUTILS, Math, DateUtils"},
  };
  for (const Row &row : rows) {
    const std::string file = Write("U.pas", unit);
    std::vector<std::string> args = {"add-unit", file};
    args.insert(args.end(), row.typed.begin(), row.typed.end());
    if (!row.path.empty())
      args.insert(args.end(), {"--library-path", row.path});
    const ToolResult r = RunTool(args);
    EXPECT_EQ(r.status, row.status) << row.list << ": " << r.err;
    EXPECT_EQ(Read(file), Replaced(unit, "Classes;", row.list + ";")) << r.err;
  }
}

} // namespace
