#include "ProjectTree.h"
#include "TempConfigHome.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kUsers = 600;

// The project as the rename left it: untouched, or renamed with every reference
// corrected.
std::string HalfwayState(const ProjectTree &tree, const std::map<std::string, std::string> &before) {
  if (tree.Snapshot() == before)
    return "";
  if (tree.Exists("Unit1.pas"))
    return "Unit1.pas is still there beside changed files";
  if (!tree.MissingModules("App.dpr").empty())
    return "the project names a file that is gone";
  for (int i = 0; i < kUsers; ++i) {
    const std::string name = "U" + std::to_string(i) + ".pas";
    if (tree.Read(name).find("uses\n  Renamed;") == std::string::npos)
      return name + " still uses Unit1";
  }
  return "";
}

// A signal at any moment of a rename with --yes: the answer stays yes, and the
// files are untouched or wholly renamed, never in between; the process ends by
// the signal.
TEST(InterruptedRename, ASignalAtAnyMomentLeavesNoHalfRename) {
  const TempConfigHome home;
  for (const int delayMs : {5, 40, 120, 250, 400}) {
    const ProjectTree tree;
    tree.WriteProject(kUsers);
    const auto before = tree.Snapshot();
    ToolProcess rename({"rename-unit", tree.Path("Unit1.pas"), tree.Path("Renamed.pas"), "--yes"});
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    rename.Signal(SIGTERM);
    const ToolOutcome r = rename.Wait();
    EXPECT_TRUE(r.Status == 128 + SIGTERM || r.Status == 0) << delayMs << " ms: " << r.Status << r.Err;
    EXPECT_EQ(r.Err.find("? no"), std::string::npos) << "the answer given stays yes: " << r.Err;
    EXPECT_EQ(HalfwayState(tree, before), "") << delayMs << " ms:\n" << r.Err;
    if (tree.Snapshot() != before && r.Status != 0) {
      EXPECT_NE(r.Err.find("interrupted: the rename was completed first"), std::string::npos) << r.Err;
    }
  }
}

