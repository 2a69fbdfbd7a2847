#include "unitsearch/NameStore.h"

#include "rtl/Exceptions.h"
#include "rtl/TextCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace vantor {
namespace {

using TEntryId = TNameStore::TEntryId;

std::vector<std::string> Names(const TNameStore& store) {
  std::vector<std::string> names;
  for (int i = 0; i < store.Count(); ++i) names.push_back(store.Name(i));
  return names;
}

std::vector<std::string> Filtered(const TNameStore& store, const std::string& text, int& first) {
  std::vector<TEntryId> ids;
  first = store.Filter(text, ids);
  std::vector<std::string> names;
  for (TEntryId id : ids) names.emplace_back(store.NameOf(id));
  return names;
}

struct StoreCase {
  const char* name;
  std::vector<std::string> adds;
  std::vector<std::string> order;
  std::string text;
  std::vector<std::string> filtered;
  int first; // the position in filtered of the first name that begins with text
};

const StoreCase kStoreCases[] = {
    {"OrderIgnoresAsciiCase", {"Zeta", "alpha", "Beta", "ALPHA2"}, {"alpha", "ALPHA2", "Beta", "Zeta"}, "A",
     {"alpha", "ALPHA2", "Beta", "Zeta"}, 0},
    {"APrefixSortsBeforeTheNamesThatExtendIt", {"Unit10", "Unit1", "Unit", "Unit1a"},
     {"Unit", "Unit1", "Unit10", "Unit1a"}, "unit1", {"Unit1", "Unit10", "Unit1a"}, 0},
    {"CaseEqualNamesAreOneEntryTheFirstAdded", {"SysUtils", "SYSUTILS", "sysutils", "SysUtilz"},
     {"SysUtils", "SysUtilz"}, "UTILS", {"SysUtils"}, -1},
    // Folding to upper case would put these after the letters.
    {"PunctuationBetweenTheCapitalsAndTheSmallLettersSortsBeforeLetters", {"aB", "a{", "a_b", "A^", "a["},
     {"a[", "A^", "a_b", "aB", "a{"}, "_", {"a_b"}, -1},
    {"DotsAndUnderscoresInDottedNames", {"VclForms", "Vcl_Forms", "Vcl.Forms"}, {"Vcl.Forms", "Vcl_Forms", "VclForms"},
     "L.f", {"Vcl.Forms"}, -1},
    // Latin-1 and UTF-8 capitals are not letters here: each byte is itself.
    {"BytesFrom0x80CompareAsThemselves", {"\xC3\xA4rger", "Zebra", "\xC3\x84rger", "\xE4x", "\xC4x", "\xFF"},
     {"Zebra", "\xC3\x84rger", "\xC3\xA4rger", "\xC4x", "\xE4x", "\xFF"}, "\xC3\xA4", {"\xC3\xA4rger"}, 0},
    {"TheTextAtTheStartTheMiddleAndTheEnd", {"Classes", "SysUtilsEx", "UtilsX", "StrUtils", "Windows"},
     {"Classes", "StrUtils", "SysUtilsEx", "UtilsX", "Windows"}, "utils", {"StrUtils", "SysUtilsEx", "UtilsX"}, 2},
    {"TheFirstThatBeginsWithTheTextNotTheFirstThatHoldsIt", {"aXy", "Xyz", "bxy", "xy"}, {"aXy", "bxy", "xy", "Xyz"},
     "xy", {"aXy", "bxy", "xy", "Xyz"}, 2},
    {"TheTextsCaseDoesNotMatter", {"sysutils", "Classes"}, {"Classes", "sysutils"}, "SYS", {"sysutils"}, 0},
    {"ANameThatHoldsTheTextTwiceIsListedOnce", {"aaaa", "ba"}, {"aaaa", "ba"}, "a", {"aaaa", "ba"}, 0},
    {"AMatchNeverSpansTwoNames", {"ab", "cd"}, {"ab", "cd"}, "bc", {}, -1},
    {"NoNameHoldsTheText", {"Classes", "Forms"}, {"Classes", "Forms"}, "xyz", {}, -1},
    {"ATextLongerThanEveryName", {"abc", "ab"}, {"ab", "abc"}, "abcd", {}, -1},
    {"AnEmptyTextListsNothing", {"Classes", "Forms"}, {"Classes", "Forms"}, "", {}, -1},
    {"ATextWithANulListsNothing", {"Classes", "Forms"}, {"Classes", "Forms"}, std::string("s\0", 2), {}, -1},
    {"AnEmptyNameSortsFirstAndMatchesNothing", {"b", "", "a"}, {"", "a", "b"}, "a", {"a"}, 0},
};

class StoreCases : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoreCases, KeepTheOrderAndFilter) {
  const StoreCase& row = GetParam();
  TNameStore store;
  for (const std::string& name : row.adds) store.Add(name, name + ".pas", "/src/");
  EXPECT_EQ(Names(store), row.order);
  int first = -2;
  EXPECT_EQ(Filtered(store, row.text, first), row.filtered);
  EXPECT_EQ(first, row.first);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreCases, ::testing::ValuesIn(kStoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NameStore, ALaterEqualNameChangesNothingAndSaysSo) {
  TNameStore store;
  EXPECT_TRUE(store.Add("Unit1", "Unit1.pas", "/a/"));
  EXPECT_FALSE(store.Add("UNIT1", "UNIT1.PAS", "/b/"));
  EXPECT_TRUE(store.Add("Unit2", "Unit2.pas", "/b/"));
  ASSERT_EQ(store.Count(), 2);
  EXPECT_EQ(store.Path(0), "/a/Unit1.pas");
  TEntryId id = 99;
  ASSERT_TRUE(store.FindId("unit1", id));
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(store.NameOf(id), "Unit1");
  ASSERT_TRUE(store.FindId("UNIT2", id));
  EXPECT_EQ(id, 1u); // no id was spent on the refused name
  EXPECT_EQ(store.IndexOf("uNiT2"), 1);
  EXPECT_EQ(store.IndexOf("Unit"), -1);
  EXPECT_EQ(store.IndexOf("Unit12"), -1);
  EXPECT_FALSE(store.FindId("Unit3", id));
}

TEST(NameStore, PathsJoinTheFolderAndTheFileName) {
  struct Row {
    std::string name, fileName, folder;
  };
  // The file name shares all, part or none of the name's bytes.
  const std::vector<Row> rows = {{"Unit1", "Unit1.pas", "/src/"},     {"Forms.pas", "Forms.pas", "/lib/"},
                                 {"Other", "Different.pp", "/src/"}, {"Unitx.inc", "Unit", "/lib/deep/"},
                                 {"Mixed", "MIXED.PAS", "/src/"},    {"", ".pas", "/hidden/"}};
  TNameStore store;
  for (const Row& row : rows) ASSERT_TRUE(store.Add(row.name, row.fileName, row.folder));
  const TStorePaths paths(store);
  ASSERT_EQ(paths.Count(), static_cast<int>(rows.size()));
  for (std::size_t id = 0; id < rows.size(); ++id) {
    const Row& row = rows[id];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(store.PathOf(static_cast<TEntryId>(id)), row.folder + row.fileName);
    const int index = store.IndexOf(row.name);
    ASSERT_GE(index, 0);
    EXPECT_EQ(store.Name(index), row.name);
    EXPECT_EQ(store.Path(index), row.folder + row.fileName);
    EXPECT_EQ(paths[index], row.folder + row.fileName);
  }
}

TEST(NameStore, NameViewsStayValidWhileLaterNamesAreAdded) {
  TNameStore store;
  std::vector<std::string_view> views;
  std::vector<std::string> expected;
  for (int i = 0; i < 50; ++i) {
    expected.push_back("Early" + std::to_string(i));
    store.Add(expected.back(), expected.back() + ".pas", "/early/");
    views.push_back(store.NameOf(static_cast<TEntryId>(i)));
  }
  // Enough names, some of them long, for many splits and many blocks.
  for (int i = 0; i < 30000; ++i) {
    const std::string name = (i % 997 == 0 ? std::string(20000, 'L') : "Later") + std::to_string(i * 7919 % 30011);
    store.Add(name, name + ".pas", "/later/" + std::to_string(i % 300) + "/");
  }
  for (std::size_t i = 0; i < views.size(); ++i) EXPECT_EQ(views[i], expected[i]);
  EXPECT_EQ(store.Path(store.IndexOf("early7")), "/early/Early7.pas");
}

TEST(NameStore, IndexesAndIdsOutOfRangeRaiseTheListError) {
  TNameStore store;
  store.Add("Unit1", "Unit1.pas", "/src/");
  EXPECT_THROW(store.Name(-1), rtl::Exception);
  EXPECT_THROW(store.Name(1), rtl::Exception);
  EXPECT_THROW(store.Path(1), rtl::Exception);
  EXPECT_THROW(store.NameOf(1), rtl::Exception);
  EXPECT_THROW(store.PathOf(1), rtl::Exception);
  EXPECT_EQ(store.Name(0), "Unit1");
}

TEST(NameStore, ClearForgetsEveryEntryAndIdsStartAgain) {
  TNameStore store;
  for (int i = 0; i < 2000; ++i) store.Add("Unit" + std::to_string(i), "u.pas", "/src/");
  store.Clear();
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(store.IndexOf("Unit1"), -1);
  std::vector<TEntryId> matches{1, 2, 3};
  EXPECT_EQ(store.Filter("u", matches), -1);
  EXPECT_TRUE(matches.empty());
  EXPECT_TRUE(store.Add("unit1", "unit1.pas", "/new/"));
  EXPECT_EQ(store.PathOf(0), "/new/unit1.pas");
  EXPECT_EQ(store.Filter("U", matches), 0);
  EXPECT_EQ(matches, std::vector<TEntryId>{0});
}

// The store as its contract reads: one sorted vector, a linear filter.
class ModelStore {
public:
  struct Entry {
    std::string name, path;
    TEntryId id;
  };

