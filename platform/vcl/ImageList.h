#pragma once

#include "vcl/Component.h"
#include "vcl/Graphics.h"

#include <vector>

namespace vcl {

class TBitmap;

// A list of images of one size (16 x 16 unless set), each with a mask of its transparent
// pixels.
class TCustomImageList : public TComponent {
public:
  explicit TCustomImageList(TComponent* owner);
  ~TCustomImageList() override;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Changing the size removes every image.
  void SetSize(int width, int height);
  int Count() const { return static_cast<int>(FImages.size()); }

  // Adds the bitmap, its pixels of maskColour transparent, and returns the new image's
  // index. A bitmap as wide as several images is cut into that many from the left; the
  // result is the first one's index. A bitmap whose height differs from the list's, or whose
  // width is not a multiple of it, raises rtl::Exception.
  int AddMasked(const TBitmap& bitmap, TColor maskColour);
  void Delete(int index);
  void Clear();

  // The image's pixels; transparent pixels read as the mask colour they were added with.
  void GetBitmap(int index, TBitmap& image) const;
  // White where the image is transparent, black where it is not.
  void GetMask(int index, TBitmap& mask) const;

private:
  struct TImage {
    std::vector<TColor> pixels;
    std::vector<bool> transparent;
  };
  const TImage& Image(int index) const;

  int FWidth = 16;
  int FHeight = 16;
  std::vector<TImage> FImages;
};

class TImageList : public TCustomImageList {
public:
  using TCustomImageList::TCustomImageList;
  ~TImageList() override;
};

} // namespace vcl
