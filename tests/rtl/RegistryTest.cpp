/*
 * Drives rtl::TRegistry against real hive files and checks both what its methods return and what
 * bytes end up on disk. Each test builds a TempConfigHome first and lets the registry find its
 * hive through the environment, so that object has to exist before any registry call. Hives are
 * either written by the registry itself or laid down by hand as raw JSON, which gives cases the
 * registry would not produce. Forked children act as other programs sharing the file; they report
 * back through their exit status alone, since a failed expectation in a child would not reach the
 * parent.
 */
#include "rtl/Registry.h"

#include "TempConfigHome.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace {

// The leading backslash makes the path start at the root, so a registry that already has a key
// open can open this one again instead of looking below the open key. CurrentPath gives the path
// back without it.
constexpr const char* kKey = "\\Software\\Corvale\\Vantor";

// Pastes `members` unchecked between the braces of the innermost key, so callers supply the quotes
// and colons themselves and can also plant broken JSON. The four closing braces end Vantor,
// Corvale, Software and the root.
std::string HiveWithKey(const std::string& members) {
  return R"({"Software":{"Corvale":{"Vantor":{)" + members + "}}}}";
}

TEST(RegistryHive, LivesUnderTheConfigHome) {
  const TempConfigHome home;
  EXPECT_EQ(rtl::RegistryHiveFileName(), home.Path() + "/tolvane/registry.json");
  // Read only after TempConfigHome exists, so the expectation uses the same HOME that the registry
  // will see.
  const char* homeDir = std::getenv("HOME");
  const std::string underHome = std::string(homeDir != nullptr ? homeDir : "") + "/.config/tolvane/registry.json";
  // Empty, or relative to whatever folder the program runs in: not a place for the hive.
  for (const char* ignored : {"", "relative/config", "./config"}) {
    ::setenv("XDG_CONFIG_HOME", ignored, 1);
    // The variable changes on every turn, so this also requires the file name to be worked out
    // anew on each call and not remembered from the first.
    EXPECT_EQ(rtl::RegistryHiveFileName(), underHome) << "'" << ignored << "'";
  }
}

