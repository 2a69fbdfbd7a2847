#pragma once

#include "host/EditPositions.h"

#include <cstdint>

namespace host {

class TextDocument;

// A view of a document: a cursor and the conversions between the editor's positions,
// character positions and byte offsets. The document must outlive the view.
class EditView {
public:
  explicit EditView(const TextDocument& document) : FDocument(document) {}

  EditPos GetCursorPos() const { return FCursor; }
  // Columns and lines below 1 are taken as 1; the cursor may stand past a line's end.
  void SetCursorPos(EditPos position);

  // Edit position to character position: a tab counts as one column, so this only moves
  // the column base from 1 to 0.
  CharPos ConvertPos(EditPos position) const;
  EditPos ConvertPos(CharPos position) const;
  // The byte offset of a character position; past a line's end gives that end, past the
  // last line the end of the text.
  std::int32_t CharPosToPos(CharPos position) const;
  CharPos PosToCharPos(std::int32_t offset) const;

private:
  const TextDocument& FDocument;
  EditPos FCursor;
};

} // namespace host
