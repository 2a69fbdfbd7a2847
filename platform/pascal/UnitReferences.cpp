#include "pascal/UnitReferences.h"

#include "pascal/PascalNames.h"
#include "pascal/uPasParser.h"
#include "pascal/uUsesParser.h"

#include <algorithm>
#include <deque>
#include <string_view>

// Design note. The finder reads the text's tokens without comments and blanks, so nothing in
// a comment, string or directive is ever taken for code, and every branch of a conditional
// block is read alike; only where a branch ends right behind a name ("{$IFDEF A}Alpha
// {$ELSE}Beta{$ENDIF}.X") does what follows the block count as the name's next token. A
// first pass marks what is no code (the heading and each clause that lists units, up to its
// ";"), where with statements run, and whether the text uses the unit at all; a second
// looks at each word spelled like the unit. Behind a "." a word is a member, never the unit.
// A word followed by "." and a member is a reference; anywhere else the file gives the name
// a meaning of its own (a declaration, a parameter, "with Unit1 do"), which one file cannot
// tell apart by scope, so then no reference of the file is corrected. Whatever the doubt, a
// reference left alone still names the old unit, which the compiler reports, while a wrong
// correction could silently make another identifier's member the unit's.

namespace pascal {
namespace {

struct Token {
  TTokenKind kind;
  std::int32_t position;
  std::int32_t length;
  std::int32_t End() const { return position + length; }
};

// A directive that opens, continues or closes a conditional block.
struct Conditional {
  std::int32_t position;
  TConditionalRole role;
};

// The tokens of the text that carry program text, closed by tkEndOfText, and the directives
// of conditional compilation between them.
class CodeTokens {
public:
  explicit CodeTokens(const std::string& text) : FText(text) {
    FTokens.reserve(text.size() / 6);
    TPasParser parser;
    parser.SetText(text);
    do {
      parser.ScanNext();
      const TPasToken& token = parser.Token();
      if (token.Kind() == tkBraceComment || token.Kind() == tkParenStarComment) {
        const TConditionalRole role = ConditionalRole(std::string_view(text).substr(
            static_cast<std::size_t>(token.Position()), static_cast<std::size_t>(token.Length())));
        if (role != TConditionalRole::None) FConditionals.push_back({token.Position(), role});
      }
      if (!parser.IsFiller()) FTokens.push_back({token.Kind(), token.Position(), token.Length()});
    } while (parser.Token().Kind() != tkEndOfText);
  }

