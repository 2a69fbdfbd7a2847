/*
 * Pins down how a string list stores, orders, finds and converts its entries. The tests build a
 * list with ListOf or through Add, act on it, and compare a plain vector copy made by Entries.
 * Comma text and line text are checked as separate formats with their own quoting and line-end
 * rules. Sorting changes what other calls do: Add then picks the position and applies the
 * duplicates setting, and placing an entry by index is refused.
 */
#include "rtl/StringList.h"

#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Strings = std::vector<std::string>;

// A copy in list order, so that a failed comparison prints all entries and not just the first that
// differs.
Strings Entries(const rtl::TStringList& list) {
  Strings result;
  for (int i = 0; i < list.Count(); ++i) result.push_back(list[i]);
  return result;
}

// Fills the list through Add while it is still unsorted, so the entries keep the given order and
// duplicates stay.
struct ListOf : rtl::TStringList {
  explicit ListOf(const std::vector<std::string>& entries) {
    for (const std::string& s : entries) Add(s);
  }
};

struct CommaCase {
  const char* name;
  Strings entries;
  std::string text;
};

// Lists and the text they are written as; each must also read back to the same list.
const CommaCase kWrittenCases[] = {
    {"empty list", {}, ""},
    {"plain entries", {"pas", "dpr", "inc"}, "pas,dpr,inc"},
    {"one entry", {".pas"}, ".pas"},
    {"blank quotes", {"C:/My Units", "b"}, "\"C:/My Units\",b"},
    {"comma quotes", {"a,b"}, "\"a,b\""},
    {"quote doubled", {"say \"hi\""}, "\"say \"\"hi\"\"\""},
    {"lone quote", {"\""}, "\"\"\"\""},
    {"tab quotes", {"a\tb"}, "\"a\tb\""},
    {"leading blank quotes", {" a"}, "\" a\""},
    {"empty entry between", {"a", "", "b"}, "a,,b"},
    {"empty entry at the end", {"a", ""}, "a,"},
    {"empty entry at the start", {"", "a"}, ",a"},
    {"two empty entries", {"", ""}, ","},
    {"a single empty entry", {""}, "\"\""},
    {"latin-1 and utf-8 bytes unquoted", {"\xE9t\xE9", "\xC3\xA9"}, "\xE9t\xE9,\xC3\xA9"},
};

TEST(TStringListCommaText, WritesEntriesQuotedWhereNeededAndReadsThemBack) {
  for (const CommaCase& c : kWrittenCases) {
    const ListOf list(c.entries);
    // A single empty entry must be written as a pair of quotes, since empty text already stands
    // for a list without entries. With two or more entries the commas are enough: {"a", ""}
    // becomes a, with a trailing comma.
    EXPECT_EQ(list.CommaText(), c.text) << c.name;
    rtl::TStringList read;
    read.SetCommaText(c.text);
    EXPECT_EQ(Entries(read), c.entries) << c.name;
  }
}

TEST(TStringListCommaText, ReadsTextsThatTheWriterDoesNotProduce) {
  // Outside quotes, blanks and control characters separate entries just as a comma does, and a
  // comma with blanks around it is still one separator. A quote has meaning only at the start of
  // an entry. After a comma an entry always follows, so "a, " gives "a" and an empty one.
  const CommaCase cases[] = {
      {"blanks before entries skipped", {"a", "b"}, "  a,  b"},
      {"unquoted blank splits", {"My", "Units"}, "My Units"},
      {"blanks around the comma", {"a", "b"}, "a , b"},
      {"control characters skipped", {"a", "b"}, "\r\n\ta,\r\nb"},
      {"only blanks", {}, "   "},
      {"quote in the middle of an entry kept", {"a\"b"}, "a\"b"},
      {"quoted entry then blank", {"x y", "z"}, "\"x y\" z"},
      {"unterminated quote runs to the end", {"abc, d"}, "\"abc, d"},
      {"trailing comma after a blank", {"a", ""}, "a, "},
  };
  for (const CommaCase& c : cases) {
    rtl::TStringList read;
    read.SetCommaText(c.text);
    EXPECT_EQ(Entries(read), c.entries) << c.name;
  }
}

TEST(TStringListCommaText, ReadingReplacesAllEntries) {
  ListOf list({"old", "entries"});
  list.SetCommaText("new");
  EXPECT_EQ(Entries(list), Strings{"new"});
  list.SetCommaText("");
  EXPECT_EQ(list.Count(), 0);
}

TEST(TStringListCommaText, RoundTripsEveryByte) {
  // The string holds NUL, quotes, commas and line ends, so neither writer nor reader may stop at a
  // NUL or drop control characters inside quotes.
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  const Strings entries = {all, "\"\"", ",", " ", "\"a\",\"b\"", "x"};
  rtl::TStringList read;
  read.SetCommaText(ListOf(entries).CommaText());
  EXPECT_EQ(Entries(read), entries);
}

TEST(TStringList, IndexOfIgnoresCase) {
  const ListOf list({"Unit1.pas", "SysUtils", "\xC9t\xE9"});
  EXPECT_EQ(list.IndexOf("unit1.PAS"), 0);
  EXPECT_EQ(list.IndexOf("SYSUTILS"), 1);
  EXPECT_EQ(list.IndexOf("\xC9t\xE9"), 2);
  // The two bytes are upper and lower case of one letter in Latin-1, but the list does not assume
  // an encoding.
  EXPECT_EQ(list.IndexOf("\xE9t\xC9"), -1) << "only ASCII letters fold";
  EXPECT_EQ(list.IndexOf("Unit2.pas"), -1);
}

