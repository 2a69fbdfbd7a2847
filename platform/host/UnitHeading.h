#pragma once

#include "pascal/PascalDialect.h"

#include <cstdint>
#include <optional>
#include <string>

namespace host {

// A run of bytes of a text.
struct TextSpan {
  std::int32_t Offset = 0;
  std::int32_t Length = 0;
  std::int32_t End() const { return Offset + Length; }
  friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// Where the name of a unit's heading stands: the name after the `unit` keyword that begins
// the text (SourceHeadingOf), comments and directives stepped over, a dotted name
// (Alpha.Beta) whole. Nothing for a text without a unit heading (a program, a library, a
// package, an include file, a unit whose heading an include file holds).
std::optional<TextSpan> LocateUnitHeadingName(const std::string& text);

// The unit that a file of this name holds: its name without folder and extension, in the
// file name's letter case ("/src/Alpha.Beta.pas" gives "Alpha.Beta"); empty when that is no
// unit name a heading of the dialect can carry (a reserved word, "my-unit", "2nd", and a
// dotted name where the dialect has none).
std::string UnitNameOfFile(pascal::TDialect dialect, const std::string& fileName);

} // namespace host
