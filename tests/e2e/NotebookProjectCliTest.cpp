// A Lazarus project as Lazarus lays one out (tests/e2e/fixtures/notebook: a .lpi, its .lpr,
// units in the two folders that OtherUnitFiles names, a form unit with its .lfm, a .pp unit),
// built once so that compiled units lie in its unit output folder, then taken through every
// command. After each rename fpc must build it over the old build output and from clean, and
// the program must still print what it printed before.
#include "LazarusBuild.h"
#include "TempFolder.h"
#include "ToolRunner.h"

#include "fpc/Compiler.h"
#include "host/LazarusFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

const std::string kPrinted = "Notebook (2 notes)\nFIRST NOTE!\n";

class NotebookProjectCli : public ::testing::Test {
protected:
  void SetUp() override {
    compiler = fpc::AskCompiler();
    if (!compiler)
      GTEST_SKIP() << "fpc is not installed";
    // The project's macros and the library path take the machine's compiler, in the tool too.
    setenv("FPC", "fpc", 1);
    fs::copy(TOLVANE_NOTEBOOK, root.Path(), fs::copy_options::recursive);
  }
  void TearDown() override { setenv("FPC", "tolvane-tests-ask-no-fpc", 1); }

  std::string Path(const std::string& name) const { return root.Path() + "/" + name; }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  ToolResult Tool(std::vector<std::string> args) const {
    args.insert(args.end(), {"--project", Path("notebook.lpi")});
    return RunTool(args);
  }
  std::string OutputFolder() const {
    return host::ReadLazarusProject(Path("notebook.lpi"), compiler).Options().GetOptionValue("UnitOutputDir");
  }

  // Builds the .lpr as the .lpi says (its OtherUnitFiles, its unit output folder) and runs
  // it. The output is then made an hour old: fpc takes a compiled unit whose source is not
  // newer to the second, and the next step's edits come within it.
  std::string BuildAndRun(bool clean) const {
    const host::ProjectFile project = host::ReadLazarusProject(Path("notebook.lpi"), compiler);
    const std::string out = project.Options().GetOptionValue("UnitOutputDir");
    if (clean)
      fs::remove_all(out);
    fs::create_directories(out);
    const ToolResult built = RunProgram(FpcCommandOf(project, root.Path()));
    EXPECT_EQ(built.status, 0) << built.out << built.err;
    for (const fs::directory_entry& entry : fs::directory_iterator(out))
      fs::last_write_time(entry.path(), fs::last_write_time(entry.path()) - std::chrono::hours(1));
    return RunProgram({Path("notebook")}).out;
  }
  // The files of the unit output folder whose names begin with stem (any case).
  std::vector<std::string> CompiledFilesOf(const std::string& stem) const {
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(OutputFolder())) {
      std::string name = entry.path().filename().string();
      std::string lower = name;
      for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower.rfind(stem + ".", 0) == 0)
        found.push_back(name);
    }
    return found;
  }

  std::optional<fpc::CompilerInfo> compiler;
  TempFolder root;
};

TEST_F(NotebookProjectCli, EveryCommandWorksOnItAndItBuildsAfterEachRename) {
  ASSERT_EQ(BuildAndRun(true), kPrinted);
  ASSERT_FALSE(CompiledFilesOf("texttools").empty());

  // The project's folder and OtherUnitFiles are searched; the form unit is selected.
  const ToolResult found = Tool({"find-unit", "noteform"});
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(found.out, "* noteform.pas\t" + Path("forms/noteform.pas") + "\n");
  const ToolResult projects = RunTool({"find-project", "--paths", root.Path()});
  EXPECT_EQ(projects.out, "  notebook.lpi\t" + Path("notebook.lpi") + "\n") << projects.err;

  // The library path is fpc's own: a prefix of a unit of its library completes to it.
  const ToolResult added = Tool({"add-unit", "--find", Path("units/notestore.pas"), "strut"});
  EXPECT_EQ(added.status, 0) << added.err;
  EXPECT_NE(Read("units/notestore.pas").find("  Classes, strutils;\n"), std::string::npos);
  EXPECT_EQ(BuildAndRun(false), kPrinted);

  // A .pp unit used by the .lpr and by both other units.
  const ToolResult tools = Tool({"rename-unit", Path("units/texttools.pp"), Path("units/wordtools.pp"), "--yes"});
  EXPECT_EQ(tools.status, 0) << tools.out << tools.err;
  EXPECT_FALSE(fs::exists(Path("units/texttools.pp")));
  EXPECT_NE(Read("notebook.lpi").find("<Filename Value=\"units/wordtools.pp\"/>"), std::string::npos);
  EXPECT_NE(Read("notebook.lpr").find("  wordtools;\n"), std::string::npos);
  EXPECT_EQ(CompiledFilesOf("texttools"), std::vector<std::string>{});
  EXPECT_EQ(BuildAndRun(false), kPrinted);
  EXPECT_EQ(BuildAndRun(true), kPrinted);

  // The form unit: its .lfm moves with it, and fpc's copy of the old one leaves the output.
  const std::string form = Read("forms/noteform.lfm");
  const ToolResult window = Tool({"rename-unit", Path("forms/noteform.pas"), Path("forms/NoteWindow.pas"), "--yes"});
  EXPECT_EQ(window.status, 0) << window.out << window.err;
  EXPECT_FALSE(fs::exists(Path("forms/noteform.lfm")));
  EXPECT_EQ(Read("forms/NoteWindow.lfm"), form);
  EXPECT_NE(Read("notebook.lpi").find("<UnitName Value=\"NoteWindow\"/>"), std::string::npos);
  EXPECT_EQ(CompiledFilesOf("noteform"), std::vector<std::string>{});
  EXPECT_EQ(BuildAndRun(false), kPrinted);
  EXPECT_EQ(BuildAndRun(true), kPrinted);
}

} // namespace
