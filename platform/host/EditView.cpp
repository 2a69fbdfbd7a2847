/*
 * Keeps a cursor clamped to 1 and converts positions; column changes are plain arithmetic, while
 * byte offsets are worked out by the document.
 */
#include "host/EditView.h"

#include "host/TextDocument.h"

#include <algorithm>

namespace host {

void EditView::SetCursorPos(EditPos position) {
  FCursor = {std::max(position.Col, 1), std::max(position.Line, 1)};
}

// Column 1 gives index 0, as do 0 and -5; the line passes unchanged.
CharPos EditView::ConvertPos(EditPos position) const { return {std::max(position.Col, 1) - 1, position.Line}; }

EditPos EditView::ConvertPos(CharPos position) const { return {std::max(position.CharIndex, 0) + 1, position.Line}; }

std::int32_t EditView::CharPosToPos(CharPos position) const { return FDocument.CharPosToOffset(position); }

CharPos EditView::PosToCharPos(std::int32_t offset) const { return FDocument.OffsetToCharPos(offset); }

} // namespace host
