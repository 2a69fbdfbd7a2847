#pragma once

#include <string>

namespace tolvane {

// A name or path as a field of a listing's line. A file name may hold any byte but '/' and
// NUL: a line break or tab in it is written as \n, \r or \t, and a backslash then as \\,
// so that each entry stays one line of its fields.
std::string LineField(const std::string& text);

} // namespace tolvane
