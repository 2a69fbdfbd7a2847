/*
 * Exercises rtl::WriteFileAtomically through its visible effects: a test prepares a target in a
 * scratch folder, writes to it, then compares bytes, metadata or the folder's listing with what it
 * expects. Two routes recur: a file with one link may be replaced by a rename, while one with a
 * second link has to be written in place so that both names see the change. Work that gives up
 * root or dies of a signal runs in a child process. The umask, TMPDIR and signal handlers belong
 * to the whole process, so a test that changes them here puts them back.
 */
#include "rtl/FileWriter.h"

#include "ChildProcess.h"
#include "TempFolder.h"
#include "TmpfsMount.h"
#include "rtl/FileText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <linux/fs.h>
#include <map>
#include <optional>
#include <random>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Sorted, because a directory iterator gives its entries in no fixed order; callers can then
// compare the whole list, and a leftover scratch file, hidden or not, shows up as an extra name.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct stat StatOf(const std::string& path) {
  // Zeroed first, so that a failed stat, which is recorded but does not stop the test, hands back
  // zeros rather than stray memory.
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info;
}

// Gives the message of a refused or failed write, and "" for one that went through. An exception
// of another type passes on to the caller.
std::string WriteError(const std::string& fileName, const std::string& bytes) {
  try {
    rtl::WriteFileAtomically(fileName, bytes);
  } catch (const rtl::EFileWriteError& error) {
    return error.Message();
  }
  return "";
}

// Points the temporary folder, where a backup goes when the target's folder takes none,
// somewhere the test can look.
class TemporaryFolderSetting {
public:
  explicit TemporaryFolderSetting(const std::string& folder) {
    // Copied into a string before setenv runs, since the pointer from getenv may not outlive a
    // change to the variable.
    if (const char* old = std::getenv("TMPDIR")) FOld = old;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TemporaryFolderSetting() {
    // A variable that was absent is removed again rather than set to "", which other code could
    // tell apart.
    if (FOld) ::setenv("TMPDIR", FOld->c_str(), 1);
    else ::unsetenv("TMPDIR");
  }

private:
  std::optional<std::string> FOld;
};

// Reads every extended attribute that the kernel lists for the path, so two calls can be compared
// as whole maps. A failed listing gives size -1, the loop does not run, and the map stays empty.
std::map<std::string, std::string> Attributes(const std::string& path) {
  std::map<std::string, std::string> attributes;
  std::string names(65536, '\0');
  const ssize_t size = ::listxattr(path.c_str(), names.data(), names.size());
  EXPECT_GE(size, 0) << std::strerror(errno);
  // The names lie back to back, each ended by a NUL, so a step is the name's length plus one: for
  // "user.a" and "user.b" the offsets are 0 and 7, and the loop ends at size 14.
  for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names.data() + at)) + 1) {
    const char* name = names.data() + at;
    std::string value(65536, '\0');
    const ssize_t length = ::getxattr(path.c_str(), name, value.data(), value.size());
    EXPECT_GE(length, 0) << name;
    // A failed read gives -1, which as an unsigned size would ask for an enormous string; it is
    // raised to 0 instead.
    value.resize(static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
    attributes[name] = value;
  }
  return attributes;
}

// A POSIX ACL as the kernel keeps it in system.posix_acl_access or _default: version 2,
// then tag, permissions and id per entry, in tag order.
enum AclTag : std::uint16_t { UserObj = 0x01, User = 0x02, GroupObj = 0x04, Mask = 0x10, Other = 0x20 };
struct AclEntry {
  AclTag Tag;
  std::uint16_t Perm;
  // Just the entries for a named user or group carry an id; this value marks the others as having
  // none.
  std::uint32_t Id = 0xFFFFFFFFu;
};

std::string AclBytes(const std::vector<AclEntry>& entries) {
  std::string bytes;
  // Appends the raw bytes of a value at the width of its type, so the types passed in decide the
  // layout: 4 bytes for the version, then 2 + 2 + 4 for an entry. Five entries make 44 bytes.
  const auto put = [&](auto value) { bytes.append(reinterpret_cast<const char*>(&value), sizeof value); };
  put(std::uint32_t{2});
  for (const AclEntry& entry : entries) {
    put(static_cast<std::uint16_t>(entry.Tag));
    put(entry.Perm);
    put(entry.Id);
  }
  return bytes;
}

