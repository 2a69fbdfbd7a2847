#pragma once

#include <cstdint>
#include <string>

namespace vcl {

// Virtual key codes of the keys that have no character; a letter's or digit's code is its
// capital ASCII character ('A', '7').
inline constexpr std::uint16_t VK_BACK = 0x08;
inline constexpr std::uint16_t VK_TAB = 0x09;
inline constexpr std::uint16_t VK_RETURN = 0x0D;
inline constexpr std::uint16_t VK_ESCAPE = 0x1B;
inline constexpr std::uint16_t VK_SPACE = 0x20;
inline constexpr std::uint16_t VK_PRIOR = 0x21;
inline constexpr std::uint16_t VK_NEXT = 0x22;
inline constexpr std::uint16_t VK_END = 0x23;
inline constexpr std::uint16_t VK_HOME = 0x24;
inline constexpr std::uint16_t VK_LEFT = 0x25;
inline constexpr std::uint16_t VK_UP = 0x26;
inline constexpr std::uint16_t VK_RIGHT = 0x27;
inline constexpr std::uint16_t VK_DOWN = 0x28;
inline constexpr std::uint16_t VK_INSERT = 0x2D;
inline constexpr std::uint16_t VK_DELETE = 0x2E;
inline constexpr std::uint16_t VK_F1 = 0x70; // to VK_F24, 0x87

// A key with its modifiers: the virtual key code in the low byte, modifier bits above.
using TShortCut = std::uint16_t;
constexpr TShortCut scNone = 0;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

// The modifier keys held down, combined with |.
enum TShiftStateFlag : std::uint8_t { ssShift = 0x01, ssAlt = 0x02, ssCtrl = 0x04 };
using TShiftState = std::uint8_t;

// scNone for a key code that does not fit in a byte.
TShortCut ShortCut(std::uint16_t key, TShiftState shift);
// "Ctrl+U", "Alt+F11", "Shift+Ctrl+Alt+Del"; "" for scNone or a key without a name.
std::string ShortCutToText(TShortCut shortCut);

} // namespace vcl
