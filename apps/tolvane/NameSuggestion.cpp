#include "NameSuggestion.h"

#include "rtl/TextCase.h"

#include <algorithm>

namespace tolvane {
namespace {

// Edits that turn a into b, a swap of neighbours counting as one (optimal string alignment).
std::size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// The letters that make a name what it is: an option's leading dashes do not count.
std::size_t CoreLength(const std::string& name) {
  const std::size_t dashes = std::min(name.find_first_not_of('-'), name.size());
  return name.size() - dashes;
}

} // namespace

std::vector<std::string> NearestNames(const std::string& typed, const std::vector<std::string>& names) {
  std::vector<std::string> nearest;
  // A start that stands for whole names, as "add" for add-unit; "-" or "--" says nothing.
  if (CoreLength(typed) > 0)
    for (const std::string& name : names)
      if (name.size() > typed.size() && name.compare(0, typed.size(), typed) == 0) nearest.push_back(name);
  if (!nearest.empty()) return nearest;

  // Short names are told apart by one letter, so they take one edit only.
  const std::size_t allowed = CoreLength(typed) <= 4 ? 1 : 2;
  std::size_t best = allowed + 1;
  for (const std::string& name : names) {
    const std::size_t distance = EditDistance(typed, name);
    if (distance == 0 || distance > allowed || distance >= CoreLength(name)) continue;
    if (distance < best) {
      best = distance;
      nearest.clear();
    }
    if (distance == best) nearest.push_back(name);
  }
  return nearest;
}

namespace {

std::string Suggestion(const std::vector<std::string>& nearest) {
  if (nearest.empty()) return "";
  std::string text = "; did you mean ";
  for (std::size_t i = 0; i < nearest.size(); ++i) {
    if (i > 0) text += i + 1 == nearest.size() ? " or " : ", ";
    text += "'" + nearest[i] + "'";
  }
  return text + "?";
}

} // namespace

std::string DidYouMean(const std::string& typed, const std::vector<std::string>& names) {
  return Suggestion(NearestNames(typed, names));
}

std::string DidYouMeanAnyCase(const std::string& typed, const std::vector<std::string>& names) {
  std::vector<std::string> lowered;
  for (const std::string& name : names) lowered.push_back(rtl::LowerCase(name));
  std::vector<std::string> nearest;
  for (const std::string& match : NearestNames(rtl::LowerCase(typed), lowered))
    nearest.push_back(names[std::find(lowered.begin(), lowered.end(), match) - lowered.begin()]);
  return Suggestion(nearest);
}

} // namespace tolvane
