/*
 * Checks how the environment options travel from the stored hive to the interfaces an add-in asks.
 * The tests prepare a temporary configuration home, read it through EnvironmentOptions directly or
 * by making an Ide, and compare the values that come out at the other end. Reading takes no path
 * and finds the hive by itself, so the temporary home has to exist before the options are read or
 * the IDE is made. Several tests also compare the hive's text before and after, to show that
 * reading and refused writes leave it alone.
 */
#include "host/EnvironmentOptions.h"

#include "host/Ide.h"
#include "ota/IDEServices.h"
#include "rtl/Exceptions.h"

#include "TempConfigHome.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using host::EnvironmentOptions;
using host::Ide;

// Wraps members, the inside of a JSON object without its braces, in the nested keys that hold the
// options. The first literal leaves five braces open and the last closes five, so a caller passes
// bare pairs such as "RightMargin":100. Nothing is escaped on the way in.
std::string HiveWithEnvironment(const std::string& members) {
  return R"({"Software":{"Tolvane":{"IDE":{"Environment":{)" + members + "}}}}}";
}

// Asks for the option in lower case, so its uses also check that option names are matched without
// regard to case.
std::string LibraryPathOf(const Ide& ide) {
  auto services = ota::QueryByCast<ota::IOTAServices>(ide.Services(), ota::IOTAServices::IID90);
  return services->GetEnvironmentOptions()->GetOptionValue("librarypath");
}

std::string BrowsingPathOf(const Ide& ide) {
  auto services = ota::QueryByCast<ota::IOTAServices>(ide.Services(), ota::IOTAServices::IID90);
  return services->GetEnvironmentOptions()->GetOptionValue("BrowsingPath");
}

// The right margin that a buffer of a file opened in the IDE reports to the add-in.
int32_t BufferMarginOf(Ide& ide, const TempFolder& folder) {
  const std::string unit = folder.Write("Margin.pas", "unit Margin;\ninterface\nimplementation\nend.\n");
  // Editor 0 of a module is its source, which is the one that can be queried as an edit buffer.
  auto buffer =
      ota::QueryByCast<ota::IOTAEditBuffer>(ide.OpenFile(unit)->GetModuleFileEditor(0), ota::IOTAEditBuffer::IID90);
  return buffer->GetBufferOptions()->GetRightMargin();
}

TEST(EnvironmentOptions, StoredValuesReachTheServicesAndTheBuffers) {
  const TempConfigHome home;
  const TempFolder folder;
  const std::string hive =
      HiveWithEnvironment(R"("LibraryPath":"/opt/lib;/opt/more","BrowsingPath":"/opt/src","RightMargin":100)");
  home.WriteHive(hive);
  {
    // The inner scope ends this IDE before the next one is made below, as a process can hold one
    // host at a time.
    Ide ide(pascal::kDottedNames);
    EXPECT_EQ(LibraryPathOf(ide), "/opt/lib;/opt/more");
    EXPECT_EQ(BrowsingPathOf(ide), "/opt/src");
    EXPECT_EQ(BufferMarginOf(ide, folder), 100);
    // An override lives in this IDE only.
    ide.SetEnvironmentOption("LibraryPath", "/elsewhere");
    EXPECT_EQ(LibraryPathOf(ide), "/elsewhere");
  }
  // Neither starting the IDE nor the override wrote anything back.
  EXPECT_EQ(home.ReadHive(), hive);
  // A margin the IDE is given wins over the stored one.
  host::IdeOptions options;
  // The margin alone is given here, so 40 beats the stored 100 while the library path still comes
  // from the hive and shows no trace of the earlier override.
  options.RightMargin = 40;
  Ide ide(pascal::kDottedNames, options);
  EXPECT_EQ(BufferMarginOf(ide, folder), 40);
  EXPECT_EQ(LibraryPathOf(ide), "/opt/lib;/opt/more");
}

