#include "host/UnitHeading.h"

#include "pascal/PascalNames.h"
#include "pascal/uPasParser.h"
#include "pascal/uUsesParser.h"
#include "rtl/Paths.h"

namespace host {
namespace {

using pascal::TPasParser;

// A token spelled as a word: an identifier, or a keyword of the scanner's own such as
// `name` or `index`, which may still be the part of a unit name.
bool IsWordToken(const pascal::TPasToken& token) {
  if (token.Length() == 0) return false;
  for (const char c : token.TokenText()) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!letter && !(c >= '0' && c <= '9')) return false;
  }
  const char first = token.TokenText()[0];
  return !(first >= '0' && first <= '9');
}

} // namespace

std::optional<TextSpan> LocateUnitHeadingName(const std::string& text) {
  const pascal::TSourceHeading heading = pascal::SourceHeadingOf(text);
  if (heading.kind != pascal::TSourceKind::Unit) return std::nullopt;
  TPasParser parser;
  parser.SetText(text);
  parser.ScanAt(heading.keywordEnd);
  if (parser.IsFiller()) parser.ScanNextSignificant();
  if (!IsWordToken(parser.Token())) return std::nullopt;
  const std::int32_t start = parser.Token().Position();
  std::int32_t end = parser.Token().End();
  // Alpha.Beta.Gamma: each dot must be followed by a further part, else the name ends.
  for (;;) {
    parser.ScanNextSignificant();
    if (parser.Token().Kind() != pascal::tkDot) break;
    parser.ScanNextSignificant();
    if (!IsWordToken(parser.Token())) break;
    end = parser.Token().End();
  }
  return TextSpan{start, end - start};
}

std::string UnitNameOfFile(pascal::TDialect dialect, const std::string& fileName) {
  std::string name = rtl::ExtractFileName(fileName);
  if (const std::string extension = rtl::ExtractFileExt(name); !extension.empty())
    name.resize(name.size() - extension.size());
  return pascal::IsUnitName(dialect, name) ? name : std::string();
}

} // namespace host