  std::size_t Count() const { return FTokens.size(); }
  // The token that follows token i in its branch of the conditional compilation: i + 1,
  // unless an {$ELSE} (or {$ELSEIF}) of the block that token i is in comes first
  // ("{$IFDEF A}Alpha{$ELSE}Beta{$ENDIF}.X"): then the first token behind the block's end.
  std::size_t Next(std::size_t i) const {
    const std::int32_t next = (*this)[i + 1].position;
    auto it = std::lower_bound(FConditionals.begin(), FConditionals.end(), (*this)[i].End(),
                               [](const Conditional& c, std::int32_t at) { return c.position < at; });
    bool otherBranch = false;
    for (int depth = 0; it != FConditionals.end() && (otherBranch || it->position < next); ++it) {
      if (it->role == TConditionalRole::Opens) ++depth;
      else if (it->role == TConditionalRole::Continues && depth == 0) otherBranch = true;
      else if (it->role == TConditionalRole::Closes && depth > 0) --depth;
      else if (it->role == TConditionalRole::Closes && otherBranch) return FirstAfter(it->position);
    }
    return otherBranch ? FTokens.size() - 1 : i + 1;
  }
  // Past the end, the closing tkEndOfText.
  const Token& operator[](std::size_t i) const { return FTokens[std::min(i, FTokens.size() - 1)]; }
  std::string_view Text(std::size_t i) const {
    const Token& token = (*this)[i];
    return std::string_view(FText).substr(static_cast<std::size_t>(token.position),
                                          static_cast<std::size_t>(token.length));
  }
  bool Is(std::size_t i, TTokenKind kind) const { return (*this)[i].kind == kind; }
  // Whether token i is the word, read as a name: an identifier, or a word that the scanner
  // reads as a keyword of its own but that is no reserved word (IsNameToken), and no part of a
  // longer identifier.
  bool IsWord(std::size_t i, std::string_view word) const {
    const TTokenKind kind = (*this)[i].kind;
    return IsWordKind(kind) && SameName(Text(i), word) && (kind == tkIdentifier || !IsReservedWord(word)) &&
           !(i > 0 && IsLetterBeyondAscii(i - 1) && (*this)[i - 1].End() == (*this)[i].position) &&
           !(IsLetterBeyondAscii(i + 1) && (*this)[i].End() == (*this)[i + 1].position);
  }
  // A byte of a letter beyond ASCII (UTF-8), which an identifier may hold (ÄOld is one name)
  // and which the scanner reads as a character of its own; not one of a byte order mark.
  bool IsLetterBeyondAscii(std::size_t i) const {
    return Is(i, tkInvalidChar) && static_cast<unsigned char>(Text(i).front()) >= 0x80 &&
           ((*this)[i].position >= 3 || !FText.starts_with("\xEF\xBB\xBF"));
  }
  // An "&" written right before a word, which then is an identifier whatever it spells.
  bool IsEscape(std::size_t i) const {
    return Is(i, tkOtherSymbol) && Text(i) == "&" && IsWordKind((*this)[i + 1].kind) &&
           (*this)[i].End() == (*this)[i + 1].position;
  }
  // The start of a member behind a ".": any word, also an escaped one or one that begins
  // with a letter beyond ASCII.
  bool IsMemberStart(std::size_t i) const {
    return IsWordKind((*this)[i].kind) || IsEscape(i) || IsLetterBeyondAscii(i);
  }
  // Whether a "." and a member follow token i.
  bool QualifiesNext(std::size_t i) const {
    const std::size_t dot = Next(i);
    return Is(dot, tkDot) && IsMemberStart(Next(dot));
  }
  // Whether the word at i (or the "&" before it) follows a "." that makes it a member; the
  // second "." of a range's ".." does not.
  bool FollowsMemberDot(std::size_t i) const {
    if (i > 0 && IsEscape(i - 1)) --i;
    if (i == 0 || !Is(i - 1, tkDot)) return false;
    return i < 2 || !Is(i - 2, tkDot) || (*this)[i - 2].End() != (*this)[i - 1].position;
  }

private:
  std::size_t FirstAfter(std::int32_t position) const {
    return static_cast<std::size_t>(
        std::upper_bound(FTokens.begin(), FTokens.end(), position,
                         [](std::int32_t at, const Token& token) { return at < token.position; }) -
        FTokens.begin());
  }

  const std::string& FText;
  std::vector<Token> FTokens;
  std::vector<Conditional> FConditionals;
};

// Lines and columns of positions for messages, from the line feeds found at the first one
// asked for: a text may give every reference a reason that names a place.
class LinePlaces {
public:
  explicit LinePlaces(const std::string& text) : FText(text) {}

  // "12:5": the line and column (bytes, from 1) of a position.
  std::string LineColumn(std::int32_t position) {
    if (!FFound) {
      for (std::size_t at = FText.find('\n'); at != std::string::npos; at = FText.find('\n', at + 1))
        FLineFeeds.push_back(static_cast<std::int32_t>(at));
      FFound = true;
    }
    const auto before = std::lower_bound(FLineFeeds.begin(), FLineFeeds.end(), position);
    const std::int32_t lineStart = before == FLineFeeds.begin() ? 0 : *(before - 1) + 1;
    return std::to_string(before - FLineFeeds.begin() + 1) + ":" + std::to_string(position - lineStart + 1);
  }

private:
  const std::string& FText;
  bool FFound = false;
  std::vector<std::int32_t> FLineFeeds;
};

std::vector<std::string> SplitName(const std::string& name) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t dot = name.find('.', start);
    parts.push_back(name.substr(start, dot - start));
    if (dot == std::string::npos) return parts;
    start = dot + 1;
  }
}

// Where a with statement's members are in scope: the tokens from behind its "do" up to the
// end of the statement.
struct WithBody {
  std::size_t first, end;
  std::int32_t withPosition;
};

