#pragma once

#include "VantorBuild.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantor::inline VANTOR_BUILD_NS {

struct UsesListUnit {
  std::string name;      // dotted names whole for the newer IDE (System.SysUtils)
  std::int32_t position; // the start of its first identifier
};

// The unit names of the list that follows the "uses" at usesStart, in order, as far as
// LocateUsesListEnd walks it with the same acceptInClauses; an "in 'file'" part names no
// unit.
std::vector<UsesListUnit> UsesListUnits(const std::string& text, std::int32_t usesStart, bool acceptInClauses);

} // namespace vantor::inline VANTOR_BUILD_NS
