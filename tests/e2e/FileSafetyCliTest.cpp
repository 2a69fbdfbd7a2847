/*
 * Checks that add-unit keeps a source file whole when something gets in the way: a second process,
 * a read-only file, a failed move, a reader that goes away or a held lock. The tests write a small
 * unit to a temporary file, run the tool on it and compare the file with the text expected
 * afterwards. Other tests make sure that input which is no regular file is refused with status 2
 * and named in the message.
 */
#include "TextFixtures.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Has a uses list in both parts, so that a unit can be moved from one to the other.
const std::string kUnit =
    "unit Unit1;\n\ninterface\n\nuses Windows, SysUtils;\n\nimplementation\n\nuses Classes, Forms;\n\nend.\n";

TEST(FileSafetyCli, TwoProcessesAddingToOneFileKeepBothUnits) {
  // Whether the two runs overlap is a matter of timing, so one round proves little. Without a lock
  // both could read the same text, and the later write would drop the other's unit.
  for (int round = 0; round < 20; ++round) {
    const std::string file = WriteTempFile("Both" + std::to_string(round) + ".pas", kUnit);
    ToolResult first, second;
    std::thread a([&] { first = RunTool({"add-unit", file, "Alpha"}); });
    std::thread b([&] { second = RunTool({"add-unit", file, "Beta"}); });
    // The threads write first and second, which may be read only after both joins.
    a.join();
    b.join();
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(second.status, 0) << second.err;
    const std::string text = ReadFileText(file);
    EXPECT_NE(text.find("Alpha"), std::string::npos) << "round " << round << ":\n" << text;
    EXPECT_NE(text.find("Beta"), std::string::npos) << "round " << round << ":\n" << text;
  }
}

TEST(FileSafetyCli, AFileThatCannotBeWrittenHasItsOwnExitStatusAndStaysAsItWas) {
  const std::string file = WriteTempFile("ReadOnly.pas", kUnit);
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  const ToolResult r = RunTool({"add-unit", file, "Math"});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFileText(file), kUnit);
}

TEST(FileSafetyCli, AMovedUnitThatCannotBeAddedIsTakenBack) {
  // The interface list holds an entry spelled like a keyword, so nothing can be added to it.
  const std::string text = Replaced(kUnit, "SysUtils;", "SysUtils, Index;");
  const std::string file = WriteTempFile("TakenBack.pas", text);
  // Classes stands in the implementation list, so adding it to the interface part removes it there
  // first. The adding then fails at Index, and the removal has to be undone as well.
  const ToolResult r = RunTool({"add-unit", file, "Classes", "Math", "--part", "interface", "--answer", "yes",
                                "--answer", "no", "--answer", "no"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(ReadFileText(file), text);
  EXPECT_NE(r.err.find("Classes was not added; its removal from the implementation part is taken back"),
            std::string::npos)
      << r.err;
}

TEST(FileSafetyCli, OnlyRegularFilesAreRead) {
  // mkfifo fails on an existing name, so the pipe gets a name of its own beside the file.
  const std::string fifo = WriteTempFile("Pipe.pas", "") + ".fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a pipe that has no writer blocks, and /dev/zero has no end: a tool that simply read
  // them would hang here instead of failing.
  for (const auto& args : {std::vector<std::string>{"tokens", fifo}, std::vector<std::string>{"tokens", "/dev/zero"},
                           std::vector<std::string>{"uses", "/tmp"}, std::vector<std::string>{"add-unit", fifo, "A"}}) {
    const ToolResult r = RunTool(args);
    EXPECT_EQ(r.status, 2) << args[0] << " " << args[1] << ": " << r.err;
    EXPECT_NE(r.err.find(args[1]), std::string::npos) << r.err;
  }
}

} // namespace

namespace {

TEST(FileSafetyCli, AReaderThatStopsEarlyDoesNotCostTheEdit) {
  const std::string file = WriteTempFile("Piped.pas", kUnit);
  // The "sh" after the script becomes $0, the tool $1 and the file $2. head leaves after one byte,
  // so the tool may find its output closed while it prints the diff. The status is that of head,
  // the last in the pipeline; it is the file text below that proves the edit.
  const ToolResult r =
      RunProgram({"sh", "-c", "\"$1\" add-unit \"$2\" Math --diff | head -c 1 >/dev/null", "sh", TOLVANE_TOOL, file});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFileText(file), Replaced(kUnit, "SysUtils;", "SysUtils, Math;"));
}

TEST(FileSafetyCli, AWaitForTheLockIsTold) {
  const std::string file = WriteTempFile("Locked.pas", kUnit);
  // flock needs no write access, so a read-only descriptor is enough to keep the tool waiting.
  const int fd = ::open(file.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  ToolResult waiting;
  std::thread tool([&] { waiting = RunTool({"add-unit", file, "Math"}); });
  // Gives the tool time to start, meet the lock and say so. The unlock must come before the join,
  // or each side would wait for the other.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ::flock(fd, LOCK_UN);
  ::close(fd);
  tool.join();
  EXPECT_EQ(waiting.status, 0) << waiting.err;
  EXPECT_NE(waiting.err.find("waiting for another tolvane to finish with " + file), std::string::npos) << waiting.err;
  EXPECT_EQ(ReadFileText(file), Replaced(kUnit, "SysUtils;", "SysUtils, Math;"));
}

TEST(FileSafetyCli, WhatAddUnitCannotEditIsNamedAsSuch) {
  // "-" means standard input, which has no file to write the edit back to.
  ToolResult r = RunTool({"add-unit", "-", "Math"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot edit standard input"), std::string::npos) << r.err;
  r = RunTool({"add-unit", "/nonexistent/U.pas", "Math"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("Cannot read file \"/nonexistent/U.pas\""), std::string::npos) << r.err;
}

} // namespace
