/*
 * Keeps a list of equally sized images in memory, each as two flat arrays: its colours and its
 * transparency flags. AddMasked slices a bitmap into such images, and GetBitmap and GetMask write
 * one back out. Both arrays depend on the current FWidth and FHeight for their layout, so a size
 * change empties the list.
 */
#include "vcl/ImageList.h"

#include "rtl/Exceptions.h"
#include "vcl/Bitmap.h"

namespace vcl {

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}
TCustomImageList::~TCustomImageList() = default;
TImageList::~TImageList() = default;

void TCustomImageList::SetSize(int width, int height) {
  if (width <= 0 || height <= 0) throw rtl::Exception("Invalid image size");
  FWidth = width;
  FHeight = height;
  FImages.clear();
}

int TCustomImageList::AddMasked(const TBitmap& bitmap, TColor maskColour) {
  // SetSize refuses zero, so the remainder always has a divisor. With 16 x 16 images a 48 x 16
  // bitmap passes and gives three, while 40 x 16 raises.
  if (bitmap.Height() != FHeight || bitmap.Width() == 0 || bitmap.Width() % FWidth != 0)
    throw rtl::Exception("Invalid image size");
  const int first = Count();
  for (int left = 0; left < bitmap.Width(); left += FWidth) {
    TImage image;
    for (int y = 0; y < FHeight; ++y) {
      for (int x = 0; x < FWidth; ++x) {
        const TColor colour = bitmap.Pixels(left + x, y);
        // Pixels go in row by row, so (x, y) is later found at y * FWidth + x.
        image.pixels.push_back(colour);
        image.transparent.push_back(colour == maskColour);
      }
    }
    FImages.push_back(std::move(image));
  }
  return first;
}

const TCustomImageList::TImage& TCustomImageList::Image(int index) const {
  if (index < 0 || index >= Count()) throw rtl::Exception("Image index out of bounds (" + std::to_string(index) + ")");
  return FImages[static_cast<std::size_t>(index)];
}

void TCustomImageList::Delete(int index) {
  // Called only for its range check, which raises before erase could get a bad iterator.
  Image(index);
  FImages.erase(FImages.begin() + index);
}

void TCustomImageList::Clear() { FImages.clear(); }

void TCustomImageList::GetBitmap(int index, TBitmap& image) const {
  const TImage& source = Image(index);
  image.SetSize(FWidth, FHeight);
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x) image.SetPixels(x, y, source.pixels[static_cast<std::size_t>(y * FWidth + x)]);
}

void TCustomImageList::GetMask(int index, TBitmap& mask) const {
  const TImage& source = Image(index);
  mask.SetSize(FWidth, FHeight);
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x)
      mask.SetPixels(x, y, source.transparent[static_cast<std::size_t>(y * FWidth + x)] ? clWhite : clBlack);
}

} // namespace vcl
