/*
 * Checks an index of the names that Pascal units declare in their interface parts, and the cache
 * file that spares reading unchanged units again. The plain tests write small units to a temporary
 * folder, build the index from a list of paths and compare look-ups with the expected unit and
 * line. The cache tests share a fixture whose index lives through several builds, while what one
 * build knows reaches the next through the saved file alone. FilesRead then tells whether a build
 * trusted that file or went back to the sources.
 */
#include "declarations/DeclarationIndex.h"
#include "declarations/DeclarationCache.h"

#include "TempFolder.h"
#include "rtl/TextCase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace declarations;

namespace {

// Joins unit and line, as in "B:3", so one vector comparison checks the sites, their lines and
// their order together.
std::vector<std::string> UnitsOf(const std::vector<TDeclarationSite>& sites) {
  std::vector<std::string> units;
  for (const TDeclarationSite& site : sites)
    units.push_back(site.Unit + ":" + std::to_string(site.Line));
  return units;
}

// Sets the file's modification time some seconds away from what it is.
void Touch(const std::string& file, int seconds) {
  // The new time is counted from the file's own, so no conversion between the system clock and the
  // file clock is needed.
  const auto path = std::filesystem::path(file);
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(seconds));
}

TEST(DeclarationIndex, LooksUpInTheOrderOfTheListOneSiteAUnit) {
  const TempFolder folder;
  const std::vector<std::string> files{
      folder.Write("b.pas", "unit B;\ninterface\nfunction Shared: Integer; overload;\n"
                            "function Shared(I: Integer): Integer; overload;\nimplementation\nend.\n"),
      folder.Write("a.pas", "unit A;\ninterface\nconst Only = 1;\n\nvar shared: Integer;\nimplementation\nend.\n"),
      folder.Path() + "/gone.pas"};
  TDeclarationIndex index;
  index.Build(files, nullptr, nullptr, 4);
  // The same index is asked before and after PrepareLookups, which must not change an answer; the
  // flag is printed on failure to tell the two rounds apart.
  for (const bool prepared : {false, true}) {
    if (prepared)
      index.PrepareLookups();
    EXPECT_EQ(UnitsOf(index.Lookup("SHARED")), (std::vector<std::string>{"B:3", "A:5"})) << prepared;
    EXPECT_EQ(UnitsOf(index.Lookup("only")), (std::vector<std::string>{"A:3"})) << prepared;
    EXPECT_TRUE(index.Lookup("Hidden").empty()) << prepared;
    EXPECT_EQ(index.Lookup("Only")[0].File, files[1]) << prepared;
  }
  // The third path was never written. It has to be reported here without keeping the other two
  // units out of the index.
  ASSERT_EQ(index.UnreadableUnits().size(), 1u);
  EXPECT_EQ(index.UnreadableUnits()[0].File, files[2]);

  std::vector<std::string> all;
  index.ForEachDeclaration([&](const TDeclarationSite& site) {
    all.push_back(site.Unit + "." + site.Name + " " + DeclarationKindName(site.Kind));
  });
  // Unlike a look-up, the walk gives both overloads of Shared, and each name in the letter case of
  // its declaration.
  EXPECT_EQ(all,
            (std::vector<std::string>{"B.Shared routine", "B.Shared routine", "A.Only constant", "A.shared variable"}));
}

TEST(DeclarationIndex, ManyFilesOnThreadsKeepTheirOrder) {
  const TempFolder folder;
  std::vector<std::string> files;
  for (int i = 0; i < 300; ++i)
    files.push_back(folder.Write("u" + std::to_string(i) + ".pas",
                                 "unit U" + std::to_string(i) + ";\ninterface\nconst Common = " + std::to_string(i) +
                                     ";\nimplementation\nend.\n"));
  TDeclarationIndex index;
  index.Build(files, nullptr, nullptr, 8);
  const std::vector<TDeclarationSite> sites = index.Lookup("Common");
  // Has to stop the test on a mismatch, since the loop below indexes files by the positions in
  // sites.
  ASSERT_EQ(sites.size(), files.size());
  for (std::size_t i = 0; i < sites.size(); ++i)
    EXPECT_EQ(sites[i].UnitFile, files[i]);
}

