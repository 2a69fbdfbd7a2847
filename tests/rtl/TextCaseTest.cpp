#include "rtl/TextCase.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCase, AsciiFunctionsLeaveOtherBytesAlone) {
  EXPECT_EQ(rtl::UpperCase("SysUtils.pas \xE9"), "SYSUTILS.PAS \xE9");
  EXPECT_EQ(rtl::LowerCase("SysUtils.PAS \xC9"), "sysutils.pas \xC9");
  EXPECT_TRUE(rtl::SameText("FileClosedFilesItem", "fileclosedfilesitem"));
  EXPECT_FALSE(rtl::SameText("\xC9", "\xE9"));
  EXPECT_FALSE(rtl::SameText("Unit1", "Unit10"));
  EXPECT_LT(rtl::CompareText("apple", "Banana"), 0);
  EXPECT_GT(rtl::CompareText("unit10", "UNIT1"), 0);
}

TEST(TextCase, AnsiSameTextFoldsLatin1) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"Unit1.PAS", "unit1.pas", true},
      {"\xC9T\xC9", "\xE9t\xE9", true},       // Latin-1 capital and small e acute
      {"\xD7", "\xF7", false},                // multiplication and division signs are not letters
      {"\xDF", "\xFF", false},                // sharp s and y diaeresis have no capital here
      {"\xC3\xA9", "\xC3\x89", false},        // UTF-8 letters compare as bytes
      {"abc", "abcd", false},
  };
  for (const auto& c : cases) EXPECT_EQ(rtl::AnsiSameText(c.a, c.b), c.same) << c.a << " / " << c.b;
}

} // namespace
