/*
 * Exercises rtl::TFileLock between real processes, since what matters is who waits for whom. One
 * test has two children append under the lock, another steers a single child through three pipes
 * and watches /proc/locks to learn when it is blocked. The pipes fix the order: lock held here,
 * child waiting, file replaced, lock released, child reports, child let go. The last test covers a
 * file that does not exist yet.
 */
#include "rtl/FileLock.h"

#include "ChildProcess.h"
#include "TempFolder.h"
#include "rtl/Exceptions.h"
#include "rtl/FileText.h"
#include "rtl/FileWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::string Line(char who, int i) {
  std::string line(1, who);
  line += std::to_string(i);
  return line;
}

// Each process appends its lines to the file under the lock, replacing the file each time,
// so a waiter keeps finding the file it waited for renamed over.
TEST(FileLock, ProcessesTakingTurnsLoseNoLine) {
  TempFolder folder;
  const std::string fileName = folder.Write("log.txt", "");
  const auto appendLines = [&](char who) {
    return StartChild([&, who] {
      for (int i = 0; i < 50; ++i) {
        // Held over the read and the rewrite together. If both processes read the same text, the
        // later replacement would drop the line the other had just added.
        const rtl::TFileLock lock(fileName);
        rtl::WriteFileAtomically(fileName, rtl::ReadFileBytes(fileName) + Line(who, i) + "\n");
      }
      return 0;
    });
  };
  const pid_t first = appendLines('a');
  const pid_t second = appendLines('b');
  EXPECT_EQ(WaitForChild(first), "exit 0");
  EXPECT_EQ(WaitForChild(second), "exit 0");

  std::istringstream lines(rtl::ReadFileBytes(fileName));
  std::set<std::string> seen;
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) seen.insert(line);
  // The count shows a line written twice, which the set would hide; the set then tells which line
  // was lost.
  EXPECT_EQ(count, 100);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(seen.count(Line('a', i)), 1u) << "lost a" << i;
    EXPECT_EQ(seen.count(Line('b', i)), 1u) << "lost b" << i;
  }
}

// Whether the process waits in flock, as /proc/locks shows a waiter: "N: -> FLOCK ... PID".
bool WaitsForALock(pid_t process) {
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream words(line);
    std::string number, arrow, kind, advisory, mode;
    pid_t pid = 0;
    // A waiter's line such as "1: -> FLOCK ADVISORY WRITE 1234" fills the six words in order. A
    // holder's line has no arrow, so FLOCK lands in arrow and the test rejects it.
    if (words >> number >> arrow >> kind >> advisory >> mode >> pid && arrow == "->" && kind == "FLOCK" &&
        pid == process)
      return true;
  }
  return false;
}

TEST(FileLock, AWaiterWhoseFileWasRenamedOverLocksTheNewFile) {
  TempFolder folder;
  const std::string fileName = folder.Write("hive.json", "old");
  // The child is started before the lock is taken, so that it holds no copy of the
  // descriptor that carries it; each side closes the pipe ends it does not use, so that a
  // side that dies ends the other's read.
  int start[2], locked[2], release[2];
  ASSERT_EQ(::pipe(start), 0);
  ASSERT_EQ(::pipe(locked), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t waiter = StartChild([&] {
    ::close(start[1]);
    ::close(locked[0]);
    ::close(release[1]);
    char byte = 'x';
    if (::read(start[0], &byte, 1) != 1) return 3;
    const rtl::TFileLock lock(fileName);
    if (::write(locked[1], &byte, 1) != 1) return 4;
    return ::read(release[0], &byte, 1) == 1 ? 0 : 5;
  });
  ::close(start[0]);
  ::close(locked[1]);
  ::close(release[0]);
  // Closing the pipe ends first lets a child still blocked in a read see the end of the pipe and
  // exit; waiting before that could hang.
  const auto finish = [&] {
    ::close(start[1]);
    ::close(locked[0]);
    ::close(release[1]);
    return WaitForChild(waiter);
  };
  auto held = std::make_unique<rtl::TFileLock>(fileName);
  // Sent only once the lock is held here, so the child cannot take it first.
  ASSERT_EQ(::write(start[1], "x", 1), 1);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!WaitsForALock(waiter) && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!WaitsForALock(waiter)) {
    // Released before finish waits, since the child may by now be blocked on this lock.
    held.reset();
    FAIL() << "the child never waited for the lock; it ended with " << finish();
  }

  const std::string replacement = folder.Write("hive.json.new", "new");
  ASSERT_EQ(::rename(replacement.c_str(), fileName.c_str()), 0);
  // The release comes after the rename, so the child is woken with a lock on the old file, which
  // no longer bears the name.
  held.reset();
  char byte = 0;
  ASSERT_EQ(::read(locked[0], &byte, 1), 1) << "the child ended with " << finish();

  // A separate open has its own flock ownership, so it conflicts with the child's lock; LOCK_NB
  // turns the wait into EWOULDBLOCK.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the new file is not locked";
  EXPECT_EQ(errno, EWOULDBLOCK);
  ::close(fd);
  ASSERT_EQ(::write(release[1], "x", 1), 1);
  EXPECT_EQ(finish(), "exit 0");
}

TEST(FileLock, AMissingFileIsMadeOnlyWhenAsked) {
  TempFolder folder;
  const std::string fileName = folder.Path() + "/registry.json.lock";
  try {
    const rtl::TFileLock lock(fileName);
    FAIL() << "locked a missing file";
  } catch (const rtl::Exception& error) {
    EXPECT_NE(error.Message().find('"' + fileName + '"'), std::string::npos) << error.Message();
  }
  // Under umask 027 a file asked for with 0666 comes out as 0640. The mask is put back before the
  // checks, which may leave the test early.
  const mode_t old = ::umask(027);
  { const rtl::TFileLock lock(fileName, true); }
  ::umask(old);
  struct stat info {};
  ASSERT_EQ(::stat(fileName.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(info.st_size, 0);
}

} // namespace
