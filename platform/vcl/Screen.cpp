/*
 * Passes cursor and size requests to replaceable function pointers, each checked for null before
 * its call.
 */
#include "vcl/Screen.h"

namespace vcl {
namespace {

TSystemScreen& SystemScreen() {
  // Built on first use, so SetSystemScreen can fill it even during static initialisation.
  static TSystemScreen screen;
  return screen;
}

} // namespace

void SetSystemScreen(TSystemScreen screen) { SystemScreen() = screen; }

void TScreen::SetCursor(TCursor cursor) {
  FCursor = cursor;
  if (SystemScreen().ShowCursor != nullptr) SystemScreen().ShowCursor(cursor);
}

int TScreen::Width() const { return SystemScreen().Width != nullptr ? SystemScreen().Width() : 0; }
int TScreen::Height() const { return SystemScreen().Height != nullptr ? SystemScreen().Height() : 0; }

TScreen& Screen() {
  static TScreen screen;
  return screen;
}

} // namespace vcl
