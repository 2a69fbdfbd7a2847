/*
 * Packs colours into single 32-bit integers and names the standard palette as compile-time
 * constants, so that a colour can be stored and compared as a plain number.
 */
#pragma once

#include <cstdint>

namespace vcl {

// A colour as 0x00BBGGRR: red in the low byte.
using TColor = std::uint32_t;

// The top byte stays zero. RGB(255, 128, 0) gives 0xFF | 0x8000 | 0, which is 0x000080FF, so the
// hex digits read in the reverse of the argument order.
constexpr TColor RGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return TColor(red) | TColor(green) << 8 | TColor(blue) << 16;
}

// The sixteen colours of the standard palette.
constexpr TColor clBlack = RGB(0, 0, 0);
constexpr TColor clMaroon = RGB(128, 0, 0);
constexpr TColor clGreen = RGB(0, 128, 0);
constexpr TColor clOlive = RGB(128, 128, 0);
constexpr TColor clNavy = RGB(0, 0, 128);
constexpr TColor clPurple = RGB(128, 0, 128);
constexpr TColor clTeal = RGB(0, 128, 128);
constexpr TColor clGray = RGB(128, 128, 128);
constexpr TColor clSilver = RGB(192, 192, 192);
constexpr TColor clRed = RGB(255, 0, 0);
constexpr TColor clLime = RGB(0, 255, 0);
constexpr TColor clYellow = RGB(255, 255, 0);
constexpr TColor clBlue = RGB(0, 0, 255);
constexpr TColor clFuchsia = RGB(255, 0, 255);
constexpr TColor clAqua = RGB(0, 255, 255);
constexpr TColor clWhite = RGB(255, 255, 255);

} // namespace vcl
