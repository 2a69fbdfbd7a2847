#include "rtl/FileWriter.h"

#include "TempFolder.h"
#include "rtl/FileText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace {

// Another program that acts on the target the moment the writer makes its scratch file
// (or backup) beside it: while the writer's large bytes are still being written and
// flushed. inotify tells it of the new file, so the moment does not depend on timing.
class OtherProgram {
public:
  OtherProgram(const std::string& folder, std::string suffix, std::function<void()> act)
      : FSuffix(std::move(suffix)), FAct(std::move(act)) {
    FNotify = ::inotify_init1(IN_CLOEXEC);
    if (FNotify >= 0) FWatch = ::inotify_add_watch(FNotify, folder.c_str(), IN_CREATE);
    if (FWatch >= 0) FThread = std::thread([this] { WaitAndAct(); });
  }
  ~OtherProgram() {
    if (FThread.joinable()) FThread.join();
    if (FNotify >= 0) ::close(FNotify);
  }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  bool Watching() const { return FWatch >= 0; }
  bool Acted() {
    if (FThread.joinable()) FThread.join();
    return FActed;
  }

private:
  void WaitAndAct() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      pollfd wait{FNotify, POLLIN, 0};
      if (::poll(&wait, 1, 20000) <= 0) return; // the writer made no such file
      const ssize_t n = ::read(FNotify, buffer, sizeof buffer);
      if (n <= 0) return;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        const std::string name = event->len > 0 ? event->name : "";
        if (name.rfind(".tlv-", 0) == 0 && name.size() >= FSuffix.size() &&
            name.compare(name.size() - FSuffix.size(), FSuffix.size(), FSuffix) == 0) {
          FAct();
          FActed = true;
          return;
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

  std::string FSuffix;
  std::function<void()> FAct;
  int FNotify = -1;
  int FWatch = -1;
  bool FActed = false;
  std::thread FThread;
};

void Append(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

void Create(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

struct OtherProgramCase {
  const char* Name;
  bool Exists;       // the target is there when the write begins
  bool SecondLink;   // a second link makes the write go in place, after a backup
  bool ReplacesIt;   // the other program renames a file of its own over the target
};

void PrintTo(const OtherProgramCase& param, std::ostream* out) { *out << param.Name; }

class OtherProgramWrites : public testing::TestWithParam<OtherProgramCase> {};

TEST_P(OtherProgramWrites, WhileTheBytesAreWrittenAndKeepsWhatItWrote) {
  const OtherProgramCase& param = GetParam();
  TempFolder root;
  const std::string folder = root.Path() + "/units";
  std::filesystem::create_directory(folder);
  const std::string fileName = folder + "/A.pas";
  // Large enough that writing and flushing it (or copying it for the backup) outlasts the
  // other program's small change.
  const std::string old(std::size_t{32} << 20, 'o');
  if (param.Exists) root.Write("units/A.pas", old);
  if (param.SecondLink) {
    ASSERT_EQ(::link(fileName.c_str(), (root.Path() + "/Shared.pas").c_str()), 0);
  }
  std::string expected = "unit A; {the other program's}\n";
  std::function<void()> act = [&] { Create(fileName, expected); };
  if (param.Exists && param.ReplacesIt) {
    act = [&] {
      Create(root.Path() + "/Other.pas", expected);
      ::rename((root.Path() + "/Other.pas").c_str(), fileName.c_str());
    };
  } else if (param.Exists) {
    expected = old + "{appended}\n";
    act = [&] { Append(fileName, "{appended}\n"); };
  }
  OtherProgram other(folder, param.SecondLink ? ".bak" : "", act);
  if (!other.Watching()) GTEST_SKIP() << "inotify is not available: " << std::strerror(errno);

  std::string message;
  try {
    rtl::WriteFileAtomically(fileName, std::string(std::size_t{32} << 20, 'n'));
  } catch (const rtl::EFileWriteError& error) {
    message = error.Message();
  }
  ASSERT_TRUE(other.Acted());
  EXPECT_NE(message.find('"' + fileName + '"'), std::string::npos) << message;
  EXPECT_NE(message.find("another program"), std::string::npos) << message;
  EXPECT_TRUE(rtl::ReadFileBytes(fileName) == expected) << "the other program's bytes were overwritten";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "a scratch file was left";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OtherProgramWrites,
    testing::Values(OtherProgramCase{"ChangesItDuringARenamedWrite", true, false, false},
                    OtherProgramCase{"ReplacesItDuringARenamedWrite", true, false, true},
                    OtherProgramCase{"CreatesItDuringTheWriteOfANewFile", false, false, false},
                    OtherProgramCase{"ChangesItWhileTheBackupIsMade", true, true, false}),
    [](const testing::TestParamInfo<OtherProgramCase>& info) { return std::string(info.param.Name); });

} // namespace
