/*
 * Checks how vcl::TBitmap decodes bitmap resources and how it refuses bad ones. A 16-colour
 * picture built at compile time serves as the good input: some tests load it by name from a
 * constant module table, others copy its bytes, damage or rearrange them and pass them through
 * LoadBytes, which wraps them in a one-entry module. Bad data must end in rtl::Exception, and a
 * failed load must leave the earlier picture in place. The byte offsets used throughout follow
 * from the layout of that picture: a 40-byte header, 64 bytes of palette, then the rows.
 */
#include "vcl/Bitmap.h"
#include "vcl/BitmapResource.h"

#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The place of a colour here is the hexadecimal digit that stands for it in the rows of kPage: 3
// is olive, 9 red, A lime, C blue, E aqua and F white. Reordering the entries changes the picture
// and breaks the pixel checks below.
constexpr std::array<vcl::TColor, 16> kPalette = {
    vcl::clBlack,  vcl::clMaroon, vcl::clGreen, vcl::clOlive, vcl::clNavy, vcl::clPurple,
    vcl::clTeal,   vcl::clGray,   vcl::clSilver, vcl::clRed,  vcl::clLime, vcl::clYellow,
    vcl::clBlue,   vcl::clFuchsia, vcl::clAqua, vcl::clWhite};

// Olive background (the transparent colour), a white page with a black frame, a red mark
// on the right so that a mirrored picture shows.
constexpr auto kPage = vcl::Make16ColourBitmap<16, 16>(kPalette, {
                                                                     "3333333333333333",
                                                                     "3000000000000333",
                                                                     "30FFFFFFFFFF0333",
                                                                     "30FFFFFFFFFF0333",
                                                                     "30FFFFFFFFFF0933",
                                                                     "30FFFFFFFFFF0333",
                                                                     "30FFFFFFFFFF0333",
                                                                     "30FFFFFFFFFF0333",
                                                                     "30FFFFFFFFFF0333",
                                                                     "30FFFFFFFFFF0333",
                                                                     "30FFFFFFFFFF0333",
                                                                     "30FFFFFFFFFF0333",
                                                                     "30FFFFFFFFFF0333",
                                                                     "3000000000000333",
                                                                     "333333333333333C",
                                                                     "A33333333333333E",
                                                                 });

// A constant table, as a module keeps it: nothing runs to build it.
constinit const rtl::TResource kResources[] = {
    {rtl::RT_BITMAP, "PAGE", kPage.data(), kPage.size()},
};
// The 1 is the number of entries in kResources, so it has to grow with the table.
constinit const rtl::TModuleResources kModule = {kResources, 1};

TEST(TBitmap, LoadsA16ColourResource) {
  // 40 bytes of header, 16 palette entries of 4 bytes, and 16 rows of 8 bytes, as two 4-bit pixels
  // share a byte: 232 in all. The palette therefore starts at 40 and the pixels at 104, which
  // later tests rely on.
  static_assert(kPage.size() == 40 + 64 + 8 * 16);
  vcl::TBitmap bitmap;
  // The table says PAGE, so this also shows that the lookup ignores case.
  bitmap.LoadFromResourceName(&kModule, "page");
  ASSERT_EQ(bitmap.Width(), 16);
  ASSERT_EQ(bitmap.Height(), 16);
  EXPECT_EQ(bitmap.Pixels(0, 0), vcl::RGB(128, 128, 0));
  EXPECT_EQ(bitmap.Pixels(1, 1), vcl::clBlack);
  EXPECT_EQ(bitmap.Pixels(2, 2), vcl::clWhite);
  // The column comes first, then the row counted from the top: this is the 9 in the fifth row.
  // Mirrored, it would sit in column 2, and the corner colours checked next show a picture turned
  // upside down.
  EXPECT_EQ(bitmap.Pixels(13, 4), vcl::clRed);
  EXPECT_EQ(bitmap.Pixels(15, 14), vcl::clBlue);
  EXPECT_EQ(bitmap.Pixels(0, 15), vcl::clLime);
  EXPECT_EQ(bitmap.Pixels(15, 15), vcl::clAqua);
  // Red is in the low byte and blue in the high one, while a bitmap palette stores blue first.
  // These two lines pin the order, so that swapped channels cannot pass unnoticed.
  EXPECT_EQ(vcl::clRed, 0x0000FFu);
  EXPECT_EQ(vcl::clBlue, 0xFF0000u);
}

TEST(TBitmap, ResourceErrors) {
  vcl::TBitmap bitmap;
  // A good load comes first, so that the width check below can tell whether the failed loads
  // touched it.
  bitmap.LoadFromResourceName(&kModule, "PAGE");
  try {
    bitmap.LoadFromResourceName(&kModule, "ADDUNIT");
    FAIL() << "an unknown resource loaded";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "Resource ADDUNIT not found");
  }
  EXPECT_THROW(bitmap.LoadFromResourceName(nullptr, "PAGE"), rtl::Exception);
  EXPECT_EQ(bitmap.Width(), 16);
  // 16 is one past the last column; the valid range is 0 to 15.
  EXPECT_THROW(bitmap.Pixels(16, 0), rtl::Exception);
  EXPECT_THROW(bitmap.SetPixels(0, -1, vcl::clRed), rtl::Exception);
}

// A copy the tests may alter, since kPage itself is constant.
std::vector<unsigned char> PageBytes() { return {kPage.begin(), kPage.end()}; }