  bool Add(const std::string& name, const std::string& path) {
    const auto before = [](const Entry& e, const std::string& n) { return rtl::CompareText(e.name, n) < 0; };
    const auto at = std::lower_bound(FEntries.begin(), FEntries.end(), name, before);
    if (at != FEntries.end() && rtl::SameText(at->name, name)) return false;
    FEntries.insert(at, {name, path, FNextId++});
    return true;
  }
  const std::vector<Entry>& Entries() const { return FEntries; }
  int IndexOf(const std::string& name) const {
    for (std::size_t i = 0; i < FEntries.size(); ++i)
      if (rtl::SameText(FEntries[i].name, name)) return static_cast<int>(i);
    return -1;
  }
  int Filter(const std::string& text, std::vector<TEntryId>& matches) const {
    matches.clear();
    int first = -1;
    const std::string wanted = rtl::LowerCase(text);
    if (wanted.empty() || wanted.find('\0') != std::string::npos) return -1;
    for (const Entry& e : FEntries) {
      const std::string name = rtl::LowerCase(e.name);
      const std::size_t at = name.find(wanted);
      if (at == std::string::npos) continue;
      if (at == 0 && first < 0) first = static_cast<int>(matches.size());
      matches.push_back(e.id);
    }
    return first;
  }

private:
  std::vector<Entry> FEntries;
  TEntryId FNextId = 0;
};

// Chunks split, by count and by bytes, while names arrive in any order; whatever the
// names, the store must read as the sorted vector does.
TEST(NameStore, ReadsAsTheSortedVectorDoesOverRandomAdds) {
  std::mt19937 random(11);
  // Few letters, so that names collide in case and share prefixes; punctuation on both
  // sides of the letters, bytes from 0x80, and NUL, which the store puts between names.
  const std::string alphabet("aAbBcC_.[{0\x7F\x80\xC4\xE4\0", 16);
  const int letters = static_cast<int>(alphabet.size());
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  int longEvery = 0; // one name in that many is long
  auto randomName = [&] {
    std::string name;
    const int length = pick(longEvery) == 0 ? 300 + pick(3000) : pick(9);
    for (int i = 0; i < length; ++i) name += alphabet[static_cast<std::size_t>(pick(letters))];
    return name;
  };
  auto caseFlipped = [&](std::string text) {
    for (char& c : text)
      if (pick(2) == 0) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : (c >= 'A' && c <= 'Z' ? c + 32 : c));
    return text;
  };

