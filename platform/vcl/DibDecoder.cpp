/*
 * Decodes an uncompressed Windows bitmap in memory, with or without its file header, into TColor
 * pixels with the top row first. DecodeDib reads the header fields through TReader, then checks
 * the size, the palette and the whole pixel block against the data before it allocates the result.
 * Palette indexes are checked as the pixels are read. Input that fails a check raises
 * rtl::Exception, so the caller gets no partial picture.
 */
#include "vcl/DibDecoder.h"

#include "rtl/Exceptions.h"

#include <cstdint>

namespace vcl {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::int64_t kMaxSide = 16384;
// Both limits apply: 16384 by 1024 is exactly 2^24 pixels and passes, while 16384 by 1025 does
// not.
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 24;

[[noreturn]] void Truncated() { throw rtl::Exception("Bitmap data is truncated"); }
[[noreturn]] void Invalid(const char* why) { throw rtl::Exception(std::string("Invalid bitmap data: ") + why); }

// Reads little-endian fields, checking every access against the end of the data.
class TReader {
public:
  TReader(const unsigned char* data, std::size_t size) : FData(data), FSize(size) {}

  std::uint32_t U32(std::size_t at) const {
    Need(at, 4);
    return std::uint32_t(FData[at]) | std::uint32_t(FData[at + 1]) << 8 | std::uint32_t(FData[at + 2]) << 16 |
           std::uint32_t(FData[at + 3]) << 24;
  }
  std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
  std::uint16_t U16(std::size_t at) const {
    Need(at, 2);
    return static_cast<std::uint16_t>(FData[at] | FData[at + 1] << 8);
  }
  void Need(std::uint64_t at, std::uint64_t count) const {
    // Written as a subtraction because at + count could wrap round; the first test keeps FSize -
    // at from going below zero.
    if (at > FSize || count > FSize - at) Truncated();
  }
  // Does no check of its own, so callers call Need for the range first.
  const unsigned char* At(std::size_t at) const { return FData + at; }

private:
  const unsigned char* FData;
  std::size_t FSize;
};

// Palette entries are stored blue, green, red; the fourth byte is not used.
TColor PaletteColour(const unsigned char* quad) { return RGB(quad[2], quad[1], quad[0]); }

} // namespace

TDecodedDib DecodeDib(const unsigned char* data, std::size_t size) {
  if (data == nullptr) Truncated();
  const TReader reader(data, size);

  std::size_t header = 0;
  std::uint64_t pixelOffset = 0;
  const bool hasFileHeader = size >= 2 && data[0] == 'B' && data[1] == 'M';
  if (hasFileHeader) {
    reader.Need(0, kFileHeaderSize);
    header = kFileHeaderSize;
    // This offset counts from the start of the data, so a file may leave a gap between palette and
    // pixels.
    pixelOffset = reader.U32(10);
  }

  const std::uint32_t headerSize = reader.U32(header);
  if (headerSize < kInfoHeaderSize) throw rtl::Exception("Unsupported bitmap format");
  reader.Need(header, headerSize);
  const std::int64_t width = reader.I32(header + 4);
  const std::int64_t signedHeight = reader.I32(header + 8);
  const std::uint16_t planes = reader.U16(header + 12);
  const std::uint16_t bitCount = reader.U16(header + 14);
  const std::uint32_t compression = reader.U32(header + 16);
  const std::uint32_t coloursUsed = reader.U32(header + 32);

  if (planes != 1) Invalid("plane count is not 1");
  if (compression != 0) throw rtl::Exception("Unsupported bitmap format");
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
    throw rtl::Exception("Unsupported bitmap format");
  const bool bottomUp = signedHeight > 0;
  // A positive height means the rows are stored from the bottom up. Negating in 64 bits also holds
  // for the smallest 32-bit value, which the size check then refuses.
  const std::int64_t height = bottomUp ? signedHeight : -signedHeight;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
    Invalid("size out of range");

  const std::uint64_t paletteStart = std::uint64_t(header) + headerSize;
  std::uint64_t paletteCount = 0;
  if (bitCount <= 8) {
    const std::uint64_t maxColours = std::uint64_t(1) << bitCount;
    // A count of 0 stands for the full palette, so 16 colours at 4 bits. For 24 and 32 bits the
    // field is ignored and no palette is read.
    paletteCount = coloursUsed == 0 ? maxColours : coloursUsed;
    if (paletteCount > maxColours) Invalid("palette larger than the bit count allows");
  }
  reader.Need(paletteStart, paletteCount * 4);
  std::vector<TColor> palette;
  for (std::uint64_t i = 0; i < paletteCount; ++i) palette.push_back(PaletteColour(reader.At(paletteStart + i * 4)));

  if (!hasFileHeader) pixelOffset = paletteStart + paletteCount * 4;
  // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 *
  // 4 = 16 bytes, of which 15 are used.
  const std::uint64_t stride = (std::uint64_t(width) * bitCount + 31) / 32 * 4;
  reader.Need(pixelOffset, stride * std::uint64_t(height));

  TDecodedDib result;
  result.width = static_cast<int>(width);
  result.height = static_cast<int>(height);
  result.pixels.resize(static_cast<std::size_t>(width * height));
  for (std::int64_t y = 0; y < height; ++y) {
    const std::int64_t sourceRow = bottomUp ? height - 1 - y : y;
    const unsigned char* row = reader.At(static_cast<std::size_t>(pixelOffset + std::uint64_t(sourceRow) * stride));
    TColor* out = &result.pixels[static_cast<std::size_t>(y * width)];
    for (std::int64_t x = 0; x < width; ++x) {
      if (bitCount == 24 || bitCount == 32) {
        const unsigned char* p = row + x * (bitCount / 8);
        out[x] = RGB(p[2], p[1], p[0]);
        continue;
      }
      const std::int64_t bit = x * bitCount;
      // The leftmost pixel sits in the highest bits. At 4 bits, x = 1 starts at bit 4, so the
      // shift is 8 - 4 - 4 = 0 and the low half of the byte is taken.
      const unsigned shift = static_cast<unsigned>(8 - bitCount - bit % 8);
      const unsigned index = (row[bit / 8] >> shift) & ((1u << bitCount) - 1);
      // A palette may be shorter than the bit count allows, so an index can point past its end.
      if (index >= palette.size()) Invalid("colour index outside the palette");
      out[x] = palette[index];
    }
  }
  return result;
}

} // namespace vcl
