#include "usesedit/UsesEntryRemoval.h"

#include "scanner/uPasParser.h"
#include "scanner/uUsesParser.h"

namespace vantor::inline VANTOR_BUILD_NS {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Whether a comma token stands in [from, to).
bool HasComma(const std::string& text, std::int32_t from, std::int32_t to) {
  TPasParser parser;
  parser.SetText(text);
  for (parser.ScanAt(from); parser.Token().Position() < to; parser.ScanNext()) {
    if (parser.Token().Kind() == tkComma) return true;
    if (parser.Token().Kind() == tkEndOfText) break;
  }
  return false;
}

// The start of the last "uses" keyword before position, or -1.
std::int32_t ClauseStart(const std::string& text, std::int32_t position) {
  TPasParser parser;
  parser.SetText(text);
  std::int32_t start = -1;
  for (parser.AdvanceTo(tkUses); parser.Token().Kind() == tkUses && parser.Token().Position() < position;
       parser.AdvanceTo(tkUses))
    start = parser.Token().Position();
  return start;
}

// The last comma between the clause's keyword and the entry, or -1.
std::int32_t CommaBefore(const std::string& text, std::int32_t usesStart, std::int32_t entryPosition) {
  TPasParser parser;
  parser.SetText(text);
  std::int32_t comma = -1;
  for (parser.ScanAt(usesStart); parser.Token().Position() < entryPosition; parser.ScanNextSignificant()) {
    if (parser.Token().Kind() == tkComma) comma = parser.Token().Position();
    if (parser.Token().Kind() == tkEndOfText) break;
  }
  return comma;
}

// The clause from its keyword to its semicolon, widened to whole lines when it has its
// lines to itself, so that no empty line is left where it stood.
TextSpan WholeClause(const std::string& text, std::int32_t usesStart, std::int32_t semicolon) {
  TextSpan span{usesStart, semicolon + 1};
  std::int32_t lineStart = usesStart;
  while (lineStart > 0 && IsBlank(text[lineStart - 1])) --lineStart;
  const bool startsLine = lineStart == 0 || text[lineStart - 1] == '\n';
  std::int32_t lineEnd = span.end;
  const auto size = static_cast<std::int32_t>(text.size());
  while (lineEnd < size && IsBlank(text[lineEnd])) ++lineEnd;
  const bool endsLine = lineEnd + 1 < size && text[lineEnd] == '\r' && text[lineEnd + 1] == '\n';
  if (startsLine && endsLine) span = {lineStart, lineEnd + 2};
  return span;
}

} // namespace

TextSpan UsesEntryRemoval(const std::string& text, std::int32_t entryPosition) {
  std::int32_t entryEnd = entryPosition;
  LocateUsesEntryEnd(text, entryPosition, entryEnd);
  if (HasComma(text, entryPosition, entryEnd)) return {entryPosition, entryEnd};

  const std::int32_t usesStart = ClauseStart(text, entryPosition);
  if (usesStart < 0) return {entryPosition, entryEnd};
  const std::int32_t comma = CommaBefore(text, usesStart, entryPosition);
  if (comma >= 0) return {comma, entryEnd};

  std::int32_t semicolon = usesStart;
  if (!LocateUsesListEnd(semicolon, text, false)) return {entryPosition, entryEnd};
  return WholeClause(text, usesStart, semicolon);
}

} // namespace vantor::inline VANTOR_BUILD_NS