TEST(FileWriter, ANewFileGetsTheModeThatTheUmaskAllows) {
  TempFolder folder;
  // Set before the write and put back right after it. A plain file's 0666 less the bits of 027
  // leaves the 0640 expected below.
  const mode_t old = ::umask(027);
  const std::string fileName = folder.Path() + "/A.pas";
  rtl::WriteFileAtomically(fileName, "unit A;\n");
  ::umask(old);
  EXPECT_EQ(rtl::ReadFileBytes(fileName), "unit A;\n");
  // The mask 07777 drops the file type from st_mode and keeps the permissions with the setuid,
  // setgid and sticky bits.
  EXPECT_EQ(StatOf(fileName).st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"A.pas"});
}

TEST(FileWriter, AFileWithTwoLinksIsWrittenInPlaceSoBothNamesSeeTheNewBytes) {
  TempFolder folder;
  const std::string fileName = folder.Write("A.pas", "unit A;\nend.\n");
  const std::string other = folder.Path() + "/Shared.pas";
  ASSERT_EQ(::link(fileName.c_str(), other.c_str()), 0);
  // A rename would put a new inode under this name and leave the other name with the old bytes.
  // The same inode and a link count of 2 afterwards show that the file itself was written.
  const ino_t inode = StatOf(fileName).st_ino;

  rtl::WriteFileAtomically(fileName, "unit A; {new}\n");
  EXPECT_EQ(rtl::ReadFileBytes(fileName), "unit A; {new}\n");
  EXPECT_EQ(rtl::ReadFileBytes(other), "unit A; {new}\n");
  EXPECT_EQ(StatOf(fileName).st_ino, inode);
  EXPECT_EQ(StatOf(fileName).st_nlink, 2u);
  EXPECT_EQ(Entries(folder.Path()), (std::vector<std::string>{"A.pas", "Shared.pas"})) << "the backup was left";
}

// Gives its bytes in pieces of changing sizes, none of them a whole buffer.
class PiecewiseSource : public rtl::TByteSource {
public:
  explicit PiecewiseSource(std::string bytes) : FBytes(std::move(bytes)) {}
  // Restores the piece size along with the position, so that a second pass cuts the bytes exactly
  // as the first did.
  void Rewind() override {
    FAt = 0;
    FNext = 1;
  }
  std::size_t Fill(char* buffer, std::size_t room) override {
    // The smallest of the buffer's room, the planned piece and what is left. At the end of the
    // bytes this is 0, which tells the reader that the source is used up.
    const std::size_t count = std::min({room, FNext, FBytes.size() - FAt});
    std::memcpy(buffer, FBytes.data() + FAt, count);
    FAt += count;
    // The pieces run 1, 8, 57, 400, 2801, 9601 and so on. The added 1 keeps a piece from being 0,
    // which would look like the end of the bytes.
    FNext = FNext * 7 % 10007 + 1;
    return count;
  }

private:
  std::string FBytes;
  std::size_t FAt = 0;
  std::size_t FNext = 1;
};

