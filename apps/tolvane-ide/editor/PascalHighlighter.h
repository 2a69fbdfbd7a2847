#pragma once

#include "pascal/uPasParser.h"

#include <QTextCharFormat>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QTextBlock;

namespace ide {

class BufferMirror;

// Colours Pascal source with the project's scanner: keywords, comments, compiler
// directives, strings and numbers.
//
// Only the state of the scanner at each line's start is kept for the whole text (whether
// the line starts inside a comment, and inside a directive): one pass of the scanner makes
// it when the text is shown. A change rescans from its first line on until a line starts
// in the state it had before, which for most keystrokes is the next line. Colours are made
// for a line only when it is about to be painted, and are kept with its block together
// with the start state they were made for, so that a block is coloured again only when its
// text or its start state changed.
class PascalHighlighter {
public:
  enum class Colour : std::uint8_t { Plain, Keyword, Comment, Directive, String, Number };
  static constexpr int kColourCount = 6;

  // A piece of a line, in bytes of the line.
  struct Span {
    std::int32_t Start;
    std::int32_t Length;
    Colour Kind;
    friend bool operator==(const Span&, const Span&) = default;
  };

  explicit PascalHighlighter(BufferMirror& mirror);

  // After BufferMirror::LinesChanged.
  void LinesChanged(int first, int last, int lineDelta);
  // Gives the block its colours unless it has them already; true when it had to.
  bool ColourBlock(QTextBlock block);
  // The same for count blocks from first, as the editor is about to paint them.
  void ColourBlocks(QTextBlock first, int count);

  // The coloured pieces of a line, from the state kept for its start.
  std::vector<Span> LineSpans(int line) const;
  // The kept start states, and those that one pass over the whole text gives now.
  const std::vector<std::uint8_t>& StartStates() const { return FStates; }
  std::vector<std::uint8_t> ScanAllStates() const;

  const QTextCharFormat& Format(Colour colour) const { return FFormats[static_cast<int>(colour)]; }

private:
  std::uint8_t ScanLine(pascal::TPasParser& parser, int line, std::uint8_t state, std::vector<Span>* spans) const;

  BufferMirror& FMirror;
  std::vector<std::uint8_t> FStates; // one a line
  std::array<QTextCharFormat, kColourCount> FFormats;
};

} // namespace ide
