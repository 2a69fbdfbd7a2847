/*
 * Runs rename-unit on a small Pascal project written into a temporary folder, then compares
 * status, messages and the files on disk. Most tests call WriteProject first, change a file or its
 * permissions to set up their case, and keep the texts they expect to find unchanged. Status 0 is
 * a finished rename, 2 a call or new name that is refused, 3 a file that cannot be written, and 1
 * a cancelled question or another failure. Some tests steer the tool from outside: with a file
 * lock, a limit on open files, or a pseudo terminal and a signal.
 */
#include "TempConfigHome.h"
#include "TempFolder.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <csignal>
#include <sys/wait.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// GoogleTest makes a new fixture object for each test, so every test starts with an empty folder
// and nothing carries over between them.
class RenameUnitCli : public ::testing::Test {
protected:
  // Makes missing parent folders, replaces a file that is there already and returns the full path.
  // Binary mode keeps CR LF as written, and the temporary stream is closed at the end of its
  // statement, so the tool finds the whole text on disk.
  std::string Write(const std::string& name, const std::string& text) const {
    const fs::path path = fs::path(root.Path()) / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  // A missing file reads as an empty string, not as an error, so whether a file exists is checked
  // apart from its text.
  std::string Read(const std::string& name) const {
    std::ifstream in(fs::path(root.Path()) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A program of three units: Unit1, used by Strings1 (in other letter case, with CR LF
  // breaks) and by the program itself.
  void WriteProject() const {
    Write("Unit1.pas", "unit Unit1;\n\ninterface\n\nfunction Answer: Integer;\n\nimplementation\n\n"
                       "function Answer: Integer;\nbegin\n  Result := 42;\nend;\n\nend.\n");
    Write("Strings1.pas", "unit Strings1;\r\n\r\ninterface\r\n\r\nuses\r\n  SysUtils, UNIT1;\r\n\r\n"
                          "function Text: string;\r\n\r\nimplementation\r\n\r\nfunction Text: string;\r\nbegin\r\n"
                          "  Result := IntToStr(Answer);\r\nend;\r\n\r\nend.\r\n");
    Write("App.dpr", "program App;\n\n{$APPTYPE CONSOLE}\n\nuses\n  Unit1 in 'Unit1.pas',\n"
                     "  Strings1 in 'Strings1.pas';\n\nbegin\n  WriteLn(Text);\nend.\n");
  }

  // No test reads it; it is held for as long as the test runs so that the tool has settings of its
  // own.
  const TempConfigHome home;
  const TempFolder root;
};

TEST_F(RenameUnitCli, RenamesCorrectsAndPrintsEachCorrectionAsALink) {
  WriteProject();
  const ToolResult r = RunTool({"rename-unit", root.Path() + "/Unit1.pas", root.Path() + "/Answers.pas", "--yes"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Each line has the form file:line:column: message. The message says Unit1 for Strings1.pas too,
  // although that file spells it UNIT1.
  EXPECT_EQ(r.out, root.Path() + "/App.dpr:6:3: Rename Unit: Replaced Unit1 with Answers\n" + root.Path() +
                       "/Strings1.pas:6:13: Rename Unit: Replaced Unit1 with Answers\n");
  EXPECT_FALSE(fs::exists(root.Path() + "/Unit1.pas"));
  EXPECT_NE(Read("Answers.pas").find("unit Answers;"), std::string::npos) << Read("Answers.pas");
  EXPECT_NE(Read("App.dpr").find("  Answers in 'Answers.pas',\n"), std::string::npos) << Read("App.dpr");
  EXPECT_NE(Read("Strings1.pas").find("uses\r\n  SysUtils, Answers;\r\n"), std::string::npos)
      << "its own line breaks: " << Read("Strings1.pas");

  // The checks above have run by now, so without fpc only the build is left out.
  if (RunProgram({"sh", "-c", "command -v fpc"}).status != 0) GTEST_SKIP() << "fpc is not installed";
  fs::create_directories(root.Path() + "/out");
  // Delphi mode is needed because the units assign to Result, which fpc's default mode does not
  // offer. The program and the compiled units go into out, apart from the sources.
  const ToolResult built =
      RunProgram({"fpc", "-Mdelphi", "-FE" + root.Path() + "/out", "-FU" + root.Path() + "/out", root.Path() + "/App.dpr"});
  EXPECT_EQ(built.status, 0) << built.out << built.err;
}

// A package names its units in "contains"; the entry's identifier is corrected with its file.
TEST_F(RenameUnitCli, APackagesContainsEntryIsCorrected) {
  WriteProject();
  Write("Pkg.dpk", "package Pkg;\n\n{$R *.res}\n\nrequires\n  rtl;\n\ncontains\n  Unit1 in 'Unit1.pas',\n"
                   "  Strings1 in 'Strings1.pas';\n\nend.\n");
  // With the program gone, the package is the one project file left that names Unit1, so the
  // correction has to come from its contains clause.
  fs::remove(root.Path() + "/App.dpr");
  const ToolResult r = RunTool({"rename-unit", root.Path() + "/Unit1.pas", root.Path() + "/Answers.pas", "--yes"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, root.Path() + "/Pkg.dpk:9:3: Rename Unit: Replaced Unit1 with Answers\n" + root.Path() +
                       "/Strings1.pas:6:13: Rename Unit: Replaced Unit1 with Answers\n");
  EXPECT_NE(Read("Pkg.dpk").find("contains\n  Answers in 'Answers.pas',\n  Strings1"), std::string::npos)
      << Read("Pkg.dpk");
}

// Two renames of one unit at once: one renames it, the other finds it gone and changes
// nothing, so the project stays whole.
TEST_F(RenameUnitCli, TwoRenamesInOneProjectTakeTurns) {
  WriteProject();
  const std::string project = root.Path() + "/App.dpr";
  // The test holds the lock on the project file itself, so that both tools are stopped before
  // either can rename. Opening for reading is enough for an exclusive flock.
  const int fd = ::open(project.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  ToolResult results[2];
  const std::string names[2] = {"Answers", "Replies"};
  std::thread tools[2];
  // Only i is captured by value, since the loop goes on changing it. Each thread fills its own
  // result, and results is read only after both joins.
  for (int i = 0; i < 2; ++i)
    tools[i] = std::thread([&, i] {
      results[i] = RunTool({"rename-unit", root.Path() + "/Unit1.pas", root.Path() + "/" + names[i] + ".pas", "--yes"});
    });
  // Both tools need time to start and reach the lock: each must report below that it waited.
  // Released too early, the lock would let one go through without waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  ::flock(fd, LOCK_UN);
  ::close(fd);
  for (std::thread& tool : tools) tool.join();

  // Either tool may win. If both fail, index 1 is taken and the assertion below stops the test; if
  // both succeed, index 0 is taken and the check of the other's status fails.
  const int renamed = results[0].status == 0 ? 0 : 1;
  ASSERT_EQ(results[renamed].status, 0) << results[renamed].err;
  EXPECT_EQ(results[1 - renamed].status, 2) << results[1 - renamed].err;
  EXPECT_NE(results[1 - renamed].err.find("Unit1.pas"), std::string::npos) << results[1 - renamed].err;
  for (const ToolResult& r : results)
    EXPECT_NE(r.err.find("waiting for another tolvane to finish with " + root.Path()), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(root.Path() + "/" + names[renamed] + ".pas"));
  EXPECT_FALSE(fs::exists(root.Path() + "/" + names[1 - renamed] + ".pas"));
  EXPECT_NE(Read("App.dpr").find("  " + names[renamed] + " in '" + names[renamed] + ".pas',\n"), std::string::npos)
      << Read("App.dpr");
  EXPECT_NE(Read("Strings1.pas").find("SysUtils, " + names[renamed] + ";"), std::string::npos) << Read("Strings1.pas");
}

TEST_F(RenameUnitCli, NoToTheScanAndCancelOnAReadOnlyFile) {
  WriteProject();
  // No declines only the correction of other units; the unit itself is renamed, and the second
  // call below starts from Unit2.pas.
  ToolResult r = RunTool({"rename-unit", root.Path() + "/Unit1.pas", root.Path() + "/Unit2.pas", "--answer", "no"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(Read("Strings1.pas").find("UNIT1;"), std::string::npos) << "no correction after No";

  // Stands in the place of the old unit's compiled file, which the rename wants to delete; being
  // read-only, it brings up the second question.
  Write("Unit2.dcu", "compiled");
  fs::permissions(root.Path() + "/Unit2.dcu", fs::perms::owner_read | fs::perms::group_read);
  // Answers are used in the order given: no for the scan, cancel for the read-only file.
  r = RunTool({"rename-unit", root.Path() + "/Unit2.pas", root.Path() + "/Unit3.pas", "--answer", "no", "--answer",
               "cancel"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("is read only. Delete anyway? cancel"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(root.Path() + "/Unit2.dcu"));
  // Cancelling here does not take the rename back, unlike the write failure and the signals tested
  // further down.
  EXPECT_TRUE(fs::exists(root.Path() + "/Unit3.pas")) << "the new file stays saved";
}

TEST_F(RenameUnitCli, UsageErrors) {
  WriteProject();
  // Each row pairs a call with a piece of the message it must give. In the last two the new name
  // is no unit name: my-unit has a hyphen, and begin is a reserved word in any letter case.
  const std::pair<std::vector<std::string>, const char*> rows[] = {
      {{"rename-unit", "Unit1.pas"}, "expected FILE and NEWFILE"},
      {{"rename-unit", root.Path() + "/App.dpr", "X.dpr"}, "FILE must be a unit"},
      {{"rename-unit", root.Path() + "/Unit1.pas", "U2.pas", "--project", "x.pas"}, "--project takes"},
      {{"rename-unit", root.Path() + "/Unit1.pas", "U2.pas", "--answer", "maybe"}, "--answer takes"},
      {{"rename-unit", root.Path() + "/Unit1.pas", root.Path() + "/my-unit.pas"}, "NEWFILE must be named after a unit"},
      {{"rename-unit", root.Path() + "/Unit1.pas", root.Path() + "/Begin.pas"}, "NEWFILE must be named after a unit"},
  };
  for (const auto& [args, says] : rows) {
    const ToolResult r = RunTool(args);
    EXPECT_EQ(r.status, 2) << says;
    EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
  }
  EXPECT_TRUE(fs::exists(root.Path() + "/Unit1.pas"));
  EXPECT_FALSE(fs::exists(root.Path() + "/my-unit.pas"));
}

TEST_F(RenameUnitCli, ANewFileThatIsThereAlreadyIsNotReplaced) {
  WriteProject();
  const std::string other = Write("Other.pas", "unit Other;\n\ninterface\n\nimplementation\n\nend.\n");
  const std::string unit = Read("Unit1.pas"), project = Read("App.dpr");
  // The yes given in advance answers questions; it does not allow an existing file to be
  // overwritten.
  const ToolResult r = RunTool({"rename-unit", root.Path() + "/Unit1.pas", other, "--yes"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("exists already and is not replaced"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Read("Other.pas"), "unit Other;\n\ninterface\n\nimplementation\n\nend.\n");
  EXPECT_EQ(Read("Unit1.pas"), unit);
  EXPECT_EQ(Read("App.dpr"), project);
}

// Two units of one name do not build together, nor a unit named as the program: a new name
// that another unit of the project, or a unit source of the new file's folder, has already
// in any letter case and either extension, or the program's, is refused before anything changes.
TEST_F(RenameUnitCli, ANameThatAnotherUnitHasIsRefused) {
  // In none of these does the new path itself exist, so looking for the file would not be enough.
  // The first two differ from Strings1.pas in case or extension, the third lies in another folder,
  // the fourth meets a unit that the project does not name but that shares the folder, and the
  // last has the program's name.
  const struct {
    const char* newFile;
    const char* taken; // the file that has the name
  } cases[] = {
      {"STRINGS1.pas", "Strings1.pas"},
      {"strings1.pp", "Strings1.pas"},
      {"sub/Strings1.pas", "Strings1.pas"},
      {"Spare.PP", "spare.pas"},
      {"app.pas", "App.dpr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.newFile);
    // Written anew for every case, so that one that went wrong does not spoil the files for the
    // next.
    WriteProject();
    Write("spare.pas", "unit Spare;\n\ninterface\n\nimplementation\n\nend.\n");
    // The folder has to exist, so that sub/Strings1.pas is refused for its name and not for a
    // missing folder.
    fs::create_directories(root.Path() + "/sub");
    const std::string unit = Read("Unit1.pas"), uses = Read("Strings1.pas"), project = Read("App.dpr");
    const ToolResult r = RunTool({"rename-unit", root.Path() + "/Unit1.pas", root.Path() + "/" + c.newFile, "--yes"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(root.Path() + "/" + c.taken + " has that name already; nothing is renamed"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
    // Needs a file system that tells letter case apart; elsewhere STRINGS1.pas would be found as
    // Strings1.pas.
    EXPECT_FALSE(fs::exists(root.Path() + "/" + c.newFile));
    EXPECT_EQ(Read("Unit1.pas"), unit);
    EXPECT_EQ(Read("Strings1.pas"), uses);
    EXPECT_EQ(Read("App.dpr"), project);
  }
}

// A project that cannot be written would be left naming the deleted unit: nothing is done.
TEST_F(RenameUnitCli, AProjectThatCannotBeWrittenStopsTheRenameBeforeItBegins) {
  WriteProject();
  // Taking away the write permission leaves the file readable, so the tool can still see that it
  // names Unit1.
  fs::permissions(root.Path() + "/App.dpr", fs::perms::owner_read | fs::perms::group_read);
  const std::string project = Read("App.dpr");
  const ToolResult r = RunTool({"rename-unit", root.Path() + "/Unit1.pas", root.Path() + "/Answers.pas", "--yes"});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("App.dpr that names it is read-only; nothing is renamed"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(root.Path() + "/Unit1.pas"));
  // The project file is checked before the new unit is saved, so there is nothing to take back
  // here.
  EXPECT_FALSE(fs::exists(root.Path() + "/Answers.pas"));
  EXPECT_EQ(Read("App.dpr"), project);
}

// A failure that is neither a mistake in the call nor a file that cannot be read or written
// (more files to lock than the process may open) is no usage error: status 1, nothing renamed.
TEST_F(RenameUnitCli, AFailureOfTheProcessIsNoUsageError) {
  WriteProject();
  const std::string project = Read("App.dpr"), unit = Read("Unit1.pas");
  // The shell passes the tool's path as $0 and the rest as $@. The limit is set in the shell and
  // inherited by the tool, which exec puts in the shell's place, so the status is the tool's own;
  // if the limit could not be set, && keeps the tool from running without it.
  const ToolResult r = RunProgram({"sh", "-c", "ulimit -n 30 && exec \"$0\" \"$@\"", TOLVANE_TOOL, "rename-unit",
                                   root.Path() + "/Unit1.pas", root.Path() + "/Answers.pas", "--yes"});
  EXPECT_EQ(r.status, 1) << r.err;
  // Searching backwards from position 0 can match only at the start, so this is the first thing on
  // the error stream.
  EXPECT_EQ(r.err.rfind("tolvane: Cannot lock ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("files: this process may open only 30 files at once (ulimit -n)\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("--help"), std::string::npos) << r.err;
  EXPECT_EQ(Read("App.dpr"), project);
  EXPECT_EQ(Read("Unit1.pas"), unit);
  EXPECT_FALSE(fs::exists(root.Path() + "/Answers.pas"));
}

// A unit that cannot be corrected stops the rename, which is taken back: the files saved
// before it are written back as they were, and the new unit goes.
TEST_F(RenameUnitCli, AUnitThatCannotBeWrittenTakesTheRenameBack) {
  WriteProject();
  Write("Later.pas", "unit Later;\n\ninterface\n\nuses\n  Unit1;\n\nimplementation\n\nend.\n");
  // Replaces the program that WriteProject wrote. The unit that cannot be written stands between
  // others that can, and both the program and Later.pas must come out with their old text.
  Write("App.dpr", "program App;\n\nuses\n  Strings1 in 'Strings1.pas',\n  Unit1 in 'Unit1.pas',\n"
                   "  Later in 'Later.pas';\n\nbegin\nend.\n");
  fs::permissions(root.Path() + "/Strings1.pas", fs::perms::owner_read | fs::perms::group_read);
  // Taken after the files are set up and before the tool runs, as the texts that must be there
  // again at the end.
  const std::string project = Read("App.dpr"), later = Read("Later.pas"), unit = Read("Unit1.pas");
  const ToolResult r = RunTool({"rename-unit", root.Path() + "/Unit1.pas", root.Path() + "/Answers.pas", "--yes"});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("Strings1.pas\": it is read-only"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the rename is taken back"), std::string::npos) << r.err;
  // Corrections are reported on standard output only if they last, so a rename that is taken back
  // prints none there.
  EXPECT_EQ(r.out, "") << "no correction stands";
  EXPECT_EQ(Read("App.dpr"), project);
  EXPECT_EQ(Read("Later.pas"), later);
  EXPECT_EQ(Read("Unit1.pas"), unit);
  EXPECT_FALSE(fs::exists(root.Path() + "/Answers.pas"));
}

// One signal to send, with the name that its test gets.
struct InterruptCase {
  const char* name;
  int signal;
};

// The fixture derives from Test already, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in Test a second time.
class RenameUnitInterrupted : public RenameUnitCli, public ::testing::WithParamInterface<InterruptCase> {};

// Interrupted at its question on the terminal, when only the new unit is saved, the rename
// is taken back, and the process then ends by the signal.
TEST_P(RenameUnitInterrupted, AtTheQuestionTheRenameIsTakenBack) {
  WriteProject();
  int terminal = -1;
  // The child gets the pseudo terminal as its standard input, output and error, so the tool,
  // started without --yes or --answer, can put its question there.
  const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Runs in the child, which must not return into the test runner: either execl replaces it, or
    // _exit ends it with 127 and the checks on the question and the signal fail.
    const std::string unit = root.Path() + "/Unit1.pas", renamed = root.Path() + "/Answers.pas";
    ::execl(TOLVANE_TOOL, TOLVANE_TOOL, "rename-unit", unit.c_str(), renamed.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string shown;
  // Gives up after 200 rounds of at most 100 ms each, about 20 seconds if nothing comes. The
  // question is searched for in all the text so far, since it may arrive split over two reads.
  for (int waited = 0; shown.find("[y/n]") == std::string::npos && waited < 200; ++waited) {
    pollfd fd{terminal, POLLIN, 0};
    if (::poll(&fd, 1, 100) <= 0) continue;
    char buffer[512];
    const ssize_t n = ::read(terminal, buffer, sizeof buffer);
    // On Linux, reading the terminal fails once the child has ended, so a tool that stops early
    // ends the loop at once.
    if (n <= 0) break;
    shown.append(buffer, static_cast<std::size_t>(n));
  }
  // Not an assertion that returns: the child still has to be signalled and waited for below.
  EXPECT_NE(shown.find("[y/n]"), std::string::npos) << shown;
  ::kill(pid, GetParam().signal);
  int status = 0;
  // Waits before the terminal is closed, because closing it hangs up the child's session and could
  // send SIGHUP in place of the signal under test.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(terminal);
  // The process must be ended by the signal itself; an ordinary exit with a status such as 130
  // does not count.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().signal) << status;
  EXPECT_TRUE(fs::exists(root.Path() + "/Unit1.pas"));
  EXPECT_FALSE(fs::exists(root.Path() + "/Answers.pas"));
  EXPECT_NE(Read("App.dpr").find("  Unit1 in 'Unit1.pas',\n"), std::string::npos) << Read("App.dpr");
  EXPECT_NE(Read("Strings1.pas").find("UNIT1;"), std::string::npos);
}

// The last argument turns the name field into the test's suffix, such as /Int, in place of a
// running number. GoogleTest accepts only letters, digits and underscores there, and each name
// must be unique.
INSTANTIATE_TEST_SUITE_P(Signals, RenameUnitInterrupted,
                         ::testing::Values(InterruptCase{"Int", SIGINT}, InterruptCase{"Term", SIGTERM},
                                           InterruptCase{"Hup", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
