#pragma once

#include "pascal/PascalDialect.h"

#include <string>
#include <vector>

namespace pascal {

// Checks every answer of TUsesOutline for the text against the search that answers the same
// question on its own (IsInInterfacePart, LocateUnitUsesClauses, LocateUnitInUses for each
// name, ConditionalBlockAt, ConditionalBranchAt), at every position given, else at every
// position of the text, asked of fresh outlines in different orders: positions first from
// the start; positions from the end, then the clauses, then the positions again; the clauses
// first. Failures are gtest failures.
void CheckUsesOutline(TDialect dialect, const std::string& text, const std::vector<std::string>& names,
                      const std::vector<std::int32_t>& positions = {});

} // namespace pascal