// A source's bytes land whole however it cuts them: in a new file, over a longer file renamed
// over, and in place in a file with two links; the writer starts the source from its first
// byte.
TEST(FileWriter, ASourceWritesItsBytesWhereverTheFileIsWritten) {
  // The fixed seed makes the same bytes in every run, so a failure can be repeated.
  std::mt19937 random(3);
  std::string bytes(300 * 1024, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  for (const char* shape : {"new", "longer", "two links"}) {
    TempFolder folder;
    const std::string fileName = folder.Path() + "/A.pas";
    // The old file is 100 KB longer than the new bytes, so a write in place that did not cut the
    // file to size would leave a tail of x.
    if (std::string(shape) != "new") folder.Write("A.pas", std::string(400 * 1024, 'x'));
    if (std::string(shape) == "two links")
      ASSERT_EQ(::link(fileName.c_str(), (folder.Path() + "/B.pas").c_str()), 0);
    PiecewiseSource source(bytes);
    char scratch[100];
    // Moves the source off its start: the first piece is one byte, so a writer that did not rewind
    // would lose that byte.
    source.Fill(scratch, sizeof scratch);
    rtl::WriteFileAtomically(fileName, source);
    // EXPECT_TRUE on the comparison keeps 300 KB of binary data out of a failure message.
    EXPECT_TRUE(rtl::ReadFileBytes(fileName) == bytes) << shape;
    if (std::string(shape) == "two links") EXPECT_TRUE(rtl::ReadFileBytes(folder.Path() + "/B.pas") == bytes);
  }
}

// The parameter is the file's mode; none of the modes used below has a write bit for anyone.
class ReadOnlyFiles : public testing::TestWithParam<mode_t> {};

// Root's access() allows everything, so the mode alone makes these hold in the test run.
TEST_P(ReadOnlyFiles, AreRefusedAndKeepTheirBytes) {
  TempFolder folder;
  const std::string fileName = folder.Write("A.pas", "unit A;\n");
  ASSERT_EQ(::chmod(fileName.c_str(), GetParam()), 0);
  const std::string message = WriteError(fileName, "unit B;\n");
  EXPECT_NE(message.find('"' + fileName + "\""), std::string::npos) << message;
  EXPECT_NE(message.find("is read-only"), std::string::npos) << message;
  EXPECT_EQ(rtl::ReadFileBytes(fileName), "unit A;\n");
  EXPECT_EQ(StatOf(fileName).st_mode & 07777, GetParam());
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"A.pas"});
}

INSTANTIATE_TEST_SUITE_P(Modes, ReadOnlyFiles, testing::Values(0444, 0400, 0555, 0000));

// Another user (nobody, 65534) writes a file in a folder that root set up.
struct OtherUserCase {
  const char* Name;
  mode_t FolderMode;
  uid_t Owner;
  gid_t Group;
  mode_t FileMode;
  // Whether the write should succeed; if not, it must be refused as read-only and the old bytes
  // must stay.
  bool MayWrite;
};

// GoogleTest finds this overload by the argument's type and prints the case by name instead of
// dumping the struct's bytes.
void PrintTo(const OtherUserCase& param, std::ostream* out) { *out << param.Name; }

class OtherUser : public testing::TestWithParam<OtherUserCase> {};

TEST_P(OtherUser, KeepsOwnerGroupAndModeAndLeavesNothingBehind) {
  const OtherUserCase& param = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give files to other users";
  TempFolder root;
  const std::string folder = root.Path() + "/units";
  const std::string temporary = root.Path() + "/tmp";
  // The other user has to pass through this folder to reach the file and the temporary folder.
  ASSERT_EQ(::chmod(root.Path().c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), param.FolderMode), 0);
  // The umask may have taken bits from the mode given to mkdir; chmod sets it exactly.
  ASSERT_EQ(::chmod(folder.c_str(), param.FolderMode), 0);
  ASSERT_EQ(::mkdir(temporary.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(temporary.c_str(), 0777), 0);
  const std::string fileName = root.Write("units/A.pas", "unit A;\n");
  ASSERT_EQ(::chown(fileName.c_str(), param.Owner, param.Group), 0);
  ASSERT_EQ(::chmod(fileName.c_str(), param.FileMode), 0);

  // Giving up root cannot be undone, so it happens in a child. The child reports through its exit
  // code and stderr, and the parent, still root, checks the files afterwards.
  const std::string ended = RunInChild([&] {
    ::setenv("TMPDIR", temporary.c_str(), 1);
    // The groups must go first and the user last: once the user id is no longer root's, the
    // process may not change its groups.
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) return 3;
    const std::string message = WriteError(fileName, "unit A; {new}\n");
    if (param.MayWrite) {
      if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
      return message.empty() ? 0 : 1;
    }
    const bool refused = message.find('"' + fileName + '"') != std::string::npos &&
                         message.find("is read-only") != std::string::npos;
    if (!refused) std::fprintf(stderr, "message: %s\n", message.c_str());
    return refused ? 0 : 2;
  });
  EXPECT_EQ(ended, "exit 0") << "exit 1: the write failed, exit 2: not refused as read-only, exit 3: no other user";
  EXPECT_EQ(rtl::ReadFileBytes(fileName), param.MayWrite ? "unit A; {new}\n" : "unit A;\n");
  const struct stat info = StatOf(fileName);
  EXPECT_EQ(info.st_uid, param.Owner);
  EXPECT_EQ(info.st_gid, param.Group);
  EXPECT_EQ(info.st_mode & 07777, param.FileMode);
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"A.pas"});
  EXPECT_EQ(Entries(temporary), std::vector<std::string>{}) << "the backup was left in the temporary folder";
}