// The body of the with statement whose keyword is token i, or none (first == end) when no
// "do" follows. The body ends at the first ";" outside the blocks it opens, or where an
// enclosing block goes on (end, until, except, finally, a closing bracket). Read up to a ";"
// a body may take in an "else" of an enclosing if, which costs only a correction; it stops
// short only at the ";" of an anonymous method's declarations outside brackets
// ("with A do F := procedure var X: T; begin ... end").
WithBody WithBodyAt(const CodeTokens& tokens, std::size_t i) {
  const WithBody none{i, i, tokens[i].position};
  std::size_t j = i + 1;
  for (int depth = 0; !tokens.Is(j, tkEndOfText); ++j) {
    const TTokenKind kind = tokens[j].kind;
    if (kind == tkOpenParen || kind == tkOpenBracket) ++depth;
    else if (kind == tkCloseParen || kind == tkCloseBracket) --depth;
    else if (depth <= 0 && kind == tkDo) break;
    else if (depth <= 0 && (kind == tkSemicolon || kind == tkEnd)) return none;
  }
  if (tokens.Is(j, tkEndOfText)) return none;
  std::size_t k = j + 1;
  for (int depth = 0; !tokens.Is(k, tkEndOfText); ++k) {
    switch (tokens[k].kind) {
    case tkBegin:
    case tkTry:
    case tkCase:
    case tkAsm:
    case tkRepeat:
    case tkOpenParen:
    case tkOpenBracket:
      ++depth;
      continue;
    case tkEnd:
    case tkUntil:
    case tkCloseParen:
    case tkCloseBracket:
      if (depth == 0) break;
      --depth;
      continue;
    case tkExcept:
    case tkFinally:
    case tkSemicolon:
      if (depth == 0) break;
      continue;
    default:
      continue;
    }
    break;
  }
  return {j + 1, k, tokens[i].position};
}

// The with bodies around the words of a text, asked for in the order of the words: the bodies
// begun wait in the order they begin and those that have ended leave the front, so that a text
// of many with statements and references is read once.
class WithScopes {
public:
  explicit WithScopes(std::vector<WithBody> bodies) : FBodies(std::move(bodies)) {
    std::stable_sort(FBodies.begin(), FBodies.end(),
                     [](const WithBody& a, const WithBody& b) { return a.first < b.first; });
  }

  // The body begun first that token i is in, or null; i never goes back from call to call.
  const WithBody* Around(std::size_t i) {
    for (; FBegun < FBodies.size() && FBodies[FBegun].first <= i; ++FBegun) FOpen.push_back(FBegun);
    while (!FOpen.empty() && FBodies[FOpen.front()].end <= i) FOpen.pop_front();
    return FOpen.empty() ? nullptr : &FBodies[FOpen.front()];
  }

private:
  std::vector<WithBody> FBodies;
  std::size_t FBegun = 0;
  std::deque<std::size_t> FOpen;
};

// Whether the tokens from i on spell the parts, joined by dots; last becomes the index of
// the last part's token.
bool SpellsParts(const CodeTokens& tokens, std::size_t i, const std::vector<std::string>& parts, std::size_t from,
                 std::size_t& last) {
  last = i;
  for (std::size_t p = from; p < parts.size(); ++p) {
    const std::size_t dot = tokens.Next(last);
    if (!tokens.Is(dot, tkDot) || !tokens.IsWord(tokens.Next(dot), parts[p])) return false;
    last = tokens.Next(dot);
  }
  return true;
}

// What the first pass finds: which tokens are no code, the with statements' bodies and the
// dotted unit names of the uses clauses that begin with the unit's name.
struct TextLayout {
  bool namesTheUnit = false; // in a uses clause or the unit heading
  std::vector<bool> listing; // heading and clauses that name units
  std::vector<WithBody> withBodies;
  std::vector<std::vector<std::string>> longerUnits;
  std::vector<std::string> longerUnitNames; // as the uses clauses write them
};

