/*
 * Splits a packed shortcut into its key code and modifier bits and puts the matching Qt values
 * together again. ToKeySequence asks KeyOf for the key, which tries letters and digits, then
 * function keys, then a table. A result of 0 from KeyOf means no match and ends as an empty
 * sequence.
 */
#include "ShortCutKeys.h"

namespace {

// The keys without a character whose virtual codes the add-ins use.
struct TNamedKey {
  std::uint16_t Virtual;
  Qt::Key Key;
};
constexpr TNamedKey kNamedKeys[] = {
    {vcl::VK_BACK, Qt::Key_Backspace}, {vcl::VK_TAB, Qt::Key_Tab},       {vcl::VK_RETURN, Qt::Key_Return},
    {vcl::VK_ESCAPE, Qt::Key_Escape},  {vcl::VK_SPACE, Qt::Key_Space},   {vcl::VK_PRIOR, Qt::Key_PageUp},
    {vcl::VK_NEXT, Qt::Key_PageDown},  {vcl::VK_END, Qt::Key_End},       {vcl::VK_HOME, Qt::Key_Home},
    {vcl::VK_LEFT, Qt::Key_Left},      {vcl::VK_UP, Qt::Key_Up},         {vcl::VK_RIGHT, Qt::Key_Right},
    {vcl::VK_DOWN, Qt::Key_Down},      {vcl::VK_INSERT, Qt::Key_Insert}, {vcl::VK_DELETE, Qt::Key_Delete},
};

int KeyOf(std::uint16_t code) {
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
    return code; // Qt::Key_A is 'A'
  // Both ranges run without gaps, so the distance from F1 carries over: VK_F1 + 4 gives
  // Qt::Key_F5, and VK_F1 + 23 is F24.
  if (code >= vcl::VK_F1 && code <= vcl::VK_F1 + 23)
    return Qt::Key_F1 + (code - vcl::VK_F1);
  for (const TNamedKey& named : kNamedKeys)
    if (named.Virtual == code)
      return named.Key;
  return 0;
}

} // namespace

QKeySequence ToKeySequence(vcl::TShortCut shortCut) {
  const int key = KeyOf(shortCut & 0xFF);
  // Modifiers without a known key give an empty sequence too.
  if (shortCut == vcl::scNone || key == 0)
    return {};
  int modifiers = 0;
  if (shortCut & vcl::scShift)
    modifiers |= Qt::ShiftModifier;
  if (shortCut & vcl::scCtrl)
    modifiers |= Qt::ControlModifier;
  if (shortCut & vcl::scAlt)
    modifiers |= Qt::AltModifier;
  return QKeySequence(key | modifiers);
}
