// Lazarus projects through the command line: a .lpi as --project and as the one project of a
// unit's folder, its .lpr and its unit entries renamed with the unit, and what it builds with
// Free Pascal before and after.
#include "LazarusBuild.h"
#include "TempConfigHome.h"
#include "TempFolder.h"
#include "TextFixtures.h"
#include "ToolRunner.h"

#include "host/LazarusFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

namespace fs = std::filesystem;

// A program in app/ whose units lie in two folders that OtherUnitFiles names: app/src and
// common, beside app.
const std::string kLpi = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<CONFIG>\n"
                         "  <ProjectOptions>\n"
                         "    <Version Value=\"12\"/>\n"
                         "    <General>\n"
                         "      <SessionStorage Value=\"InProjectDir\"/>\n"
                         "      <Title Value=\"app\"/>\n"
                         "    </General>\n"
                         "    <Units>\n"
                         "      <Unit>\n"
                         "        <Filename Value=\"app.lpr\"/>\n"
                         "        <IsPartOfProject Value=\"True\"/>\n"
                         "      </Unit>\n"
                         "      <Unit>\n"
                         "        <Filename Value=\"src/greeter.pas\"/>\n"
                         "        <IsPartOfProject Value=\"True\"/>\n"
                         "        <UnitName Value=\"Greeter\"/>\n"
                         "      </Unit>\n"
                         "      <Unit>\n"
                         "        <Filename Value=\"../common/words.pas\"/>\n"
                         "        <IsPartOfProject Value=\"True\"/>\n"
                         "        <UnitName Value=\"Words\"/>\n"
                         "      </Unit>\n"
                         "    </Units>\n"
                         "  </ProjectOptions>\n"
                         "  <CompilerOptions>\n"
                         "    <Version Value=\"11\"/>\n"
                         "    <Target>\n"
                         "      <Filename Value=\"app\"/>\n"
                         "    </Target>\n"
                         "    <SearchPaths>\n"
                         "      <IncludeFiles Value=\"$(ProjOutDir)\"/>\n"
                         "      <OtherUnitFiles Value=\"src;../common\"/>\n"
                         "      <UnitOutputDirectory Value=\"lib/$(TargetCPU)-$(TargetOS)\"/>\n"
                         "    </SearchPaths>\n"
                         "  </CompilerOptions>\n"
                         "</CONFIG>\n";
const std::string kLpr = "program app;\n\n{$mode objfpc}{$H+}\n\nuses\n  Greeter, Words;\n\n"
                         "begin\n  WriteLn(Greeting, ' ', Hello);\nend.\n";
const std::string kGreeter = "unit Greeter;\n\n{$mode objfpc}{$H+}\n\ninterface\n\nuses Words;\n\n"
                             "function Greeting: string;\n\nimplementation\n\n"
                             "function Greeting: string;\nbegin\n  Result := Words.Hello + ' world';\nend;\n\nend.\n";
const std::string kWords = "unit Words;\n\ninterface\n\nconst\n  Hello = 'hello';\n\nimplementation\n\nend.\n";

class LazarusCli : public ::testing::Test {
protected:
  // The projects' macros ($(TargetCPU)) take the machine's compiler, in the tool as here.
  void SetUp() override { setenv("FPC", "fpc", 1); }
  void TearDown() override { setenv("FPC", "tolvane-tests-ask-no-fpc", 1); }