TEST(Registry, WritesCreateTheKeyAndReadsSeeTheValues) {
  const TempConfigHome home;
  {
    // The inner block destroys this registry before the reader is made, so the values have to come
    // back through the hive and not from the writing object.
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
  // There is no integer that could stand for "missing", so unlike ReadString this throws; callers
  // test ValueExists first or catch.
  EXPECT_THROW(reader.ReadInteger("TFrmUnitAdder-Height"), rtl::ERegistryException);
  // Names come back sorted, not in the order of writing: "Negative" was written last but is listed
  // before "TFrmUnitAdder-Width".
  EXPECT_EQ(reader.GetValueNames(), (std::vector<std::string>{"FindExtensions", "Negative", "TFrmUnitAdder-Width"}));
  // Relative paths go below the open key.
  EXPECT_FALSE(reader.OpenKey("Nested", false));
}

TEST(Registry, ReadAccessNeverCreates) {
  const TempConfigHome home;
  rtl::TRegistry registry(rtl::KEY_READ);
  // The `true` asks for creation, but the access given to the constructor wins: the opening fails
  // and no hive file appears.
  EXPECT_FALSE(registry.OpenKey(kKey, true));
  EXPECT_FALSE(registry.OpenKeyReadOnly(kKey));
  EXPECT_NE(registry.LastErrorMsg().find("does not exist"), std::string::npos);
  EXPECT_FALSE(home.HiveExists());
  EXPECT_THROW(registry.WriteString("FindExtensions", "x"), rtl::ERegistryException);

  // A key opened for reading cannot be written either.
  rtl::TRegistry writer;
  ASSERT_TRUE(writer.OpenKey(kKey, true));
  // Opening for creation alone puts nothing in the file, so this write is what makes the key exist
  // for the read-only opening below.
  writer.WriteInteger("TFrmUnitFinder-Width", 300);
  ASSERT_TRUE(registry.OpenKeyReadOnly(kKey));
  EXPECT_THROW(registry.WriteString("FindExtensions", "x"), rtl::ERegistryException);
  // Looks at the raw bytes, so a refused write that still reached the file would show.
  EXPECT_EQ(home.ReadHive().find("FindExtensions"), std::string::npos);
}

TEST(Registry, AnOpenKeySeesOtherWritersAtOnce) {
  const TempConfigHome home;
  rtl::TRegistry writer;
  ASSERT_TRUE(writer.OpenKey(kKey, true));
  writer.WriteString("FindExtensions", ".pas");
  rtl::TRegistry reader(rtl::KEY_READ);
  ASSERT_TRUE(reader.OpenKey(kKey, false));
  // ".dpr" is as long as ".pas", so the file keeps its size and a reader that compared sizes alone
  // would still answer ".pas".
  writer.WriteString("FindExtensions", ".dpr");
  EXPECT_EQ(reader.ReadString("FindExtensions"), ".dpr");
}

// What the stored JSON of a value reads as.
TEST(Registry, ValuesAreTyped) {
  struct Row {
    const char* json;
    rtl::TRegDataType type;
    std::optional<std::string> asString; // nullopt: the registry error
    // At most one of the two optionals is set in a row. Both empty goes with rdUnknown: the value
    // is there, but neither read accepts it.
    std::optional<std::int32_t> asInteger;
  };
  // Integers are limited to 32 bits: 2147483647 is accepted, and one more becomes rdUnknown
  // instead of wrapping. The lowest value is spelled -2147483647 - 1 because 2147483648 by itself
  // does not fit an int. An array counts as a string only when it holds exactly one string of
  // valid base64; ".pas" fails because a dot is not in that alphabet.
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
      // A string of bytes that are not UTF-8, in base64: "/home/j\xF6rg/src".
      {R"(["L2hvbWUvavZyZy9zcmM="])", rtl::TRegDataType::rdString, "/home/j\xF6rg/src", std::nullopt},
      {R"([".pas"])", rtl::TRegDataType::rdUnknown, std::nullopt, std::nullopt},
      {R"(["L2hvbWU=","L2hvbWU="])", rtl::TRegDataType::rdUnknown, std::nullopt, std::nullopt},
      {R"([])", rtl::TRegDataType::rdUnknown, std::nullopt, std::nullopt},
      {R"([7])", rtl::TRegDataType::rdUnknown, std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.json);
    const TempConfigHome home;
    // For the row "12" this stores "V":12 inside the key. The row text is JSON source, so a string
    // row carries its own quotes.
    home.WriteHive(HiveWithKey(std::string(R"("V":)") + row.json));
    rtl::TRegistry registry(rtl::KEY_READ);
    ASSERT_TRUE(registry.OpenKey(kKey, false));
    // Holds for the rdUnknown rows too, null included: existing and being readable are separate
    // questions.
    EXPECT_TRUE(registry.ValueExists("V"));
    EXPECT_EQ(registry.GetDataType("V"), row.type);
    // Nothing is converted between types: the string "12" does not read as an integer, nor the
    // number 12 as a string.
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
  // The lower-case name still meets "Sub", so the write is refused instead of adding a value "sub"
  // beside the key.
  EXPECT_THROW(registry.WriteString("sub", "x"), rtl::ERegistryException);
  // A byte comparison covers both the opening with creation and the refused write.
  EXPECT_EQ(home.ReadHive(), hive);
  EXPECT_TRUE(registry.KeyExists("Sub"));
}

// Opening a missing key to create it changes no byte of the file: the first write makes the
// key with its value, so a write that fails there leaves the file exactly as it was, written
// by hand and laid out as the registry would not lay it out.
TEST(Registry, AKeyOpenedToBeCreatedIsMadeByItsFirstWrite) {
  const TempConfigHome home;
  // The odd spacing and "B" ahead of "A" are deliberate: parsing this text and writing it out
  // again would change the bytes and so be noticed.
  const std::string hive = "{ \"Other\" : {\"B\":2, \"A\":1},\n\"Software\":{}   }\n";
  home.WriteHive(hive);
  rtl::TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kKey, true)) << registry.LastErrorMsg();
  EXPECT_EQ(home.ReadHive(), hive) << "the opening wrote the file";
  EXPECT_FALSE(registry.ValueExists("FindExtensions"));
  EXPECT_TRUE(registry.GetValueNames().empty());
  // The name is not valid UTF-8, which makes the write fail although the key could be created.
  EXPECT_THROW(registry.WriteString("N\xF6", "a"), rtl::ERegistryException);
  EXPECT_FALSE(registry.DeleteValue("FindExtensions"));
  EXPECT_EQ(home.ReadHive(), hive) << "a failed write or a change of nothing wrote the file";
  rtl::TRegistry reader(rtl::KEY_READ);
  EXPECT_FALSE(reader.OpenKey(kKey, false)) << "the key exists before anything was written to it";

  // Makes Corvale and Vantor inside the Software object that was empty until now, together with
  // the value.
  registry.WriteString("FindExtensions", ".pas");
  ASSERT_TRUE(reader.OpenKey(kKey, false)) << reader.LastErrorMsg();
  EXPECT_EQ(reader.ReadString("FindExtensions"), ".pas");
  // The first write lays the file out afresh, so a key that has nothing to do with it is checked
  // for survival.
  rtl::TRegistry other(rtl::KEY_READ);
  ASSERT_TRUE(other.OpenKey("\\Other", false));
  EXPECT_EQ(other.ReadInteger("B"), 2);

  // A key below a value cannot be made, and the opening says so at once.
  home.WriteHive(R"({"Software":{"Corvale":"a value"}})");
  EXPECT_FALSE(registry.OpenKey(kKey, true));
  EXPECT_NE(registry.LastErrorMsg().find("a part of its path is a value"), std::string::npos)
      << registry.LastErrorMsg();
  EXPECT_EQ(home.ReadHive(), R"({"Software":{"Corvale":"a value"}})");
}

