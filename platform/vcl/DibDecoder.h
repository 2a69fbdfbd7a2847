#pragma once

#include "vcl/Graphics.h"

#include <cstddef>
#include <vector>

namespace vcl {

struct TDecodedDib {
  int width = 0;
  int height = 0;
  std::vector<TColor> pixels; // rows from the top, left to right
};

// Decodes an uncompressed device-independent bitmap of 1, 4, 8, 24 or 32 bits per pixel,
// given from its info header (a bitmap resource) or from a "BM" file header. Truncated or
// inconsistent data raises rtl::Exception; nothing outside [data, data + size) is read.
TDecodedDib DecodeDib(const unsigned char* data, std::size_t size);

} // namespace vcl
