#pragma once

#include "vcl/ShortCut.h"

#include <QKeySequence>

// The window system's key for a shortcut of the class library: the virtual key in the low
// byte, the modifiers above. An empty sequence for scNone and for keys the window has none of.
QKeySequence ToKeySequence(vcl::TShortCut shortCut);
