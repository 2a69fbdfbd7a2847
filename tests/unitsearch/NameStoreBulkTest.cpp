// The store's bulk fill: names added in batches that cross where they are inserted one by
// one, sorted and merged in bulk, and sorted and merged on threads, read in every way in
// between; and a bulk sort that runs out of memory or threads. Apart from the store's other
// tests, as these are the ones whose threads the ThreadSanitizer build runs.
#include "unitsearch/NameStore.h"

#include "rtl/TextCase.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace vantor {
namespace {

using TEntryId = TNameStore::TEntryId;

// The store as a map of the folded names: what every read must give, however the names
// added since the last read are put in order.
class FoldedMapModel {
public:
  struct Entry {
    std::string name, path;
    TEntryId id;
  };

  bool Add(const std::string& name, const std::string& path) {
    const bool added = FEntries.try_emplace(rtl::LowerCase(name), Entry{name, path, FNextId}).second;
    FNextId += added;
    return added;
  }
  void Clear() {
    FEntries.clear();
    FNextId = 0;
  }
  std::vector<Entry> Ordered() const {
    std::vector<Entry> ordered;
    for (const auto& [folded, entry] : FEntries) ordered.push_back(entry);
    return ordered;
  }
  int Filter(const std::vector<Entry>& ordered, const std::string& text, std::vector<TEntryId>& matches) const {
    matches.clear();
    const std::string wanted = rtl::LowerCase(text);
    int first = -1;
    for (const Entry& entry : ordered) {
      const std::size_t at = rtl::LowerCase(entry.name).find(wanted);
      if (at == std::string::npos) continue;
      if (at == 0 && first < 0) first = static_cast<int>(matches.size());
      matches.push_back(entry.id);
    }
    return first;
  }

private:
  std::map<std::string, Entry> FEntries;
  TEntryId FNextId = 0;
};

// A step of a case: add that many names (some of them names already given, in another case,
// in this batch or an earlier one), or read, or clear.
constexpr int kRead = 0, kClear = -1;

struct InterleaveCase {
  const char* name;
  std::vector<int> steps;
};

// The sizes cross where the names added since the last read go into their chunks one by one
// (fewer than a sixteenth of the store), where they are sorted and merged in bulk, in
// batches no larger than the store, and where the sorting and the merge run on threads
// (from 65,536 names, into an empty store and into one that holds names).
const InterleaveCase kInterleaveCases[] = {
    {"AReadAfterAFewAddsAsWhileTheDialogFiltersDuringTheSearch",
     {2000, kRead, 1, kRead, 5, kRead, 100, kRead, 124, kRead, 140, kRead, 2, kRead}},
    {"BatchesAsLargeAsTheStoreAndLarger", {3000, kRead, 3000, kRead, 10000, kRead, 1, kRead}},
    {"ManyNamesBeforeTheFirstReadAndManyAfter", {150000, kRead, 100000, kRead, 3, kRead}},
    {"ClearInBetweenStartsAgain", {5000, kRead, kClear, kRead, 300, kRead, kClear, 90000, kRead}},
    {"NoReadUntilTheEnd", {10, 20, 400, kRead}},
};

class InterleavedAddsAndReads : public ::testing::TestWithParam<InterleaveCase> {};

TEST_P(InterleavedAddsAndReads, ReadAsTheFoldedMapDoes) {
  const char* const words[] = {"Utils", "Form", "Data", "Grid", "Sys", "Xml", "Db", "Main", "_", "."};
  std::mt19937 random(23);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  auto caseFlipped = [&](std::string text) {
    for (char& c : text)
      if (pick(2) == 0 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) c = static_cast<char>(c ^ 0x20);
    return text;
  };
  TNameStore store;
  FoldedMapModel model;
  std::vector<std::string> given; // since the last Clear
  int reads = 0;
  for (const int step : GetParam().steps) {
    if (step == kClear) {
      store.Clear();
      model.Clear();
      given.clear();
      continue;
    }
    for (int n = 0; n < step; ++n) {
      // One name in six again, in other case: a name of this batch or of an earlier one.
      std::string name;
      if (!given.empty() && pick(6) == 0) {
        name = caseFlipped(given[pick(given.size())]);
      } else {
        for (std::size_t k = 1 + pick(2); k > 0; --k) name += words[pick(std::size(words))];
        name += std::to_string(pick(1000000));
      }
      const std::string folder = "/f" + std::to_string(pick(7)) + "/";
      const std::string fileName = pick(4) == 0 ? name : name + ".pas";
      ASSERT_EQ(store.Add(name, fileName, folder), model.Add(name, folder + fileName)) << name;
      given.push_back(name);
    }
    if (step != kRead) continue;

    SCOPED_TRACE("read " + std::to_string(++reads));
    // Each kind of read comes first in turn, as the one that puts the waiting names in order.
    const std::vector<FoldedMapModel::Entry> ordered = model.Ordered();
    std::vector<TEntryId> fast, slow;
    const auto checkFilters = [&] {
      for (const char* text : {"u", "TIL", "a1", "s.", "_d", "9", "zz"})
        ASSERT_EQ(store.Filter(text, fast), model.Filter(ordered, text, slow)) << text;
      ASSERT_EQ(fast, slow);
    };
    const auto checkLookUps = [&] {
      for (int probe = 0; probe < 100; ++probe) {
        const bool held = !ordered.empty() && pick(3) != 0;
        const std::size_t at = held ? pick(ordered.size()) : 0;
        const std::string name = held ? caseFlipped(ordered[at].name) : "Absent" + std::to_string(pick(1000));
        ASSERT_EQ(store.IndexOf(name), held ? static_cast<int>(at) : -1) << name;
        TEntryId id = 0;
        ASSERT_EQ(store.FindId(name, id), held) << name;
        if (held) {
          ASSERT_EQ(id, ordered[at].id) << name;
        }
      }
    };
    const auto checkIndexes = [&] {
      ASSERT_EQ(store.Count(), static_cast<int>(ordered.size()));
      const std::size_t every = std::max<std::size_t>(1, ordered.size() / 500);
      for (std::size_t i = 0; i < ordered.size(); i += every) {
        ASSERT_EQ(store.Name(static_cast<int>(i)), ordered[i].name) << i;
        ASSERT_EQ(store.Path(static_cast<int>(i)), ordered[i].path) << i;
        ASSERT_EQ(store.NameOf(ordered[i].id), ordered[i].name) << i;
      }
      if (!ordered.empty()) {
        ASSERT_EQ(store.Name(static_cast<int>(ordered.size()) - 1), ordered.back().name);
      }
    };
    switch (reads % 3) {
    case 0:
      checkFilters();
      checkLookUps();
      checkIndexes();
      break;
    case 1:
      checkLookUps();
      checkIndexes();
      checkFilters();
      break;
    default:
      checkIndexes();
      checkFilters();
      checkLookUps();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, InterleavedAddsAndReads, ::testing::ValuesIn(kInterleaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The first added of a name stays its entry through every way the waiting names are put in
// order: the later ones, in any case and in the same batch or another, are refused at once.
TEST(NameStore, TheFirstOfANameWinsInOneBatchAndAcrossBatches) {
  TNameStore store;
  EXPECT_TRUE(store.Add("Forms", "Forms.pas", "/first/"));
  EXPECT_FALSE(store.Add("FORMS", "FORMS.pas", "/second/")); // the same batch
  for (int i = 0; i < 100000; ++i) store.Add("Unit" + std::to_string(i), "u.pas", "/bulk/");
  EXPECT_EQ(store.IndexOf("forms"), 0); // sorted in bulk, on threads
  EXPECT_FALSE(store.Add("forms", "forms.pas", "/third/"));
  EXPECT_FALSE(store.Add("Unit99999", "Unit99999.pas", "/third/"));
  EXPECT_TRUE(store.Add("Forms2", "Forms2.pas", "/third/"));
  EXPECT_FALSE(store.Add("fORMS2", "fORMS2.pas", "/fourth/")); // waits with its first
  ASSERT_EQ(store.Count(), 100002);
  EXPECT_EQ(store.Path(store.IndexOf("FORMS")), "/first/Forms.pas");
  EXPECT_EQ(store.Path(store.IndexOf("FORMS2")), "/third/Forms2.pas");
  TEntryId id = 0;
  ASSERT_TRUE(store.FindId("forms2", id));
  EXPECT_EQ(id, 100001u);
  EXPECT_EQ(store.PathOf(id), "/third/Forms2.pas");
}


#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// How many bytes of address space the process holds now.
std::size_t AddressSpaceInUse() {
  std::size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

TEST(NameStoreMemory, ASortThatRunsOutOfMemoryOrThreadsFailsOrSucceedsButNeverEndsTheProcess) {
  // A bulk merge large enough to be sorted on several threads, under address spaces from
  // too small for a thread's stack to enough for everything; each in a child of its own.
  constexpr int kNames = 150000;
  for (std::size_t extra = 8; extra <= 96; extra += 4) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit limit{AddressSpaceInUse() + (extra << 20), RLIM_INFINITY};
      ::setrlimit(RLIMIT_AS, &limit);
      // One arena: in so small an address space each thread would try for an arena of its
      // own at every allocation, a million failed mmap calls that take seconds and test
      // nothing of the search.
      ::mallopt(M_ARENA_MAX, 1);
      int code = 0;
      try {
        TNameStore store;
        for (int i = kNames - 1; i >= 0; --i) {
          const std::string name = "Unit" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 40), 'x');
          store.Add(name, name + ".pas", "/src/");
        }
        code = store.Count() == kNames && rtl::CompareText(store.Name(0), store.Name(kNames - 1)) < 0 ? 0 : 2;
      } catch (const std::bad_alloc&) {
        code = 1;
      } catch (...) {
        code = 3; // a thread the system would not make, taken for a failure
      }
      ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << " with " << extra << " MiB to spare";
    EXPECT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1)
        << "exit " << WEXITSTATUS(status) << " with " << extra << " MiB to spare (2: a wrong store)";
  }
}
#endif

} // namespace
} // namespace vantor
