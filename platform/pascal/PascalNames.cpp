/*
 * Answers questions about Pascal names and compiler directives straight from the text. Name checks
 * combine a table of reserved words with the scanner's own reading of a word, since the two
 * differ. Directive queries run TPasParser over the text from offset 0 and read the letters of its
 * comment tokens; for conditionals, the roles feed a stack of open blocks. No condition is
 * evaluated, and nothing is kept between calls, so each query scans again.
 */
#include "pascal/PascalNames.h"

#include "pascal/uPasParser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace pascal {
namespace {

constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string Upper(std::string_view word) {
  std::string upper(word);
  // toupper is undefined for negative values, hence the cast for bytes from 0x80 up.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// The reserved words of Delphi and of Free Pascal's Delphi and ObjFPC modes, sorted.
constexpr std::array<std::string_view, 66> kReservedWords = {
    "AND",       "ARRAY",          "AS",         "ASM",          "BEGIN",      "CASE",     "CLASS",
    "CONST",     "CONSTRUCTOR",    "DESTRUCTOR", "DISPINTERFACE", "DIV",       "DO",       "DOWNTO",
    "ELSE",      "END",            "EXCEPT",     "EXPORTS",      "FILE",       "FINALIZATION", "FINALLY",
    "FOR",       "FUNCTION",       "GOTO",       "IF",           "IMPLEMENTATION", "IN",   "INHERITED",
    "INITIALIZATION", "INLINE",    "INTERFACE",  "IS",           "LABEL",      "LIBRARY",  "MOD",
    "NIL",       "NOT",            "OBJECT",     "OF",           "OPERATOR",   "OR",       "OUT",
    "PACKED",    "PROCEDURE",      "PROGRAM",    "PROPERTY",     "RAISE",      "RECORD",   "REPEAT",
    "RESOURCESTRING", "SET",       "SHL",        "SHR",          "STRING",     "THEN",     "THREADVAR",
    "TO",        "TRY",            "TYPE",       "UNIT",         "UNTIL",      "USES",     "VAR",
    "WHILE",     "WITH",           "XOR"};

// Asks for strictly ascending order, so a word entered twice fails the build just as a misplaced
// one does. Entries must be upper case, because lookups are.
constexpr bool IsSorted() {
  for (std::size_t i = 1; i < kReservedWords.size(); ++i)
    if (!(kReservedWords[i - 1] < kReservedWords[i])) return false;
  return true;
}
static_assert(IsSorted(), "the reserved words are looked up by binary search");

bool IsIdentifier(std::string_view word) {
  if (word.empty() || !(std::isalpha(static_cast<unsigned char>(word[0])) || word[0] == '_')) return false;
  for (char c : word)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return !IsReservedWord(word);
}

} // namespace

// Only a to z are folded; bytes from 0x80 up must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

bool IsReservedWord(std::string_view word) {
  return std::binary_search(kReservedWords.begin(), kReservedWords.end(), Upper(word));
}

bool IsUnitName(TDialect dialect, std::string_view name) {
  if (dialect.dottedUnitNames) {
    for (std::size_t start = 0;;) {
      const std::size_t dot = name.find('.', start);
      // Without a further dot, dot - start is a huge count that substr clips to the end.
      // System.SysUtils is tested as characters 0 to 5, then from 7 on; a leading, trailing or
      // doubled dot yields an empty part, which is refused.
      if (!IsIdentifier(name.substr(start, dot - start))) return false;
      if (dot == std::string_view::npos) return true;
      start = dot + 1;
    }
  }
  return IsIdentifier(name);
}

TConditionalRole ConditionalRole(std::string_view comment) {
  // rfind from 0 only tests how the text starts. The letters begin at this offset: for {$IFDEF X}
  // it is 2 and end becomes 7, giving IFDEF.
  std::size_t at = comment.rfind("{$", 0) == 0 ? 2 : comment.rfind("(*$", 0) == 0 ? 3 : std::string_view::npos;
  if (at == std::string_view::npos) return TConditionalRole::None;
  std::size_t end = at;
  while (end < comment.size() && std::isalpha(static_cast<unsigned char>(comment[end]))) ++end;
  // No name of the conditionals is longer than six letters; the others are not made upper case.
  if (end - at > 6) return TConditionalRole::None;
  char letters[6];
  for (std::size_t i = at; i < end; ++i)
    letters[i - at] = static_cast<char>(std::toupper(static_cast<unsigned char>(comment[i])));
  const std::string_view name(letters, end - at);
  if (name == "IF" || name == "IFDEF" || name == "IFNDEF" || name == "IFOPT" || name == "IFC")
    return TConditionalRole::Opens;
  if (name == "ELSE" || name == "ELSEIF" || name == "ELSEC" || name == "ELIFC") return TConditionalRole::Continues;
  if (name == "ENDIF" || name == "IFEND" || name == "ENDC") return TConditionalRole::Closes;
  return TConditionalRole::None;
}

std::string IncludedFileName(std::string_view comment) {
  const bool brace = comment.starts_with("{$");
  if (!brace && !comment.starts_with("(*$")) return {};
  comment.remove_prefix(brace ? 2 : 3);
  // A comment left open runs to the end of the text.
  if (const std::string_view close = brace ? "}" : "*)"; comment.ends_with(close)) comment.remove_suffix(close.size());
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  const auto nameEnd =
      static_cast<std::size_t>(std::find_if_not(comment.begin(), comment.end(), letter) - comment.begin());
  const std::string name = Upper(comment.substr(0, nameEnd));
  // The blank after the name tells an include from the switch: in {$I+} a plus sign follows the
  // letter, and in {$I} nothing does.
  if ((name != "I" && name != "INCLUDE") || nameEnd == comment.size() || !blank(comment[nameEnd])) return {};
  std::string_view file = comment.substr(nameEnd);
  while (!file.empty() && blank(file.front())) file.remove_prefix(1);
  // For 'A b.inc' the closing quote is at 8, so 7 characters are taken from 1. Without a closing
  // quote the count is huge and substr takes the rest.
  if (file.starts_with('\'')) file = file.substr(1, file.find('\'', 1) - 1);
  else file = file.substr(0, static_cast<std::size_t>(std::find_if(file.begin(), file.end(), blank) - file.begin()));
  if (file.starts_with('%')) return {};
  return std::string(file);
}

// Lists the directives of all conditional branches, compiled or not, and keeps repeated names.
std::vector<std::string> IncludedFileNames(const std::string& text) {
  std::vector<std::string> files;
  TPasParser parser;
  parser.SetText(text);
  for (parser.ScanAt(0); parser.Token().Kind() != tkEndOfText; parser.ScanNext()) {
    const TPasToken& token = parser.Token();
    if (token.Kind() != tkBraceComment && token.Kind() != tkParenStarComment) continue;
    std::string file = IncludedFileName(std::string_view(text).substr(static_cast<std::size_t>(token.Position()),
                                                                      static_cast<std::size_t>(token.Length())));
    if (!file.empty()) files.push_back(std::move(file));
  }
  return files;
}

namespace {

// The scan stops at the first token that starts at or after position. A directive starting exactly
// there is not counted, so the start of an {$ELSE} still belongs to the branch before it, while a
// position inside a directive's text already counts as after it.
TOpenConditionalBlocks OpenBlocksAt(const std::string& text, std::int32_t position) {
  TOpenConditionalBlocks open;
  TPasParser parser;
  parser.SetText(text);
  for (parser.ScanAt(0); parser.Token().Kind() != tkEndOfText && parser.Token().Position() < position;
       parser.ScanNext()) {
    const TTokenKind kind = parser.Token().Kind();
    if (kind != tkBraceComment && kind != tkParenStarComment) continue;
    const TPasToken& token = parser.Token();
    open.Take(ConditionalRole(std::string_view(text).substr(static_cast<std::size_t>(token.Position()),
                                                            static_cast<std::size_t>(token.Length()))),
              token.Position());
  }
  return open;
}

} // namespace

// With {$IFDEF} at 10 and {$ELSE} at 40 the top entry goes from {10, 10} to {10, 40}; {$ENDIF}
// removes it, and the enclosing block is innermost again with its own branch. A continuing or
// closing directive with nothing open is ignored.
void TOpenConditionalBlocks::Take(TConditionalRole role, std::int32_t position) {
  switch (role) {
  case TConditionalRole::Opens:
    FOpen.push_back({position, position});
    break;
  case TConditionalRole::Continues:
    if (!FOpen.empty()) FOpen.back().branch = position;
    break;
  case TConditionalRole::Closes:
    if (!FOpen.empty()) FOpen.pop_back();
    break;
  default:
    break;
  }
}

std::int32_t ConditionalBlockAt(const std::string& text, std::int32_t position) {
  const TOpenConditionalBlocks open = OpenBlocksAt(text, position);
  // Innermost needs a non-empty stack, so Empty is asked first.
  return open.Empty() ? -1 : open.Innermost().opening;
}

std::int32_t ConditionalBranchAt(const std::string& text, std::int32_t position) {
  const TOpenConditionalBlocks open = OpenBlocksAt(text, position);
  return open.Empty() ? -1 : open.Innermost().branch;
}

bool IsNameToken(const TPasToken& token) {
  if (token.Kind() == tkIdentifier) return true;
  return IsWordKind(token.Kind()) && !IsReservedWord(token.TokenText());
}

bool ScansAsIdentifier(std::string_view word) {
  const std::string text(word);
  TPasParser parser;
  parser.SetText(text);
  parser.ScanAt(0);
  // The length must match too: in a text with a blank or a dot, the first token can be an
  // identifier yet cover only part of it.
  return parser.Token().Kind() == tkIdentifier && parser.Token().Length() == static_cast<std::int32_t>(text.size());
}

std::string WhyNotAUnitName(TDialect dialect, const std::string& name) {
  if (name.empty()) return "it is empty";
  // Tested before IsUnitName, which would refuse the word as well, but with the general rule as
  // the message.
  if (IsReservedWord(name)) return "'" + name + "' is a reserved word";
  if (!IsUnitName(dialect, name)) return dialect.UnitNameRule();
  // The scanner reads words such as index or name as keywords of their own: a uses list
  // that held one could not be read again, and the next addition would repeat it.
  for (std::size_t start = 0;;) {
    // Alpha.Index passes the tests above; here Alpha is accepted and the message names Index. In a
    // plain dialect no dotted name gets this far, so the loop runs once.
    const std::size_t dot = name.find('.', start);
    const std::string part = name.substr(start, dot - start);
    if (!ScansAsIdentifier(part)) return "'" + part + "' is read as a keyword of its own in a uses list";
    if (dot == std::string::npos) return {};
    start = dot + 1;
  }
}

} // namespace pascal
