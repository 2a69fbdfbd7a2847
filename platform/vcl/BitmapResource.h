#pragma once

#include "rtl/Exceptions.h"
#include "vcl/Graphics.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vcl {

// Builds, at compile time, the bytes of a 16-colour bitmap resource as a resource compiler
// stores them: the info header, the 16-entry palette, then 4-bit rows from the bottom up,
// each padded to four bytes. The picture is given as Height rows of Width hex digits, top
// row first, each digit an index into the palette. Used as
//   constexpr auto kPage = vcl::Make16ColourBitmap<16, 16>(palette, {"0000...", ...});
// so that a module's resource table needs no code to run. A row of the wrong length or a
// character that is not a hex digit stops the compilation.
template <std::size_t Width, std::size_t Height>
constexpr auto Make16ColourBitmap(const std::array<TColor, 16>& palette,
                                  const std::array<std::string_view, Height>& rows) {
  constexpr std::size_t kHeaderSize = 40;
  constexpr std::size_t kPaletteSize = 16 * 4;
  constexpr std::size_t kStride = (Width * 4 + 31) / 32 * 4;
  std::array<unsigned char, kHeaderSize + kPaletteSize + kStride * Height> bytes{};

  const auto put32 = [&bytes](std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
  };
  put32(0, kHeaderSize);
  put32(4, static_cast<std::uint32_t>(Width));
  put32(8, static_cast<std::uint32_t>(Height));
  bytes[12] = 1; // planes
  bytes[14] = 4; // bits per pixel
  put32(20, static_cast<std::uint32_t>(kStride * Height));
  put32(32, 16); // colours used

  for (std::size_t i = 0; i < 16; ++i) {
    const std::size_t at = kHeaderSize + i * 4;
    bytes[at] = static_cast<unsigned char>(palette[i] >> 16);    // blue
    bytes[at + 1] = static_cast<unsigned char>(palette[i] >> 8); // green
    bytes[at + 2] = static_cast<unsigned char>(palette[i]);      // red
  }

  for (std::size_t y = 0; y < Height; ++y) {
    const std::string_view row = rows[y];
    if (row.size() != Width) throw rtl::Exception("Bitmap row of the wrong length");
    const std::size_t rowStart = kHeaderSize + kPaletteSize + (Height - 1 - y) * kStride;
    for (std::size_t x = 0; x < Width; ++x) {
      const char c = row[x];
      unsigned digit = 0;
      if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
      else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
      else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
      else throw rtl::Exception("Bitmap row with a character that is not a hex digit");
      bytes[rowStart + x / 2] |= static_cast<unsigned char>(x % 2 == 0 ? digit << 4 : digit);
    }
  }
  return bytes;
}

} // namespace vcl
