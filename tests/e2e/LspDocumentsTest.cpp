#include "Documents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tolvane::lsp::OffsetAt;
using tolvane::lsp::Position;
using tolvane::lsp::PositionAt;

TEST(LspDocuments, PositionsCountUtf16CodeUnitsOnTheirLine) {
  // é takes two bytes and one unit, € three bytes and one unit, 😀 four bytes and two units.
  const std::string text = "uses \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80x;\r\nB\rC\n\nend.";
  struct Case {
    const char* name;
    Position position;
    std::size_t offset;
  };
  const std::vector<Case> cases = {
      {"the start", {0, 0}, 0},
      {"after é", {0, 6}, 7},
      {"after €", {0, 7}, 10},
      {"inside 😀 is before it", {0, 8}, 10},
      {"after 😀", {0, 9}, 14},
      {"after x", {0, 10}, 15},
      {"past the line's end is its end, before CR LF", {0, 50}, 16},
      {"the line after CR LF", {1, 0}, 18},
      {"the line after a lone CR", {2, 0}, 20},
      {"an empty line", {3, 0}, 22},
      {"the last line", {4, 4}, 27},
      {"past the last line", {9, 0}, 27},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OffsetAt(text, c.position), c.offset) << c.name;
    // Back again, where the position is one that the text has.
    const Position back = PositionAt(text, c.offset);
    if (c.position.line < 5 && c.position.character < 50 && c.position.character != 8) {
      EXPECT_EQ(back.line, c.position.line) << c.name;
      EXPECT_EQ(back.character, c.position.character) << c.name;
    }
  }
}

TEST(LspDocuments, IncrementalEditsApplyInOrder) {
  tolvane::lsp::TDocuments documents;
  documents.Open("file:///a.pas", {"unit A;\r\ninterface\r\nuses \xC3\xA9t\xC3\xA9;\r\nend.", 1, "pascal"});
  // After "é" (one unit) on line 2: insert, then replace across the line break.
  documents.Edit("file:///a.pas", {2, 6}, {2, 6}, ", SysUtils", 2);
  documents.Edit("file:///a.pas", {1, 9}, {2, 0}, "\nuses ", 3);
  EXPECT_EQ(documents.Find("file:///a.pas")->text,
            "unit A;\r\ninterface\nuses uses \xC3\xA9, SysUtilst\xC3\xA9;\r\nend.");
  EXPECT_EQ(documents.Find("file:///a.pas")->version, 3);
  EXPECT_THROW(documents.Edit("file:///a.pas", {1, 2}, {0, 1}, "", 4), std::exception);
  EXPECT_THROW(documents.Edit("file:///b.pas", {0, 0}, {0, 0}, "", 1), std::exception);
  documents.Close("file:///a.pas");
  EXPECT_EQ(documents.Find("file:///a.pas"), nullptr);
}

TEST(LspDocuments, EveryLineIsFoundWhateverBreaksComeBeforeIt) {
  // Lines ended by LF, CR LF and lone CR in an irregular order, some empty: the start of
  // every line, and the end of one past its length, found as a byte-by-byte reading finds them.
  std::string text;
  std::vector<std::size_t> lineStarts = {0};
  const char* const breaks[] = {"\n", "\r\n", "\r"};
  for (int line = 0; line < 3000; ++line) {
    const std::string content(static_cast<std::size_t>(line * 7 % 5), 'x');
    const char* lineBreak = breaks[(line * line + line / 3) % 3];
    // A lone CR with an empty line after it would join that line's LF into one break.
    if (content.empty() && !text.empty() && text.back() == '\r') lineBreak = "\r";
    text += content;
    text += lineBreak;
    lineStarts.push_back(text.size());
  }
  for (std::size_t line = 0; line < lineStarts.size(); ++line) {
    ASSERT_EQ(OffsetAt(text, {line, 0}), lineStarts[line]) << "line " << line;
    const std::size_t lineEnd = line + 1 < lineStarts.size() ? text.find_first_of("\r\n", lineStarts[line]) : text.size();
    ASSERT_EQ(OffsetAt(text, {line, 1000}), lineEnd) << "line " << line;
  }
}

} // namespace