// Whatever stands in the way of reading, the IDE starts with the defaults and the hive is
// left as it is.
TEST(EnvironmentOptions, AStoreThatCannotBeReadLeavesTheDefaults) {
  struct Row {
    const char* name;
    std::string hive; // "" for none
    bool hiveIsAFolder;
    bool unreadable; // the reading tells why it could not read
  };
  // Nothing stored and a failed reading are told apart: a missing hive, a missing key and a plain
  // value in the key's place give no reason, while broken JSON, a list at the top and a folder in
  // the hive's place do.
  const Row rows[] = {
      {"no hive", "", false, false},
      {"no key of the host's", R"({"Software":{"Corvale":{"Vantor":{"FindExtensions":".pas"}}}})", false, false},
      {"the hive is not JSON", R"({"Software":{"Tolvane":)", false, true},
      {"the hive is a JSON list", "[1,2]", false, true},
      {"the key is a value", R"({"Software":{"Tolvane":{"IDE":{"Environment":"wide"}}}})", false, false},
      {"the hive is a folder", "", true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TempConfigHome home;
    // A folder at the very path of the hive makes the reading fail without touching any
    // permissions.
    if (row.hiveIsAFolder) std::filesystem::create_directories(home.HiveFile());
    if (!row.hive.empty()) home.WriteHive(row.hive);
    const EnvironmentOptions stored = EnvironmentOptions::Read();
    EXPECT_EQ(stored.Unreadable().empty(), !row.unreadable) << stored.Unreadable();
    // Checked for every option, so that a bad hive cannot leave some of them half filled.
    for (const host::EnvironmentValue& value : stored.Values()) {
      EXPECT_FALSE(value.Stored) << value.Option->Name;
      EXPECT_EQ(value.Text, value.Option->DefaultValue) << value.Option->Name;
    }
    const TempFolder folder;
    Ide ide(pascal::kDottedNames);
    EXPECT_EQ(LibraryPathOf(ide), "");
    EXPECT_EQ(BrowsingPathOf(ide), "");
    EXPECT_EQ(BufferMarginOf(ide, folder), 80);
    if (!row.hive.empty()) {
      EXPECT_EQ(home.ReadHive(), row.hive);
    }
  }
}

TEST(EnvironmentOptions, AStoredValueTheOptionCannotTakeIsPassedOver) {
  struct Row {
    // Kept as text and pasted unchanged into the hive, so that a row can hold any JSON type.
    std::string margin;   // the JSON of the stored RightMargin
    int32_t expected;
    bool ignored;
  };
  // The margin has to be a JSON integer from 1 to 1024. The rows take both ends and their
  // neighbours 0 and 1025; 4294967296 is 2 to the power of 32 and would turn into 0 if it were cut
  // to 32 bits. The string "100" is refused although its digits are in range.
  const Row rows[] = {
      {"1", 1, false},        {"1024", 1024, false}, {"0", 80, true},      {"-5", 80, true},
      {"1025", 80, true},     {"2147483647", 80, true}, {"4294967296", 80, true}, {"\"100\"", 80, true},
      {"1.5", 80, true},      {"true", 80, true},    {"[100]", 80, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("RightMargin " + row.margin);
    const TempConfigHome home;
    home.WriteHive(HiveWithEnvironment(R"("LibraryPath":"/opt/lib","RightMargin":)" + row.margin));
    const EnvironmentOptions stored = EnvironmentOptions::Read();
    EXPECT_EQ(stored.RightMargin(), row.expected);
    // Looked up in lower case, while the reason for passing a value over has to name the option in
    // its own spelling.
    const host::EnvironmentValue& margin = stored.Value("rightmargin");
    EXPECT_EQ(margin.Stored, !row.ignored);
    EXPECT_EQ(margin.Ignored.empty(), !row.ignored) << margin.Ignored;
    if (row.ignored) {
      EXPECT_NE(margin.Ignored.find("RightMargin"), std::string::npos) << margin.Ignored;
    }
    // The other options are taken as stored.
    EXPECT_EQ(stored.Value("LibraryPath").Text, "/opt/lib");
    const TempFolder folder;
    Ide ide(pascal::kDottedNames);
    // The IDE reads the hive again on its own and has to come to the same margin as the direct
    // reading.
    EXPECT_EQ(BufferMarginOf(ide, folder), row.expected);
    EXPECT_EQ(LibraryPathOf(ide), "/opt/lib");
  }

  // A path stored as a number is no path.
  const TempConfigHome home;
  home.WriteHive(HiveWithEnvironment(R"("BrowsingPath":7)"));
  const EnvironmentOptions stored = EnvironmentOptions::Read();
  const host::EnvironmentValue& browsing = stored.Value("BrowsingPath");
  EXPECT_FALSE(browsing.Stored);
  EXPECT_EQ(browsing.Text, "");
  // The reason tells what was found where a text belongs.
  EXPECT_NE(browsing.Ignored.find("an integer"), std::string::npos) << browsing.Ignored;
}

// The compiler is asked once, and only when a path's default is looked at; a stored path
// needs none.
TEST(EnvironmentOptions, ThePathsDefaultsComeFromTheCompilerWhenFirstLookedAt) {
  const TempConfigHome home;
  int asked = 0;
  // Counts its calls. Both readings below are given this same callable, so the count carries on
  // from the first to the second.
  const auto compiler = [&asked] {
    ++asked;
    fpc::CompilerDefaults defaults;
    // The members are, in order, the path, its origin, the problem met and the entries left out;
    // they come back as Text, Origin, OriginProblem and LeftOut.
    defaults.UnitPath = {"/units/rtl;/units/*", "the unit path of /etc/fpc.cfg, fpc 3.2.2 for x86_64-linux", "",
                         {"/etc/fpc.cfg:9: -Fu/$bogus: the macro $bogus has no value for x86_64-linux"}};
    defaults.BrowsingFolders = {"/src/rtl/unix;/src/rtl/inc", "the sources", "", {}};
    return defaults;
  };
  {
    const EnvironmentOptions stored = EnvironmentOptions::Read(compiler);
    EXPECT_EQ(stored.RightMargin(), 80);
    EXPECT_EQ(asked, 0);
    // Copied before any path is looked at. The library path is then taken from the copy and the
    // browsing path from the original, and asked still ends at 1: copies share the compiler's
    // answer.
    const EnvironmentOptions copy = stored;
    const host::EnvironmentValue& library = copy.Value("LibraryPath");
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(library.Stored);
    EXPECT_EQ(library.Text, "/units/rtl;/units/*");
    EXPECT_EQ(library.Origin, "the unit path of /etc/fpc.cfg, fpc 3.2.2 for x86_64-linux");
    EXPECT_EQ(library.LeftOut.size(), 1u);
    EXPECT_EQ(stored.Value("BrowsingPath").Text, "/src/rtl/unix;/src/rtl/inc");
    EXPECT_EQ(stored.Value("BrowsingPath").Origin, "the sources");
    EXPECT_EQ(stored.Value("RightMargin").Origin, "");
    EXPECT_EQ(asked, 1);
  }
  home.WriteHive(HiveWithEnvironment(R"("LibraryPath":"","BrowsingPath":"/mine")"));
  const EnvironmentOptions stored = EnvironmentOptions::Read(compiler);
  // With both paths stored, going through all the values calls for no default, so asked keeps the
  // 1 of the first reading.
  for (const host::EnvironmentValue& value : stored.Values()) EXPECT_EQ(value.Origin, "") << value.Option->Name;
  EXPECT_EQ(stored.Value("LibraryPath").Text, "");
  EXPECT_EQ(asked, 1);
}

// A configuration that cannot be read leaves its path's default empty, with the reason.
TEST(EnvironmentOptions, AProblemOfTheCompilersIsKeptWithTheDefault) {
  const TempConfigHome home;
  const EnvironmentOptions stored = EnvironmentOptions::Read([] {
    fpc::CompilerDefaults defaults;
    defaults.UnitPath = {"", "the unit path of /etc/fpc.cfg, fpc 3.2.2 for x86_64-linux",
                         "/etc/fpc.cfg:4: #ELSE without #IFDEF or #IFNDEF", {}};
    defaults.BrowsingFolders = {"/src/rtl", "the sources", "", {}};
    return defaults;
  });
  // A problem stays with its own path; the browsing folders of the same answer are used as they
  // are.
  EXPECT_EQ(stored.Value("LibraryPath").OriginProblem, "/etc/fpc.cfg:4: #ELSE without #IFDEF or #IFNDEF");
  EXPECT_EQ(stored.Value("BrowsingPath").Text, "/src/rtl");
  EXPECT_EQ(stored.Value("BrowsingPath").OriginProblem, "");
}

TEST(EnvironmentOptions, StoreWritesUnderTheHostsSpellingAndRefusesWhatItCannotTake) {
  const TempConfigHome home;
  // The name is given in lower case but written as the option spells it, and the text 120 becomes
  // a JSON number without quotes, as the search in the hive's text confirms.
  EnvironmentOptions::Store("rightmargin", "120");
  // The byte F6 followed by a plain letter is not valid UTF-8, yet the path has to come back from
  // the JSON with the same byte.
  EnvironmentOptions::Store("LIBRARYPATH", "/opt/lib;/home/j\xF6rg/lib");
  const EnvironmentOptions stored = EnvironmentOptions::Read();
  EXPECT_EQ(stored.RightMargin(), 120);
  EXPECT_EQ(stored.Value("LibraryPath").Text, "/opt/lib;/home/j\xF6rg/lib");
  EXPECT_FALSE(stored.Value("BrowsingPath").Stored);
  EXPECT_NE(home.ReadHive().find("\"RightMargin\": 120"), std::string::npos) << home.ReadHive();

  const std::string before = home.ReadHive();
  // A margin has to consist of digits alone and lie within 1 to 1024, so the tail of 12x and the
  // sign of +5 are refused; SearchPath is no environment option.
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"RightMargin", "0"}, {"RightMargin", "1025"}, {"RightMargin", "12x"}, {"RightMargin", ""},
           {"RightMargin", "+5"}, {"SearchPath", "/opt"}}) {
    EXPECT_THROW(EnvironmentOptions::Store(name, value), rtl::Exception) << name << '=' << value;
  }
  EXPECT_EQ(home.ReadHive(), before);

  // A hive that is not JSON is never replaced.
  home.WriteHive("{\"Software\":");
  EXPECT_THROW(EnvironmentOptions::Store("RightMargin", "90"), rtl::ERegistryException);
  EXPECT_EQ(home.ReadHive(), "{\"Software\":");
}

} // namespace
