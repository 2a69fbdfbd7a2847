/*
 * Converts byte offsets to lines and columns and back by replaying the line breaks from a stored
 * checkpoint. The constructor walks the text once and saves the state at every block start; both
 * look-ups then resume from a checkpoint and use the same Step, so they agree on what a break is.
 */
#include "TextLines.h"

#include <algorithm>

namespace tolvane {

TextLines::TextLines(const std::string& text) : FText(text), FSize(static_cast<std::int32_t>(text.size())) {
  State state;
  for (std::int32_t at = 0;; ++at) {
    // The push comes before the end test, so a text of exactly 4096 bytes gets a second
    // checkpoint, which PlaceOf(4096) indexes, and an empty text still gets one.
    if (at % kBlock == 0) FCheckpoints.push_back(state);
    if (at == FSize) break;
    Step(state, at);
  }
}

// Takes the byte at `at` into the state; the LF of a CR LF belongs to the break its CR began.
void TextLines::Step(State& state, std::int32_t at) const {
  const char c = FText[static_cast<std::size_t>(at)];
  // The CR is looked up in the text, not in the state, so a CR LF split by a block boundary still
  // counts once.
  if (c == '\n' && at > 0 && FText[static_cast<std::size_t>(at) - 1] == '\r') {
    state.lineStart = at + 1;
  } else if (c == '\n' || c == '\r') {
    ++state.line;
    state.lineStart = at + 1;
  }
}

TextLines::Place TextLines::PlaceOf(std::int32_t offset) const {
  offset = std::clamp(offset, 0, FSize);
  if (offset < FSize && offset > 0 && FText[static_cast<std::size_t>(offset)] == '\n' &&
      FText[static_cast<std::size_t>(offset) - 1] == '\r')
    --offset;
  State state = FCheckpoints[static_cast<std::size_t>(offset / kBlock)];
  for (std::int32_t at = offset / kBlock * kBlock; at < offset; ++at) Step(state, at);
  return {state.line, std::int64_t{offset} - state.lineStart + 1};
}

std::string TextLines::LineColumn(std::int32_t offset) const {
  const Place place = PlaceOf(offset);
  return std::to_string(place.line) + ":" + std::to_string(place.column);
}

std::optional<std::int32_t> TextLines::OffsetOf(std::int64_t line, std::int64_t column) const {
  if (line < 1 || column < 1) return std::nullopt;
  // The last checkpoint before the line begins, and on from there to its start.
  const auto after = std::lower_bound(FCheckpoints.begin(), FCheckpoints.end(), line,
                                      [](const State& s, std::int64_t l) { return s.line < l; });
  const std::size_t k = static_cast<std::size_t>(after - FCheckpoints.begin());
  State state = FCheckpoints[k == 0 ? 0 : k - 1];
  std::int32_t at = static_cast<std::int32_t>(k == 0 ? 0 : k - 1) * kBlock;
  for (; state.line < line && at < FSize; ++at) Step(state, at);
  if (state.line != line) return std::nullopt;
  if (at < FSize && FText[static_cast<std::size_t>(at)] == '\n' && at > 0 &&
      FText[static_cast<std::size_t>(at) - 1] == '\r')
    state.lineStart = at + 1;

  std::int32_t end = state.lineStart;
  while (end < FSize && FText[static_cast<std::size_t>(end)] != '\r' && FText[static_cast<std::size_t>(end)] != '\n') ++end;
  if (column - 1 > std::int64_t{end} - state.lineStart) return std::nullopt;
  return static_cast<std::int32_t>(state.lineStart + column - 1);
}

} // namespace tolvane