TEST(TStringList, InsertDeleteAndIndexErrors) {
  ListOf list({"b"});
  list.Insert(0, "a");
  // An index equal to the count is allowed and appends.
  list.Insert(2, "c");
  EXPECT_EQ(Entries(list), (Strings{"a", "b", "c"}));
  list.Delete(1);
  EXPECT_EQ(Entries(list), (Strings{"a", "c"}));
  // Two entries are left, so 2 would still be a valid place to insert, but it is already too large
  // for Delete.
  EXPECT_THROW(list.Insert(3, "x"), rtl::Exception);
  EXPECT_THROW(list.Delete(2), rtl::Exception);
  EXPECT_THROW(list.Strings(-1), rtl::Exception);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(TStringList, SortedKeepsCaseInsensitiveOrder) {
  ListOf list({"delta", "Bravo", "alpha"});
  list.SetSorted(true);
  EXPECT_EQ(Entries(list), (Strings{"alpha", "Bravo", "delta"}));
  // Add returns the place the entry was given: "charlie" goes between "Bravo" and "delta", at 2.
  EXPECT_EQ(list.Add("charlie"), 2);
  EXPECT_EQ(list.Add("Zulu"), 4);
  EXPECT_EQ(list.Add("ALPHA0"), 1);
  EXPECT_EQ(Entries(list), (Strings{"alpha", "ALPHA0", "Bravo", "charlie", "delta", "Zulu"}));

  int index = -1;
  EXPECT_TRUE(list.Find("CHARLIE", index));
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(list.Find("cobra", index));
  // On a miss, index is where the entry would have to go: "cobra" belongs after "charlie" at 3, so
  // 4.
  EXPECT_EQ(index, 4);
  EXPECT_EQ(list.IndexOf("zulu"), 5);

  // A caller's choice of position or text could break the order that Find relies on, so both calls
  // throw on a sorted list.
  EXPECT_THROW(list.Insert(0, "x"), rtl::Exception);
  EXPECT_THROW(list.SetStrings(0, "x"), rtl::Exception);
}

TEST(TStringList, FindOnAnUnsortedListSearchesEveryEntry) {
  const ListOf list({"zeta", "alpha", "mu"});
  int index = -1;
  EXPECT_TRUE(list.Find("MU", index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(list.Find("beta", index));
  // Without an order there is no better place for a missing entry than the end, so index is the
  // count.
  EXPECT_EQ(index, 3);
}

TEST(TStringList, DuplicatesOfASortedList) {
  rtl::TStringList ignoring;
  ignoring.SetSorted(true);
  EXPECT_EQ(ignoring.Add("b"), 0);
  EXPECT_EQ(ignoring.Add("a"), 0);
  // The duplicate is dropped, and Add returns the position of the entry already held, "b" at 1,
  // which keeps its spelling.
  EXPECT_EQ(ignoring.Add("B"), 1);
  EXPECT_EQ(Entries(ignoring), (Strings{"a", "b"}));

  rtl::TStringList accepting;
  accepting.SetSorted(true);
  accepting.SetDuplicates(rtl::TDuplicates::dupAccept);
  accepting.Add("b");
  accepting.Add("B");
  accepting.Add("a");
  EXPECT_EQ(accepting.Count(), 3);
  // Of the equal entries at 1 and 2, the lookup gives the first.
  EXPECT_EQ(accepting.IndexOf("b"), 1);

  rtl::TStringList refusing;
  refusing.SetSorted(true);
  refusing.SetDuplicates(rtl::TDuplicates::dupError);
  refusing.Add("pas");
  try {
    refusing.Add("PAS");
    FAIL() << "a duplicate was added";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "String list does not allow duplicates");
  }
  EXPECT_EQ(Entries(refusing), Strings{"pas"});

  rtl::TStringList unsorted;
  // The duplicates setting has no effect until the list is sorted.
  unsorted.SetDuplicates(rtl::TDuplicates::dupError);
  unsorted.Add("a");
  EXPECT_NO_THROW(unsorted.Add("a"));
  EXPECT_EQ(unsorted.Count(), 2);
}

TEST(TStringList, SortedListReadsCommaTextInOrder) {
  rtl::TStringList list;
  list.SetSorted(true);
  // The parsed entries go through the same sorting and duplicate rule as Add, so "Pas" gives way
  // to the earlier "pas".
  list.SetCommaText("pas,DCU,dpr,Pas");
  EXPECT_EQ(Entries(list), (Strings{"DCU", "dpr", "pas"}));
}

TEST(TStringList, TextEndsEachLineWithCrLf) {
  EXPECT_EQ(ListOf({}).Text(), "");
  EXPECT_EQ(ListOf({"a", "", "b"}).Text(), "a\r\n\r\nb\r\n");

  // Each of CR LF, CR and LF ends a line, and the pair counts once. An end at the very end of the
  // text opens no further line, so "a\rb\r" has two lines, while "\n" alone is one empty line.
  const struct {
    const char* text;
    Strings lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"\n", {""}},
  };
  for (const auto& c : cases) {
    rtl::TStringList list;
    list.SetText(c.text);
    EXPECT_EQ(Entries(list), c.lines) << c.text;
  }
}

} // namespace
