/*
 * Adds bitmaps to an image list and reads the images and masks back by index. The helper fills a
 * bitmap with one colour, then single pixels are changed as markers to show which image came back.
 * A new list takes images of 16 by 16, and wider strips are cut into images of that width.
 */
#include "vcl/Bitmap.h"
#include "vcl/ImageList.h"

#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// A bitmap of one colour; the list keeps copies, so one bitmap serves several adds.
struct Filled : vcl::TBitmap {
  Filled(int width, int height, vcl::TColor colour) {
    SetSize(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) SetPixels(x, y, colour);
  }
};

TEST(TImageList, AddMaskedKeepsACopyWithItsMask) {
  vcl::TImageList images(nullptr);
  EXPECT_EQ(images.Width(), 16);
  EXPECT_EQ(images.Height(), 16);
  Filled bitmap(16, 16, vcl::clOlive);
  bitmap.SetPixels(5, 6, vcl::clRed);

  EXPECT_EQ(images.AddMasked(bitmap, vcl::clOlive), 0);
  bitmap.SetPixels(5, 6, vcl::clBlue);
  // Pixel (0, 0) is still olive, so both adds mask the same colour; the blue pixel must not reach
  // image 0.
  EXPECT_EQ(images.AddMasked(bitmap, bitmap.Pixels(0, 0)), 1);
  EXPECT_EQ(images.Count(), 2);

  vcl::TBitmap image;
  images.GetBitmap(0, image);
  EXPECT_EQ(image.Pixels(5, 6), vcl::clRed);
  vcl::TBitmap mask;
  images.GetMask(0, mask);
  EXPECT_EQ(mask.Pixels(0, 0), vcl::clWhite);
  EXPECT_EQ(mask.Pixels(5, 6), vcl::clBlack);
  images.GetBitmap(1, image);
  EXPECT_EQ(image.Pixels(5, 6), vcl::clBlue);
  EXPECT_THROW(images.GetBitmap(2, image), rtl::Exception);
}

TEST(TImageList, AStripBecomesSeveralImages) {
  vcl::TImageList images(nullptr);
  Filled strip(32, 16, vcl::clWhite);
  // Column 16 starts the second half of the strip, so this pixel becomes (0, 0) of image 2.
  strip.SetPixels(16, 0, vcl::clRed);
  images.AddMasked(Filled(16, 16, vcl::clBlack), vcl::clWhite);
  EXPECT_EQ(images.AddMasked(strip, vcl::clWhite), 1);
  EXPECT_EQ(images.Count(), 3);
  vcl::TBitmap image;
  images.GetBitmap(2, image);
  EXPECT_EQ(image.Pixels(0, 0), vcl::clRed);
}

TEST(TImageList, RefusesBitmapsOfAnotherSize) {
  vcl::TImageList images(nullptr);
  EXPECT_THROW(images.AddMasked(Filled(16, 15, vcl::clWhite), vcl::clWhite), rtl::Exception);
  // 24 is wider than an image but no multiple of 16.
  EXPECT_THROW(images.AddMasked(Filled(24, 16, vcl::clWhite), vcl::clWhite), rtl::Exception);
  EXPECT_THROW(images.AddMasked(vcl::TBitmap(), vcl::clWhite), rtl::Exception);
  EXPECT_EQ(images.Count(), 0);
}

} // namespace
