#include "shell/uMainResources.h"

#include "vcl/BitmapResource.h"

#include <array>

// The module's resources are constant data: nothing runs when the library is loaded.
namespace vantor::inline VANTOR_BUILD_NS {
namespace {

// The sixteen colours of the classic palette (as 0x00BBGGRR); 3 is olive, the
// transparent colour of both images.
constexpr std::array<vcl::TColor, 16> kPalette = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

// A page with a magnifying glass.
constexpr auto kVantorBitmap = vcl::Make16ColourBitmap<16, 16>(kPalette, {
    "3333333333333333",
    "3000000000333333",
    "30FFFFFFF0033333",
    "30F8888FF0F03333",
    "30FFFFFFF0000333",
    "30F88884444F0333",
    "30FFFF4EEEE40333",
    "30F884EEFEEE4333",
    "30FFF4EFEEEE4333",
    "30F884EEEEEE4333",
    "30FFF4EEEEEE4333",
    "30F8884EEEE44333",
    "30FFFFF444441333",
    "30FFFFFFFF0F1133",
    "3000000000003113",
    "3333333333333331",
});

// A page with a plus sign.
constexpr auto kAddUnitBitmap = vcl::Make16ColourBitmap<16, 16>(kPalette, {
    "3333333333333333",
    "3000000000333333",
    "30FFFFFFF0033333",
    "30F8888FF0F03333",
    "30FFFFFFF0000333",
    "30F88888FFFF0333",
    "30FFFFFFF2220333",
    "30F8888FF2A20333",
    "30FFFF2222A22223",
    "30F8882AAAAAAA23",
    "30FFFF2222A22223",
    "30F8888FF2A20333",
    "30FFFFFFF2220333",
    "30FFFFFFFFFF0333",
    "3000000000000333",
    "3333333333333333",
});

constexpr rtl::TResource kResources[] = {
    {rtl::RT_BITMAP, "VANTOR", kVantorBitmap.data(), kVantorBitmap.size()},
    {rtl::RT_BITMAP, "ADDUNIT", kAddUnitBitmap.data(), kAddUnitBitmap.size()},
};

constexpr rtl::TModuleResources kModuleResources = {kResources, sizeof(kResources) / sizeof(kResources[0])};

} // namespace

const rtl::TModuleResources* const HInstance = &kModuleResources;

} // namespace vantor::inline VANTOR_BUILD_NS
