#pragma once

#include <string>

namespace rtl {

// The text with every line break (CR LF, a lone LF or a lone CR) written as CR LF, as an
// edit buffer holds it.
std::string AdjustLineBreaks(const std::string& text);

} // namespace rtl
