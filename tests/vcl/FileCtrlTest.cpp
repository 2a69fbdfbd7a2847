/*
 * Checks how vcl::MinimizeName shortens a path to a pixel width: leading folders go first, then
 * the root, and the bare file name is the last resort even when it is too wide.
 */
#include "vcl/FileCtrl.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

int WidthOf(const std::string& text, const vcl::TFont& font) {
  return QFontMetrics(vcl::ToQFont(font)).horizontalAdvance(QString::fromStdString(text));
}

TEST(MinimizeName, LeadingFoldersGiveWayOneAtATime) {
  const vcl::TFont font;
  const std::string path = "/usr/share/fpcsrc/rtl/objpas/sysutils.pp";
  // The width allowed is that of fits measured in the same font, so the rows hold whatever font
  // the machine provides. In the last row "s" is narrower than the file name, which still comes
  // back whole.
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

} // namespace
