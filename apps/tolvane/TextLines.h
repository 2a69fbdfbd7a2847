#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

// Lines and columns for byte offsets into a text whose line breaks may be CR LF, a lone LF
// or a lone CR. The file's own bytes and its text as an edit buffer holds it (every break
// written as CR LF) have the same lines with the same bytes, so either gives the file's own
// lines and columns. Both count from 1; a column counts the bytes of its line. An offset
// inside a CR LF stands for the break's start.
class TextLines {
public:
  // The text must outlive the object and stay unchanged.
  explicit TextLines(const std::string& text);

  struct Place {
    std::int64_t line;
    std::int64_t column;
  };
  // An offset beyond the text stands for its end.
  Place PlaceOf(std::int32_t offset) const;
  std::string LineColumn(std::int32_t offset) const; // "LINE:COL"

  // The offset of the column in the line, one past the line's last byte included; nothing
  // when the text has no such line or the line no such column.
  std::optional<std::int32_t> OffsetOf(std::int64_t line, std::int64_t column) const;

private:
  struct State {
    std::int64_t line = 1;
    std::int32_t lineStart = 0;
  };
  void Step(State& state, std::int32_t at) const;

  // Counting from the nearest checkpoint keeps a look-up short on a text of any size
  // without a table entry for every line.
  static constexpr std::int32_t kBlock = 4096;
  const std::string& FText;
  std::int32_t FSize;
  std::vector<State> FCheckpoints; // the state before the byte at k * kBlock
};

} // namespace tolvane
