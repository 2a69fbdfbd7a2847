/*
 * Checks the path functions against tables and literals of inputs and expected results: splitting
 * a path, changing its extension, handling a trailing slash, testing for existence and splitting a
 * list of paths. All but the existence test work on strings alone; that one builds a real folder
 * and removes it at the end.
 */
#include "rtl/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

struct PathCase {
  const char* path;
  const char* name;
  const char* filePath;
  const char* dir;
  const char* ext;
};

TEST(PathFunctions, SplitAPath) {
  // The rows hold the edge cases: a dot in a folder's name is no extension, of several dots the
  // last one counts, a lone trailing dot gives ".", and the folder of "/Unit1.pas" stays "/".
  const PathCase cases[] = {
      {"/home/me/Unit1.pas", "Unit1.pas", "/home/me/", "/home/me", ".pas"},
      {"Unit1.pas", "Unit1.pas", "", "", ".pas"},
      {"/Unit1.pas", "Unit1.pas", "/", "/", ".pas"},
      {"/home/me/", "", "/home/me/", "/home/me", ""},
      {"/home/my.units/Unit1", "Unit1", "/home/my.units/", "/home/my.units", ""},
      {"src/a.b.pas", "a.b.pas", "src/", "src", ".pas"},
      {"src/Unit1.", "Unit1.", "src/", "src", "."},
      {"", "", "", "", ""},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(rtl::ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(rtl::ExtractFilePath(c.path), c.filePath) << c.path;
    EXPECT_EQ(rtl::ExtractFileDir(c.path), c.dir) << c.path;
    EXPECT_EQ(rtl::ExtractFileExt(c.path), c.ext) << c.path;
  }
}

TEST(PathFunctions, ChangeFileExt) {
  const struct {
    const char* path;
    const char* ext;
    const char* expected;
  } cases[] = {
      {"/src/Unit1.pas", ".dcu", "/src/Unit1.dcu"},
      {"/src/Unit1", ".pas", "/src/Unit1.pas"},
      {"/my.dir/Unit1", ".pas", "/my.dir/Unit1.pas"},
      {"a.b.pas", ".dfm", "a.b.dfm"},
      {"Unit1.pas", "", "Unit1"},
  };
  for (const auto& c : cases) EXPECT_EQ(rtl::ChangeFileExt(c.path, c.ext), c.expected) << c.path;
}

TEST(PathFunctions, TrailingDelimiters) {
  EXPECT_EQ(rtl::IncludeTrailingPathDelimiter("/src"), "/src/");
  EXPECT_EQ(rtl::IncludeTrailingPathDelimiter("/src/"), "/src/");
  EXPECT_EQ(rtl::ExcludeTrailingPathDelimiter("/src/"), "/src");
  EXPECT_EQ(rtl::ExcludeTrailingPathDelimiter("/src"), "/src");
  // The root is no exception here: its one slash goes, and "" is left.
  EXPECT_EQ(rtl::ExcludeTrailingPathDelimiter("/"), "");
}

TEST(PathFunctions, FileAndDirectoryExist) {
  namespace fs = std::filesystem;
  // A writable array, because mkdtemp puts the name it chose over the X's.
  char pattern[] = "/tmp/tolvane-paths-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  const std::string file = (dir / "Unit1.pas").string();
  // The unnamed stream closes at the end of the statement, so the file is complete before the
  // checks.
  std::ofstream(file) << "unit Unit1;";

  EXPECT_TRUE(rtl::FileExists(file));
  EXPECT_FALSE(rtl::FileExists(dir.string()));
  EXPECT_FALSE(rtl::FileExists((dir / "Missing.pas").string()));
  EXPECT_TRUE(rtl::DirectoryExists(dir.string()));
  EXPECT_TRUE(rtl::DirectoryExists(rtl::IncludeTrailingPathDelimiter(dir.string())));
  EXPECT_FALSE(rtl::DirectoryExists(file));
  fs::remove_all(dir);
}

} // namespace

TEST(PathFunctions, SplitPathList) {
  using List = std::vector<std::string>;
  EXPECT_EQ(rtl::SplitPathList(""), List{});
  EXPECT_EQ(rtl::SplitPathList(";;"), List{});
  // Empty parts are dropped, while spaces and wildcards are kept as they are.
  EXPECT_EQ(rtl::SplitPathList("/a;;b/ c;/d/*;"), (List{"/a", "b/ c", "/d/*"}));
  EXPECT_EQ(rtl::SplitPathList("/a:/b;/c", ";:"), (List{"/a", "/b", "/c"}));
  EXPECT_EQ(rtl::SplitPathList("/a:/b", ";"), List{"/a:/b"});
}
