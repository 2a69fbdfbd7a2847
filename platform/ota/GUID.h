#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/Exceptions.h"

namespace ota {

// An interface identifier, laid out as the registry text form names its groups.
struct TGUID {
  uint32_t D1;
  uint16_t D2, D3;
  uint8_t D4[8];

  friend constexpr bool operator==(const TGUID&, const TGUID&) = default;
};

namespace detail {

constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

[[noreturn]] inline void InvalidGUID(std::string_view text) {
  throw rtl::Exception("'" + std::string(text) + "' is not a valid GUID value");
}

constexpr uint32_t ParseHex(std::string_view text, std::size_t first, std::size_t count) {
  uint32_t value = 0;
  for (std::size_t i = first; i < first + count; ++i) {
    const int digit = HexDigitValue(text[i]);
    if (digit < 0) InvalidGUID(text);
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return value;
}

} // namespace detail

// Parses "{EB6465CE-D901-43C4-AB69-240A7400B9AA}" (hex digits in either case). Malformed
// text throws rtl::Exception; in a constant expression that makes the use fail to compile,
// so a mistyped identifier in an interface declaration never reaches a running program.
constexpr TGUID StringToGUID(std::string_view text) {
  constexpr std::size_t Length = 38;
  if (text.size() != Length || text[0] != '{' || text[37] != '}' || text[9] != '-' ||
      text[14] != '-' || text[19] != '-' || text[24] != '-')
    detail::InvalidGUID(text);

  TGUID guid{};
  guid.D1 = detail::ParseHex(text, 1, 8);
  guid.D2 = static_cast<uint16_t>(detail::ParseHex(text, 10, 4));
  guid.D3 = static_cast<uint16_t>(detail::ParseHex(text, 15, 4));
  // D4 is written as two groups: its first two bytes, a dash, then the other six.
  constexpr std::size_t D4Offsets[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (std::size_t i = 0; i < 8; ++i)
    guid.D4[i] = static_cast<uint8_t>(detail::ParseHex(text, D4Offsets[i], 2));
  return guid;
}

} // namespace ota
