#pragma once

#include <string>

namespace tolvane {

// A unified diff of two texts, by lines ending in LF (a CR before it belongs to the line),
// with three lines of context; empty when the texts are equal.
std::string UnifiedDiff(const std::string& before, const std::string& after, const std::string& fileName);

} // namespace tolvane
