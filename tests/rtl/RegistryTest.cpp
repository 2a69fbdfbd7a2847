#include "rtl/Registry.h"

#include "TempConfigHome.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace {

constexpr const char* kKey = "\\Software\\Corvale\\Vantor";

std::string HiveWithKey(const std::string& members) {
  return R"({"Software":{"Corvale":{"Vantor":{)" + members + "}}}}";
}

TEST(RegistryHive, LivesUnderTheConfigHome) {
  const TempConfigHome home;
  EXPECT_EQ(rtl::RegistryHiveFileName(), home.Path() + "/tolvane/registry.json");
  ::setenv("XDG_CONFIG_HOME", "", 1);
  const char* homeDir = std::getenv("HOME");
  EXPECT_EQ(rtl::RegistryHiveFileName(), std::string(homeDir != nullptr ? homeDir : "") + "/.config/tolvane/registry.json");
}

TEST(Registry, WritesCreateTheKeyAndReadsSeeTheValues) {
  const TempConfigHome home;
  {
    rtl::TRegistry registry(rtl::KEY_READ_WRITE);
    ASSERT_TRUE(registry.OpenKey(kKey, true)) << registry.LastErrorMsg();
    EXPECT_EQ(registry.CurrentPath(), "Software\\Corvale\\Vantor");
    registry.WriteString("FindExtensions", ".pas,. inc");
    registry.WriteInteger("TFrmUnitAdder-Width", 412);
    registry.WriteInteger("Negative", -7);
  }
  rtl::TRegistry reader(rtl::KEY_READ);
  ASSERT_TRUE(reader.OpenKey(kKey, false));
  EXPECT_EQ(reader.ReadString("FindExtensions"), ".pas,. inc");
  EXPECT_EQ(reader.ReadString("findextensions"), ".pas,. inc"); // names ignore case
  EXPECT_EQ(reader.ReadInteger("TFrmUnitAdder-Width"), 412);
  EXPECT_EQ(reader.ReadInteger("Negative"), -7);
  EXPECT_TRUE(reader.ValueExists("TFrmUnitAdder-Width"));
  EXPECT_FALSE(reader.ValueExists("TFrmUnitAdder-Height"));
  EXPECT_EQ(reader.ReadString("ProjectSearchPath"), ""); // a missing string reads empty
  EXPECT_THROW(reader.ReadInteger("TFrmUnitAdder-Height"), rtl::ERegistryException);
  EXPECT_EQ(reader.GetValueNames(), (std::vector<std::string>{"FindExtensions", "Negative", "TFrmUnitAdder-Width"}));
  // Relative paths go below the open key.
  EXPECT_FALSE(reader.OpenKey("Nested", false));
}

TEST(Registry, ReadAccessNeverCreates) {
  const TempConfigHome home;
  rtl::TRegistry registry(rtl::KEY_READ);
  EXPECT_FALSE(registry.OpenKey(kKey, true));
  EXPECT_FALSE(registry.OpenKeyReadOnly(kKey));
  EXPECT_NE(registry.LastErrorMsg().find("does not exist"), std::string::npos);
  EXPECT_FALSE(home.HiveExists());
  EXPECT_THROW(registry.WriteString("FindExtensions", "x"), rtl::ERegistryException);

  // A key opened for reading cannot be written either.
  rtl::TRegistry writer;
  ASSERT_TRUE(writer.OpenKey(kKey, true));
  ASSERT_TRUE(registry.OpenKeyReadOnly(kKey));
  EXPECT_THROW(registry.WriteString("FindExtensions", "x"), rtl::ERegistryException);
  EXPECT_EQ(home.ReadHive().find("FindExtensions"), std::string::npos);
}

TEST(Registry, AnOpenKeySeesOtherWritersAtOnce) {
  const TempConfigHome home;
  rtl::TRegistry writer;
  ASSERT_TRUE(writer.OpenKey(kKey, true));
  rtl::TRegistry reader(rtl::KEY_READ);
  ASSERT_TRUE(reader.OpenKey(kKey, false));
  writer.WriteString("FindExtensions", ".dpr");
  EXPECT_EQ(reader.ReadString("FindExtensions"), ".dpr");
}

// What the stored JSON of a value reads as.
TEST(Registry, ValuesAreTyped) {
  struct Row {
    const char* json;
    rtl::TRegDataType type;
    std::optional<std::string> asString; // nullopt: the registry error
    std::optional<std::int32_t> asInteger;
  };
  const Row rows[] = {
      {R"("text")", rtl::TRegDataType::rdString, "text", std::nullopt},
      {R"("")", rtl::TRegDataType::rdString, "", std::nullopt},
      {R"("12")", rtl::TRegDataType::rdString, "12", std::nullopt},
      {"12", rtl::TRegDataType::rdInteger, std::nullopt, 12},
      {"2147483647", rtl::TRegDataType::rdInteger, std::nullopt, 2147483647},
      {"-2147483648", rtl::TRegDataType::rdInteger, std::nullopt, -2147483647 - 1},
      {"2147483648", rtl::TRegDataType::rdUnknown, std::nullopt, std::nullopt},
      {"1.5", rtl::TRegDataType::rdUnknown, std::nullopt, std::nullopt},
      // JSON has one kind of number: a whole one is an integer however it is written.
      {"5.0", rtl::TRegDataType::rdInteger, std::nullopt, 5},
      {"1e3", rtl::TRegDataType::rdInteger, std::nullopt, 1000},
      {"true", rtl::TRegDataType::rdUnknown, std::nullopt, std::nullopt},
      {"null", rtl::TRegDataType::rdUnknown, std::nullopt, std::nullopt},
      {R"([".pas"])", rtl::TRegDataType::rdUnknown, std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.json);
    const TempConfigHome home;
    home.WriteHive(HiveWithKey(std::string(R"("V":)") + row.json));
    rtl::TRegistry registry(rtl::KEY_READ);
    ASSERT_TRUE(registry.OpenKey(kKey, false));
    EXPECT_TRUE(registry.ValueExists("V"));
    EXPECT_EQ(registry.GetDataType("V"), row.type);
    if (row.asString) EXPECT_EQ(registry.ReadString("V"), *row.asString);
    else EXPECT_THROW(registry.ReadString("V"), rtl::ERegistryException);
    if (row.asInteger) EXPECT_EQ(registry.ReadInteger("V"), *row.asInteger);
    else EXPECT_THROW(registry.ReadInteger("V"), rtl::ERegistryException);
  }
}

