#include "rtl/StringList.h"

#include "rtl/TextCase.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// The names a search feeds into a sorted list that ignores duplicates, and what a filter
// over that list expects of it: a name that differs only in ASCII case is the one held,
// any other byte makes another name, and the names that begin with a prefix (ignoring
// ASCII case, as the filter does) are one run from where Find puts the prefix.
TEST(TStringListLookup, ASortedListAgreesWithAnAsciiFilterOnRandomNames) {
  const std::vector<std::string> parts = {"a", "A", "b", "B", ".", "\xC9", "\xE9", "\xC3\xA9", "\xC3\x89"};
  std::mt19937 random(7);
  const auto text = [&](std::size_t most) {
    std::string result;
    const std::size_t count = 1 + random() % most;
    for (std::size_t i = 0; i < count; ++i) result += parts[random() % parts.size()];
    return result;
  };
  for (int round = 0; round < 200; ++round) {
    rtl::TStringList list;
    list.SetSorted(true);
    std::set<std::string> folded;
    std::vector<std::string> added;
    for (int i = 0; i < 40; ++i) {
      const std::string name = text(4);
      const int index = list.Add(name);
      ASSERT_TRUE(rtl::SameText(list[index], name)) << name;
      folded.insert(rtl::LowerCase(name));
      added.push_back(name);
    }
    ASSERT_EQ(static_cast<std::size_t>(list.Count()), folded.size()) << "a name was taken for another's duplicate";
    for (const std::string& name : added) {
      int index = -1;
      ASSERT_TRUE(list.Find(name, index)) << name;
      EXPECT_TRUE(rtl::SameText(list[index], name)) << name;
      EXPECT_EQ(list.IndexOf(name), index) << name;
    }
    for (int q = 0; q < 20; ++q) {
      const std::string prefix = rtl::LowerCase(text(2));
      const auto filterTakes = [&](const std::string& entry) { return rtl::LowerCase(entry).rfind(prefix, 0) == 0; };
      int wanted = 0;
      for (int i = 0; i < list.Count(); ++i) wanted += filterTakes(list[i]);
      int index = -1;
      list.Find(prefix, index);
      int run = 0;
      while (index + run < list.Count() && filterTakes(list[index + run])) ++run;
      ASSERT_EQ(run, wanted) << "prefix \"" << prefix << "\": the look-up misses names the filter takes";
    }
  }
}

} // namespace
