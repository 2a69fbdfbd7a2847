/*
 * Checks vcl::MinimizeName in three ways: against fixed examples, against a plain reference
 * implementation on random paths, and against a time limit on a very deep path. Widths are
 * measured with the font that is handed to the function, so no pixel count is written into the
 * expectations.
 */
#include "widgets/FileCtrl.h"

#include <QFont>
#include <QElapsedTimer>
#include <QFontMetrics>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

int WidthOf(const std::string& text, const vcl::TFont& font) {
  return QFontMetrics(vcl::ToQFont(font)).horizontalAdvance(QString::fromStdString(text));
}

TEST(MinimizeName, LeadingFoldersGiveWayOneAtATime) {
  const vcl::TFont font;
  const std::string path = "/usr/share/fpcsrc/rtl/objpas/sysutils.pp";
  // A row allows exactly the width of fits, the tightest width at which that text still fits.
  struct Row {
    std::string fits;
    std::string expected;
  };
  const Row rows[] = {
      {path, path},
      {"/.../share/fpcsrc/rtl/objpas/sysutils.pp", "/.../share/fpcsrc/rtl/objpas/sysutils.pp"},
      {"/.../objpas/sysutils.pp", "/.../objpas/sysutils.pp"},
      {"/.../sysutils.pp", "/.../sysutils.pp"},
      {".../sysutils.pp", ".../sysutils.pp"},
      {"sysutils.pp", "sysutils.pp"},
      {"s", "sysutils.pp"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(vcl::MinimizeName(path, font, WidthOf(row.fits, font)), row.expected) << "width of " << row.fits;
}

TEST(MinimizeName, ARelativePathAndAPlainNameKeepTheirForm) {
  const vcl::TFont font;
  EXPECT_EQ(vcl::MinimizeName("lib/deep/Unit1.pas", font, WidthOf(".../Unit1.pas", font)), ".../Unit1.pas");
  EXPECT_EQ(vcl::MinimizeName("Unit1.pas", font, 1), "Unit1.pas");
  EXPECT_EQ(vcl::MinimizeName("", font, 0), "");
}

// The obvious way: drop one leading folder after another until the path fits.
std::string DroppingOneByOne(const std::string& path, const vcl::TFont& font, int width) {
  // The reference expects a path that starts with a slash. For "/usr/share/a.pp" the last slash is
  // at 10, the folders are "usr" and "share", and the candidates are "/.../share/a.pp", then
  // "/.../a.pp", then ".../a.pp", then "a.pp".
  if (WidthOf(path, font) <= width) return path;
  const std::size_t slash = path.rfind('/');
  const std::string name = path.substr(slash + 1);
  std::vector<std::string> folders;
  // Starting at 1 skips the root slash; while start is before the last slash, find cannot fail.
  for (std::size_t start = 1; start < slash;) {
    const std::size_t end = path.find('/', start);
    folders.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  for (std::size_t dropped = 1; dropped <= folders.size(); ++dropped) {
    std::string candidate = "/.../";
    for (std::size_t i = dropped; i < folders.size(); ++i) candidate += folders[i] + '/';
    if (WidthOf(candidate + name, font) <= width) return candidate + name;
  }
  return WidthOf(".../" + name, font) <= width ? ".../" + name : name;
}

TEST(MinimizeName, GivesWhatDroppingOneFolderAtATimeGivesOnRandomPaths) {
  const vcl::TFont font;
  // The fixed seed lets a failing round be run again.
  std::mt19937 random(20240611);
  for (int round = 0; round < 200; ++round) {
    std::string path;
    const int folders = 1 + static_cast<int>(random() % 30);
    for (int i = 0; i < folders; ++i) path += "/" + std::string(1 + random() % 12, static_cast<char>('a' + random() % 26));
    path += "/Unit" + std::to_string(round) + ".pas";
    // From 0 up to 19 pixels more than the path needs, so both the bare name and the untouched
    // path can come up.
    const int width = static_cast<int>(random() % static_cast<unsigned>(WidthOf(path, font) + 20));
    EXPECT_EQ(vcl::MinimizeName(path, font, width), DroppingOneByOne(path, font, width)) << path << " in " << width;
  }
}

// A path as deep as a path may be (4,096 bytes) is shortened without measuring each way of
// shortening it: the list's path is shortened at every move in the list.
TEST(MinimizeName, ADeepPathIsShortenedPromptly) {
  const vcl::TFont font;
  std::string path;
  // 2,000 times two bytes and ten for the name make 4,010 bytes, just under the limit.
  for (int i = 0; i < 2000; ++i) path += "/a";
  path += "/Unit1.pas";
  const int width = WidthOf("/.../a/a/a/Unit1.pas", font);
  QElapsedTimer spent;
  // The clock starts after the target width is measured, so that the limit covers the shortening
  // alone. Dropping folders one by one would measure 1,997 candidates here before three folders
  // are left.
  spent.start();
  EXPECT_EQ(vcl::MinimizeName(path, font, width), "/.../a/a/a/Unit1.pas");
  EXPECT_LT(spent.elapsed(), 100);
}

} // namespace
