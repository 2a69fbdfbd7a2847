/*
 * Checks how ReadFileBytes, TFileLock and WriteFileAtomically treat real files: bytes kept as they
 * are, stamps that tell one file from another, room reserved ahead, the size limit, and paths that
 * are no regular file. kOperations wraps the three so that the tests for special files and for
 * dangling links can put them through the same paths and read the rtl::Exception they raise. Where
 * a call might hang, it runs in a child process that reports through its exit code.
 */
#include "rtl/FileText.h"

#include "ChildProcess.h"
#include "TempFolder.h"
#include "rtl/Exceptions.h"
#include "rtl/FileLock.h"
#include "rtl/FileWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

TEST(FileText, ReadsTheBytesUnchangedWithTheStampOfTheFileRead) {
  TempFolder folder;
  // The length is given because the bytes hold a NUL: without it the string would end after 10
  // bytes. CR LF, a lone CR and a LF together show that no line end is converted.
  const std::string bytes("unit A;\r\n{\0}\rend.\n", 18);
  const std::string fileName = folder.Write("A.pas", bytes);
  rtl::TFileStamp stamp;
  EXPECT_EQ(rtl::ReadFileBytes(fileName, stamp), bytes);
  EXPECT_TRUE(stamp.exists);
  EXPECT_EQ(stamp.size, 18);
  EXPECT_EQ(stamp, rtl::FileStampOf(fileName));

  rtl::WriteFileAtomically(fileName, "unit B;\n");
  EXPECT_NE(rtl::FileStampOf(fileName), stamp) << "a replaced file must have another stamp";
  // A missing file is an answer here and not an error: the stamp says it does not exist.
  EXPECT_FALSE(rtl::FileStampOf(folder.Path() + "/missing.pas").exists);
}

// The room asked for is there, whatever the file's size, and the bytes are the file's.
TEST(FileText, ReadsIntoAStringWithTheRoomAskedForTheFilesSize) {
  TempFolder folder;
  for (const std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{200000}}) {
    const std::string bytes(size, 'x');
    const std::string fileName = folder.Write("A.pas", bytes);
    rtl::TFileStamp stamp;
    // The function gets the file's size and returns the capacity wanted: 100, 115 and 600100 bytes
    // for the three sizes. The string's length stays that of the file.
    const std::string read =
        rtl::ReadFileBytes(fileName, stamp, [](std::size_t fileSize) { return 3 * fileSize + 100; });
    EXPECT_EQ(read, bytes);
    EXPECT_GE(read.capacity(), 3 * size + 100);
    EXPECT_EQ(stamp, rtl::FileStampOf(fileName));
  }
}

TEST(FileText, AFileAboveTheLimitIsRefusedWithItsSizeAndTheLimit) {
  TempFolder folder;
  const std::string fileName = folder.Write("Huge.pas", "");
  ASSERT_EQ(::truncate(fileName.c_str(), rtl::kMaxTextFileSize + 1), 0); // sparse: no disk used
  try {
    rtl::ReadFileBytes(fileName);
    FAIL() << "read a file above the limit";
  } catch (const rtl::Exception& error) {
    EXPECT_NE(error.Message().find(fileName), std::string::npos) << error.Message();
    EXPECT_NE(error.Message().find(std::to_string(rtl::kMaxTextFileSize + 1)), std::string::npos) << error.Message();
    EXPECT_NE(error.Message().find(std::to_string(rtl::kMaxTextFileSize)), std::string::npos) << error.Message();
  }
  // The limit itself is still accepted: one byte more made the difference.
  ASSERT_EQ(::truncate(fileName.c_str(), rtl::kMaxTextFileSize), 0);
  EXPECT_EQ(rtl::ReadFileBytes(fileName).size(), static_cast<std::size_t>(rtl::kMaxTextFileSize));
}

// What the reader, the lock and the writer do with a path that is not a regular file: each
// refuses at once and names the kind. Each runs in a child with a timeout, since the fault
// is an open or a read that never returns.
struct NonRegularCase {
  const char* Name;
  // Makes the entry and returns its path, or an empty string when that fails, which the test turns
  // into a failure before it runs an operation.
  std::function<std::string(const TempFolder&)> Make;
  // The words the message must give in brackets after "not a regular file".
  const char* Kind;
};

// gtest finds this by the parameter's type when it prints one; otherwise it would print the bytes
// of the struct.
void PrintTo(const NonRegularCase& param, std::ostream* out) { *out << param.Name; }

struct Operation {
  const char* Name;
  std::function<void(const std::string&)> Run;
};