TEST(Registry, ASubKeyIsNoValueAndIsNotOverwritten) {
  const TempConfigHome home;
  const std::string hive = HiveWithKey(R"("Sub":{"X":1})");
  home.WriteHive(hive);
  rtl::TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kKey, true));
  EXPECT_FALSE(registry.ValueExists("Sub"));
  EXPECT_EQ(registry.ReadString("Sub"), "");
  EXPECT_TRUE(registry.GetValueNames().empty());
  EXPECT_THROW(registry.WriteString("sub", "x"), rtl::ERegistryException);
  EXPECT_EQ(home.ReadHive(), hive);
  EXPECT_TRUE(registry.KeyExists("Sub"));
}

// Hive content that is no use to the registry: it reads as no key, and is never replaced.
TEST(Registry, BadHiveContentIsLeftAsItIs) {
  struct Row {
    const char* name;
    std::string bytes;
  };
  std::string garbage;
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 131 + 7) % 256);
  const Row rows[] = {
      {"truncated", HiveWithKey(R"("FindExtensions":".pas,.in)").substr(0, 50)},
      {"empty file", ""},
      {"binary garbage", garbage},
      {"not an object", R"(["Software"])"},
      {"key is a string", R"({"Software":{"Corvale":{"Vantor":")" + std::string(5000, 'x') + R"("}}})"},
      {"path part is a number", R"({"Software":{"Corvale":7}})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TempConfigHome home;
    home.WriteHive(row.bytes);
    rtl::TRegistry reader(rtl::KEY_READ);
    EXPECT_FALSE(reader.OpenKey(kKey, false));
    rtl::TRegistry writer;
    EXPECT_FALSE(writer.OpenKey(kKey, true));
    // The failed opening for writing says which file is at fault.
    EXPECT_NE(writer.LastErrorMsg().find(home.HiveFile()), std::string::npos) << writer.LastErrorMsg();
    try {
      writer.WriteString("ProjectSearchPath", "/p");
      ADD_FAILURE() << "the write went through";
    } catch (const rtl::ERegistryException& e) {
      EXPECT_NE(std::string(e.what()).find(home.HiveFile()), std::string::npos) << e.what();
    }
    EXPECT_EQ(home.ReadHive(), row.bytes);
  }
}

TEST(Registry, AHiveThatGoesBadWhileTheKeyIsOpenIsNotReplaced) {
  const TempConfigHome home;
  rtl::TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kKey, true));
  home.WriteHive("{\"Software\":");
  EXPECT_FALSE(registry.ValueExists("FindExtensions"));
  EXPECT_EQ(registry.ReadString("FindExtensions"), "");
  EXPECT_THROW(registry.WriteInteger("TFrmUnitFinder-Width", 300), rtl::ERegistryException);
  EXPECT_EQ(home.ReadHive(), "{\"Software\":");
}

TEST(Registry, AFolderThatCannotBeMadeFailsTheOpening) {
  const TempConfigHome home;
  const std::string blocker = home.Path() + "/plain-file";
  { std::ofstream(blocker) << "x"; }
  ::setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
  rtl::TRegistry registry;
  EXPECT_FALSE(registry.OpenKey(kKey, true));
  EXPECT_NE(registry.LastErrorMsg().find(blocker + "/tolvane"), std::string::npos) << registry.LastErrorMsg();
  rtl::TRegistry reader(rtl::KEY_READ);
  EXPECT_FALSE(reader.OpenKey(kKey, false));
}

// Two processes writing at the same time, each many values: none is lost.
TEST(Registry, TwoWritingProcessesKeepEachOthersValues) {
  const TempConfigHome home;
  constexpr int kValues = 40;
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = ::fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] == 0) {
      int status = 0;
      try {
        for (int i = 0; i < kValues; ++i) {
          rtl::TRegistry registry;
          if (!registry.OpenKey(kKey, true)) status = 1;
          else registry.WriteInteger("W" + std::to_string(w) + "-" + std::to_string(i), i);
        }
      } catch (...) {
        status = 2;
      }
      ::_exit(status);
    }
  }
  for (pid_t pid : writers) {
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  rtl::TRegistry registry(rtl::KEY_READ);
  ASSERT_TRUE(registry.OpenKey(kKey, false));
  for (int w = 0; w < 2; ++w)
    for (int i = 0; i < kValues; ++i) {
      const std::string name = "W" + std::to_string(w) + "-" + std::to_string(i);
      ASSERT_TRUE(registry.ValueExists(name)) << name;
      EXPECT_EQ(registry.ReadInteger(name), i);
    }
}

} // namespace
