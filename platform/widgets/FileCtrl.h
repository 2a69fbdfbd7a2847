#pragma once

#include "widgets/Forms.h"

#include <string>

namespace vcl {

// fileName shortened to fit maxWidth pixels in font: leading folders give way to "...", one
// at a time ("/usr/.../rtl/objpas/sysutils.pp" is never made; "/.../objpas/sysutils.pp",
// then "/.../sysutils.pp", then ".../sysutils.pp"), and at last the file name alone, which
// is given back whole even when it does not fit.
std::string MinimizeName(const std::string& fileName, const TFont& font, int maxWidth);

} // namespace vcl
