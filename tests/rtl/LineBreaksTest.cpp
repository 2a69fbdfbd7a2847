/*
 * Checks that LF, CR and CR LF each become one CR LF, and that other characters stay as they are.
 */
#include "rtl/LineBreaks.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* name;
  std::string input;
  std::string expected;
};

TEST(AdjustLineBreaks, WritesEveryKindOfBreakAsCrLf) {
  // The nul case gives its lengths, 4 and 5, because a plain literal would end at the null byte.
  const Case cases[] = {
      {"empty", "", ""},
      {"no break", "abc", "abc"},
      {"lf", "a\nb\n", "a\r\nb\r\n"},
      {"cr lf kept", "a\r\nb", "a\r\nb"},
      {"lone cr", "a\rb", "a\r\nb"},
      {"cr at the end", "a\r", "a\r\n"},
      {"lf cr is two breaks", "a\n\rb", "a\r\n\r\nb"},
      {"mixed", "a\r\nb\nc\rd", "a\r\nb\r\nc\r\nd"},
      {"nul kept", std::string("a\0\nb", 4), std::string("a\0\r\nb", 5)},
  };
  for (const Case& c : cases) EXPECT_EQ(rtl::AdjustLineBreaks(c.input), c.expected) << c.name;
}

} // namespace
