/*
 * Checks how file bytes become the text an editor shows and how that text becomes bytes again, in
 * UTF-8 and Windows-1252. The encoding is chosen from the bytes alone, and a codec made for it
 * then decodes lines or whole texts and encodes them. Decoding puts a visible sign where a line
 * cannot show a byte as it is, while encoding refuses a character the encoding lacks and gives its
 * index. Content with NUL bytes is reported as no text.
 */
#include "editor/TextCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ide::TextCodec;
using ide::TextEncoding;

struct EncodingCase {
  const char* Name;
  std::string Bytes;
  TextEncoding Expected;
};

class EncodingOf : public testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingOf, ValidUtf8IsUtf8AndAnythingElseWindows1252) {
  EXPECT_EQ(TextCodec::EncodingOf(GetParam().Bytes), GetParam().Expected);
}

// Being well formed is not enough for UTF-8: the overlong slash, the surrogate and the value above
// U+10FFFF have plausible lead and continuation bytes, yet must fall back to Windows-1252. The
// long run of ASCII makes sure a late high byte is still noticed.
INSTANTIATE_TEST_SUITE_P(TextCodec, EncodingOf,
                         testing::Values(EncodingCase{"Ascii", "unit A;\r\nend.\r\n", TextEncoding::Utf8},
                                         EncodingCase{"TwoThreeAndFourByteCharacters",
                                                      "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", TextEncoding::Utf8},
                                         EncodingCase{"ALatin1Byte", "caf\xE9", TextEncoding::Windows1252},
                                         EncodingCase{"ASequenceCutAtTheEnd", "caf\xC3", TextEncoding::Windows1252},
                                         EncodingCase{"AnOverlongSlash", "a\xC0\xAF", TextEncoding::Windows1252},
                                         EncodingCase{"AnEncodedSurrogate", "\xED\xA0\x80", TextEncoding::Windows1252},
                                         EncodingCase{"BeyondTheLastCodePoint", "\xF4\x90\x80\x80",
                                                      TextEncoding::Windows1252},
                                         EncodingCase{"AHighByteAfterALongAsciiRun", std::string(100, 'a') + "\x80",
                                                      TextEncoding::Windows1252}),
                         [](const testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.Name); });

// Windows-1252 leaves a few bytes, such as 0x81, without a character; they too must show as one
// character and come back unchanged, or saving would alter the file.
TEST(TextCodec, EveryWindows1252ByteShowsAsOneCharacterAndEncodesBack) {
  const TextCodec codec(TextEncoding::Windows1252);
  std::string bytes;
  for (int b = 1; b < 256; ++b)
    if (b != '\r' && b != '\n')
      bytes += static_cast<char>(b);
  const QString shown = codec.DecodeLine(bytes);
  ASSERT_EQ(shown.size(), static_cast<qsizetype>(bytes.size()));
  // The string starts at byte 1 and skips two more, so byte b above CR stands at b - 3: 0x80 is at
  // 125.
  EXPECT_EQ(shown[0x80 - 3], QChar(0x20AC)); // the euro sign, past the missing CR and LF
  EXPECT_EQ(codec.Encode(shown), bytes);
}

// The literals are split because a hex escape takes in every hex digit after it: the d and e that
// follow would otherwise become part of the escape.
TEST(TextCodec, BytesALineCannotHoldShowAsSignsOneCharacterEach) {
  const TextCodec codec(TextEncoding::Utf8);
  std::vector<std::int32_t> charToByte;
  // a lone CR, a lone LF, a line separator, a cut sequence, a character beyond the BMP
  const QString shown = codec.DecodeLine("a\rb\nc\xE2\x80\xA8"
                                         "d\xC3"
                                         "e\xF0\x9F\x98\x80",
                                         &charToByte);
  EXPECT_EQ(shown, QString::fromUtf16(u"a\u240Db\u240Ac\uFFFDd\uFFFDe\U0001F600"));
  // One entry for each UTF-16 unit and a last one for the end. The three-byte separator starts at
  // 5, so d is at 8; both halves of the surrogate pair map to 11, and the end is 15.
  EXPECT_EQ(charToByte, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 11, 15}));
}

TEST(TextCodec, AWholeTextShowsItsLinesAsTheLinesThemselvesShow) {
  const TextCodec codec(TextEncoding::Utf8);
  // Only CR LF ends a line. In a CR CR LF the first CR is alone and shows as a sign, while the
  // pair becomes a newline.
  EXPECT_EQ(codec.DecodeText("a\r\r\nb\n\r\n\xC3\xA9"), QString::fromUtf16(u"a\u240D\nb\u240A\n\u00E9"));
}

struct EncodeCase {
  const char* Name;
  TextEncoding Encoding;
  std::u16string Text;
  std::optional<std::string> Expected;
  // An index in UTF-16 units, compared only when Expected is empty; the 0 in the other rows is a
  // filler.
  qsizetype Unencodable;
};

class Encode : public testing::TestWithParam<EncodeCase> {};

TEST_P(Encode, GivesTheFilesBytesOrRefusesNamingTheCharacter) {
  const TextCodec codec(GetParam().Encoding);
  // Starts at -1 so that a refusal which leaves the index unset cannot pass for one at index 0, as
  // the last row expects.
  qsizetype unencodable = -1;
  const QString text = QString::fromStdU16String(GetParam().Text);
  EXPECT_EQ(codec.Encode(text, &unencodable), GetParam().Expected);
  if (!GetParam().Expected) {
    EXPECT_EQ(unencodable, GetParam().Unencodable);
  }
}

// Each newline in the text becomes CR LF in the bytes.
INSTANTIATE_TEST_SUITE_P(
    TextCodec, Encode,
    testing::Values(EncodeCase{"Utf8", TextEncoding::Utf8, u"\u00E9\u20AC\n\U0001F600",
                               "\xC3\xA9\xE2\x82\xAC\r\n\xF0\x9F\x98\x80", 0},
                    EncodeCase{"Utf8LoneSurrogate", TextEncoding::Utf8, u"ab\xD800", std::nullopt, 2},
                    EncodeCase{"Windows1252", TextEncoding::Windows1252, u"\u00FC\u20AC\u0178\n", "\xFC\x80\x9F\r\n",
                               0},
                    EncodeCase{"Windows1252HasNoHan", TextEncoding::Windows1252, u"ab\u4E2D", std::nullopt, 2},
                    EncodeCase{"Windows1252HasNoSigns", TextEncoding::Windows1252, u"\u240D", std::nullopt, 0}),
    [](const testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.Name); });

TEST(TextCodec, TextWithNulBytesIsNoText) {
  EXPECT_EQ(TextCodec::NotTextReason("unit A;\r\nend.\r\n"), std::nullopt);
  // The length is given because a string made from the bare literal would stop at the first NUL
  // and hold only MZ.
  EXPECT_TRUE(TextCodec::NotTextReason(std::string("MZ\0\0\x90", 5)).has_value());
}

} // namespace
