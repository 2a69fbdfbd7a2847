/*
 * Checks how a key code and modifier flags are packed into one number, and how that number turns
 * into menu text.
 */
#include "vcl/ShortCut.h"

#include <gtest/gtest.h>

namespace {

TEST(ShortCut, CombinesKeyAndModifiers) {
  // The key sits in the low byte with the modifiers above it: 0x55 with Ctrl's 0x4000 gives
  // 0x4055. A key beyond one byte, such as 0x141, gives scNone.
  EXPECT_EQ(vcl::ShortCut(0x55, vcl::ssCtrl), 0x4055);
  EXPECT_EQ(vcl::ShortCut(0x7A, vcl::ssAlt), 0x807A);
  EXPECT_EQ(vcl::ShortCut(0x55, vcl::ssCtrl | vcl::ssAlt), 0xC055);
  EXPECT_EQ(vcl::ShortCut(0x41, vcl::ssShift), 0x2041);
  EXPECT_EQ(vcl::ShortCut(0x41, 0), 0x41);
  EXPECT_EQ(vcl::ShortCut(0x141, vcl::ssCtrl), vcl::scNone);
}

TEST(ShortCut, Text) {
  const struct {
    vcl::TShortCut shortCut;
    const char* text;
  } cases[] = {
      {vcl::ShortCut(0x55, vcl::ssCtrl), "Ctrl+U"},
      {vcl::ShortCut(0x7A, vcl::ssAlt), "Alt+F11"},
      {vcl::ShortCut(0x55, vcl::ssCtrl | vcl::ssAlt), "Ctrl+Alt+U"},
      {vcl::ShortCut(0x2E, vcl::ssShift | vcl::ssCtrl | vcl::ssAlt), "Shift+Ctrl+Alt+Del"},
      {vcl::ShortCut(0x70, 0), "F1"},
      {vcl::ShortCut(0x87, vcl::ssCtrl), "Ctrl+F24"},
      {vcl::ShortCut(0x30, vcl::ssCtrl), "Ctrl+0"},
      {vcl::ShortCut(0x0D, 0), "Enter"},
      {vcl::scNone, ""},
      {vcl::scCtrl, ""},
      {vcl::ShortCut(0xFF, vcl::ssCtrl), ""},
  };
  // A value without a nameable key yields empty text, even when a modifier is set.
  for (const auto& c : cases) EXPECT_EQ(vcl::ShortCutToText(c.shortCut), c.text) << c.shortCut;
}

} // namespace