// In the first case the user could make a new file in the folder but could not give it to owner
// 4242, so a plain replacement would lose the owner. In the second the folder belongs to root with
// mode 0755, so nothing can be created beside the target. In the third the file's mode 0644 leaves
// others just reading.
INSTANTIATE_TEST_SUITE_P(
    Cases, OtherUser,
    testing::Values(OtherUserCase{"AFileOfAnotherOwnerThatAllMayWrite", 0777, 4242, 4343, 0666, true},
                    OtherUserCase{"AFolderThatTakesNoNewFile", 0755, 0, 0, 0666, true},
                    OtherUserCase{"AFileTheUserMayNotWrite", 0777, 0, 0, 0644, false}),
    [](const testing::TestParamInfo<OtherUserCase>& info) { return std::string(info.param.Name); });

TEST(FileWriter, ExtendedAttributesAndTheAclSurvive) {
  TempFolder folder;
  const std::string fileName = folder.Write("A.pas", "unit A;\n");
  if (::setxattr(fileName.c_str(), "user.tolvane.note", "kept", 4, 0) != 0)
    GTEST_SKIP() << "the file system takes no user attributes: " << std::strerror(errno);
  // User 4242 gets read and write through a named entry. With a mask present, the group bits of
  // the mode show the mask, so this file's mode reads 0664 although its group has just read.
  const std::string acl = AclBytes({{UserObj, 6}, {User, 6, 4242}, {GroupObj, 4}, {Mask, 6}, {Other, 4}});
  if (::setxattr(fileName.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "the file system takes no ACLs: " << std::strerror(errno);
  const std::map<std::string, std::string> before = Attributes(fileName);
  // Makes sure that the ACL is listed at all; otherwise the comparison of the two maps could pass
  // without covering it.
  ASSERT_EQ(before.count("system.posix_acl_access"), 1u);
  const mode_t mode = StatOf(fileName).st_mode;

  rtl::WriteFileAtomically(fileName, "unit A; {new}\n");
  EXPECT_EQ(rtl::ReadFileBytes(fileName), "unit A; {new}\n");
  EXPECT_EQ(Attributes(fileName), before);
  EXPECT_EQ(StatOf(fileName).st_mode, mode);
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"A.pas"});
}

TEST(FileWriter, AFileWithoutAnAclGetsNoneFromItsFolder) {
  TempFolder folder;
  const std::string fileName = folder.Write("A.pas", "unit A;\n");
  // A default ACL is handed to files created in the folder from then on. The target was made
  // earlier and has none, so a replacement created here would pick up an ACL that the old file
  // lacked.
  const std::string inherited = AclBytes({{UserObj, 7}, {User, 7, 4242}, {GroupObj, 5}, {Mask, 7}, {Other, 5}});
  if (::setxattr(folder.Path().c_str(), "system.posix_acl_default", inherited.data(), inherited.size(), 0) != 0)
    GTEST_SKIP() << "the file system takes no default ACLs: " << std::strerror(errno);
  const std::map<std::string, std::string> before = Attributes(fileName);
  const mode_t mode = StatOf(fileName).st_mode;

  rtl::WriteFileAtomically(fileName, "unit A; {new}\n");
  EXPECT_EQ(Attributes(fileName), before);
  EXPECT_EQ(StatOf(fileName).st_mode, mode);
}

// A file name of 250 bytes, near the 255 that a folder entry holds: the scratch files'
// names must not grow from it.
class LongName : public testing::TestWithParam<const char*> {};

