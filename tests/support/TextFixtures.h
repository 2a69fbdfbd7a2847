#pragma once

#include <string>

// The text with the first occurrence of from replaced by to; a test failure when the
// fixture does not hold from.
std::string Replaced(std::string text, const std::string& from, const std::string& to);

// The bytes of the file, or "" when it cannot be read.
std::string ReadFileText(const std::string& path);
