#pragma once

#include <cstdint>

namespace host {

// A place as the editor shows it: both counted from 1. A tab counts as one column.
struct EditPos {
  std::int32_t Col = 1;
  std::int32_t Line = 1;
  friend bool operator==(const EditPos&, const EditPos&) = default;
};

// A place in the buffer's lines: CharIndex counts bytes from 0 within the line, Line from 1.
struct CharPos {
  std::int32_t CharIndex = 0;
  std::int32_t Line = 1;
  friend bool operator==(const CharPos&, const CharPos&) = default;
};

} // namespace host