// Members are initialised in the order they are declared, so folder must stay first: the paths and
// files after it are made in it. GoogleTest makes a new fixture for each test, so no cache file
// passes from one test to another.
class DeclarationCacheTest : public testing::Test {
protected:
  // With an identifier, the cache is loaded for look-ups of it alone.
  void Build(std::string_view identifier = {}) {
    // A new cache object for each build: only what Save wrote to the file can be found by the next
    // Load. On a test's first build there is no such file yet.
    TDeclarationCache cache;
    cache.Load(CacheFile, identifier);
    index.Build(files, &includes, &cache, 2);
    cache.Save(CacheFile);
  }

  const TempFolder folder;
  const std::string CacheFile = folder.Path() + "/cache/tolvane/declarations.cache";
  const std::string include = folder.Write("inc/c.inc", "const FromInclude = 1;\n");
  const std::vector<std::string> files{
      folder.Write("a.pas", "unit A;\ninterface\nconst First = 1;\nimplementation\nend.\n"),
      folder.Write("b.pas", "unit B;\ninterface\n{$I c.inc}\nimplementation\nend.\n")};
  TIncludeFiles includes;
  TDeclarationIndex index;

  void SetUp() override { includes.Add(include); }
};

TEST_F(DeclarationCacheTest, UnchangedFilesAreNotReadAgain) {
  Build();
  // Three files are on disk, yet the count is 2: the include file is not counted beside the unit
  // that includes it.
  EXPECT_EQ(index.FilesRead(), 2u);
  Build();
  EXPECT_EQ(index.FilesRead(), 0u);
  EXPECT_EQ(UnitsOf(index.Lookup("FromInclude")), (std::vector<std::string>{"B:1"}));
  EXPECT_EQ(index.Lookup("FromInclude")[0].File, include);
}

TEST_F(DeclarationCacheTest, AChangedSizeOrTimeIsReadAgain) {
  Build();
  folder.Write("a.pas", "unit A;\ninterface\nconst Second = 1;\nimplementation\nend.\n"); // the same size
  Touch(files[0], 5);
  Build();
  EXPECT_EQ(index.FilesRead(), 1u);
  EXPECT_EQ(UnitsOf(index.Lookup("Second")), (std::vector<std::string>{"A:3"}));
  // Reading a unit again replaces its declarations; the old ones must not linger in the index that
  // is used again.
  EXPECT_TRUE(index.Lookup("First").empty());

  // An include file changed makes its unit read again.
  const auto time = std::filesystem::last_write_time(include);
  // The new text is four bytes shorter, and the old time is put back after the write, so the size
  // alone gives the change away.
  folder.Write("inc/c.inc", "const Changed = 1;\n");
  std::filesystem::last_write_time(include, time);
  Build();
  EXPECT_EQ(index.FilesRead(), 1u);
  EXPECT_EQ(UnitsOf(index.Lookup("Changed")), (std::vector<std::string>{"B:1"}));

  // So does one that is gone.
  std::filesystem::remove(include);
  // The include list still holds the path of the removed file, so the build meets a name it knows
  // but cannot open.
  Build();
  EXPECT_EQ(index.FilesRead(), 1u);
  EXPECT_TRUE(index.Lookup("Changed").empty());
}

TEST_F(DeclarationCacheTest, ACacheLoadedForOneIdentifierKeepsTheOthersWhole) {
  Build();
  Build("fromINCLUDE");
  EXPECT_EQ(index.FilesRead(), 0u);
  EXPECT_EQ(UnitsOf(index.Lookup("FromInclude")), (std::vector<std::string>{"B:1"}));
  EXPECT_TRUE(index.Lookup("First").empty()); // A does not declare it: its declarations stay unread

  // A changed file is read in full, and the unit that was not read is saved as it was.
  folder.Write("a.pas", "unit A;\ninterface\nconst First = 1; Second = 2;\nimplementation\nend.\n");
  // A is read because its size changed; B comes from the cache, loaded for a name it does not
  // declare.
  Build("Second");
  EXPECT_EQ(index.FilesRead(), 1u);
  EXPECT_EQ(UnitsOf(index.Lookup("Second")), (std::vector<std::string>{"A:3"}));
  // Loading without an identifier shows what the partial builds saved: both units must be
  // complete, with no source read.
  Build();
  EXPECT_EQ(index.FilesRead(), 0u);
  EXPECT_EQ(UnitsOf(index.Lookup("First")), (std::vector<std::string>{"A:3"}));
  EXPECT_EQ(UnitsOf(index.Lookup("FromInclude")), (std::vector<std::string>{"B:1"}));
  EXPECT_EQ(index.Lookup("FromInclude")[0].File, include);
}

