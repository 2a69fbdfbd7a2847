/*
 * Works in two stages: a scan keeps one state byte for each line's start in FStates, and a later
 * scan of single lines turns them into spans and block formats. ScanLine serves both, with a null
 * span list when only states are wanted. After a change to the text, LinesChanged has to run
 * before blocks are coloured, since LineSpans and ColourBlock look up FStates by line number.
 * ColourBlock leaves the state it used in the block, which tells the next call whether there is
 * work to do.
 */
#include "editor/PascalHighlighter.h"

#include "editor/BufferMirror.h"

#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

namespace ide {
namespace {

using pascal::TTokenKind;

// A line's start state: the scanner's comment state, and whether that comment is a
// compiler directive.
constexpr std::uint8_t kDirectiveBit = 4;
constexpr std::uint8_t kStartOfText = pascal::csNone;

// A comment state of 1 inside a directive packs to 1 | 4 = 5. ScanLine unpacks it with & 3 and the
// directive bit, so comment states must stay within 0 to 3.
std::uint8_t StateOf(pascal::TCommentState comment, bool directive) {
  return static_cast<std::uint8_t>(comment | (directive ? kDirectiveBit : 0));
}

// The keywords that Pascal code also uses as names (a property's read and write, a
// variable Name or Index, the types Int64 and LongWord) stay plain: as a keyword they would
// colour every such name.
constexpr std::array<bool, pascal::kTokenKindCount> MakeKeywordColoured() {
  std::array<bool, pascal::kTokenKindCount> t{};
#define KEYWORD(Name, Spelling) t[pascal::Name] = true;
#include "pascal/TokenKinds.def"
  // Has to follow the include, which would set these entries back to true.
  for (TTokenKind kind :
       {pascal::tkName,     pascal::tkIndex,      pascal::tkRead,      pascal::tkWrite,     pascal::tkMessage,
        pascal::tkDefault,  pascal::tkStored,     pascal::tkReadOnly,  pascal::tkWriteOnly, pascal::tkInt64,
        pascal::tkLongWord, pascal::tkImplements, pascal::tkNoDefault, pascal::tkDispId,    pascal::tkResident,
        pascal::tkNear,     pascal::tkFar,        pascal::tkPascal,    pascal::tkRegister,  pascal::tkExport,
        pascal::tkAbsolute, pascal::tkAutomated})
    t[kind] = false;
  return t;
}

constexpr auto kKeywordColoured = MakeKeywordColoured();

bool IsComment(TTokenKind kind) {
  return kind == pascal::tkBraceComment || kind == pascal::tkParenStarComment || kind == pascal::tkLineComment;
}

PascalHighlighter::Colour ColourOf(TTokenKind kind, bool directive) {
  using Colour = PascalHighlighter::Colour;
  switch (kind) {
  case pascal::tkBraceComment:
  case pascal::tkParenStarComment:
    return directive ? Colour::Directive : Colour::Comment;
  case pascal::tkLineComment:
    return Colour::Comment;
  case pascal::tkStringLiteral:
  case pascal::tkUnterminatedString:
  case pascal::tkCharCode:
    return Colour::String;
  case pascal::tkDecimalNumber:
  case pascal::tkRealNumber:
  case pascal::tkHexNumber:
    return Colour::Number;
  default:
    // The bound is tested first, so a kind past the table's end comes out plain.
    return kind < pascal::kTokenKindCount && kKeywordColoured[kind] ? Colour::Keyword : Colour::Plain;
  }
}

QTextCharFormat Coloured(const QColor& colour, bool bold = false, bool italic = false) {
  QTextCharFormat format;
  format.setForeground(colour);
  if (bold)
    format.setFontWeight(QFont::Bold);
  if (italic)
    format.setFontItalic(true);
  return format;
}

} // namespace

PascalHighlighter::PascalHighlighter(BufferMirror& mirror) : FMirror(mirror) {
  FFormats[static_cast<int>(Colour::Keyword)] = Coloured(QColor(0x00, 0x00, 0x80), true);
  FFormats[static_cast<int>(Colour::Comment)] = Coloured(QColor(0x00, 0x80, 0x00), false, true);
  FFormats[static_cast<int>(Colour::Directive)] = Coloured(QColor(0x00, 0x80, 0x80));
  FFormats[static_cast<int>(Colour::String)] = Coloured(QColor(0xA0, 0x00, 0x00));
  FFormats[static_cast<int>(Colour::Number)] = Coloured(QColor(0x80, 0x00, 0x80));
  // Scans the whole text at once, so the mirror must already have its document.
  FStates = ScanAllStates();
}

// Scans one line from its start state and gives the state at the next line's start. The
// scan stops once it has read past the CR of the line's break: the tokens never reach
// further (a line end, a comment's line end and an open string each end there).
std::uint8_t PascalHighlighter::ScanLine(pascal::TPasParser& parser, int line, std::uint8_t state,
                                         std::vector<Span>* spans) const {
  const std::string& text = FMirror.Document().Text();
  const std::int32_t lineStart = FMirror.LineStart(line);
  const std::int32_t lineEnd = lineStart + FMirror.LineLength(line);
  auto comment = static_cast<pascal::TCommentState>(state & 3);
  bool directive = (state & kDirectiveBit) != 0;
  // Set before ScanAt, as the loop takes its first token straight from that call.
  parser.SetCommentState(comment);
  parser.ScanAt(lineStart);
  for (;;) {
    const pascal::TPasToken& token = parser.Token();
    const TTokenKind kind = token.Kind();
    if (kind == pascal::tkEndOfText)
      break;
    // Here comment is still the state before this token: csNone means the comment opens here and
    // its first bytes decide. A comment carried over from an earlier line keeps the directive bit
    // it came with.
    if (IsComment(kind) && comment == pascal::csNone) {
      const char* at = text.data() + token.Position();
      directive = (at[0] == '{' && at[1] == '$') || (at[0] == '(' && at[1] == '*' && at[2] == '$');
    }
    // Tokens are clipped to the line: with a line of bytes 100 to 120, a token from 110 to 125
    // gives Start 10, Length 10.
    if (spans != nullptr && token.Position() < lineEnd) {
      const Colour colour = ColourOf(kind, directive);
      if (colour != Colour::Plain)
        spans->push_back({token.Position() - lineStart, std::min(token.End(), lineEnd) - token.Position(), colour});
    }
    // Updated only after the span is made: the last token of a directive still needs the flag that
    // is cleared here.
    comment = parser.CommentState();
    if (comment == pascal::csNone)
      directive = false;
    if (parser.RunPosition() > lineEnd)
      break;
    parser.ScanNext();
  }
  return StateOf(parser.CommentState(), directive && parser.CommentState() != pascal::csNone);
}

std::vector<std::uint8_t> PascalHighlighter::ScanAllStates() const {
  const host::TextDocument& document = FMirror.Document();
  const int lines = document.LineCount();
  std::vector<std::uint8_t> states(static_cast<std::size_t>(lines));
  pascal::TPasParser parser;
  parser.SetText(document.Text());
  std::uint8_t state = kStartOfText;
  for (int line = 0; line < lines; ++line) {
    states[static_cast<std::size_t>(line)] = state;
    // The last line has no following line to give a state to, so it is not scanned.
    if (line + 1 < lines)
      state = ScanLine(parser, line, state, nullptr);
  }
  return states;
}

void PascalHighlighter::LinesChanged(int first, int last, int lineDelta) {
  const int lines = FMirror.Document().LineCount();
  // When the kept states cannot be matched to the new line count, everything is scanned again.
  if (first < 0 || first >= static_cast<int>(FStates.size()) || static_cast<int>(FStates.size()) + lineDelta != lines) {
    FStates = ScanAllStates();
    return;
  }
  // The state at first depends only on the text before it and stays. Entries after it shift to
  // their new line numbers: with first 3 and lineDelta 2, the old entry 4 becomes entry 6, and 4
  // and 5 are placeholders until the loop below fills them.
  const auto at = FStates.begin() + first + 1;
  if (lineDelta > 0)
    FStates.insert(at, static_cast<std::size_t>(lineDelta), kStartOfText);
  else if (lineDelta < 0)
    FStates.erase(at, at + std::min<std::ptrdiff_t>(-lineDelta, FStates.end() - at));
  pascal::TPasParser parser;
  parser.SetText(FMirror.Document().Text());
  for (int line = first; line + 1 < lines; ++line) {
    const std::uint8_t next = ScanLine(parser, line, FStates[static_cast<std::size_t>(line)], nullptr);
    // Up to last a match proves nothing, as those lines changed or hold placeholders. From there
    // on, an equal state means the unchanged lines below would scan as before. An opened brace
    // thus carries on down to where the states agree again.
    if (line >= last && FStates[static_cast<std::size_t>(line) + 1] == next)
      break;
    FStates[static_cast<std::size_t>(line) + 1] = next;
  }
}

std::vector<PascalHighlighter::Span> PascalHighlighter::LineSpans(int line) const {
  std::vector<Span> spans;
  if (line < 0 || line >= static_cast<int>(FStates.size()))
    return spans;
  pascal::TPasParser parser;
  parser.SetText(FMirror.Document().Text());
  ScanLine(parser, line, FStates[static_cast<std::size_t>(line)], &spans);
  return spans;
}

void PascalHighlighter::ColourBlocks(QTextBlock first, int count) {
  bool coloured = false;
  // The call stands left of the || so that it runs for each block, even after one was coloured.
  for (int i = 0; i < count && first.isValid(); ++i, first = first.next())
    coloured = ColourBlock(first) || coloured;
  if (coloured)
    FMirror.TakeFormatChanges();
}

bool PascalHighlighter::ColourBlock(QTextBlock block) {
  const int line = block.blockNumber();
  if (!block.isValid() || line >= static_cast<int>(FStates.size()))
    return false;
  const std::uint8_t state = FStates[static_cast<std::size_t>(line)];
  // A new block's user state is -1, which no packed state equals. Only the state is compared, so a
  // block whose text changed must have its user state reset to be coloured again.
  if (block.userState() == state)
    return false;
  const std::vector<Span> spans = LineSpans(line);
  QList<QTextLayout::FormatRange> ranges;
  ranges.reserve(static_cast<qsizetype>(spans.size()));
  // A line of ASCII has a QChar for each byte; any other maps its bytes to its QChars.
  const bool oneByteChars = FMirror.LineLength(line) == block.length() - 1;
  std::vector<int> byteToChar;
  if (!oneByteChars && !spans.empty()) {
    std::vector<std::int32_t> charToByte;
    FMirror.Codec().DecodeLine(std::string_view(FMirror.Document().Text().data() + FMirror.LineStart(line),
                                                static_cast<std::size_t>(FMirror.LineLength(line))),
                               &charToByte);
    // The extra entry lets a span that ends at the line's end find its QChar.
    byteToChar.assign(static_cast<std::size_t>(FMirror.LineLength(line)) + 1, 0);
    // Runs backwards so that the first QChar of a surrogate pair wins. For an ASCII letter and a
    // four-byte character, charToByte is 0, 1, 1, 5: byte 1 gets 2, then 1, and the span of bytes
    // 1 to 5 becomes QChars 1 to 3.
    for (std::size_t c = charToByte.size(); c-- > 0;)
      byteToChar[static_cast<std::size_t>(charToByte[c])] = static_cast<int>(c);
    // Bytes inside a character take the QChar of the character they belong to.
    for (std::size_t b = 1; b < byteToChar.size(); ++b)
      if (byteToChar[b] == 0)
        byteToChar[b] = byteToChar[b - 1];
  }
  for (const Span& span : spans) {
    QTextLayout::FormatRange range;
    const int start = oneByteChars ? span.Start : byteToChar[static_cast<std::size_t>(span.Start)];
    const int end =
        oneByteChars ? span.Start + span.Length : byteToChar[static_cast<std::size_t>(span.Start + span.Length)];
    range.start = start;
    range.length = end - start;
    range.format = Format(span.Kind);
    ranges.push_back(range);
  }
  block.layout()->setFormats(ranges);
  // Stored even when there are no spans, so a plain line is not scanned at each paint.
  block.setUserState(state);
  return true;
}

} // namespace ide
