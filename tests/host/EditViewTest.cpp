#include "host/BufferOptions.h"
#include "host/EditView.h"
#include "host/TextDocument.h"

#include <gtest/gtest.h>

namespace {

using host::CharPos;
using host::EditPos;

TEST(EditView, CursorPositionsBecomeBufferOffsets) {
  host::TextDocument document;
  document.LoadFromBytes("unit A;\n\tX: Integer;\n\nend.");
  const host::EditView view(document);
  const struct {
    EditPos Cursor;
    std::int32_t Offset;
  } cases[] = {
      {{1, 1}, 0},    {{5, 1}, 4},   {{8, 1}, 7},  // the end of the first line
      {{40, 1}, 7},                                // past the line's end: that end
      {{2, 2}, 10},                                // the tab is one column
      {{1, 3}, 23},   {{9, 3}, 23},                // an empty line
      {{4, 4}, 28},   {{5, 4}, 29}, {{99, 4}, 29}, // the last line has no break
      {{1, 5}, 29},   {{3, 42}, 29},               // past the last line: the end of the text
  };
  for (const auto& c : cases) {
    EXPECT_EQ(view.CharPosToPos(view.ConvertPos(c.Cursor)), c.Offset)
        << "line " << c.Cursor.Line << " col " << c.Cursor.Col;
  }
}

TEST(EditView, ConversionsBetweenEditAndCharacterPositions) {
  host::TextDocument document;
  document.LoadFromBytes("ab\r\ncd");
  const host::EditView view(document);
  EXPECT_EQ(view.ConvertPos(EditPos{3, 2}), (CharPos{2, 2}));
  EXPECT_EQ(view.ConvertPos(CharPos{2, 2}), (EditPos{3, 2}));
  EXPECT_EQ(view.PosToCharPos(5), (CharPos{1, 2}));
  EXPECT_EQ(view.PosToCharPos(3), (CharPos{3, 1})); // between CR and LF: still the first line
  EXPECT_EQ(view.PosToCharPos(4), (CharPos{0, 2}));
  EXPECT_EQ(view.PosToCharPos(100), (CharPos{2, 2}));
}

TEST(EditView, CursorStartsAtTheTopAndStaysWithinTheFirstLineAndColumn) {
  host::TextDocument document;
  host::EditView view(document);
  EXPECT_EQ(view.GetCursorPos(), (EditPos{1, 1}));
  view.SetCursorPos({0, -3});
  EXPECT_EQ(view.GetCursorPos(), (EditPos{1, 1}));
  view.SetCursorPos({12, 7});
  EXPECT_EQ(view.GetCursorPos(), (EditPos{12, 7}));
}

TEST(BufferOptions, RightMarginIs80UnlessSet) {
  host::BufferOptions options;
  EXPECT_EQ(options.GetRightMargin(), 80);
  options.SetRightMargin(100);
  EXPECT_EQ(options.GetRightMargin(), 100);
}

} // namespace