// Hive content that is no use to the registry: it reads as no key, and is never replaced.
TEST(Registry, BadHiveContentIsLeftAsItIs) {
  struct Row {
    const char* name;
    std::string bytes;
  };
  std::string garbage;
  // 131 is odd, so each run of 256 steps passes through all 256 byte values, beginning 7, 138, 13.
  // The content is the same on every run, which keeps a failure repeatable.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 131 + 7) % 256);
  // The cut at 50 bytes falls right after the quoted name: 34 bytes open the four objects and
  // "FindExtensions" with its quotes takes 16. The empty file counts as bad content, unlike a
  // missing file, which can be opened for creation. The last two rows are valid JSON with a value
  // where a key is needed.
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
    // Caught by hand and not with EXPECT_THROW because the message matters: even with no key open,
    // the failed write has to name the hive file.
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
  // Cuts the JSON short behind an open key. Reads then answer as if the value were missing, while
  // a write throws, since going on would mean replacing content that cannot be parsed.
  home.WriteHive("{\"Software\":");
  EXPECT_FALSE(registry.ValueExists("FindExtensions"));
  EXPECT_EQ(registry.ReadString("FindExtensions"), "");
  EXPECT_THROW(registry.WriteInteger("TFrmUnitFinder-Width", 300), rtl::ERegistryException);
  EXPECT_EQ(home.ReadHive(), "{\"Software\":");
}

TEST(Registry, AFolderThatCannotBeMadeFailsTheOpening) {
  const TempConfigHome home;
  // A plain file where a folder is needed stops the creation of anything below it, even for root,
  // whom permission bits would not stop.
  const std::string blocker = home.Path() + "/plain-file";
  { std::ofstream(blocker) << "x"; }
  ::setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
  rtl::TRegistry registry;
  // The folder is needed at the opening, although the key itself waits for the first write, so the
  // failure shows here already.
  EXPECT_FALSE(registry.OpenKey(kKey, true));
  EXPECT_NE(registry.LastErrorMsg().find(blocker + "/tolvane"), std::string::npos) << registry.LastErrorMsg();
  rtl::TRegistry reader(rtl::KEY_READ);
  EXPECT_FALSE(reader.OpenKey(kKey, false));
}

