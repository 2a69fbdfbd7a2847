#pragma once

#include <cstdint>
#include <string>

namespace vcl {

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
