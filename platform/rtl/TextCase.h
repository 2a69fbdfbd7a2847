#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rtl {

// ASCII-only case handling: bytes outside 'A'..'Z' / 'a'..'z' are left as they are. Each of
// these folds with AsciiLowerChar, so that they all agree on which texts are the same.
constexpr char AsciiLowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
// The text without the blanks and control characters at its ends.
std::string Trim(std::string_view text);
bool SameText(std::string_view a, std::string_view b);
// < 0, 0 or > 0 as a sorts before, with or after b.
int CompareText(std::string_view a, std::string_view b);

// Locale-aware comparison for byte strings in Latin-1: besides ASCII, the Latin-1 capitals
// 0xC0..0xDE (but not 0xD7, the multiplication sign) fold to their small letters 0xE0..0xFE.
// Bytes of UTF-8 sequences are compared as they are, so two different valid UTF-8 texts
// never compare equal, but non-ASCII UTF-8 letters do not fold either.
bool AnsiSameText(std::string_view a, std::string_view b);
int AnsiCompareText(std::string_view a, std::string_view b);

// The length of the character at text[i]: a well-formed UTF-8 sequence is one character,
// any other byte is one by itself (as Qt shows it: one U+FFFD a byte).
std::size_t Utf8CharLength(std::string_view text, std::size_t i);

} // namespace rtl