// Forks the writers, each storing `values` integers of its own, one registry object per
// value; they start together. Gives their exit statuses.
std::vector<int> WriteFromProcesses(int processes, int values) {
  // Serves as the starting signal. Each child blocks reading the pipe until the last write end is
  // closed, which is why a child first closes its own copy; otherwise it would wait for itself
  // forever.
  int start[2];
  if (::pipe(start) != 0) return {};
  std::vector<pid_t> writers;
  for (int w = 0; w < processes; ++w) {
    const pid_t pid = ::fork();
    // Writers already forked are still released and waited for below. The shorter result then
    // fails the caller's size check.
    if (pid < 0) break;
    if (pid == 0) {
      ::close(start[1]);
      char go;
      (void)!::read(start[0], &go, 1); // returns at end of file, when the parent lets go
      // Exit codes: 0 when all values were written, 1 when an opening failed, 2 when something was
      // thrown. The child leaves through _exit, so it neither returns into the test runner nor
      // flushes output buffers copied from the parent.
      int status = 0;
      try {
        for (int i = 0; i < values && status == 0; ++i) {
          // A new object each time makes every value go through the opening as well, so creating
          // the key is raced along with writing to it.
          rtl::TRegistry registry;
          if (!registry.OpenKey(kKey, true)) {
            std::fprintf(stderr, "writer %d: %s\n", w, registry.LastErrorMsg().c_str());
            status = 1;
          } else {
            // Names are distinct across writers, so a missing one means a lost update: writer 3
            // stores 17 under "W3-17".
            registry.WriteInteger("W" + std::to_string(w) + "-" + std::to_string(i), i);
          }
        }
      } catch (const std::exception& e) {
        std::fprintf(stderr, "writer %d: %s\n", w, e.what());
        status = 2;
      }
      ::_exit(status);
    }
    writers.push_back(pid);
  }
  ::close(start[0]);
  ::close(start[1]);
  std::vector<int> statuses;
  for (pid_t pid : writers) {
    // If waitpid fails this stays -1, which WIFEXITED does not take for a normal exit, so the
    // caller reports it.
    int status = -1;
    ::waitpid(pid, &status, 0);
    statuses.push_back(status);
  }
  return statuses;
}

// Processes writing at the same time, each many values: none is lost, no writer gives up.
TEST(Registry, WritingProcessesKeepEachOthersValues) {
  struct Row {
    int processes;
    int values;
  };
  for (const Row row : {Row{2, 40}, Row{10, 30}}) {
    SCOPED_TRACE(std::to_string(row.processes) + " processes");
    const TempConfigHome home;
    const std::vector<int> statuses = WriteFromProcesses(row.processes, row.values);
    ASSERT_EQ(statuses.size(), static_cast<std::size_t>(row.processes));
    for (int status : statuses) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    rtl::TRegistry registry(rtl::KEY_READ);
    ASSERT_TRUE(registry.OpenKey(kKey, false));
    // 2 x 40 gives 80 names and 10 x 30 gives 300. The count rules out strays as well as losses;
    // the loop below then checks each number.
    EXPECT_EQ(registry.GetValueNames().size(), static_cast<std::size_t>(row.processes * row.values));
    for (int w = 0; w < row.processes; ++w)
      for (int i = 0; i < row.values; ++i) {
        const std::string name = "W" + std::to_string(w) + "-" + std::to_string(i);
        ASSERT_TRUE(registry.ValueExists(name)) << name;
        EXPECT_EQ(registry.ReadInteger(name), i);
      }
  }
}