  for (int round = 0; round < 3; ++round) {
    // Chunks of many long names split by bytes, the others by count.
    longEvery = round == 0 ? 20 : 1000;
    TNameStore store;
    ModelStore model;
    const int adds = 2000 + 2000 * round;
    std::vector<std::string> added;
    for (int n = 1; n <= adds; ++n) {
      const bool again = pick(4) == 0 && !added.empty();
      const std::string name =
          again ? caseFlipped(added[static_cast<std::size_t>(pick(static_cast<int>(added.size())))]) : randomName();
      const std::string folder = "/f" + std::to_string(pick(20)) + "/";
      const std::string fileName = pick(3) == 0 ? name : name + ".pas";
      ASSERT_EQ(store.Add(name, fileName, folder), model.Add(name, folder + fileName)) << n;
      added.push_back(name);
      if (n % 500 != 0 && n != adds) continue;

      SCOPED_TRACE("round " + std::to_string(round) + " after " + std::to_string(n) + " adds");
      const auto& entries = model.Entries();
      ASSERT_EQ(store.Count(), static_cast<int>(entries.size()));
      for (std::size_t i = 0; i < entries.size(); ++i) {
        const int index = static_cast<int>(i);
        ASSERT_EQ(store.Name(index), entries[i].name) << index;
        ASSERT_EQ(store.Path(index), entries[i].path) << index;
        ASSERT_EQ(store.NameOf(entries[i].id), entries[i].name);
        ASSERT_EQ(store.PathOf(entries[i].id), entries[i].path);
      }
      for (int probe = 0; probe < 200; ++probe) {
        const std::string name = pick(2) == 0 ? caseFlipped(added[static_cast<std::size_t>(pick(n))]) : randomName();
        const int index = model.IndexOf(name);
        ASSERT_EQ(store.IndexOf(name), index) << name;
        TEntryId id = 0;
        ASSERT_EQ(store.FindId(name, id), index >= 0) << name;
        if (index >= 0) {
          ASSERT_EQ(id, entries[static_cast<std::size_t>(index)].id);
        }
      }
      std::vector<TEntryId> fast, slow;
      for (int probe = 0; probe < 40; ++probe) {
        const std::string& source = added[static_cast<std::size_t>(pick(n))];
        const std::size_t from = source.empty() ? 0 : static_cast<std::size_t>(pick(static_cast<int>(source.size())));
        // Mostly a few bytes, as typed; sometimes more than a candidate block holds.
        const std::size_t length = static_cast<std::size_t>(pick(5) == 0 ? 1 + pick(80) : 1 + pick(4));
        const std::string text = pick(4) == 0 ? randomName().substr(0, 3) : caseFlipped(source.substr(from, length));
        const int fastFirst = store.Filter(text, fast);
        const int slowFirst = model.Filter(text, slow);
        ASSERT_EQ(fast, slow) << text;
        ASSERT_EQ(fastFirst, slowFirst) << text;
      }
    }
  }
}

