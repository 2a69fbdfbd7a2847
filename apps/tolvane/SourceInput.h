#pragma once

#include <string>

namespace tolvane {

// The bytes a FILE operand names: standard input's, read to its end, for "-", else the
// file's (rtl::ReadFileBytes). Either is held to rtl::kMaxTextFileSize; throws
// rtl::Exception naming standard input or the file when it cannot be read.
std::string ReadSourceBytes(const std::string& operand);

} // namespace tolvane
