#include "rtl/Registry.h"

#include "TempConfigHome.h"
#include "TmpfsMount.h"
#include "rtl/Exceptions.h"
#include "rtl/FileText.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <set>

namespace {

constexpr const char* kKey = "\\Software\\Corvale\\Vantor";

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// What a failed write said; "" when it went through.
std::string WriteFailure(const std::function<void()>& write) {
  try {
    write();
  } catch (const rtl::ERegistryException& e) {
    return e.Message();
  }
  return "";
}

// A full file system: the write that cannot be completed fails, naming the file, and the
// hive keeps every byte; the next writes that fit go through.
TEST(RegistryOnAFullFileSystem, AWriteThatCannotBeCompletedLeavesTheHiveAsItWas) {
  const TmpfsMount disk(256 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Error();
  const TempConfigHome home(disk.Path());
  rtl::TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kKey, true)) << registry.LastErrorMsg();
  const std::string folder = home.Path() + "/tolvane";
  const std::string path(1000, 'p');
  int stored = 0;
  // A write needs room for the old hive and the new one: at 100 KB of 256, a value of
  // 100 KB more cannot be written.
  while (home.ReadHive().size() < 100 * 1024) registry.WriteString("Path" + std::to_string(stored++), path);
  {
    SCOPED_TRACE("a value too large for the space left");
    const std::string before = home.ReadHive();
    const std::string failure = WriteFailure([&] { registry.WriteString("Huge", std::string(100 * 1024, 'h')); });
    EXPECT_NE(failure.find(home.HiveFile()), std::string::npos) << "the write went through: " << failure;
    EXPECT_TRUE(home.ReadHive() == before) << "the hive changed";
    EXPECT_FALSE(registry.ValueExists("Huge"));
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"registry.json", "registry.json.lock"}));
  }
  {
    SCOPED_TRACE("a small value, the file system filled by another file");
    const std::string ballast = home.Path() + "/ballast";
    {
      std::ofstream out(ballast, std::ios::binary);
      const std::string block(4096, 'b');
      while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
      }
    }
    const std::string before = home.ReadHive();
    const std::string failure = WriteFailure([&] { registry.WriteInteger("TFrmUnitFinder-Width", 300); });
    EXPECT_NE(failure.find(home.HiveFile()), std::string::npos) << "the write went through: " << failure;
    EXPECT_TRUE(home.ReadHive() == before) << "the hive changed";
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"registry.json", "registry.json.lock"}));
    std::filesystem::remove(ballast);
  }
  registry.WriteInteger("TFrmUnitFinder-Width", 300);
  registry.WriteString("FindExtensions", ".pas,.inc");
  EXPECT_TRUE(registry.DeleteValue("Path0"));

  rtl::TRegistry reader(rtl::KEY_READ);
  ASSERT_TRUE(reader.OpenKey(kKey, false)) << reader.LastErrorMsg();
  EXPECT_EQ(reader.ReadInteger("TFrmUnitFinder-Width"), 300);
  EXPECT_EQ(reader.ReadString("FindExtensions"), ".pas,.inc");
  EXPECT_FALSE(reader.ValueExists("Path0"));
  for (int i = 1; i < stored; ++i) EXPECT_EQ(reader.ReadString("Path" + std::to_string(i)), path) << i;
  EXPECT_EQ(reader.GetValueNames().size(), static_cast<std::size_t>(stored + 1));
}

// What the registry made of a hive it could not read.
struct TRefusals {
  std::string reader;         // the platform's reader on the file itself
  bool readerOpened = false;
  std::string readerError;
  bool writerOpened = false;
  std::string writerError;
  std::string writeError;
};

TRefusals TryTheHive() {
  TRefusals refusals;
  try {
    rtl::ReadFileBytes(rtl::RegistryHiveFileName());
  } catch (const rtl::Exception& e) {
    refusals.reader = e.Message();
  }
  rtl::TRegistry reader(rtl::KEY_READ);
  refusals.readerOpened = reader.OpenKey(kKey, false);
  refusals.readerError = reader.LastErrorMsg();
  rtl::TRegistry writer;
  refusals.writerOpened = writer.OpenKey(kKey, true);
  refusals.writerError = writer.LastErrorMsg();
  refusals.writeError = WriteFailure([&] { writer.WriteString("FindExtensions", ".pas"); });
  return refusals;
}

// A hive that is a FIFO, a folder or a file larger than any text is refused at once with the
// message the platform's reader gives for it, and left as it is.
TEST(Registry, AHiveThatIsNoTextFileIsRefused) {
  struct Row {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  const Row rows[] = {
      {"FIFO", [](const std::string& hive) { ASSERT_EQ(::mkfifo(hive.c_str(), 0600), 0); }},
      {"folder", [](const std::string& hive) { std::filesystem::create_directory(hive); }},
      {"larger than any text",
       [](const std::string& hive) {
         { std::ofstream(hive) << R"({"Software":{"Corvale":{"Vantor":{"FindExtensions":".pas"}}}})"; }
         std::filesystem::resize_file(hive, rtl::kMaxTextFileSize + 1); // sparse
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TempConfigHome home;
    std::filesystem::create_directories(home.Path() + "/tolvane");
    row.make(home.HiveFile());
    struct stat before {};
    ASSERT_EQ(::stat(home.HiveFile().c_str(), &before), 0);

    // A read that waits for a FIFO's writer is let go by opening the FIFO for writing.
    std::future<TRefusals> outcome = std::async(std::launch::async, TryTheHive);
    bool waited = false;
    while (outcome.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
      waited = true;
      const int fd = S_ISFIFO(before.st_mode) ? ::open(home.HiveFile().c_str(), O_WRONLY | O_NONBLOCK) : -1;
      if (fd >= 0) ::close(fd);
    }
    const TRefusals refusals = outcome.get();
    EXPECT_FALSE(waited) << "a read waited on the hive";
    ASSERT_FALSE(refusals.reader.empty()) << "the platform's reader read the hive";
    EXPECT_FALSE(refusals.readerOpened);
    EXPECT_NE(refusals.readerError.find(refusals.reader), std::string::npos) << refusals.readerError;
    EXPECT_FALSE(refusals.writerOpened);
    EXPECT_NE(refusals.writerError.find(refusals.reader), std::string::npos) << refusals.writerError;
    EXPECT_NE(refusals.writeError.find(refusals.reader), std::string::npos) << refusals.writeError;

    struct stat after {};
    ASSERT_EQ(::stat(home.HiveFile().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
  }
}

} // namespace