TEST_P(LongName, IsWritten) {
  TempFolder folder;
  // 246 + 4 = 250 bytes. Adding even a six-character suffix would make 256, one more than an entry
  // can hold.
  const std::string name = std::string(246, 'u') + ".pas";
  const std::string fileName = folder.Path() + "/" + name;
  std::vector<std::string> expected{name};
  if (std::string(GetParam()) != "new") folder.Write(name, "unit U;\n");
  if (std::string(GetParam()) == "linked") {
    ASSERT_EQ(::link(fileName.c_str(), (folder.Path() + "/U.pas").c_str()), 0);
    // Upper case sorts before lower case in the byte order that Entries uses, so "U.pas" comes
    // first.
    expected.insert(expected.begin(), "U.pas");
  }
  rtl::WriteFileAtomically(fileName, "unit U; {new}\n");
  EXPECT_EQ(rtl::ReadFileBytes(fileName), "unit U; {new}\n");
  EXPECT_EQ(Entries(folder.Path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Files, LongName, testing::Values("new", "existing", "linked"));

// Takes all the space left on the file system of the folder, in a file of its own.
void FillUp(const std::string& folder) {
  const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const std::string block(4096, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  EXPECT_EQ(errno, ENOSPC);
  ::close(fd);
}

class FullFileSystem : public testing::TestWithParam<int> {};

TEST_P(FullFileSystem, AWriteThatCannotCompleteLeavesTheOldBytesAndNoScratchFile) {
  const int links = GetParam();
  TempFolder folder;
  const TmpfsMount disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.Error();
  const std::string temporary = folder.Path() + "/tmp";
  ASSERT_EQ(::mkdir(temporary.c_str(), 0700), 0);
  // Puts the temporary folder outside the small disk, so a backup has room there even when the
  // disk is full, and one left behind is seen in the listing.
  const TemporaryFolderSetting backups(temporary);
  const std::string old(8192, 'o');
  const std::string fileName = disk.Path() + "/A.pas";
  rtl::WriteFileAtomically(fileName, old);
  std::vector<std::string> expected{"A.pas", "filler"};
  if (links == 2) {
    ASSERT_EQ(::link(fileName.c_str(), (disk.Path() + "/B.pas").c_str()), 0);
    // Between "A.pas" and "filler", to keep the expected names in sorted order.
    expected.insert(expected.begin() + 1, "B.pas");
  }
  FillUp(disk.Path());

  // Four times the old size, so the 8192 bytes that the old file occupies cannot hold it even if
  // they are reused.
  const std::string bytes(32768, 'n');
  const std::string message = WriteError(fileName, bytes);
  EXPECT_NE(message.find('"' + fileName + '"'), std::string::npos) << message;
  EXPECT_NE(message.find(std::strerror(ENOSPC)), std::string::npos) << message;
  EXPECT_EQ(rtl::ReadFileBytes(fileName), old);
  if (links == 2) {
    EXPECT_EQ(rtl::ReadFileBytes(disk.Path() + "/B.pas"), old);
  }
  EXPECT_EQ(Entries(disk.Path()), expected);
  EXPECT_EQ(Entries(temporary), std::vector<std::string>{});

  // With room again, the same write goes through.
  ASSERT_EQ(::unlink((disk.Path() + "/filler").c_str()), 0);
  // Even with the old and new bytes side by side this needs 8 + 32 = 40 KB of the 64 KB disk.
  rtl::WriteFileAtomically(fileName, bytes);
  EXPECT_EQ(rtl::ReadFileBytes(fileName), bytes);
}

INSTANTIATE_TEST_SUITE_P(Links, FullFileSystem, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Links"; });

// A child writes a large file over and over and is sent a signal at a random moment: it
// must die of the signal, and leave the folder holding the file alone, old or new but whole.
struct InterruptCase {
  const char* Name;
  int Signal;
  bool Linked; // a second link elsewhere makes the writes go in place
};

void PrintTo(const InterruptCase& param, std::ostream* out) { *out << param.Name; }

class InterruptedWrite : public testing::TestWithParam<InterruptCase> {};

TEST_P(InterruptedWrite, LeavesOnlyTheWholeFile) {
  const InterruptCase& param = GetParam();
  // 32 MiB, so that a write lasts long enough for the signal to have a fair chance of landing
  // inside it.
  constexpr std::size_t kSize = std::size_t{32} << 20;
  TempFolder root;
  const std::string folder = root.Path() + "/units";
  const std::string fileName = root.Write("units/A.pas", "unit A;\n");
  if (param.Linked) {
    // The second link lies outside "units", so the listing of that folder is the same for both
    // kinds of write.
    ASSERT_EQ(::link(fileName.c_str(), (root.Path() + "/Other.pas").c_str()), 0);
  }

  // The child sends one byte when it is about to start writing, so the random delay is counted
  // from there and not from the fork.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = StartChild([&] {
    // A child inherits ignored signals, for instance SIGHUP under nohup; with the default action
    // back, the signal can end it.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
    ::close(ready[0]);
    std::string bytes(kSize, 'a');
    if (::write(ready[1], "x", 1) != 1) return 3;
    for (int i = 0;; ++i) {
      // One letter fills a whole pass, and the next pass uses another, so a file pieced together
      // from two writes holds two letters.
      std::fill(bytes.begin(), bytes.end(), static_cast<char>('a' + i % 26));
      rtl::WriteFileAtomically(fileName, bytes);
    }
  }, 20);
  ::close(ready[1]);
  char byte = 0;
  // The parent closed its own write end first, so if the child dies early this read returns 0 and
  // fails instead of waiting forever.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  std::mt19937 random(std::random_device{}());
  std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 400)(random)));
  ::kill(child, param.Signal);
  EXPECT_EQ(WaitForChild(child), "signal " + std::to_string(param.Signal));

  EXPECT_EQ(Entries(folder), std::vector<std::string>{"A.pas"});
  const std::string bytes = rtl::ReadFileBytes(fileName);
  // The signal may arrive before the first write has taken effect; then the original text is a
  // valid result.
  if (bytes != "unit A;\n") {
    EXPECT_EQ(bytes.size(), kSize);
    // Any letter will do, as long as the first byte is repeated to the end.
    EXPECT_EQ(bytes, std::string(bytes.size(), bytes.empty() ? 'a' : bytes[0])) << "a mix of two writes";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, InterruptedWrite,
    testing::Values(InterruptCase{"TermRenamed", SIGTERM, false}, InterruptCase{"IntRenamed", SIGINT, false},
                    InterruptCase{"HupRenamed", SIGHUP, false}, InterruptCase{"TermInPlace", SIGTERM, true},
                    InterruptCase{"IntInPlace", SIGINT, true}, InterruptCase{"HupInPlace", SIGHUP, true}),
    [](const testing::TestParamInfo<InterruptCase>& info) { return std::string(info.param.Name); });

