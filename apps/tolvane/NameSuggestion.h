#pragma once

#include <string>
#include <vector>

namespace tolvane {

// The names a mistyped one most likely meant: those it is the start of, else those one or
// two edits away (a letter added, dropped, changed, or two swapped); none when nothing is
// that close.
std::vector<std::string> NearestNames(const std::string& typed, const std::vector<std::string>& names);

// "; did you mean 'add-unit'?" for the nearest names, or "" when there are none.
std::string DidYouMean(const std::string& typed, const std::vector<std::string>& names);
// The same for names that are one whatever their letters' case (RightMargin, rightmargin):
// found in small letters, told as spelled.
std::string DidYouMeanAnyCase(const std::string& typed, const std::vector<std::string>& names);

} // namespace tolvane
