#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantor {

// The tokens of a text that a move must keep: everything but blanks and line ends, each as
// its kind and its text, so comments and directives count as much as names.
std::vector<std::string> KeptTokens(const std::string& text);

// "" when after is before with the uses entry at entryPosition gone (its name, its "in"
// part and one comma next to it; or, for an only entry, its "uses" keyword and semicolon
// too) and, when added is set, the name (dotted or not) added to another list or in a new
// clause; otherwise what differs.
std::string MoveMismatch(const std::string& before, const std::string& after, std::int32_t entryPosition,
                         const std::string& name, bool added);

} // namespace vantor