// Loads the bytes through the same path as a real resource. Both tables live only for this call
// and point into the caller's bytes, and the tests read pixels after it has returned.
void LoadBytes(const std::vector<unsigned char>& bytes, vcl::TBitmap& bitmap) {
  const rtl::TResource resource = {"bitmap", "X", bytes.data(), bytes.size()};
  const rtl::TModuleResources module = {&resource, 1};
  bitmap.LoadFromResourceName(&module, "X");
}

// For input that is expected to raise: the bitmap is thrown away.
void LoadBytes(const std::vector<unsigned char>& bytes) {
  vcl::TBitmap bitmap;
  LoadBytes(bytes, bitmap);
}

// Writes the lowest byte first, as the bitmap headers store numbers, whatever the byte order of
// the machine: 4000 (0xFA0) becomes A0 0F 00 00. The four bytes from at on must already exist.
void Put32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

TEST(TBitmap, EveryTruncationOfTheDataRaises) {
  const std::vector<unsigned char> full = PageBytes();
  // Runs from 0 to 231; the full 232 bytes are left out because they load. The cuts thus fall in
  // the header, in the palette and in the pixels.
  for (std::size_t size = 0; size < full.size(); ++size) {
    // A copy of exactly that size, so that the sanitizers see any read past it.
    const std::vector<unsigned char> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_THROW(LoadBytes(cut), rtl::Exception) << size;
  }
}

TEST(TBitmap, InconsistentHeadersRaise) {
  // One header field is changed per case, at its byte offset: 0 header size, 4 width, 8 height, 14
  // bit count, 16 compression, 32 number of palette colours. The most negative height has no
  // positive counterpart in 32 bits, and a palette of 2 colours is too short for rows that use
  // digits up to F.
  const struct {
    const char* name;
    std::size_t at;
    std::uint32_t value;
  } cases[] = {
      {"header too small", 0, 12},
      {"header past the end", 0, 4000},
      {"zero width", 4, 0},
      {"negative width", 4, 0xFFFFFFF0u},
      {"zero height", 8, 0},
      {"huge", 4, 0x7FFFFFFF},
      {"most negative height", 8, 0x80000000u},
      {"compressed", 16, 2},
      {"bit count 3", 14, 3},
      {"palette larger than 4 bits allow", 32, 17},
      {"pixels index a short palette", 32, 2},
  };
  for (const auto& c : cases) {
    std::vector<unsigned char> bytes = PageBytes();
    // The bit count is only two bytes wide. Put32 would also write over the start of the
    // compression field at 16, and the case might then fail for the wrong reason.
    if (c.at == 14) {
      bytes[14] = static_cast<unsigned char>(c.value);
    } else {
      Put32(bytes, c.at, c.value);
    }
    EXPECT_THROW(LoadBytes(bytes), rtl::Exception) << c.name;
  }
}

TEST(TBitmap, AcceptsAFileHeaderAndTopDownRows) {
  std::vector<unsigned char> file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The file header is 14 bytes long, with the file size at offset 2 (14 + 232 = 246) and the
  // start of the pixels at offset 10 (14 + 40 + 64 = 118).
  Put32(file, 2, static_cast<std::uint32_t>(14 + kPage.size()));
  Put32(file, 10, 14 + 40 + 64);
  file.insert(file.end(), kPage.begin(), kPage.end());
  vcl::TBitmap fromFile;
  LoadBytes(file, fromFile);
  EXPECT_EQ(fromFile.Pixels(13, 4), vcl::clRed);
  EXPECT_EQ(fromFile.Pixels(0, 15), vcl::clLime);

  // Pixels said to start at the very end of the data leave no row to read.
  Put32(file, 10, static_cast<std::uint32_t>(file.size()));
  EXPECT_THROW(LoadBytes(file), rtl::Exception);

  // The same rows stored from the top: negative height, rows reversed.
  std::vector<unsigned char> topDown = PageBytes();
  // Stored as 0xFFFFFFF0; the sign of the height is what tells the order of the rows.
  Put32(topDown, 8, static_cast<std::uint32_t>(-16));
  // kPage stores its bottom row first, so row y from the top is stored row 15 - y. The row with
  // the red mark, y = 4, moves from 104 + 11 * 8 = 192 to 104 + 4 * 8 = 136.
  for (int y = 0; y < 16; ++y)
    std::copy_n(kPage.begin() + 104 + (15 - y) * 8, 8, topDown.begin() + 104 + y * 8);
  vcl::TBitmap fromTop;
  LoadBytes(topDown, fromTop);
  EXPECT_EQ(fromTop.Pixels(13, 4), vcl::clRed);
  EXPECT_EQ(fromTop.Pixels(15, 15), vcl::clAqua);
}

TEST(TBitmap, FailedLoadKeepsThePicture) {
  vcl::TBitmap bitmap;
  bitmap.LoadFromResourceName(&kModule, "PAGE");
  std::vector<unsigned char> bad = PageBytes();
  // Header and palette stay whole and only the last pixel byte is gone, so the fault lies at the
  // very end of the data. The old picture survives only if nothing is replaced before all of it
  // has been checked.
  bad.resize(bad.size() - 1);
  EXPECT_THROW(LoadBytes(bad, bitmap), rtl::Exception);
  EXPECT_EQ(bitmap.Width(), 16);
  EXPECT_EQ(bitmap.Pixels(13, 4), vcl::clRed);
}

} // namespace
