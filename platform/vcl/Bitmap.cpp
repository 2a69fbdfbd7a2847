/*
 * Keeps a picture as a row-major vector of width times height colours, which sizing, copying and
 * loading replace whole and which pixel access reaches through the range check in Offset.
 */
#include "vcl/Bitmap.h"

#include "rtl/Exceptions.h"
#include "vcl/DibDecoder.h"

namespace vcl {

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height) {
  if (width < 0 || height < 0) throw rtl::Exception("Invalid bitmap size");
  FPixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), clBlack);
  FWidth = width;
  FHeight = height;
}

void TBitmap::Assign(const TBitmap& source) {
  FWidth = source.FWidth;
  FHeight = source.FHeight;
  FPixels = source.FPixels;
}

std::size_t TBitmap::Offset(int x, int y) const {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight)
    throw rtl::Exception("Pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") lies outside the bitmap");
  // At width 4, pixel (1, 2) is at 2 * 4 + 1 = 9; the casts come first so that the product is not
  // computed in int.
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) + static_cast<std::size_t>(x);
}

TColor TBitmap::Pixels(int x, int y) const { return FPixels[Offset(x, y)]; }
void TBitmap::SetPixels(int x, int y, TColor colour) { FPixels[Offset(x, y)] = colour; }

void TBitmap::LoadFromResourceName(rtl::HMODULE module, const std::string& name) {
  const rtl::TResource* resource = rtl::FindResource(module, rtl::RT_BITMAP, name.c_str());
  if (resource == nullptr) throw rtl::Exception("Resource " + name + " not found");
  // Decoding into a local first means that an exception here leaves the current picture untouched.
  TDecodedDib image = DecodeDib(resource->data, resource->size);
  FWidth = image.width;
  FHeight = image.height;
  FPixels = std::move(image.pixels);
}

} // namespace vcl