const Operation kOperations[] = {
    {"read", [](const std::string& path) { rtl::ReadFileBytes(path); }},
    {"lock", [](const std::string& path) { rtl::TFileLock lock(path); }},
    {"write", [](const std::string& path) { rtl::WriteFileAtomically(path, "unit A;\n"); }},
};

class NonRegularFiles : public testing::TestWithParam<NonRegularCase> {};

TEST_P(NonRegularFiles, AreRefusedAtOnceNamingTheirKind) {
  const NonRegularCase& param = GetParam();
  TempFolder folder;
  const std::string path = param.Make(folder);
  ASSERT_FALSE(path.empty());
  for (const Operation& operation : kOperations) {
    // The writer is not let near a device of the system's.
    if (std::string(operation.Name) == "write" && path.rfind("/dev/", 0) == 0) continue;
    const std::string ended = RunInChild(
        [&] {
          // The outcome travels as an exit code: 0 only when the message holds both the path and
          // the kind.
          try {
            operation.Run(path);
          } catch (const rtl::Exception& error) {
            const bool named = error.Message().find(path) != std::string::npos &&
                               error.Message().find(std::string("not a regular file (") + param.Kind + ")") != std::string::npos;
            if (!named) std::fprintf(stderr, "message: %s\n", error.Message().c_str());
            return named ? 0 : 1;
          }
          return 2;
        },
        10);
    EXPECT_EQ(ended, "exit 0") << operation.Name << " " << path
                               << " (exit 1: wrong message, exit 2: accepted, signal 14: hung)";
  }
  // An atomic write that renamed its file over the path would leave a regular file here.
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_FALSE(S_ISREG(info.st_mode)) << "the writer replaced it";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NonRegularFiles,
    testing::Values(NonRegularCase{"Fifo",
                                   [](const TempFolder& folder) {
                                     // No one has the other end open, so a plain blocking open for
                                     // reading would wait without end.
                                     const std::string path = folder.Path() + "/pipe.pas";
                                     return ::mkfifo(path.c_str(), 0644) == 0 ? path : std::string();
                                   },
                                   "a FIFO"},
                    NonRegularCase{"DevZero", [](const TempFolder&) { return std::string("/dev/zero"); },
                                   "a character device"},
                    NonRegularCase{"Directory",
                                   [](const TempFolder& folder) {
                                     const std::string path = folder.Path() + "/Units.pas";
                                     return ::mkdir(path.c_str(), 0755) == 0 ? path : std::string();
                                   },
                                   "a directory"},
                    NonRegularCase{"Socket",
                                   [](const TempFolder& folder) {
                                     const std::string path = folder.Path() + "/Listening.pas";
                                     sockaddr_un address{};
                                     address.sun_family = AF_UNIX;
                                     // sun_path is a short fixed array, and the path must fit with
                                     // its closing NUL.
                                     if (path.size() >= sizeof address.sun_path) return std::string();
                                     std::strcpy(address.sun_path, path.c_str());
                                     const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                                     // bind is what makes the entry in the folder; it stays after
                                     // the descriptor is closed, and its kind does not depend on a
                                     // call to listen.
                                     const bool bound =
                                         ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
                                     ::close(fd);
                                     return bound ? path : std::string();
                                   },
                                   "a socket"}),
    [](const testing::TestParamInfo<NonRegularCase>& info) { return std::string(info.param.Name); });

// A link that leads nowhere, directly or through another link, is told as such by the
// reader, the lock and the writer, and the writer makes no file at its end.
TEST(FileText, ADanglingLinkIsToldAsOne) {
  TempFolder folder;
  const std::string last = folder.Path() + "/Last.pas";
  const std::string first = folder.Path() + "/First.pas";
  ASSERT_EQ(::symlink("Missing.pas", last.c_str()), 0);
  // First.pas leads to Last.pas, which leads to Missing.pas, and the test makes no such file.
  ASSERT_EQ(::symlink("Last.pas", first.c_str()), 0);
  for (const std::string& path : {last, first}) {
    for (const Operation& operation : kOperations) {
      try {
        operation.Run(path);
        ADD_FAILURE() << operation.Name << " " << path << " went through";
      } catch (const rtl::Exception& error) {
        // The message must name the path that was asked for, so for First.pas not the next link on
        // the way.
        EXPECT_NE(error.Message().find('"' + path + '"'), std::string::npos) << error.Message();
        EXPECT_NE(error.Message().find("symbolic link that leads to no file"), std::string::npos)
            << operation.Name << ": " << error.Message();
      }
    }
  }
  struct stat info {};
  // lstat does not follow links, so even a link left under this name would be found.
  EXPECT_NE(::lstat((folder.Path() + "/Missing.pas").c_str(), &info), 0);
}

} // namespace