// Strings are bytes: text that is not UTF-8, such as a Latin-1 folder name, reads back as it
// was written. UTF-8 is stored as a JSON string, anything else as the documented
// ["base64 of the bytes"].
TEST(Registry, StringsReadBackByteForByte) {
  struct Row {
    const char* name;
    std::string bytes;
    bool storedAsJsonString;
  };
  // The rejected sequences each break a different UTF-8 rule: C0 AF spells "/" in two bytes where
  // one is enough, ED A0 80 is the surrogate U+D800, and F4 90 80 80 works out to U+110000, one
  // past the limit. The NUL row passes its length of 3, since a plain literal would end at the
  // NUL.
  const Row rows[] = {
      {"Latin-1 folder", "/home/j\xF6rg/src", false},
      {"UTF-8 folder", "/home/j\xC3\xB6rg/src", true},
      {"four-byte UTF-8", "\xF0\x9F\x93\x81 units", true},
      {"byte order mark", "\xEF\xBB\xBF.pas", true},
      {"NUL byte", std::string("a\0b", 3), true},
      {"empty", "", true},
      {"lone continuation byte", "\x80", false},
      {"sequence cut short", "caf\xC3", false},
      {"overlong slash", "\xC0\xAF", false},
      {"UTF-16 surrogate", "\xED\xA0\x80", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"Windows-1252 quotes", "\x93quoted\x94", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TempConfigHome home;
    {
      rtl::TRegistry writer;
      ASSERT_TRUE(writer.OpenKey(kKey, true));
      writer.WriteString("ProjectSearchPath", row.bytes);
      // A second write after the string, so the string also has to survive the file being updated
      // for another value.
      writer.WriteInteger("TFrmUnitFinder-Width", 300);
    }
    rtl::TRegistry reader(rtl::KEY_READ);
    ASSERT_TRUE(reader.OpenKey(kKey, false));
    EXPECT_EQ(reader.GetDataType("ProjectSearchPath"), rtl::TRegDataType::rdString);
    EXPECT_EQ(reader.ReadString("ProjectSearchPath"), row.bytes);
    EXPECT_THROW(reader.ReadInteger("ProjectSearchPath"), rtl::ERegistryException);
    EXPECT_EQ(reader.GetValueNames(), (std::vector<std::string>{"ProjectSearchPath", "TFrmUnitFinder-Width"}));

    const QByteArray hive = QByteArray::fromStdString(home.ReadHive());
    // Parses the file with Qt directly to check the stored form independently of TRegistry. A
    // missing step in the chain yields an undefined value, so the type checks below fail instead
    // of crashing.
    const QJsonValue stored = QJsonDocument::fromJson(hive)["Software"]["Corvale"]["Vantor"]["ProjectSearchPath"];
    if (row.storedAsJsonString) {
      ASSERT_TRUE(stored.isString()) << hive.toStdString();
      EXPECT_EQ(stored.toString().toUtf8().toStdString(), row.bytes);
    } else {
      ASSERT_TRUE(stored.isArray() && stored.toArray().size() == 1 && stored[0].isString()) << hive.toStdString();
      EXPECT_EQ(QByteArray::fromBase64(stored[0].toString().toLatin1()).toStdString(), row.bytes);
    }
  }
}

// However the file changed since the last read, the next read sees it as it is now.
TEST(Registry, EveryReadSeesTheFileAsItIsNow) {
  struct Row {
    const char* name;
    std::function<void(const TempConfigHome&)> change;
    std::string expected;
  };
  // "bbbb" matches "aaaa" in length, so size does not betray the rewrite, while the rename puts a
  // different file under the same name. An empty `expected` marks the row where the value is gone,
  // so no row may store an empty string.
  const Row rows[] = {
      {"rewritten in place, same size", [](const TempConfigHome& home) { home.WriteHive(HiveWithKey(R"("V":"bbbb")")); },
       "bbbb"},
      {"replaced by a rename",
       [](const TempConfigHome& home) {
         // The stream is closed by its own block before the rename, so the complete text is on
         // file when it takes the hive's place.
         const std::string other = home.Path() + "/other.json";
         { std::ofstream(other) << HiveWithKey(R"("V":"cccc")"); }
         std::filesystem::rename(other, home.HiveFile());
       },
       "cccc"},
      {"removed", [](const TempConfigHome& home) { std::filesystem::remove(home.HiveFile()); }, ""},
      {"written by another process",
       [](const TempConfigHome&) {
         const pid_t pid = ::fork();
         if (pid == 0) {
           // Nothing may be thrown out of the child, or it would carry on as a second copy of the
           // test run.
           try {
             rtl::TRegistry registry;
             if (!registry.OpenKey(kKey, false)) ::_exit(1);
             registry.WriteString("V", "dddd");
             ::_exit(0);
           } catch (...) {
             ::_exit(2);
           }
         }
         int status = -1;
         ::waitpid(pid, &status, 0);
         EXPECT_EQ(status, 0);
       },
       "dddd"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TempConfigHome home;
    home.WriteHive(HiveWithKey(R"("V":"aaaa")"));
    rtl::TRegistry registry(rtl::KEY_READ);
    ASSERT_TRUE(registry.OpenKey(kKey, false));
    // This read has to come before the change: it gives the registry the chance to remember
    // "aaaa", which the later read must not return.
    ASSERT_EQ(registry.ReadString("V"), "aaaa");
    row.change(home);
    EXPECT_EQ(registry.ReadString("V"), row.expected);
    EXPECT_EQ(registry.ValueExists("V"), !row.expected.empty());
  }
}

// Names are found without regard to case, but a name spelled as stored finds that value.
TEST(Registry, TheExactSpellingOfANameComesFirst) {
  const TempConfigHome home;
  // Two names that differ only in case can be set up by hand like this; a write of "WIDTH" with
  // only "Width" stored would land on "Width".
  home.WriteHive(HiveWithKey(R"("Width":1,"WIDTH":2,"Höhe":3)"));
  rtl::TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kKey, false));
  EXPECT_EQ(registry.ReadInteger("Width"), 1);
  EXPECT_EQ(registry.ReadInteger("WIDTH"), 2);
  // Ignoring case reaches beyond ASCII: Ö matches ö.
  EXPECT_EQ(registry.ReadInteger("HÖHE"), 3);
  registry.WriteInteger("HÖHE", 4);
  registry.WriteInteger("WIDTH", 5);
  // The write to "HÖHE" changed the value but kept the stored spelling "Höhe". The sorting does
  // respect case, so "WIDTH" precedes "Width" because "I" has a lower code than "i".
  EXPECT_EQ(registry.GetValueNames(), (std::vector<std::string>{"Höhe", "WIDTH", "Width"}));
  EXPECT_EQ(registry.ReadInteger("höhe"), 4);
  EXPECT_EQ(registry.ReadInteger("Width"), 1);
  EXPECT_EQ(registry.ReadInteger("WIDTH"), 5);
}