// Atomic, because the handler may run on any of the threads.
std::atomic<int> gTerminations{0};
extern "C" void CountTermination(int) { ++gTerminations; }

// Writes in several threads share the held-back signals; when they are all done, the
// program's own handlers are back, and a signal that came in between reaches them once.
TEST(FileWriter, WritesInThreadsGiveTheProgramItsHandlersAndItsSignalBack) {
  struct sigaction count {};
  count.sa_handler = CountTermination;
  sigemptyset(&count.sa_mask);
  // SIGHUP starts out ignored, to check that the writer puts that setting back too and not just a
  // real handler.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction oldTerm {}, oldHup {};
  ASSERT_EQ(::sigaction(SIGTERM, &count, &oldTerm), 0);
  ASSERT_EQ(::sigaction(SIGHUP, &ignore, &oldHup), 0);
  // Cleared here as well, since the test may run more than once in a process.
  gTerminations = 0;

  TempFolder folder;
  std::vector<std::thread> writers;
  std::atomic<int> done{0};
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&, t] {
      const std::string fileName = folder.Path() + "/U" + std::to_string(t) + ".pas";
      for (int i = 0; i < 20; ++i) {
        try {
          rtl::WriteFileAtomically(fileName, std::string(std::size_t{1} << 18, static_cast<char>('a' + i)));
        } catch (const rtl::EFileWriteError&) {
          // the write that the signal cut short
        }
        // Sent to the whole process after this thread's eleventh write, while the other threads
        // may be in the middle of theirs.
        if (i == 10 && t == 0) ::kill(::getpid(), SIGTERM);
        if (i == 12 && t == 1) ::kill(::getpid(), SIGHUP);
      }
      ++done;
    });
  }
  for (std::thread& writer : writers) writer.join();

  // One call puts the test's saved action back and hands over the one in force, which is what the
  // writers left behind.
  struct sigaction term {}, hup {};
  ::sigaction(SIGTERM, &oldTerm, &term);
  ::sigaction(SIGHUP, &oldHup, &hup);
  EXPECT_EQ(done, 4);
  EXPECT_EQ(term.sa_handler, &CountTermination);
  EXPECT_EQ(hup.sa_handler, SIG_IGN);
  // One SIGTERM was sent: 0 would mean that it was swallowed, 2 that it was delivered again.
  EXPECT_EQ(gTerminations, 1);
  EXPECT_EQ(Entries(folder.Path()), (std::vector<std::string>{"U0.pas", "U1.pas", "U2.pas", "U3.pas"}));
}