// A byte without a set of its own, among names that mostly hold none: the candidates are
// looked at one by one, and a name's bytes end at its NUL, not in the next name.
TEST(NameStore, AByteWithoutASetOfItsOwnIsLookedForInEachCandidateAlone) {
  TNameStore store;
  for (int i = 0; i < 100; ++i) store.Add("Plain" + std::to_string(i), "p.pas", "/src/");
  store.Add("z[", "z.pas", "/src/"); // holds a byte of the shared set, and is followed by
  store.Add("{a", "a.pas", "/src/"); // a name that begins with another
  int first = -2;
  EXPECT_EQ(Filtered(store, "{", first), std::vector<std::string>{"{a"});
  EXPECT_EQ(first, 0);
  EXPECT_EQ(Filtered(store, "[", first), std::vector<std::string>{"z["});
  EXPECT_EQ(first, -1);
}

// Names as a search finds them, built of words, so that short texts take each of the
// filter's ways over many chunks: a letter's set alone; a byte without a set of its own
// (a dash, a UTF-8 byte) whose shared set only gives candidates; a pair of rare letters whose
// few candidates are looked at one by one; a pair of common letters, or a common letter
// among most names' bytes, where chunks or the whole store are passed over.
TEST(NameStore, FiltersUnitLikeNamesAsTheSortedVectorDoes) {
  const char* const words[] = {"Utils", "Form",  "Main",   "Data",   "Grid", "Edit", "Db",   "Sql",  "Xml",
                               "Json",  "Http",  "Client", "Server", "Log",  "Tree", "List", "View", "Zip",
                               "Queue", "Crypt", "Types",  "Sys",    "-Old", "\xC3\xA4nderung"};
  const char* const prefixes[] = {"", "", "", "u", "T", "Vcl.", "System.", "Jv", "_"};
  std::mt19937 random(7);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  TNameStore store;
  ModelStore model;
  for (int n = 0; n < 20000; ++n) {
    std::string name = prefixes[pick(std::size(prefixes))];
    for (std::size_t count = 1 + pick(3); count > 0; --count) name += words[pick(std::size(words))];
    if (pick(3) == 0) name += std::to_string(pick(100));
    ASSERT_EQ(store.Add(name, name + ".pas", "/src/"), model.Add(name, "/src/" + name + ".pas")) << name;
  }
  const char* const texts[] = {"e",  "E",  "s",   "q",  "z",  "0",    "7",     "_",        ".",
                               "-",  "\xC3", "\xC3\xA4", "ut", "ea", "db", "zq", "qz",  "s.",
                               ".f", "9_", "sys", "utils", "xmlutils", "vcl.forms", "TFORM", "-old", "dzx"};
  std::vector<TEntryId> fast, slow;
  for (const char* text : texts) {
    const int fastFirst = store.Filter(text, fast);
    const int slowFirst = model.Filter(text, slow);
    ASSERT_EQ(fast, slow) << text;
    EXPECT_EQ(fastFirst, slowFirst) << text;
  }
}

} // namespace
} // namespace vantor