  std::string Write(const std::string &name, const std::string &text) const {
    const fs::path path = fs::path(root.Path()) / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  std::string Read(const std::string &name) const {
    std::ifstream in(fs::path(root.Path()) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void WriteProject(const std::string &lpi = kLpi) const {
    Write("app/app.lpi", lpi);
    Write("app/app.lpr", kLpr);
    Write("app/src/greeter.pas", kGreeter);
    Write("common/words.pas", kWords);
  }
  std::string Path(const std::string &name) const { return root.Path() + "/" + name; }

  // Builds the .lpr as the project's options say: the units from UnitDir, the compiled units
  // into UnitOutputDir, the program beside the project; runs it and gives what it printed.
  std::string BuildAndRun() const {
    const host::ProjectFile project = host::ReadLazarusProject(Path("app/app.lpi"), fpc::AskCompiler());
    fs::create_directories(project.Options().GetOptionValue("UnitOutputDir"));
    const ToolResult built = RunProgram(FpcCommandOf(project, Path("app")));
    EXPECT_EQ(built.status, 0) << built.out << built.err;
    return RunProgram({Path("app/app")}).out;
  }

  const TempConfigHome home;
  const TempFolder root;
};

bool FpcInstalled() { return fpc::AskCompiler().has_value(); }

TEST_F(LazarusCli, ARenameCorrectsTheLprAndTheLpiAndTheProjectBuildsAgain) {
  WriteProject();
  const bool fpc = FpcInstalled();
  if (fpc) {
    EXPECT_EQ(BuildAndRun(), "hello world hello\n") << "the old build output";
  }

  const ToolResult r = RunTool({"rename-unit", Path("common/words.pas"), Path("common/Vocabulary.pas"), "--project",
                                Path("app/app.lpi"), "--yes"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Path("app/app.lpr") + ":6:12: Rename Unit: Replaced words with Vocabulary\n" +
                       Path("app/src/greeter.pas") + ":7:6: Rename Unit: Replaced words with Vocabulary\n" +
                       Path("app/src/greeter.pas") + ":15:13: Rename Unit: Replaced words with Vocabulary\n");
  EXPECT_EQ(Read("app/app.lpi"), Replaced(Replaced(kLpi, "../common/words.pas", "../common/Vocabulary.pas"),
                                          "<UnitName Value=\"Words\"/>", "<UnitName Value=\"Vocabulary\"/>"))
      << "the entry's two values, every other byte as it was";
  EXPECT_EQ(Read("app/app.lpr"), Replaced(kLpr, "Greeter, Words;", "Greeter, Vocabulary;"));
  EXPECT_EQ(Read("common/Vocabulary.pas"), Replaced(kWords, "unit Words;", "unit Vocabulary;"));
  EXPECT_FALSE(fs::exists(Path("common/words.pas")));

  if (!fpc)
    GTEST_SKIP() << "fpc is not installed";
  EXPECT_EQ(BuildAndRun(), "hello world hello\n") << "over the old build output";
  fs::remove_all(Path("app/lib"));
  fs::remove(Path("app/app"));
  EXPECT_EQ(BuildAndRun(), "hello world hello\n") << "from clean";
}

// The new project of the Lazarus template: the .lpi is the one project of the unit's folder,
// whose .lpr is its source and no second project.
TEST_F(LazarusCli, TheLpiIsTheOneProjectOfTheUnitsFolder) {
  Write("project1.lpi",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n  <ProjectOptions>\n    <Units>\n"
        "      <Unit>\n        <Filename Value=\"project1.lpr\"/>\n"
        "        <IsPartOfProject Value=\"True\"/>\n      </Unit>\n"
        "      <Unit>\n        <Filename Value=\"unit1.pas\"/>\n        <IsPartOfProject Value=\"True\"/>\n"
        "        <UnitName Value=\"Unit1\"/>\n      </Unit>\n"
        "    </Units>\n  </ProjectOptions>\n</CONFIG>\n");
  Write("project1.lpr", "program project1;\n\nuses\n  Unit1;\n\nbegin\nend.\n");
  Write("project1.lps", "<?xml version=\"1.0\"?>\n<CONFIG/>\n");
  Write("unit1.pas", "unit Unit1;\n\ninterface\n\nimplementation\n\nend.\n");
  const ToolResult r = RunTool({"rename-unit", Path("unit1.pas"), Path("MainForm.pas"), "--yes"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(Read("project1.lpi")
                .find("<Filename Value=\"MainForm.pas\"/>\n        <IsPartOfProject Value=\"True\"/>\n"
                      "        <UnitName Value=\"MainForm\"/>"),
            std::string::npos)
      << Read("project1.lpi");
  EXPECT_EQ(Read("project1.lpr"), "program project1;\n\nuses\n  MainForm;\n\nbegin\nend.\n");
}

// A group that names its project twice, by two paths, opens it once: the rename writes the
// .lpi and the .lpr once each.
TEST_F(LazarusCli, AGroupThatNamesAProjectTwiceRenamesInItOnce) {
  WriteProject();
  Write("all.lpg", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n  <ProjectGroup FileVersion=\"2\">\n"
                   "    <Targets Count=\"3\">\n      <Target0 FileName=\"app/app.lpi\"/>\n"
                   "      <Target1 FileName=\"./app/../app/app.lpi\"/>\n      <Target2 FileName=\"all.lpg\"/>\n"
                   "    </Targets>\n  </ProjectGroup>\n</CONFIG>\n");
  const ToolResult r = RunTool(
      {"rename-unit", Path("common/words.pas"), Path("common/Vocabulary.pas"), "--project", Path("all.lpg"), "--yes"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Read("app/app.lpi"), Replaced(Replaced(kLpi, "../common/words.pas", "../common/Vocabulary.pas"),
                                          "<UnitName Value=\"Words\"/>", "<UnitName Value=\"Vocabulary\"/>"));
  EXPECT_EQ(Read("app/app.lpr"), Replaced(kLpr, "Greeter, Words;", "Greeter, Vocabulary;"));
  EXPECT_FALSE(fs::exists(Path("common/words.pas")));
}

// The project's file and its source are both written: either read-only refuses the rename
// before anything changes, as a read-only .dpr does.
TEST_F(LazarusCli, AReadOnlyLpiOrLprRefusesTheRename) {
  for (const char *readOnly : {"app/app.lpi", "app/app.lpr"}) {
    SCOPED_TRACE(readOnly);
    WriteProject();
    fs::permissions(Path(readOnly), fs::perms::owner_read | fs::perms::group_read);
    const ToolResult r = RunTool({"rename-unit", Path("common/words.pas"), Path("common/Vocabulary.pas"), "--project",
                                  Path("app/app.lpi"), "--yes"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find(Path(readOnly) + " that names it is read-only; nothing is renamed"), std::string::npos)
        << r.err;
    EXPECT_EQ(Read("app/app.lpi"), kLpi);
    EXPECT_EQ(Read("app/app.lpr"), kLpr);
    EXPECT_TRUE(fs::exists(Path("common/words.pas")));
    EXPECT_FALSE(fs::exists(Path("common/Vocabulary.pas")));
    fs::permissions(Path(readOnly), fs::perms::owner_read | fs::perms::owner_write);
  }
}

// A unit that cannot be written once the .lpi and .lpr were saved: both are written back as
// they were, with the rest.
TEST_F(LazarusCli, AFailedWriteTakesTheLpiAndTheLprBack) {
  WriteProject();
  fs::permissions(Path("app/src/greeter.pas"), fs::perms::owner_read | fs::perms::group_read);
  const ToolResult r = RunTool({"rename-unit", Path("common/words.pas"), Path("common/Vocabulary.pas"), "--project",
                                Path("app/app.lpi"), "--yes"});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("greeter.pas\": it is read-only"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the rename is taken back"), std::string::npos) << r.err;
  EXPECT_EQ(Read("app/app.lpi"), kLpi);
  EXPECT_EQ(Read("app/app.lpr"), kLpr);
  EXPECT_EQ(Read("app/src/greeter.pas"), kGreeter);
  EXPECT_EQ(Read("common/words.pas"), kWords);
  EXPECT_FALSE(fs::exists(Path("common/Vocabulary.pas")));
}

// The .lpi is locked with the files of the rename: the rename waits for another command
// that holds it.
TEST_F(LazarusCli, TheRenameWaitsForTheLpi) {
  WriteProject();
  const int fd = ::open(Path("app/app.lpi").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  ToolResult r;
  std::thread tool([&] {
    r = RunTool({"rename-unit", Path("common/words.pas"), Path("common/Vocabulary.pas"), "--project",
                 Path("app/app.lpi"), "--yes"});
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ::flock(fd, LOCK_UN);
  ::close(fd);
  tool.join();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("waiting for another tolvane to finish with " + Path("app/app.lpi")), std::string::npos)
      << r.err;
}

// A project file that cannot be read stops the command before anything is changed, with one
// line that names the file and the line.
TEST_F(LazarusCli, ABrokenProjectFileIsAFileThatCannotBeRead) {
  WriteProject(Replaced(kLpi, "      </Unit>\n    </Units>", "    </Units>"));
  const std::vector<std::vector<std::string>> commands = {
      {"rename-unit", Path("common/words.pas"), Path("common/Vocabulary.pas"), "--project", Path("app/app.lpi"),
       "--yes"},
      {"find-unit", "--project", Path("app/app.lpi"), "Gree"},
      {"add-unit", Path("app/src/greeter.pas"), "--find", "Gree", "--project", Path("app/app.lpi")},
  };
  for (const auto &command : commands) {
    SCOPED_TRACE(command[0]);
    const ToolResult r = RunTool(command);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err.substr(0, r.err.find(" (")),
              "tolvane: Cannot read file \"" + Path("app/app.lpi") + "\": line 23: it is no well-formed XML")
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(Read("app/src/greeter.pas"), kGreeter);
    EXPECT_TRUE(fs::exists(Path("common/words.pas")));
  }
}

// A search path entry whose macro the host cannot expand is told with its line, and the
// command goes on without it.
TEST_F(LazarusCli, ASearchPathEntryWithAnUnknownMacroIsLeftOutAndTold) {
  WriteProject(Replaced(kLpi, "src;../common", "src;../common;lib/$(LCLWidgetType)"));
  const ToolResult r = RunTool({"find-unit", "--project", Path("app/app.lpi"), "--library-path", "", "Voc"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "tolvane: " + Path("app/app.lpi") +
                       ":33: OtherUnitFiles entry \"lib/$(LCLWidgetType)\" left out of the project's UnitDir: "
                       "$(LCLWidgetType) is no macro the host can expand\n");
  const ToolResult renamed = RunTool({"rename-unit", Path("common/words.pas"), Path("common/Vocabulary.pas"),
                                      "--project", Path("app/app.lpi"), "--yes"});
  EXPECT_EQ(renamed.status, 0) << renamed.err;
  EXPECT_NE(renamed.err.find(":33: OtherUnitFiles entry"), std::string::npos) << renamed.err;
  EXPECT_EQ(renamed.out.find("OtherUnitFiles"), std::string::npos) << renamed.out;
}

} // namespace
