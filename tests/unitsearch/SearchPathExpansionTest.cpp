#include "unitsearch/SearchRun.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vantor {
namespace {

namespace fs = std::filesystem;

// The folders a run searched, in its order, told by the one file each folder holds.
class TFolderOrder : public TSearchSink {
public:
  explicit TFolderOrder(std::string root) : FRoot(std::move(root)) {}
  void AddFile(const std::string &, const std::string &folder) override {
    Folders.push_back(folder.substr(FRoot.size()));
  }
  void FolderUnreadable(const std::string &folder, int) override { Folders.push_back("unreadable " + folder); }
  std::vector<std::string> Folders;

private:
  std::string FRoot;
};

// lib holds Z, a and b (Z sorts first: byte order), b holds deep, deep a link back up to b,
// and a hidden folder; each folder one unit.
class SearchPathExpansion : public ::testing::Test {
protected:
  SearchPathExpansion() {
    for (const char *folder : {"lib", "lib/Z", "lib/a", "lib/b", "lib/b/deep", "lib/.hidden", "wide"}) {
      fs::create_directories(root.Path() + "/" + folder);
      std::ofstream(root.Path() + "/" + folder + "/U.pas") << "unit U;\n";
    }
    fs::create_directory_symlink(root.Path() + "/lib/b", root.Path() + "/lib/b/deep/up");
    for (int i = 0; i < 200; ++i)
      fs::create_directory(root.Path() + "/wide/w" + std::to_string(i));
  }

  TSearchPlan PlanOf(const std::vector<std::string> &entries) const {
    TSearchPlan plan;
    for (const std::string &entry : entries)
      plan.Folders.push_back(root.Path() + "/" + entry);
    plan.Extensions = {".pas"};
    return plan;
  }

  const TempFolder root;
};

TEST_F(SearchPathExpansion, FoldersAreExpandedInOrderEachSearchedOnceAtItsFirstPlace) {
  struct Row {
    std::vector<std::string> entries;
    std::vector<std::string> searched;
  };
  const Row rows[] = {
      // The sub-folders, not the folder itself, nor any deeper.
      {{"lib/*"}, {"/lib/Z/", "/lib/a/", "/lib/b/"}},
      // Level by level; the hidden folder passed over, the link back up entered once.
      {{"lib/**"}, {"/lib/", "/lib/Z/", "/lib/a/", "/lib/b/", "/lib/b/deep/"}},
      // An explicit folder keeps its place, and the descent still goes below it.
      {{"lib/b/", "lib/**"}, {"/lib/b/", "/lib/", "/lib/Z/", "/lib/a/", "/lib/b/deep/"}},
      {{"lib/**", "lib/b/", "lib/"}, {"/lib/", "/lib/Z/", "/lib/a/", "/lib/b/", "/lib/b/deep/"}},
      {{"lib/*", "lib/**"}, {"/lib/Z/", "/lib/a/", "/lib/b/", "/lib/", "/lib/b/deep/"}},
      {{"lib/b/**", "lib/*"}, {"/lib/b/", "/lib/b/deep/", "/lib/Z/", "/lib/a/"}},
      // A link is followed; the folder it leads to is the one searched already.
      {{"lib/b/deep/up/**", "lib/b/**"}, {"/lib/b/deep/up/", "/lib/b/deep/up/deep/"}},
      // A hidden folder named is searched; only a descent passes it over.
      {{"lib/.hidden/", "lib/.hidden/*"}, {"/lib/.hidden/"}},
      // A folder named twice, or a path that names no folder, adds nothing.
      {{"lib/a/", "lib/a/", "lib/a/U.pas/*", "missing/**", "missing/*"}, {"/lib/a/"}},
  };
  for (const Row &row : rows) {
    TFolderOrder sink(root.Path());
    EXPECT_TRUE(RunSearch(PlanOf(row.entries), sink, [] { return false; }));
    EXPECT_EQ(sink.Folders, row.searched) << ::testing::PrintToString(row.entries);
  }
}

// A folder of many sub-folders is a long expansion: the stop is asked while it lists them,
// and once it says so the run ends without asking again or searching any of them.
TEST_F(SearchPathExpansion, AStopEndsTheRunInTheMiddleOfAnExpansion) {
  struct Row {
    const char *entry;
    int answered; // questions answered "go on": before the run, then (for "**") the file and the folder
    std::vector<std::string> searched;
  };
  const Row rows[] = {{"wide/*", 1, {}}, {"wide/**", 3, {"/wide/"}}};
  for (const Row &row : rows) {
    int asked = 0;
    TFolderOrder sink(root.Path());
    EXPECT_FALSE(RunSearch(PlanOf({row.entry}), sink, [&] { return ++asked > row.answered; })) << row.entry;
    EXPECT_EQ(asked, row.answered + 1) << row.entry;
    EXPECT_EQ(sink.Folders, row.searched) << row.entry;
  }
}

} // namespace
} // namespace vantor