// A name is a JSON member name, so text: two names whose odd bytes differ would otherwise
// both be stored as "N\uFFFD" and the second write would overwrite the first value.
TEST(Registry, NamesThatAreNotUtf8AreNeitherWrittenNorFound) {
  const TempConfigHome home;
  home.WriteHive(HiveWithKey(R"("N\ufffd":"kept")"));
  const std::string before = home.ReadHive();
  rtl::TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kKey, false));
  EXPECT_THROW(registry.WriteString("N\xF6", "a"), rtl::ERegistryException);
  EXPECT_THROW(registry.WriteInteger("N\xE4", 1), rtl::ERegistryException);
  EXPECT_FALSE(registry.ValueExists("N\xF6"));
  EXPECT_EQ(registry.ReadString("N\xF6"), "");
  EXPECT_FALSE(registry.DeleteValue("N\xE4"));
  EXPECT_EQ(registry.ReadString("N\xEF\xBF\xBD"), "kept"); // U+FFFD itself is a name like any
  EXPECT_EQ(home.ReadHive(), before);

  // Key paths follow the same rule as value names: the opening fails with a message and creates
  // nothing.
  EXPECT_FALSE(registry.OpenKey("\\Software\\J\xF6rg", true));
  EXPECT_NE(registry.LastErrorMsg().find("UTF-8"), std::string::npos) << registry.LastErrorMsg();
  EXPECT_EQ(home.ReadHive(), before);
}

} // namespace

namespace {

TEST(RegistryHive, AHomeThatIsNoAbsolutePathGivesWayToTheUserDatabase) {
  const TempConfigHome home;
  const char* saved = std::getenv("HOME");
  // Copied into a string because the setenv calls below may invalidate the pointer that getenv
  // returned.
  const std::string previous = saved != nullptr ? saved : "";
  ::setenv("XDG_CONFIG_HOME", "", 1);
  const passwd* user = ::getpwuid(::geteuid());
  // Stops the test before HOME is touched, so leaving here needs no restoring.
  ASSERT_NE(user, nullptr);
  for (const char* home : {"", "relative/home"}) {
    ::setenv("HOME", home, 1);
    EXPECT_EQ(rtl::RegistryHiveFileName(), std::string(user->pw_dir) + "/.config/tolvane/registry.json") << home;
  }
  ::setenv("HOME", previous.c_str(), 1);
}

} // namespace
