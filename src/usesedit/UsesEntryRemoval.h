#pragma once

#include "VantorBuild.h"

#include <cstdint>
#include <string>

namespace vantor::inline VANTOR_BUILD_NS {

struct TextSpan {
  std::int32_t start;
  std::int32_t end;
};

// The text to delete so that the uses entry whose name starts at entryPosition leaves its
// list and the file stays valid Pascal: the entry with the comma and fillers up to the next
// entry; for the last entry of a list the comma before it instead; for the only entry the
// whole clause, with the line break that its removal would leave on an empty line.
TextSpan UsesEntryRemoval(const std::string& text, std::int32_t entryPosition);

} // namespace vantor::inline VANTOR_BUILD_NS
