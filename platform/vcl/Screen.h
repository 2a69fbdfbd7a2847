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
};

// The one screen of the process.
TScreen& Screen();

// Shows the hourglass while it lives; the default cursor comes back however the scope ends.
class THourGlass {
public:
  THourGlass() { Screen().SetCursor(crHourGlass); }
  ~THourGlass() { Screen().SetCursor(crDefault); }
  THourGlass(const THourGlass&) = delete;
  THourGlass& operator=(const THourGlass&) = delete;
};

// What the window system does for the screen, put in place by the window system's library
// as it loads; without it the screen has no size and its cursor is only remembered.
struct TSystemScreen {
  void (*ShowCursor)(TCursor cursor) = nullptr;
  int (*Width)() = nullptr;
  int (*Height)() = nullptr;
};
void SetSystemScreen(TSystemScreen screen);

} // namespace vcl