// Makes a folder append-only (chattr +a) for its lifetime, so that it can be removed after.
class AppendOnlyFolder {
public:
  explicit AppendOnlyFolder(std::string path) : FPath(std::move(path)) {
    std::filesystem::create_directory(FPath);
    FDir = ::open(FPath.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    if (FDir < 0 || ::ioctl(FDir, FS_IOC_GETFLAGS, &flags) != 0) return;
    // Added to the flags just read, because the set call replaces them all.
    flags |= FS_APPEND_FL;
    FSet = ::ioctl(FDir, FS_IOC_SETFLAGS, &flags) == 0;
    FError = errno;
  }
  ~AppendOnlyFolder() {
    int flags = 0;
    // The flag is cleared just when this object set it; while it stands, nothing in the folder can
    // be removed.
    if (FSet && ::ioctl(FDir, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_APPEND_FL;
      ::ioctl(FDir, FS_IOC_SETFLAGS, &flags);
    }
    if (FDir >= 0) ::close(FDir);
  }
  // A copy would clear the flag and close the same descriptor a second time.
  AppendOnlyFolder(const AppendOnlyFolder&) = delete;
  AppendOnlyFolder& operator=(const AppendOnlyFolder&) = delete;

  bool Set() const { return FSet; }
  int Error() const { return FError; }

private:
  std::string FPath;
  int FDir = -1;
  bool FSet = false;
  int FError = 0;
};

struct AppendOnlyCase {
  const char* Name;
  bool Exists;
  bool SecondLink; // elsewhere, so the write goes in place
};

void PrintTo(const AppendOnlyCase& param, std::ostream* out) { *out << param.Name; }

class AppendOnlyFolders : public testing::TestWithParam<AppendOnlyCase> {};

// Such a folder takes new files but lets none be renamed or removed: a scratch file or a
// backup made in it would stay there, one more with every write.
TEST_P(AppendOnlyFolders, KeepNoScratchFile) {
  const AppendOnlyCase& param = GetParam();
  TempFolder root;
  const std::string temporary = root.Path() + "/tmp";
  std::filesystem::create_directory(temporary);
  const TemporaryFolderSetting backups(temporary);
  const std::string folder = root.Path() + "/units";
  std::filesystem::create_directory(folder);
  const std::string fileName = folder + "/A.pas";
  if (param.Exists) root.Write("units/A.pas", "unit A;\n");
  if (param.SecondLink) {
    ASSERT_EQ(::link(fileName.c_str(), (root.Path() + "/Shared.pas").c_str()), 0);
  }
  // Made after the file and its link are in place, and declared after root, so it is destroyed
  // first and the folder can be emptied when root goes.
  const AppendOnlyFolder appendOnly(folder);
  if (!appendOnly.Set()) GTEST_SKIP() << "cannot make a folder append-only here: " << std::strerror(appendOnly.Error());

  // Two writes, so that the new-file case covers both creating and overwriting, and the longer
  // second text shows that the size follows.
  for (const char* bytes : {"unit A; {one}\n", "unit A; {two, longer}\n"}) {
    rtl::WriteFileAtomically(fileName, bytes);
    EXPECT_EQ(rtl::ReadFileBytes(fileName), bytes);
  }
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"A.pas"});
  EXPECT_EQ(Entries(temporary), std::vector<std::string>{});
  if (param.SecondLink) {
    EXPECT_EQ(rtl::ReadFileBytes(root.Path() + "/Shared.pas"), "unit A; {two, longer}\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AppendOnlyFolders,
                         testing::Values(AppendOnlyCase{"OneLink", true, false},
                                         AppendOnlyCase{"TwoLinks", true, true},
                                         AppendOnlyCase{"NewFile", false, false}),
                         [](const testing::TestParamInfo<AppendOnlyCase>& info) { return std::string(info.param.Name); });

} // namespace
