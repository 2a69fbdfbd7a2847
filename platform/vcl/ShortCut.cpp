/*
 * Packs a key code and modifier flags into one 16-bit shortcut, and spells such a shortcut out as
 * text.
 */
#include "vcl/ShortCut.h"

namespace vcl {
namespace {

std::string KeyName(unsigned key) {
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, static_cast<char>(key));
  // Code 0x7A is 10 above VK_F1 and gives "F11".
  if (key >= VK_F1 && key < VK_F1 + 24u) return 'F' + std::to_string(key - VK_F1 + 1);
  if (key >= 0x60 && key <= 0x69) return "Num " + std::to_string(key - 0x60);
  switch (key) {
  case VK_BACK: return "BkSp";
  case VK_TAB: return "Tab";
  case VK_RETURN: return "Enter";
  case VK_ESCAPE: return "Esc";
  case VK_SPACE: return "Space";
  case VK_PRIOR: return "PgUp";
  case VK_NEXT: return "PgDn";
  case VK_END: return "End";
  case VK_HOME: return "Home";
  case VK_LEFT: return "Left";
  case VK_UP: return "Up";
  case VK_RIGHT: return "Right";
  case VK_DOWN: return "Down";
  case VK_INSERT: return "Ins";
  case VK_DELETE: return "Del";
  default: return "";
  }
}

} // namespace

TShortCut ShortCut(std::uint16_t key, TShiftState shift) {
  if (key > 0xFF) return scNone;
  // The modifiers are mapped one by one because the two sets of flags order Ctrl and Alt
  // differently. 'U' (0x55) with ssCtrl gives 0x4055.
  TShortCut result = key;
  if (shift & ssShift) result |= scShift;
  if (shift & ssCtrl) result |= scCtrl;
  if (shift & ssAlt) result |= scAlt;
  return result;
}

std::string ShortCutToText(TShortCut shortCut) {
  const std::string key = KeyName(shortCut & 0xFF);
  // Tested before the modifiers are written, so a nameless key never leaves a bare "Ctrl+".
  if (key.empty()) return "";
  std::string text;
  if (shortCut & scShift) text += "Shift+";
  if (shortCut & scCtrl) text += "Ctrl+";
  if (shortCut & scAlt) text += "Alt+";
  return text + key;
}

} // namespace vcl
