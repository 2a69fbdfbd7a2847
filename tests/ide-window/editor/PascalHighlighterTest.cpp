/*
 * Checks which parts of a Pascal line get a colour, and that what is known about the start of each
 * line stays right while the text changes. Text goes from a host document through a mirror into a
 * Qt document, and the mirror's line changes are passed on to the highlighter. Table rows compare
 * the spans of single lines, one test reads the formats laid on a Qt block, and the last compares
 * kept states with a full scan after random edits.
 */
#include "editor/PascalHighlighter.h"
#include "editor/BufferMirror.h"
#include "host/TextDocument.h"
#include "host/UndoableWriter.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using ide::PascalHighlighter;
using Colour = PascalHighlighter::Colour;
using Span = PascalHighlighter::Span;

// The members depend on each other in the order declared. Destruction runs backwards, so the
// highlighter goes before the mirror it was built on, and the mirror before both documents.
struct Shown {
  explicit Shown(const std::string& text) {
    document.LoadFromBytes(text);
    mirror = std::make_unique<ide::BufferMirror>(document, &shown);
    highlighter = std::make_unique<PascalHighlighter>(*mirror);
    // Connected only after the text is loaded, so the highlighter's constructor has to take in the
    // first text by itself; this path carries later edits. Without it the kept states would not
    // follow the document.
    QObject::connect(mirror.get(), &ide::BufferMirror::LinesChanged,
                     [this](int first, int last, int delta) { highlighter->LinesChanged(first, last, delta); });
  }
  host::TextDocument document;
  QTextDocument shown;
  std::unique_ptr<ide::BufferMirror> mirror;
  std::unique_ptr<PascalHighlighter> highlighter;
};

// Text is a whole document, since a comment or directive opened on an earlier line decides how
// Line begins. Expected holds start, length and colour, with starts counted from the beginning of
// that line.
struct SpansCase {
  const char* Name;
  std::string Text;
  int Line; // 0-based
  std::vector<Span> Expected;
};

class LineSpans : public testing::TestWithParam<SpansCase> {};

TEST_P(LineSpans, ColoursWhatTheScannerReads) {
  const Shown shown(GetParam().Text);
  EXPECT_EQ(shown.highlighter->LineSpans(GetParam().Line), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    PascalHighlighter, LineSpans,
    testing::Values(
        SpansCase{
            "KeywordsAndStrings",
            "begin X := 'a''b'; end",
            0,
            {{0, 5, Colour::Keyword}, {11, 3, Colour::String}, {14, 3, Colour::String}, {19, 3, Colour::Keyword}}},
        SpansCase{"NumbersAndCharCodes",
                  "X := $FF + 12 + 3.5e2 + #13#10",
                  0,
                  {{5, 3, Colour::Number},
                   {11, 2, Colour::Number},
                   {16, 5, Colour::Number},
                   {24, 3, Colour::String},
                   {27, 3, Colour::String}}},
        SpansCase{"DirectivesAndComments",
                  "{$IFDEF X} (*$I+*) { c } (* d *) // e",
                  0,
                  {{0, 10, Colour::Directive},
                   {11, 7, Colour::Directive},
                   {19, 5, Colour::Comment},
                   {25, 7, Colour::Comment},
                   {33, 4, Colour::Comment}}},
        SpansCase{"NamesThatAreAlsoKeywordsStayPlain", "Name := Index + Read; Int64", 0, {}},
        SpansCase{"ALineInsideAComment", "x { open\r\n  still\r\n} y", 1, {{0, 7, Colour::Comment}}},
        SpansCase{
            "TheLineThatClosesIt", "x (* open\r\n*) begin", 1, {{0, 2, Colour::Comment}, {3, 5, Colour::Keyword}}},
        SpansCase{
            "ADirectiveOverLines", "{$IFDEF\r\n  X} end", 1, {{0, 4, Colour::Directive}, {5, 3, Colour::Keyword}}},
        SpansCase{"AnOpenStringEndsAtTheLine", "s := 'open\r\nend", 1, {{0, 3, Colour::Keyword}}},
        SpansCase{"ALineCommentEndsAtTheLine", "// begin\r\nbegin", 1, {{0, 5, Colour::Keyword}}}),
    [](const testing::TestParamInfo<SpansCase>& info) { return std::string(info.param.Name); });

TEST(PascalHighlighter, ColoursABlockInItsCharactersAndOnlyOnceForItsState) {
  Shown shown("x := '\xC3\xA9t\xC3\xA9'; begin");
  QTextBlock block = shown.shown.firstBlock();
  shown.highlighter->ColourBlock(block);
  const QList<QTextLayout::FormatRange> formats = block.layout()->formats();
  ASSERT_EQ(formats.size(), 2);
  // Positions count characters, not bytes: each accented letter takes two bytes, so in bytes the
  // string would be 7 long and begin would start at 14 instead of 12.
  EXPECT_EQ(formats[0].start, 5); // the string, three characters between its quotes
  EXPECT_EQ(formats[0].length, 5);
  EXPECT_EQ(formats[0].format, shown.highlighter->Format(Colour::String));
  EXPECT_EQ(formats[1].start, 12);
  EXPECT_EQ(formats[1].length, 5);
  // Coloured once, a block keeps its colours: a second call changes nothing.
  block.layout()->clearFormats();
  // With the formats cleared first, a second colouring would show; had they been left, it would
  // give the same formats and go unnoticed.
  shown.highlighter->ColourBlock(block);
  EXPECT_TRUE(block.layout()->formats().isEmpty());
}

// The states kept through edits are those a fresh pass gives, whatever the edits open or
// close: comments of each kind, directives, strings, lines added and taken away.
TEST(PascalHighlighter, KeptStartStatesMatchAFreshScanAfterRandomEdits) {
  // The fixed seed repeats the same text and edits on each run, so the edit number in a failure
  // message can be reproduced.
  std::mt19937 random(7);
  const std::vector<std::string> pieces = {"{", "}",    "(*",     "*)", "{$I ", "//",
                                           "'", "\r\n", "begin ", "x",  " ",    "\r\n\r\n"};
  std::string text;
  for (int i = 0; i < 300; ++i)
    text += pieces[random() % pieces.size()];
  Shown shown(text);
  for (int edit = 0; edit < 400; ++edit) {
    const auto length = shown.document.Length();
    // The extra 1 lets an edit fall at the very end of the text. Positions are arbitrary, so an
    // edit can also split a CR LF pair or a comment sign.
    const auto at = static_cast<std::int32_t>(random() % (length + 1));
    {
      // The inner block destroys the writer before the states are compared.
      const auto writer = shown.document.CreateUndoableWriter();
      writer->CopyTo(at);
      // A deletion covers 0 to 7 bytes, so it may remove nothing or reach beyond the end of the
      // text.
      if (random() % 2 == 0)
        writer->DeleteTo(at + static_cast<std::int32_t>(random() % 8));
      else
        writer->Insert(pieces[random() % pieces.size()]);
    }
    ASSERT_EQ(shown.highlighter->StartStates(), shown.highlighter->ScanAllStates()) << "after edit " << edit;
    // Runs after edits 49, 99 and so on up to 399, so the states are also tested against changes
    // that come from Undo.
    if (edit % 50 == 49) {
      shown.document.Undo();
      ASSERT_EQ(shown.highlighter->StartStates(), shown.highlighter->ScanAllStates()) << "after an undo";
    }
  }
}

} // namespace
