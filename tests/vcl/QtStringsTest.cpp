/*
 * Checks the conversion between byte strings and QString in both directions, using a table of
 * inputs and one separate case for a lone surrogate. Valid UTF-8 comes back unchanged, while bytes
 * that are not valid UTF-8 are lost on the way.
 */
#include "rtl/QtStrings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(QtStrings, UTF8RoundTripsAndOtherBytesAreEachAReplacementCharacter) {
  struct Row {
    const char* name;
    std::string bytes;
    QString text;
    std::string back;
  };
  // The s suffix and the explicit length 3 keep the part after the NUL, where a plain literal
  // would end.
  const Row rows[] = {
      {"empty", "", "", ""},
      {"ASCII", "SysUtils", "SysUtils", "SysUtils"},
      {"UTF-8 of two, three and four bytes", "J\xC3\xB6rg \xE2\x82\xAC \xF0\x9F\x98\x80",
       QString::fromUtf16(u"J\u00F6rg \u20AC \U0001F600"), "J\xC3\xB6rg \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"a NUL inside", "a\0b"s, QString::fromUtf16(u"a\0b", 3), "a\0b"s},
      {"a Latin-1 letter", "j\xF6rg", QString::fromUtf16(u"j\uFFFDrg"), "j\xEF\xBF\xBDrg"},
      {"a sequence cut short", "\xE2\x82", QString::fromUtf16(u"\uFFFD\uFFFD"), "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a surrogate spelled in UTF-8", "\xED\xA0\x80", QString::fromUtf16(u"\uFFFD\uFFFD\uFFFD"),
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"an overlong NUL", "\xC0\x80", QString::fromUtf16(u"\uFFFD\uFFFD"), "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(rtl::ToQString(row.bytes), row.text);
    EXPECT_EQ(rtl::FromQString(rtl::ToQString(row.bytes)), row.back);
  }
}

TEST(QtStrings, ALoneSurrogateBecomesAQuestionMark) {
  const char16_t lone[] = {u'a', 0xDCF6, u'b'};
  EXPECT_EQ(rtl::FromQString(QString::fromUtf16(lone, 3)), "a?b");
}

} // namespace
