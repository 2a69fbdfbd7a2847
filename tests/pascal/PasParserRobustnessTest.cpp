#include "ScanAll.h"

#include <gtest/gtest.h>

#include <random>

namespace pascal {
namespace {

// Scans the text as a caller would and checks what holds for every text: each scan ends
// behind the last one, stays inside the text, and the end of the text is reached.
void ExpectWellBehaved(const std::string& text) {
  TPasParser parser;
  parser.SetText(text);
  const auto size = static_cast<std::int32_t>(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  std::int32_t lastRun = 0;
  for (std::int32_t scans = 0;; ++scans) {
    ASSERT_LE(scans, size + 1) << "no progress";
    parser.ScanNext();
    const TPasToken& t = parser.Token();
    ASSERT_GE(t.Position(), lastRun);
    ASSERT_LE(parser.RunPosition(), size);
    if (t.Kind() == tkEndOfText) {
      ASSERT_EQ(t.Position(), size);
      return;
    }
    if (t.Kind() == tkLineEnd || t.Kind() == tkCommentLineEnd) {
      ASSERT_EQ(parser.RunPosition(), t.Position() + 1);
      ASSERT_EQ(t.Length(), 2);
    } else {
      ASSERT_EQ(parser.RunPosition(), t.Position() + t.Length());
    }
    ASSERT_GT(parser.RunPosition(), lastRun) << TokenKindName(t.Kind()) << " at " << t.Position();
    lastRun = parser.RunPosition();
  }
}

TEST(ScannerRobustness, AnyBytesEndInEndOfText) {
  std::mt19937 random(20261222);
  // Bytes drawn mostly from the characters that open or close something.
  const std::string alphabet = std::string("{}(*)/'\r\n\0.$#aZ9 \x80\xff", 20);
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 64, ' ');
    for (char& c : text) c = round % 2 ? alphabet[random() % alphabet.size()] : static_cast<char>(random() % 256);
    ExpectWellBehaved(text);
  }
}

TEST(ScannerRobustness, UnterminatedConstructsAtTheEnd) {
  for (const char* text : {"{", "(*", "(", "//", "'", "'''", "#", "$", "1.", "1E", "\r", "(* x\r", "{\n", ".", "<", ":"})
    ExpectWellBehaved(text);
}

TEST(ScannerRobustness, FillerOnlyScanOverAllBytesStopsAtTheEnd) {
  std::string every;
  for (int c = 1; c < 256; ++c) every += static_cast<char>(c);
  ExpectWellBehaved(every);
  TPasParser parser;
  parser.SetText(every);
  parser.AdvanceTo(tkReserved19); // never produced: runs to the end
  EXPECT_EQ(parser.Token().Kind(), tkEndOfText);
}

} // namespace
} // namespace pascal
