#include "rtl/FileWriter.h"

#include "TempFolder.h"
#include "TmpfsMount.h"
#include "rtl/FileText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The scratch files left in a folder.
std::vector<std::string> ScratchFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind(".tlv-", 0) == 0)
      names.push_back(entry.path().filename().string());
  return names;
}

std::string Name(int i) { return "U" + std::to_string(i) + ".pas"; }

std::string CommitError(rtl::TStagedWrites& staged) {
  try {
    staged.Commit();
  } catch (const rtl::EFileWriteError& error) {
    return error.Message();
  }
  return "";
}

// Many files on the threads of the flush: none changes before Commit, all are new after it;
// a file with a second link is written in place at its turn, one of another mode keeps it,
// one staged twice takes its last bytes, a new one is made, a link's target is written.
TEST(StagedWrites, LandTogetherOnCommitAndNotBefore) {
  const TempFolder folder;
  constexpr int kFiles = 200;
  for (int i = 0; i < kFiles; ++i)
    folder.Write(Name(i), "old " + std::to_string(i));
  ASSERT_EQ(::chmod((folder.Path() + "/" + Name(1)).c_str(), 0640), 0);
  fs::create_hard_link(folder.Path() + "/" + Name(2), folder.Path() + "/Linked.txt");
  folder.Write("Target.pas", "old target");
  fs::create_symlink("Target.pas", folder.Path() + "/Link.pas");
  int discarded = 0;
  {
    rtl::TStagedWrites staged;
    EXPECT_EQ(rtl::TStagedWrites::OfThisThread(), &staged);
    for (int i = 0; i < kFiles; ++i)
      staged.Stage(folder.Path() + "/" + Name(i), "new " + std::to_string(i), [&] { ++discarded; });
    staged.Stage(folder.Path() + "/" + Name(3), "newer 3");
    staged.Stage(folder.Path() + "/Made.pas", "made");
    staged.Stage(folder.Path() + "/Link.pas", "new target");
    ASSERT_NE(staged.StagedBytesOf(folder.Path() + "/" + Name(3)), nullptr);
    EXPECT_EQ(*staged.StagedBytesOf(folder.Path() + "/" + Name(3)), "newer 3");
    EXPECT_EQ(staged.StagedBytesOf(folder.Path() + "/Other.pas"), nullptr);
    for (int i = 0; i < kFiles; ++i)
      ASSERT_EQ(rtl::ReadFileBytes(folder.Path() + "/" + Name(i)), "old " + std::to_string(i)) << i;
    EXPECT_FALSE(fs::exists(folder.Path() + "/Made.pas"));
    staged.Commit();
  }
  EXPECT_EQ(discarded, 0);
  for (int i = 0; i < kFiles; ++i) {
    if (i == 3)
      continue;
    EXPECT_EQ(rtl::ReadFileBytes(folder.Path() + "/" + Name(i)), "new " + std::to_string(i)) << i;
  }
  EXPECT_EQ(rtl::ReadFileBytes(folder.Path() + "/" + Name(3)), "newer 3");
  EXPECT_EQ(rtl::ReadFileBytes(folder.Path() + "/Linked.txt"), "new 2");
  EXPECT_EQ(rtl::ReadFileBytes(folder.Path() + "/Made.pas"), "made");
  EXPECT_TRUE(fs::is_symlink(folder.Path() + "/Link.pas"));
  EXPECT_EQ(rtl::ReadFileBytes(folder.Path() + "/Target.pas"), "new target");
  struct stat info {};
  ASSERT_EQ(::stat((folder.Path() + "/" + Name(1)).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ScratchFiles(folder.Path()), std::vector<std::string>{});
  EXPECT_EQ(rtl::TStagedWrites::OfThisThread(), nullptr);
}

// A batch that goes without Commit leaves every file as it was and tells each write, the
// last staged first; a read-only file is refused when it is staged.
TEST(StagedWrites, ThatAreNotCommittedLeaveEveryFileAsItWas) {
  const TempFolder folder;
  folder.Write("A.pas", "old A");
  folder.Write("B.pas", "old B");
  const std::string readOnly = folder.Write("R.pas", "old R");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  std::vector<std::string> told;
  {
    rtl::TStagedWrites staged;
    staged.Stage(folder.Path() + "/A.pas", "new A", [&] { told.push_back("A"); });
    staged.Stage(folder.Path() + "/B.pas", "new B", [&] { told.push_back("B"); });
    staged.Stage(folder.Path() + "/A.pas", "newer A", [&] { told.push_back("A again"); });
    staged.Stage(folder.Path() + "/C.pas", "new C", [&] { told.push_back("C"); });
    try {
      staged.Stage(readOnly, "new R");
      ADD_FAILURE() << "a read-only file was staged";
    } catch (const rtl::EFileWriteError& error) {
      EXPECT_NE(error.Message().find("read-only"), std::string::npos) << error.Message();
    }
  }
  EXPECT_EQ(told, (std::vector<std::string>{"C", "B", "A again", "A"}));
  EXPECT_EQ(rtl::ReadFileBytes(folder.Path() + "/A.pas"), "old A");
  EXPECT_EQ(rtl::ReadFileBytes(folder.Path() + "/B.pas"), "old B");
  EXPECT_EQ(rtl::ReadFileBytes(readOnly), "old R");
  EXPECT_FALSE(fs::exists(folder.Path() + "/C.pas"));
  EXPECT_EQ(ScratchFiles(folder.Path()), std::vector<std::string>{});
}

struct ConflictCase {
  const char* Name;
  void (*Act)(const std::string& target);
  bool Exists; // the target is there when it is staged
  bool Linked; // written in place at its turn
};

void PrintTo(const ConflictCase& param, std::ostream* out) { *out << param.Name; }

class StagedConflicts : public testing::TestWithParam<ConflictCase> {};

// Another program writes the middle file between its staging and the commit: it keeps what
// that program wrote and the commit fails naming it; the file staged before it is in place
// and stays, the one after is as it was and its write is told discarded; no scratch is left.
TEST_P(StagedConflicts, KeepWhatTheOtherProgramWroteAndAreReported) {
  const ConflictCase& param = GetParam();
  const TempFolder folder;
  const std::string first = folder.Write("First.pas", "old first");
  const std::string middle = folder.Path() + "/Middle.pas";
  if (param.Exists)
    folder.Write("Middle.pas", "old middle");
  if (param.Linked)
    fs::create_hard_link(middle, folder.Path() + "/Middle.txt");
  const std::string last = folder.Write("Last.pas", "old last");
  std::vector<std::string> discarded;
  std::string message;
  {
    rtl::TStagedWrites staged;
    staged.Stage(first, "new first", [&] { discarded.push_back("first"); });
    staged.Stage(middle, "new middle", [&] { discarded.push_back("middle"); });
    staged.Stage(last, "new last", [&] { discarded.push_back("last"); });
    param.Act(middle);
    message = CommitError(staged);
  }
  EXPECT_NE(message.find("\"" + middle + "\""), std::string::npos) << message;
  EXPECT_NE(message.find("another program changed it"), std::string::npos) << message;
  EXPECT_EQ(rtl::ReadFileBytes(middle), "the other program's");
  EXPECT_EQ(rtl::ReadFileBytes(first), "new first");
  EXPECT_EQ(rtl::ReadFileBytes(last), "old last");
  EXPECT_EQ(discarded, (std::vector<std::string>{"last", "middle"}));
  EXPECT_EQ(ScratchFiles(folder.Path()), std::vector<std::string>{});
}

void Overwrite(const std::string& target) {
  const std::string bytes = "the other program's";
  FILE* file = std::fopen(target.c_str(), "r+");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  ASSERT_EQ(::truncate(target.c_str(), static_cast<off_t>(bytes.size())), 0);
}

void ReplaceByRename(const std::string& target) {
  const std::string own = target + ".other";
  FILE* file = std::fopen(own.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("the other program's", file);
  std::fclose(file);
  ASSERT_EQ(std::rename(own.c_str(), target.c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(Changes, StagedConflicts,
                         testing::Values(ConflictCase{"Overwritten", Overwrite, true, false},
                                         ConflictCase{"Replaced", ReplaceByRename, true, false},
                                         ConflictCase{"Created", ReplaceByRename, false, false},
                                         ConflictCase{"OverwrittenWithTwoLinks", Overwrite, true, true}),
                         [](const testing::TestParamInfo<ConflictCase>& info) { return info.param.Name; });

// A file system that fills up while the writes are staged: the write that does not fit
// fails naming its file, and once the batch goes every file is as it was and nothing of the
// batch is left, however many were staged before.
TEST(StagedWrites, ThatDoNotFitLeaveEveryFileAsItWas) {
  const TmpfsMount disk(256 * 1024);
  if (!disk.Mounted())
    GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.Error();
  constexpr int kFiles = 12;
  const std::string old(4096, 'o');
  for (int i = 0; i < kFiles; ++i)
    rtl::WriteFileAtomically(disk.Path() + "/" + Name(i), old);
  const std::string bytes(32 * 1024, 'n');
  std::string message;
  int staged = 0;
  int discarded = 0;
  {
    rtl::TStagedWrites batch;
    try {
      for (; staged < kFiles; ++staged)
        batch.Stage(disk.Path() + "/" + Name(staged), bytes, [&] { ++discarded; });
    } catch (const rtl::EFileWriteError& error) {
      message = error.Message();
    }
  }
  ASSERT_LT(staged, kFiles) << "everything fitted";
  EXPECT_GT(staged, 0);
  EXPECT_NE(message.find("\"" + disk.Path() + "/" + Name(staged) + "\""), std::string::npos) << message;
  EXPECT_NE(message.find(std::strerror(ENOSPC)), std::string::npos) << message;
  EXPECT_EQ(discarded, staged);
  for (int i = 0; i < kFiles; ++i)
    EXPECT_EQ(rtl::ReadFileBytes(disk.Path() + "/" + Name(i)), old) << i;
  EXPECT_EQ(ScratchFiles(disk.Path()), std::vector<std::string>{});
}

std::atomic<int> gTerminations{0};
void CountTermination(int) { ++gTerminations; }

// SIGTERM that comes while a batch lives waits until its scratch files are gone; a write
// staged after it fails, and the batch is one of its own thread only.
TEST(StagedWrites, HoldSignalsBackAndBelongToTheirThread) {
  const TempFolder folder;
  folder.Write("A.pas", "old A");
  struct sigaction count {
  }, previous{};
  count.sa_handler = CountTermination;
  sigemptyset(&count.sa_mask);
  ASSERT_EQ(::sigaction(SIGTERM, &count, &previous), 0);
  gTerminations = 0;
  {
    rtl::TStagedWrites staged;
    rtl::TStagedWrites* seenThere = &staged;
    std::thread([&] { seenThere = rtl::TStagedWrites::OfThisThread(); }).join();
    EXPECT_EQ(seenThere, nullptr);
    staged.Stage(folder.Path() + "/A.pas", "new A");
    ::raise(SIGTERM);
    EXPECT_EQ(gTerminations, 0);
    EXPECT_THROW(staged.Stage(folder.Path() + "/B.pas", "new B"), rtl::EFileWriteError);
    EXPECT_THROW(staged.Commit(), rtl::EFileWriteError);
    EXPECT_EQ(gTerminations, 0);
  }
  EXPECT_EQ(gTerminations, 1);
  ::sigaction(SIGTERM, &previous, nullptr);
  EXPECT_EQ(rtl::ReadFileBytes(folder.Path() + "/A.pas"), "old A");
  EXPECT_FALSE(fs::exists(folder.Path() + "/B.pas"));
  EXPECT_EQ(ScratchFiles(folder.Path()), std::vector<std::string>{});
}

} // namespace