TextLayout LayOut(TDialect dialect, const std::string& text, const CodeTokens& tokens,
                  const std::vector<std::string>& parts) {
  TextLayout layout;
  layout.listing.assign(tokens.Count(), false);
  auto markToSemicolon = [&](std::size_t i) {
    for (; i < tokens.Count() && !tokens.Is(i, tkEndOfText); ++i) {
      layout.listing[i] = true;
      if (tokens.Is(i, tkSemicolon)) break;
    }
    return i;
  };
  std::size_t first = 0;
  const TSourceHeading heading = SourceHeadingOf(text);
  const bool package = heading.kind == TSourceKind::Package;
  // A package's heading names no unit: the walk starts behind it.
  if (package) {
    while (tokens[first].End() < heading.keywordEnd) ++first;
    first = markToSemicolon(first);
  }

  for (std::size_t i = first; i < tokens.Count(); ++i) {
    switch (tokens[i].kind) {
    case tkUnit: {
      std::size_t last = i;
      if (tokens.IsWord(i + 1, parts[0]) && SpellsParts(tokens, i + 1, parts, 1, last) &&
          !tokens.Is(tokens.Next(last), tkDot))
        layout.namesTheUnit = true;
      i = markToSemicolon(i);
      break;
    }
    case tkProgram:
    case tkLibrary: // also a hint directive ("procedure P; library;"), which names nothing
      i = markToSemicolon(i);
      break;
    case tkUses:
      for (const TUsesListUnit& unit : LocateClauseUnits(dialect, text, tokens[i].position)) {
        std::vector<std::string> unitParts = SplitName(unit.name);
        if (unitParts.size() < parts.size() || !std::equal(parts.begin(), parts.end(), unitParts.begin(), SameName))
          continue;
        if (unitParts.size() == parts.size()) {
          layout.namesTheUnit = true;
          continue;
        }
        layout.longerUnits.push_back(std::move(unitParts));
        layout.longerUnitNames.push_back(unit.name);
      }
      i = markToSemicolon(i);
      break;
    case tkWith:
      if (const WithBody body = WithBodyAt(tokens, i); body.first < body.end) layout.withBodies.push_back(body);
      break;
    default:
      // "requires" and "contains" are no reserved words: a package's clauses begin with
      // them as the first word of a declaration.
      if (package && i > 0 && tokens.Is(i - 1, tkSemicolon) &&
          (tokens.IsWord(i, "requires") || tokens.IsWord(i, "contains")))
        i = markToSemicolon(i);
      break;
    }
  }
  return layout;
}

} // namespace

std::vector<TCodeReference> LocateUnitReferencesInCode(TDialect dialect, const std::string& text,
                                                       const std::string& unitName, TTextOf whose) {
  if (unitName.empty()) return {};
  if (!dialect.dottedUnitNames && unitName.find('.') != std::string::npos) return {};
  const std::vector<std::string> parts = SplitName(unitName);
  const CodeTokens tokens(text);
  const TextLayout layout = LayOut(dialect, text, tokens, parts);
  // Elsewhere the name stands for something else.
  if (whose != TTextOf::TheUnit && !layout.namesTheUnit) return {};

  LinePlaces places(text);
  WithScopes withScopes(layout.withBodies);
  std::vector<TCodeReference> references;
  std::int32_t nameOfItsOwn = -1; // where the file first uses the name on its own
  for (std::size_t i = 0; i < tokens.Count(); ++i) {
    if (layout.listing[i] || !tokens.IsWord(i, parts[0])) continue;
    if (tokens.FollowsMemberDot(i)) continue;

    const bool qualifies = tokens.QualifiesNext(i);
    std::size_t last = i;
    // A first part followed by a different one starts another dotted name (Alpha.Other).
    if (qualifies && !SpellsParts(tokens, i, parts, 1, last)) continue;
    if (!qualifies || !tokens.QualifiesNext(last)) {
      if (nameOfItsOwn < 0) nameOfItsOwn = tokens[i].position;
      continue;
    }

    TCodeReference reference{tokens[i].position, tokens[last].End() - tokens[i].position, TReferenceDoubt::None, {}};
    for (std::size_t u = 0; u < layout.longerUnits.size(); ++u) {
      std::size_t unitLast = last;
      if (!SpellsParts(tokens, last, layout.longerUnits[u], parts.size(), unitLast)) continue;
      reference.Doubt = TReferenceDoubt::OtherUnit;
      reference.Reason = "the unit " + layout.longerUnitNames[u] + ", which a uses clause lists, is meant";
      break;
    }
    if (reference.Doubt == TReferenceDoubt::None) {
      if (const WithBody* body = withScopes.Around(i); body != nullptr) {
        reference.Doubt = TReferenceDoubt::WithStatement;
        reference.Reason = "inside the with statement at " + places.LineColumn(body->withPosition) +
                           ", where a member named " + parts[0] + " would be meant";
      } else if (reference.Length != static_cast<std::int32_t>(unitName.size())) {
        reference.Doubt = TReferenceDoubt::SpacedName;
        reference.Reason = "the name is written with blanks or comments between its parts";
      }
    }
    references.push_back(std::move(reference));
  }

  if (nameOfItsOwn >= 0) {
    const std::string reason = "the file also uses " + parts[0] + " as a name of its own, at " +
                               places.LineColumn(nameOfItsOwn) + ", which may be what is meant here";
    for (TCodeReference& reference : references) {
      if (reference.Doubt == TReferenceDoubt::OtherUnit) continue;
      reference.Doubt = TReferenceDoubt::NameOfItsOwn;
      reference.Reason = reason;
    }
  }
  return references;
}

} // namespace pascal
