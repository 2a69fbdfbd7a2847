#pragma once

namespace vcl {

// Screen cursors, with the values of the class library they stand in for.
using TCursor = int;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crHourGlass = -11;

// The screen: its size and the cursor shown over all the program's windows. Without a
// window system (or off the main thread) the cursor is only remembered.
class TScreen {
public:
  TCursor Cursor() const { return FCursor; }
  // crHourGlass shows the busy cursor until crDefault is set again.
  void SetCursor(TCursor cursor);
  // The primary screen's size in pixels; 0 without a window system.
  int Width() const;
  int Height() const;

private:
  TCursor FCursor = crDefault;
  bool FOverridden = false;
};

// The one screen of the process.
TScreen& Screen();

} // namespace vcl