TEST_F(DeclarationCacheTest, ACacheThatIsNoneIsIgnored) {
  Build();
  std::string good;
  {
    std::ifstream in(CacheFile, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::string flipped = good;
  // Inverting all bits makes sure that the byte differs, whatever it was.
  flipped[flipped.size() / 2] = static_cast<char>(~flipped[flipped.size() / 2]);
  std::string huge = good;
  huge.replace(23, 1, "\xff\xff\xff\xff\x0f"); // the count of units, just after the header, too big
  std::string endless = good;
  endless.replace(23, 1, std::string(10, '\xff')); // a number that does not end
  // The replaced header is 22 characters long, as is the part cut off, so the rest keeps its
  // offsets.
  for (const std::string& bytes : {good.substr(0, good.size() - 3), good + "x", std::string("garbage"),
                                   "tolvane declarations 0" + good.substr(22), huge, endless, flipped, std::string()}) {
    for (const std::string_view identifier : {"", "First", "FromInclude"}) {
      TDeclarationCache cache;
      // The outcome of Decode is not looked at; what counts is that the build still answers as the
      // sources do.
      cache.Decode(bytes, identifier);
      index.Build(files, &includes, &cache, 1);
      // A cache loaded for one identifier promises nothing about others, so only the name asked
      // for is checked.
      if (identifier != "FromInclude") {
        EXPECT_EQ(UnitsOf(index.Lookup("First")), (std::vector<std::string>{"A:3"}));
      }
      if (identifier != "First") {
        EXPECT_EQ(UnitsOf(index.Lookup("FromInclude")), (std::vector<std::string>{"B:1"}));
      }
    }
  }
  TDeclarationCache cache;
  // Shows that the bytes were good before they were damaged; otherwise the cases above would prove
  // nothing.
  cache.Decode(good);
  EXPECT_EQ(cache.Count(), 2u);
}

// The Free Pascal sources where they are installed: a few of their units, read with the
// include files of the run-time library.
TEST(DeclarationIndex, FreePascalUnitsDeclareWhatTheyShould) {
  const std::string rtl = "/usr/share/fpcsrc/3.2.2/rtl";
  // Skipping leaves the test and reports it as skipped, so machines without these sources do not
  // fail.
  if (!std::filesystem::is_directory(rtl))
    GTEST_SKIP() << "no Free Pascal sources at " << rtl;
  TIncludeFiles includes;
  // The directory iterator does not descend, so the folders below objpas are listed themselves.
  for (const char* folder : {"/unix", "/linux", "/inc", "/objpas", "/objpas/sysutils", "/objpas/classes"})
    for (const auto& entry : std::filesystem::directory_iterator(rtl + folder))
      if (entry.path().extension() == ".inc")
        includes.Add(entry.path().string());
  const std::vector<std::string> files{rtl + "/unix/sysutils.pp", rtl + "/unix/classes.pp", rtl + "/objpas/typinfo.pp",
                                       rtl + "/objpas/math.pp"};
  TDeclarationIndex index;
  index.Build(files, &includes);
  EXPECT_TRUE(index.UnreadableUnits().empty());
  const struct {
    const char* Identifier;
    const char* Unit;
    TDeclarationKind Kind;
  } expected[] = {
      {"IntToStr", "sysutils", TDeclarationKind::Routine},   {"Exception", "sysutils", TDeclarationKind::Type},
      {"TStringList", "Classes", TDeclarationKind::Type},    {"TComponent", "Classes", TDeclarationKind::Type},
      {"GetPropInfo", "typinfo", TDeclarationKind::Routine}, {"ArcTan2", "math", TDeclarationKind::Routine}};
  for (const auto& e : expected) {
    const std::vector<TDeclarationSite> sites = index.Lookup(e.Identifier);
    // Guards sites[0] below; a missing name ends the whole test, not just its own round.
    ASSERT_FALSE(sites.empty()) << e.Identifier;
    // The variable rtl does not hide the namespace here, as a name before :: is looked up among
    // namespaces and types only.
    EXPECT_TRUE(rtl::SameText(sites[0].Unit, e.Unit)) << e.Identifier << " in " << sites[0].Unit;
    EXPECT_EQ(sites[0].Kind, e.Kind) << e.Identifier;
  }
  // Members and implementation parts are not declarations of the units.
  for (const char* member : {"AddObject", "FCapacity", "CompareStrings"})
    EXPECT_TRUE(index.Lookup(member).empty()) << member;
}

} // namespace
