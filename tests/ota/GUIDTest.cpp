/*
 * Checks that braced GUID text turns into the right TGUID, in constant expressions as well as at
 * run time, and that the interfaces carry the right identifiers. The static_asserts are decided
 * while the file compiles, so a parser that takes bad text or refuses good text there stops the
 * build. The tests that follow compare fields, letter case and equality, and want rtl::Exception
 * for malformed text. The last ones turn to the interface types, where IIDOf picks an identifier
 * by build number and no two identifiers may be equal.
 */
#include "ota/GUID.h"
#include "ota/ToolsAPI.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

namespace {

using ota::StringToGUID;
using ota::TGUID;

// The parsed value is used as a template argument, which must be a constant expression. When the
// parse cannot be one, the requires expression gives false instead of a compile error, because it
// depends on Source. The text travels in a type since a function parameter is no constant
// expression.
template <class Source>
constexpr bool ParsesAtCompileTime() {
  return requires { typename std::integral_constant<uint32_t, StringToGUID(Source::Text).D1>; };
}
struct WellFormed {
  static constexpr const char* Text = "{EB6465CE-D901-43C4-AB69-240A7400B9AA}";
};
struct LastDigitNotHex {
  static constexpr const char* Text = "{EB6465CE-D901-43C4-AB69-240A7400B9AX}";
};
struct OneDigitShort {
  static constexpr const char* Text = "{EB6465CE-D901-43C4-AB69-240A7400B9A}";
};
static_assert(ParsesAtCompileTime<WellFormed>());
static_assert(!ParsesAtCompileTime<LastDigitNotHex>());
static_assert(!ParsesAtCompileTime<OneDigitShort>());

TEST(GUIDTest, ParsesEveryGroupIntoItsField) {
  // D4 takes the last two groups in text order: AB69 fills D4[0] and D4[1], and 240A7400B9AA fills
  // D4[2] to D4[7].
  constexpr TGUID guid = StringToGUID("{EB6465CE-D901-43C4-AB69-240A7400B9AA}");
  EXPECT_EQ(guid.D1, 0xEB6465CEu);
  EXPECT_EQ(guid.D2, 0xD901u);
  EXPECT_EQ(guid.D3, 0x43C4u);
  const uint8_t d4[8] = {0xAB, 0x69, 0x24, 0x0A, 0x74, 0x00, 0xB9, 0xAA};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(guid.D4[i], d4[i]) << "D4[" << i << "]";
}

TEST(GUIDTest, HexDigitsInEitherCaseGiveTheSameGUID) {
  EXPECT_EQ(StringToGUID("{9c510460-c7bc-11d2-9aeb-00a02457621f}"),
            StringToGUID("{9C510460-C7BC-11D2-9AEB-00A02457621F}"));
}

TEST(GUIDTest, GUIDsThatDifferInOneByteOfD4AreNotEqual) {
  // Only D4[6] differs, 0x62 against 0x63, so a comparison that stops before the end of D4 fails
  // here.
  EXPECT_FALSE(StringToGUID("{9C510460-C7BC-11D2-9AEB-00A02457621F}") ==
               StringToGUID("{9C510460-C7BC-11D2-9AEB-00A02457631F}"));
}

TEST(GUIDTest, MalformedTextRaisesAtRunTime) {
  const char* const cases[] = {
      "",
      "EB6465CE-D901-43C4-AB69-240A7400B9AA",     // no braces
      "{EB6465CE-D901-43C4-AB69-240A7400B9AA",    // no closing brace
      "{EB6465CE-D901-43C4-AB69-240A7400B9AA}}",  // one character too many
      "{EB6465CED-901-43C4-AB69-240A7400B9AA}",   // dash one place late
      "{EB6465CE-D901-43C4-AB69+240A7400B9AA}",   // wrong separator
      "{EB6465CE-D901-43G4-AB69-240A7400B9AA}",   // G is no hex digit
      "{ EB6465C-D901-43C4-AB69-240A7400B9AA}",   // blank inside
  };
  for (const char* text : cases) {
    std::string runtimeText = text; // not a constant expression
    EXPECT_THROW(StringToGUID(runtimeText), rtl::Exception) << text;
  }
}

TEST(GUIDTest, IIDOfChoosesTheBuildsIdentifier) {
  EXPECT_EQ(ota::IIDOf<ota::IOTAEditBuffer>(90),
            StringToGUID("{EB6465CE-D901-43C4-AB69-240A7400B9AA}"));
  EXPECT_EQ(ota::IIDOf<ota::IOTAEditBuffer>(60),
            StringToGUID("{9C510460-C7BC-11D2-9AEB-00A02457621F}"));
  EXPECT_EQ(ota::IIDOf<ota::IOTAServices>(90),
            StringToGUID("{33B33186-3CEC-4624-970E-417A8FE14089}"));
  EXPECT_EQ(ota::IIDOf<ota::IOTAServices>(60),
            StringToGUID("{577ECE00-59EE-4F21-8190-9FD8A45FE550}"));
  // A build number other than the known ones raises; it is not rounded to the nearest build.
  EXPECT_THROW(ota::IIDOf<ota::IOTAServices>(70), rtl::Exception);
}

} // namespace

namespace {

template <class... I>
std::vector<TGUID> IdentifiersOf() {
  // Each interface adds its IID90 and then its IID60, so index 7 is the IID60 of the fourth
  // interface in the list.
  std::vector<TGUID> ids;
  (ids.insert(ids.end(), {I::IID90, I::IID60}), ...);
  return ids;
}

// A query answers by identifier alone, so two interfaces sharing one would hand out the
// wrong interface pointer.
TEST(GUIDTest, NoTwoInterfacesShareAnIdentifier) {
  using namespace ota;
  const std::vector<TGUID> ids =
      IdentifiersOf<IInterface, IOTANotifier, IOTAWizard, IOTAWizardServices,
                    IOTAKeyBindingServices, IOTAKeyboardBinding, IOTAKeyboardServices,
                    INTAServices, IOTAOptions, IOTAServices, IOTABufferOptions, IOTAEditReader,
                    IOTAEditWriter, IOTAEditView, IOTAEditor, IOTASourceEditor, IOTAEditBuffer,
                    IOTAModule, IOTAModuleInfo, IOTAProject, IOTAProjectGroup, IOTAModuleServices,
                    IOTAEditorServices, IOTAActionServices, IOTAMessageServices,
                    IBorlandIDEServices, IToolServices>();
  // Each pair is compared once, and an interface's own two identifiers count as a pair too.
  for (std::size_t i = 0; i < ids.size(); ++i)
    for (std::size_t j = i + 1; j < ids.size(); ++j)
      EXPECT_FALSE(ids[i] == ids[j]) << "identifiers " << i << " and " << j;
}

} // namespace
