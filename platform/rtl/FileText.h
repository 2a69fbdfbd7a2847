#pragma once

#include <string>

namespace rtl {

// The file's bytes, unchanged. Throws rtl::Exception naming the file when it cannot be read.
std::string ReadFileBytes(const std::string& path);

} // namespace rtl
