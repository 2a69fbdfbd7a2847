#pragma once

#include "pascal/PascalDialect.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pascal {

// The bytes [start, end) of a text.
struct TTextRange {
  std::int32_t start;
  std::int32_t end;
};

// The text to delete, in order and without overlaps, so that the uses entry whose name
// starts at entryPosition leaves its list: the name (dotted or not, with its "in 'file'"
// part; dotted where the dialect has dotted names), its one separating comma (the one after it; the one before it for the last entry
// and where a conditional directive stands between the entry and the comma after it) and
// the blanks between them; for the only entry its "uses" keyword and semicolon
// too. Comments and compiler directives always stay where they stood. A line left blank
// goes with its line break, and no double blank is left at a seam.
//
// Nothing when the entry cannot be taken out so that every branch of the conditional
// compilation stays valid: conditional directives stand between the entry and both its
// commas, or the entry is not followed by a comma or the list's semicolon.
// An "in 'file'" part belongs to an entry of a program's list only (acceptInClauses); in a
// unit's list it is no part of a valid entry, and the entry is not taken out.
std::optional<std::vector<TTextRange>> UsesEntryRemoval(const TDialect& dialect, const std::string& text,
                                                       std::int32_t entryPosition, bool acceptInClauses);

} // namespace pascal