// A rename that waits for another's lock is stopped by a signal at once, having changed
// nothing.
TEST(InterruptedRename, ASignalEndsTheWaitForALock) {
  const TempConfigHome home;
  const ProjectTree tree;
  tree.WriteProject(1);
  const auto before = tree.Snapshot();
  const int held = ::open(tree.Path("App.dpr").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ToolProcess rename({"rename-unit", tree.Path("Unit1.pas"), tree.Path("Renamed.pas"), "--yes"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  rename.Signal(SIGINT);
  // Still waiting, it would be ended by its time limit's SIGALRM instead.
  const ToolOutcome r = rename.Wait();
  ::close(held);
  EXPECT_EQ(r.Status, 128 + SIGINT) << r.Err;
  EXPECT_NE(r.Err.find("waiting for another tolvane to finish with " + tree.Path("App.dpr")), std::string::npos)
      << r.Err;
  EXPECT_NE(r.Err.find("interrupted before anything was changed"), std::string::npos) << r.Err;
  EXPECT_EQ(tree.Snapshot(), before);
}

// A signal that comes once the files are all renamed, while the corrections are
// being printed (to a reader that is slow to take them), is told as it is at
// any other moment after the saves began.
TEST(InterruptedRename, ASignalWhileTheCorrectionsArePrintedIsTold) {
  const TempConfigHome home;
  const ProjectTree tree;
  tree.WriteProject(kUsers);
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const std::string errFile = tree.Path("err.txt");
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const std::string unit = tree.Path("Unit1.pas"), renamed = tree.Path("Renamed.pas");
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ::dup2(out[1], 1);
    ::dup2(err, 2);
    ::close(out[0]);
    ::alarm(60);
    ::execl(TOLVANE_TOOL, TOLVANE_TOOL, "rename-unit", unit.c_str(), renamed.c_str(), "--yes",
            static_cast<char *>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  // More lines than a pipe holds: the tool waits for the reader with every file
  // renamed.
  for (int waited = 0; tree.Exists("Unit1.pas") && waited < 600; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ::kill(pid, SIGTERM);
  char buffer[4096];
  while (::read(out[0], buffer, sizeof buffer) > 0) {
  }
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  const std::string err = tree.Read("err.txt");
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status << "\n" << err;
  EXPECT_NE(err.find("interrupted: the rename was completed first"), std::string::npos) << err;
}

// A rename of Unit1 on a pseudo-terminal, so that its question waits there for
// an answer.
class RenameOnATerminal {
public:
  RenameOnATerminal(const ProjectTree &tree, const std::string &newFile) {
    const std::string unit = tree.Path("Unit1.pas"), renamed = tree.Path(newFile);
    FPid = ::forkpty(&FTerminal, nullptr, nullptr, nullptr);
    if (FPid == 0) {
      ::alarm(60);
      ::execl(TOLVANE_TOOL, TOLVANE_TOOL, "rename-unit", unit.c_str(), renamed.c_str(), static_cast<char *>(nullptr));
      ::_exit(127);
    }
  }
  ~RenameOnATerminal() {
    if (FPid > 0 && !FStatus)
      Wait();
  }
  RenameOnATerminal(const RenameOnATerminal &) = delete;
  RenameOnATerminal &operator=(const RenameOnATerminal &) = delete;

  bool Started() const { return FPid > 0; }
  // What the terminal showed, read until it shows wanted (or for 20 seconds).
  const std::string &ReadUntil(const std::string &wanted) {
    for (int waited = 0; FShown.find(wanted) == std::string::npos && waited < 200; ++waited) {
      pollfd fd{FTerminal, POLLIN, 0};
      if (::poll(&fd, 1, 100) <= 0)
        continue;
      char buffer[512];
      const ssize_t n = ::read(FTerminal, buffer, sizeof buffer);
      if (n <= 0)
        break;
      FShown.append(buffer, static_cast<std::size_t>(n));
    }
    return FShown;
  }
  void Answer(const std::string &line) const {
    EXPECT_EQ(::write(FTerminal, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  }
  // The exit status, or 128 + the signal that ended it.
  int Wait() {
    ReadUntil(std::string(1, '\0'));
    int status = 0;
    while (::waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
    }
    ::close(FTerminal);
    FStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return *FStatus;
  }

private:
  pid_t FPid = -1;
  int FTerminal = -1;
  std::string FShown;
  std::optional<int> FStatus;
};

// The rename asks on the terminal; a program changes the old unit while the
// question waits. That file holds work the new one lacks: it is not deleted,
// and the rename is taken back.
TEST(InterruptedRename, AnOldUnitChangedWhileTheQuestionWaitsIsKept) {
  const TempConfigHome home;
  const ProjectTree tree;
  tree.WriteProject(1);
  RenameOnATerminal rename(tree, "Renamed.pas");
  ASSERT_TRUE(rename.Started());
  ASSERT_NE(rename.ReadUntil("[y/n]").find("[y/n]"), std::string::npos) << rename.ReadUntil("[y/n]");
  const std::string changed = ProjectTree::UnitText("Unit1", {"Classes"});
  tree.Write("Unit1.pas", changed);
  rename.Answer("y\n");
  const int status = rename.Wait();
  const std::string &shown = rename.ReadUntil("");
  EXPECT_EQ(status, 3) << shown;
  EXPECT_NE(shown.find("changed while the unit was renamed"), std::string::npos) << shown;
  EXPECT_EQ(tree.Read("Unit1.pas"), changed);
  EXPECT_FALSE(tree.Exists("Renamed.pas"));
  EXPECT_NE(tree.Read("App.dpr").find("Unit1 in 'Unit1.pas'"), std::string::npos) << tree.Read("App.dpr");
  EXPECT_NE(tree.Read("U0.pas").find("uses\n  Unit1;"), std::string::npos) << tree.Read("U0.pas");
}

// While the question waits, add-unit changes the new unit, which no lock
// guards yet, and succeeds; the rename then fails (a unit that cannot be
// written) and is taken back. The new unit holds the addition: it stays.
TEST(InterruptedRename, ANewUnitThatAnotherCommandChangedIsNotTakenBack) {
  const TempConfigHome home;
  const ProjectTree tree;
  tree.WriteProject(1);
  std::filesystem::permissions(tree.Path("U0.pas"), std::filesystem::perms::owner_read);
  RenameOnATerminal rename(tree, "Renamed.pas");
  ASSERT_TRUE(rename.Started());
  ASSERT_NE(rename.ReadUntil("[y/n]").find("[y/n]"), std::string::npos) << rename.ReadUntil("[y/n]");
  const ToolOutcome added = RunToolWith({"add-unit", tree.Path("Renamed.pas"), "Classes"});
  ASSERT_EQ(added.Status, 0) << added.Err;
  rename.Answer("y\n");
  const int status = rename.Wait();
  const std::string &shown = rename.ReadUntil("");
  EXPECT_EQ(status, 3) << shown;
  EXPECT_NE(shown.find(tree.Path("Renamed.pas") + " is kept"), std::string::npos) << shown;
  EXPECT_NE(tree.Read("Renamed.pas").find("Classes"), std::string::npos) << "the addition is lost";
  EXPECT_NE(tree.Read("App.dpr").find("Unit1 in 'Unit1.pas'"), std::string::npos) << tree.Read("App.dpr");
  EXPECT_EQ(tree.Read("Unit1.pas"), ProjectTree::UnitText("Unit1", {}));
}

// While the question waits, another program removes the new unit. The old one
// is then the unit's only copy: it stays, and the rename is taken back.
TEST(InterruptedRename, AnOldUnitIsNotDeletedOnceTheNewOneIsGone) {
  const TempConfigHome home;
  const ProjectTree tree;
  tree.WriteProject(1);
  RenameOnATerminal rename(tree, "Renamed.pas");
  ASSERT_TRUE(rename.Started());
  ASSERT_NE(rename.ReadUntil("[y/n]").find("[y/n]"), std::string::npos) << rename.ReadUntil("[y/n]");
  std::filesystem::rename(tree.Path("Renamed.pas"), tree.Path("Elsewhere.txt"));
  rename.Answer("y\n");
  const int status = rename.Wait();
  const std::string &shown = rename.ReadUntil("");
  EXPECT_EQ(status, 3) << shown;
  EXPECT_NE(shown.find(tree.Path("Renamed.pas") + " is gone"), std::string::npos) << shown;
  EXPECT_EQ(tree.Read("Unit1.pas"), ProjectTree::UnitText("Unit1", {}));
  EXPECT_TRUE(tree.MissingModules("App.dpr").empty()) << tree.Read("App.dpr");
  EXPECT_NE(tree.Read("U0.pas").find("uses\n  Unit1;"), std::string::npos) << tree.Read("U0.pas");
}

} // namespace
