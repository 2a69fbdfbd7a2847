/*
 * Text is folded and compared byte by byte, without consulting the system locale. The fold is a
 * template argument, so the ASCII and Latin-1 comparisons share one loop, and the equality tests
 * build on them. UTF-8 is examined only to find a character's length.
 */
#include "rtl/TextCase.h"

#include <algorithm>

namespace rtl {
namespace {

unsigned char AsciiLower(unsigned char c) { return static_cast<unsigned char>(AsciiLowerChar(static_cast<char>(c))); }
unsigned char AsciiUpper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

unsigned char Latin1Lower(unsigned char c) {
  // 0xC4 becomes 0xE4, but 0xD7 would become 0xF7, the division sign, so it is left out.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  return AsciiLower(c);
}

template <unsigned char (*Fold)(unsigned char)>
int Compare(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Bytes are compared unsigned, so those from 0x80 up sort after ASCII; "a" against "B" gives
    // 97 - 98 = -1.
    const int ca = Fold(static_cast<unsigned char>(a[i]));
    const int cb = Fold(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca - cb;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

template <unsigned char (*Map)(unsigned char)>
std::string Mapped(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(Map(static_cast<unsigned char>(c)));
  return result;
}

} // namespace

std::string UpperCase(std::string_view text) { return Mapped<AsciiUpper>(text); }
std::string LowerCase(std::string_view text) { return Mapped<AsciiLower>(text); }

std::string Trim(std::string_view text) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  std::size_t first = 0, last = text.size();
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  return std::string(text.substr(first, last - first));
}

int CompareText(std::string_view a, std::string_view b) { return Compare<AsciiLower>(a, b); }
// Folding never changes the length, so texts of different lengths differ without a scan.
bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

int AnsiCompareText(std::string_view a, std::string_view b) { return Compare<Latin1Lower>(a, b); }
bool AnsiSameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && AnsiCompareText(a, b) == 0;
}

// text[i] is read unchecked, so i must be below text.size(). The result is at least 1, so a caller
// that steps by it always moves on.
std::size_t Utf8CharLength(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) return 1;
  std::size_t length = 1;
  unsigned char low = 0x80, high = 0xBF; // the range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;  // shorter forms are overlong
    if (c == 0xED) high = 0x9F; // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F; // beyond U+10FFFF
  } else {
    return 1;
  }
  // Must come before the reads below: E2 82 at the end of the text counts as 1, E2 82 AC as 3.
  if (i + length > text.size()) return 1;
  const auto second = static_cast<unsigned char>(text[i + 1]);
  if (second < low || second > high) return 1;
  for (std::size_t k = 2; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

} // namespace rtl
