#include "ProjectTree.h"
#include "TempConfigHome.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// Holds the lock that tolvane takes for a file, so that commands started
// meanwhile all wait and then run at one moment, in whatever order the kernel
// wakes them.
class HeldLock {
public:
  explicit HeldLock(const std::string &path) : FDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    EXPECT_GE(FDescriptor, 0) << path;
    EXPECT_EQ(::flock(FDescriptor, LOCK_EX), 0);
  }
  ~HeldLock() { Release(); }
  void Release() {
    if (FDescriptor >= 0)
      ::close(FDescriptor);
    FDescriptor = -1;
  }

private:
  int FDescriptor;
};

void LetThemWait() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

// add-unit and rename-unit of one unit at once: the addition is in the renamed
// unit, or it is refused because its file is gone; never two successes and the
// addition lost.
TEST(ConcurrentCommands, AnAdditionAndARenameOfOneUnitLoseNothing) {
  const TempConfigHome home;
  int addedFirst = 0, renamedFirst = 0;
  for (int round = 0; round < 8; ++round) {
    const ProjectTree tree;
    tree.WriteProject(1);
    HeldLock lock(tree.Path("Unit1.pas"));
    // The one that waits first is woken first: each goes first in every other
    // round.
    std::unique_ptr<ToolProcess> add, rename;
    for (int i = 0; i < 2; ++i) {
      if ((round + i) % 2 == 0)
        add = std::make_unique<ToolProcess>(std::vector<std::string>{"add-unit", tree.Path("Unit1.pas"), "Classes"});
      else
        rename = std::make_unique<ToolProcess>(
            std::vector<std::string>{"rename-unit", tree.Path("Unit1.pas"), tree.Path("Renamed.pas"), "--yes"});
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    LetThemWait();
    lock.Release();
    const ToolOutcome added = add->Wait(), renamed = rename->Wait();
    ASSERT_EQ(renamed.Status, 0) << renamed.Err;
    ASSERT_FALSE(tree.Exists("Unit1.pas"));
    EXPECT_TRUE(tree.MissingModules("App.dpr").empty()) << tree.Read("App.dpr");
    const bool inRenamed = tree.Read("Renamed.pas").find("Classes") != std::string::npos;
    if (added.Status == 0) {
      EXPECT_TRUE(inRenamed) << "round " << round << ": both succeeded and the addition is lost\n" << added.Err;
      ++addedFirst;
    } else {
      EXPECT_FALSE(inRenamed);
      EXPECT_NE(added.Err.find("Unit1.pas"), std::string::npos) << added.Err;
      ++renamedFirst;
    }
  }
  std::cout << "add-unit first " << addedFirst << " times, rename-unit first " << renamedFirst << " times\n";
}

// add-unit on a unit that the rename corrects: both changes are in the file.
TEST(ConcurrentCommands, AnAdditionToAUnitThatTheRenameCorrectsKeepsBoth) {
  const TempConfigHome home;
  for (int round = 0; round < 6; ++round) {
    const ProjectTree tree;
    tree.WriteProject(2);
    HeldLock lock(tree.Path("U0.pas"));
    ToolProcess add({"add-unit", tree.Path("U0.pas"), "Classes"});
    ToolProcess rename({"rename-unit", tree.Path("Unit1.pas"), tree.Path("Renamed.pas"), "--yes"});
    LetThemWait();
    lock.Release();
    const ToolOutcome added = add.Wait(), renamed = rename.Wait();
    EXPECT_EQ(added.Status, 0) << added.Err;
    EXPECT_EQ(renamed.Status, 0) << renamed.Err;
    const std::string unit = tree.Read("U0.pas");
    EXPECT_NE(unit.find("Classes"), std::string::npos) << unit;
    EXPECT_NE(unit.find("uses\n  Renamed"), std::string::npos) << unit;
  }
}

// One rename through the project group and one through its project lock the
// same files, so they take turns, and the project names the files of both.
TEST(ConcurrentCommands, RenamesThroughTheGroupAndThroughItsProjectTakeTurns) {
  const TempConfigHome home;
  for (int round = 0; round < 4; ++round) {
    const ProjectTree tree;
    tree.Write("Unit1.pas", ProjectTree::UnitText("Unit1", {}));
    tree.Write("Unit2.pas", ProjectTree::UnitText("Unit2", {}));
    tree.Write("U0.pas", ProjectTree::UnitText("U0", {"Unit1", "Unit2"}));
    tree.Write("App.dpr", "program App;\n\nuses\n  Unit1 in 'Unit1.pas',\n  Unit2 in "
                          "'Unit2.pas',\n"
                          "  U0 in 'U0.pas';\n\nbegin\n  WriteLn(U0.ValueU0);\nend.\n");
    tree.Write("Group.bpg", "PROJECTS = App.exe\n\nApp.exe: App.dpr\n  $(DCC)\n");
    HeldLock lock(tree.Path("App.dpr"));
    ToolProcess first(
        {"rename-unit", tree.Path("Unit1.pas"), tree.Path("First.pas"), "--project", tree.Path("Group.bpg"), "--yes"});
    ToolProcess second(
        {"rename-unit", tree.Path("Unit2.pas"), tree.Path("Second.pas"), "--project", tree.Path("App.dpr"), "--yes"});
    LetThemWait();
    lock.Release();
    const ToolOutcome a = first.Wait(), b = second.Wait();
    EXPECT_EQ(a.Status, 0) << a.Err;
    EXPECT_EQ(b.Status, 0) << b.Err;
    EXPECT_TRUE(tree.MissingModules("App.dpr").empty()) << tree.Read("App.dpr");
    EXPECT_NE(tree.Read("U0.pas").find("uses\n  First, Second;"), std::string::npos) << tree.Read("U0.pas");
    if (round == 0) {
      const std::string said = CompileWithFreePascal(tree, "App.dpr");
      if (said == "fpc is not installed")
        continue;
      EXPECT_EQ(said, "");
    }
  }
}

} // namespace
