#pragma once

#include "rtl/Object.h"
#include "rtl/Resources.h"
#include "vcl/Graphics.h"

#include <string>
#include <vector>

namespace vcl {

// A bitmap held as one colour per pixel; (0, 0) is the top-left pixel.
class TBitmap : public rtl::TObject {
public:
  TBitmap();
  ~TBitmap() override;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Every pixel becomes black. Negative sizes raise rtl::Exception.
  void SetSize(int width, int height);
  void Assign(const TBitmap& source);

  // A pixel outside the bitmap raises rtl::Exception.
  TColor Pixels(int x, int y) const;
  void SetPixels(int x, int y, TColor colour);

  // Replaces the picture with the module's bitmap resource of that name (compared without
  // regard to case). A missing resource or bad data raises rtl::Exception and leaves the
  // bitmap as it was.
  void LoadFromResourceName(rtl::HMODULE module, const std::string& name);

private:
  std::size_t Offset(int x, int y) const;

  int FWidth = 0;
  int FHeight = 0;
  std::vector<TColor> FPixels;
};

} // namespace vcl
