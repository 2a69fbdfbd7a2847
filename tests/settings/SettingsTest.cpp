/*
 * Runs the settings functions against hive files prepared on disk. Most tests make a fresh
 * TempConfigHome, put raw bytes, a folder or a link where the hive belongs, and then read or write
 * through the settings functions, which reach that file through XDG_CONFIG_HOME. Reads that should
 * fail go through Try, which sorts the failure by class, so a test can tell settings that cannot
 * be read from one value of the wrong type.
 */
#include "settings/uSettings.h"

#include "TempConfigHome.h"
#include "rtl/Exceptions.h"
#include "rtl/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace vantor;

// What a read gave: the value, or the failure's class and message.
struct TRead {
  std::string value;
  bool unreadable = false; // ESettingsUnreadable
  bool failed = false;     // another rtl::ERegistryException
  std::string message;
};

template <class Read> TRead Try(Read read) {
  TRead result;
  try {
    result.value = read();
  } catch (const ESettingsUnreadable& e) {
    // This handler has to stand before the one for rtl::ERegistryException, which would otherwise
    // take this failure as well and set failed instead. An exception of an unrelated class passes
    // through and fails the test.
    result.unreadable = true;
    result.message = e.Message();
  } catch (const rtl::ERegistryException& e) {
    result.failed = true;
    result.message = e.Message();
  }
  return result;
}

TEST(Settings, AMissingValueGivesItsDefault) {
  struct Row {
    const char* name;
    const char* hive; // nullptr: no file at all
  };
  // In the last row a string stands where the key should be. A read takes that as a missing key
  // and gives the defaults, while AWriteThatFailsRaisesAndChangesNothing expects a write over the
  // same shape to fail.
  const Row rows[] = {
      {"no settings file", nullptr},
      {"an empty hive", "{}"},
      {"another program's key only", R"({"Software":{"Other":{"FindExtensions":".txt"}}})"},
      {"the key without values", R"({"Software":{"Corvale":{"Vantor":{}}}})"},
      {"empty values", R"({"Software":{"Corvale":{"Vantor":{"FindExtensions":"","ProjectSearchPath":""}}}})"},
      {"a value where a key of the path would be", R"({"Software":{"Corvale":{"Vantor":".pas"}}})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TempConfigHome home;
    if (row.hive != nullptr) home.WriteHive(row.hive);
    EXPECT_NO_THROW(CheckSettingsReadable());
    EXPECT_EQ(ReadFindExtensions(), kDefaultFindExtensions);
    EXPECT_EQ(ReadProjectSearchPath(), "");
    EXPECT_EQ(home.HiveExists(), row.hive != nullptr) << "a read makes no file";
  }
}

TEST(Settings, WhatIsWrittenIsRead) {
  const TempConfigHome home;
  WriteFindExtensions(".pp,.lpr");
  // The quotes around the path with a blank must come back too: the value is kept as text, not as
  // a parsed list.
  WriteProjectSearchPath("\"/home/a b\",/src");
  EXPECT_EQ(ReadFindExtensions(), ".pp,.lpr");
  EXPECT_EQ(ReadProjectSearchPath(), "\"/home/a b\",/src");
  rtl::TRegistry registry(rtl::KEY_READ);
  ASSERT_TRUE(OpenSettingsKey(registry));
  // Whole vectors are compared, so an extra value or another order fails as well.
  EXPECT_EQ(registry.GetValueNames(), (std::vector<std::string>{kFindExtensionsValue, kProjectSearchPathValue}));
}

// Settings that cannot be read at all are a failure of their own class, named by the file,
// for every read; they are never taken for settings without values.
TEST(Settings, SettingsThatCannotBeReadFailEveryRead) {
  struct Row {
    const char* name;
    const char* hive;     // the file's bytes, or
    bool folder = false;  // the file is a folder
    bool dangling = false; // the file is a link to no file
  };
  const Row rows[] = {
      {"not JSON", "{\"Software\": {\"Corvale\""},
      {"JSON that is no object", "[1, 2]"},
      {"a folder", nullptr, true},
      {"a link to no file", nullptr, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TempConfigHome home;
    if (row.hive != nullptr) {
      home.WriteHive(row.hive);
    } else {
      // Nothing has made the hive's parent folder in these rows, and neither create_directory nor
      // symlink makes a missing parent.
      std::filesystem::create_directories(home.Path() + "/tolvane");
      if (row.folder) std::filesystem::create_directory(home.HiveFile());
      else ASSERT_EQ(::symlink((home.Path() + "/gone.json").c_str(), home.HiveFile().c_str()), 0);
    }
    const auto failsNamingTheFile = [&](const TRead& read) {
      EXPECT_TRUE(read.unreadable) << read.value << read.message;
      EXPECT_NE(read.message.find(home.HiveFile()), std::string::npos) << read.message;
    };
    failsNamingTheFile(Try([] { return ReadFindExtensions(); }));
    failsNamingTheFile(Try([] { return ReadProjectSearchPath(); }));
    // Try stores what the call returns in a string, so the check, which has no result to give, is
    // followed by an empty one.
    failsNamingTheFile(Try([] {
      CheckSettingsReadable();
      return std::string();
    }));
    // If the opening does not raise, "open" or "missing" lands in value and is printed with the
    // failed expectation.
    failsNamingTheFile(Try([] {
      rtl::TRegistry registry(rtl::KEY_READ);
      return std::string(OpenSettingsKey(registry) ? "open" : "missing");
    }));
  }
}

TEST(Settings, AValueOfAnotherTypeFailsItsReadOnly) {
  const TempConfigHome home;
  // The hive is sound JSON and only the 5 is of the wrong type, so the message names the value,
  // and the search path beside it still reads as "/src".
  home.WriteHive(R"({"Software":{"Corvale":{"Vantor":{"FindExtensions":5,"ProjectSearchPath":"/src"}}}})");
  const TRead read = Try([] { return ReadFindExtensions(); });
  EXPECT_TRUE(read.failed);
  EXPECT_FALSE(read.unreadable) << "the settings can be read";
  EXPECT_NE(read.message.find(kFindExtensionsValue), std::string::npos) << read.message;
  EXPECT_EQ(ReadProjectSearchPath(), "/src");
  EXPECT_NO_THROW(CheckSettingsReadable());
}

// A write that fails raises the registry's failure, naming the file, and leaves the file as
// it was.
TEST(Settings, AWriteThatFailsRaisesAndChangesNothing) {
  struct Row {
    const char* name;
    const char* hive;
  };
  const Row rows[] = {
      {"not JSON", "{\"Software\": {\"Corvale\""},
      {"the key is a value", R"({"Software":{"Corvale":{"Vantor":"pas"}}})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TempConfigHome home;
    home.WriteHive(row.hive);
    const auto failsNamingTheFile = [&](const auto& write) {
      try {
        write();
        ADD_FAILURE() << "the write did not fail";
      } catch (const rtl::ERegistryException& e) {
        EXPECT_NE(e.Message().find(home.HiveFile()), std::string::npos) << e.Message();
      }
      // Checked after each write, so the next one starts from the same bytes. ADD_FAILURE does not
      // leave the lambda, so this runs even when the write went through.
      EXPECT_EQ(home.ReadHive(), row.hive);
    };
    failsNamingTheFile([] { WriteFindExtensions(".pas"); });
    failsNamingTheFile([] { WriteProjectSearchPath("/src"); });
    // No value is written here: the opening for writing must itself raise.
    failsNamingTheFile([] {
      rtl::TRegistry registry(rtl::KEY_READ);
      OpenSettingsKeyForWriting(registry);
    });
  }
}

} // namespace
