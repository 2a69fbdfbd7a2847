#include "pascal/uUsesParser.h"

#include "pascal/PascalNames.h"
#include "pascal/uPasParser.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

namespace pascal {
namespace {

using KindSet = std::array<bool, kTokenKindCount>;

constexpr KindSet MakeContinuationSet(TDialect dialect, bool acceptInClauses) {
  KindSet set{};
  set[tkComma] = true;
  set[tkIdentifier] = true;
  if (dialect.dottedUnitNames) set[tkDot] = true;
  if (acceptInClauses) {
    set[tkIn] = true;
    set[tkStringLiteral] = true;
  }
  return set;
}

// The kinds that continue a list, for a unit's list or a program's (acceptInClauses).
const KindSet& ContinuationSet(TDialect dialect, bool acceptInClauses) {
  static constexpr KindSet kSets[2][2] = {
      {MakeContinuationSet(kPlainNames, false), MakeContinuationSet(kPlainNames, true)},
      {MakeContinuationSet(kDottedNames, false), MakeContinuationSet(kDottedNames, true)}};
  return kSets[dialect.dottedUnitNames ? 1 : 0][acceptInClauses ? 1 : 0];
}

bool Found(const TPasParser& parser, TTokenKind kind) { return parser.Token().Kind() == kind; }

// With the parser on an identifier of a uses list: the unit name that starts there, and
// the start of its last identifier. Where the dialect has dotted names, Alpha.Beta is one
// unit name, also where a part behind a dot is a word the scanner reads as a keyword
// (Alpha.Name): read short, its first part would pass for a unit of its own. Elsewhere each
// identifier is a name of its own.
struct UnitName {
  std::string text;
  std::int32_t lastPart;
  std::int32_t end;
};

UnitName ReadUnitName(TDialect dialect, const std::string& text, const TPasParser& parser) {
  UnitName name{parser.Token().TokenText(), parser.Token().Position(), parser.Token().End()};
  if (dialect.dottedUnitNames) {
    // A scanner of its own looks ahead; the list's scanner stays where it is until a dot
    // and an identifier are known to follow.
    TPasParser ahead;
    ahead.SetText(text);
    ahead.ScanAt(parser.RunPosition());
    for (;;) {
      if (ahead.IsFiller()) ahead.ScanNextSignificant();
      if (ahead.Token().Kind() != tkDot) break;
      ahead.ScanNextSignificant();
      if (!IsNameToken(ahead.Token())) break;
      name.text += '.';
      name.text += ahead.Token().TokenText();
      name.lastPart = ahead.Token().Position();
      name.end = ahead.Token().End();
      ahead.ScanNext();
    }
  }
  return name;
}

// Whether the bytes from start to end stand in a longer identifier: one that a letter beyond
// ASCII (UTF-8), which the scanner reads as a character of its own, begins or continues.
bool InLongerIdentifier(const std::string& text, std::int32_t start, std::int32_t end) {
  const auto beyondAscii = [&](std::int32_t at) {
    const auto index = static_cast<std::size_t>(at);
    return at >= 0 && index < text.size() && static_cast<unsigned char>(text[index]) >= 0x80;
  };
  return beyondAscii(start - 1) || beyondAscii(end);
}

// Scans on through one clause up to its ";", calling found with each unit name and the
// start of its first identifier until found returns true; then the parser is on that name.
// Tokens that end a uses list for LocateUsesListEnd (a word the scanner reads as a keyword,
// "in" and a file name, a dot in a dialect without dotted names) are passed over.
template <typename Found>
bool WalkClause(TDialect dialect, const std::string& text, TPasParser& parser, Found found) {
  for (;;) {
    parser.ScanNext();
    const TPasToken& token = parser.Token();
    if (token.Kind() == tkIdentifier) {
      const std::int32_t start = token.Position();
      const UnitName name = ReadUnitName(dialect, text, parser);
      if (!InLongerIdentifier(text, start, name.end) && found(name.text, start)) {
        parser.ScanAt(start);
        return true;
      }
      if (name.lastPart != start) parser.ScanAt(name.lastPart);
      continue;
    }
    if (token.Kind() == tkSemicolon || token.Kind() == tkEndOfText) return false;
  }
}

// True when the unit's name is met before the clause's ";", with the parser on the name's
// first identifier.
bool FindInList(TDialect dialect, const std::string& text, TPasParser& parser, const std::string& unitName) {
  return WalkClause(dialect, text, parser,
                    [&unitName](const std::string& name, std::int32_t) { return SameName(name, unitName); });
}

// Where the clauses stand, from where a pass found the parts to end and the first two "uses"
// that count: a "uses" after "implementation" is that part's, else the first is the
// interface's and the second the implementation's. -1 for what is not there.
void PlaceUsesClauses(std::int32_t foundInterfaceEnd, std::int32_t foundImplementationEnd, const std::int32_t (&uses)[2],
                      int usesFound, std::int32_t& interfaceEnd, std::int32_t& interfaceUses,
                      std::int32_t& implementationEnd, std::int32_t& implementationUses) {
  interfaceEnd = interfaceUses = implementationEnd = implementationUses = -1;
  if (foundInterfaceEnd < 0) return;
  interfaceEnd = foundInterfaceEnd;
  if (foundImplementationEnd < 0) return;
  implementationEnd = foundImplementationEnd;
  if (usesFound == 0) return;
  if (uses[0] > implementationEnd) {
    implementationUses = uses[0];
    return;
  }
  interfaceUses = uses[0];
  if (usesFound == 2) implementationUses = uses[1];
}

} // namespace

// One forward pass that gives what three searches would: the first "interface", the
// first "implementation" after it, and the first two "uses" of the text from its start
// (a "uses" that is the text's very first token never counts, as a search that starts
// behind that token would not see it).
void LocateUnitUsesClauses(const std::string& text, std::int32_t& interfaceEnd, std::int32_t& interfaceUses,
                           std::int32_t& implementationEnd, std::int32_t& implementationUses) {
  interfaceEnd = interfaceUses = implementationEnd = implementationUses = -1;
  TPasParser parser;
  parser.SetText(text);

  std::int32_t uses[2] = {-1, -1};
  int usesFound = 0;
  std::int32_t foundInterfaceEnd = -1, foundImplementationEnd = -1;
  auto done = [&] {
    if (foundImplementationEnd < 0) return false;
    return usesFound == 2 || (usesFound == 1 && uses[0] > foundImplementationEnd);
  };
  while (!done()) {
    parser.AdvanceTo({tkInterface, tkImplementation, tkUses});
    const TPasToken& token = parser.Token();
    if (token.Kind() == tkEndOfText) break;
    if (token.Kind() == tkUses) {
      if (token.Position() != 0 && usesFound < 2) uses[usesFound++] = token.Position();
    } else if (token.Kind() == tkInterface) {
      if (foundInterfaceEnd < 0) foundInterfaceEnd = token.End();
    } else if (foundInterfaceEnd >= 0 && foundImplementationEnd < 0) {
      foundImplementationEnd = token.End();
    }
  }

  PlaceUsesClauses(foundInterfaceEnd, foundImplementationEnd, uses, usesFound, interfaceEnd, interfaceUses,
                   implementationEnd, implementationUses);
}

TSourceHeading SourceHeadingOf(const std::string& text) {
  TPasParser parser;
  parser.SetText(text);
  parser.ScanAt(text.starts_with("\xEF\xBB\xBF") ? 3 : 0);
  if (parser.IsFiller()) parser.ScanNextSignificant();
  const TPasToken& first = parser.Token();
  TSourceKind kind = TSourceKind::Unknown;
  if (first.Kind() == tkUnit) kind = TSourceKind::Unit;
  else if (first.Kind() == tkProgram) kind = TSourceKind::Program;
  else if (first.Kind() == tkLibrary) kind = TSourceKind::Library;
  else if (first.Kind() == tkIdentifier && SameName(first.TokenText(), "package")) kind = TSourceKind::Package;
  if (kind == TSourceKind::Unknown) return {};
  return {kind, first.End()};
}

void LocateProjectUsesClause(const std::string& text, std::int32_t& headingEnd, std::int32_t& usesStart) {
  headingEnd = usesStart = -1;
  TPasParser parser;
  parser.SetText(text);

  parser.AdvanceTo(tkProgram);
  if (!Found(parser, tkProgram)) {
    parser.SetText(text);
    parser.AdvanceTo(tkLibrary);
    if (!Found(parser, tkLibrary)) return;
  }
  headingEnd = parser.Token().End();

  parser.ScanAt(0);
  parser.AdvanceTo(tkUses);
  if (Found(parser, tkUses)) usesStart = parser.Token().Position();
}

bool LocateUsesListEnd(TDialect dialect, std::int32_t& position, const std::string& text, bool acceptInClauses) {
  const KindSet& continuation = ContinuationSet(dialect, acceptInClauses);
  TPasParser parser;
  parser.SetText(text);
  parser.ScanAt(position);
  for (;;) {
    parser.ScanNext();
    position = parser.Token().Position();
    if (parser.IsFiller() || continuation[parser.Token().Kind()]) continue;
    return parser.Token().Kind() == tkSemicolon;
  }
}

bool IsInInterfacePart(const std::string& text, std::int32_t position) {
  TPasParser parser;
  parser.SetText(text);
  parser.AdvanceTo(tkImplementation);
  if (!Found(parser, tkImplementation)) return true;
  return position < parser.Token().Position();
}

std::int32_t LocateUnitInUses(TDialect dialect, const std::string& text, const std::string& unitName,
                              std::int32_t& clauseIndex) {
  clauseIndex = 0;
  TPasParser parser;
  parser.SetText(text);

  parser.AdvanceTo(tkUses);
  if (!Found(parser, tkUses)) return -1;
  if (FindInList(dialect, text, parser, unitName)) return parser.Token().Position();

  clauseIndex = 1;
  parser.AdvanceTo(tkUses);
  if (!Found(parser, tkUses)) return -1;
  if (FindInList(dialect, text, parser, unitName)) return parser.Token().Position();
  return -1;
}

std::int32_t LocateUnitInContains(TDialect dialect, const std::string& text, const std::string& unitName) {
  TPasParser parser;
  parser.SetText(text);
  bool declarationStart = false;
  for (parser.ScanNextSignificant(); !Found(parser, tkEndOfText); parser.ScanNextSignificant()) {
    if (declarationStart && Found(parser, tkIdentifier) && SameName(parser.Token().TokenText(), "contains"))
      return FindInList(dialect, text, parser, unitName) ? parser.Token().Position() : -1;
    declarationStart = Found(parser, tkSemicolon);
  }
  return -1;
}

std::vector<TUsesListUnit> LocateClauseUnits(TDialect dialect, const std::string& text, std::int32_t position) {
  std::vector<TUsesListUnit> units;
  TPasParser parser;
  parser.SetText(text);
  parser.ScanAt(position);
  WalkClause(dialect, text, parser, [&units](const std::string& name, std::int32_t start) {
    units.push_back({name, start});
    return false;
  });
  return units;
}

void LocateUsesEntryEnd(TDialect dialect, const std::string& text, std::int32_t entryPosition, std::int32_t& entryEnd) {
  TPasParser parser;
  parser.SetText(text);
  parser.ScanAt(entryPosition);
  // The entry reaches to the end of its whole name, dotted or not.
  std::int32_t last = entryPosition;
  if (Found(parser, tkIdentifier)) {
    last = ReadUnitName(dialect, text, parser).lastPart;
    parser.ScanAt(last);
  }
  parser.ScanNextSignificant();
  if (Found(parser, tkComma)) {
    parser.ScanNextSignificant();
    entryEnd = parser.Token().Position();
    return;
  }
  parser.ScanAt(last);
  entryEnd = last + parser.Token().Length();
}

std::vector<TUsesListUnit> LocateUsesListUnits(TDialect dialect, const std::string& text, std::int32_t usesStart,
                                               bool acceptInClauses) {
  const KindSet& continuation = ContinuationSet(dialect, acceptInClauses);
  std::vector<TUsesListUnit> units;
  TPasParser parser;
  parser.SetText(text);
  parser.ScanAt(usesStart);
  for (;;) {
    parser.ScanNext();
    if (parser.IsFiller()) continue;
    if (Found(parser, tkIdentifier)) {
      const UnitName name = ReadUnitName(dialect, text, parser);
      units.push_back({name.text, parser.Token().Position()});
      parser.ScanAt(name.lastPart);
      continue;
    }
    if (!continuation[parser.Token().Kind()]) return units;
  }
}


TUsesOutline::TUsesOutline(TDialect dialect, const std::string& text) : FDialect(dialect), FText(text) {
  FParser.SetText(FText);
  FParser.NoteDirectives(&FDirectives);
}

bool TUsesOutline::Advance() {
  if (FEnded) return false;
  const auto noted = static_cast<std::ptrdiff_t>(FDirectives.size());
  FParser.AdvanceTo({tkInterface, tkImplementation, tkUses});
  // What a walk to a position (NoteDirectivesBefore) noted already is not noted twice.
  const auto fresh = std::find_if(FDirectives.begin() + noted, FDirectives.end(),
                                  [this](const TDirectiveRange& directive) { return directive.start >= FNotedTo; });
  FDirectives.erase(FDirectives.begin() + noted, fresh);
  const TPasToken& token = FParser.Token();
  if (token.Kind() == tkEndOfText) {
    FEnded = true;
    FNotedTo = std::numeric_limits<std::int32_t>::max();
    return false;
  }
  FNotedTo = std::max(FNotedTo, token.End());
  FLastKeyword = token.Position();
  if (token.Kind() == tkUses) {
    FUses.push_back(token.Position());
  } else if (token.Kind() == tkInterface) {
    if (FInterfaceEnd < 0) FInterfaceEnd = token.End();
  } else {
    if (FFirstImplementation < 0) FFirstImplementation = token.Position();
    if (FInterfaceEnd >= 0 && FImplementationEnd < 0) FImplementationEnd = token.End();
  }
  return true;
}

bool TUsesOutline::IsInInterfacePart(std::int32_t position) {
  while (FFirstImplementation < 0 && FLastKeyword <= position && Advance()) {
  }
  return FFirstImplementation < 0 || position < FFirstImplementation;
}

// As the free function's pass: the first two "uses" that do not open the text count.
void TUsesOutline::LocateUnitUsesClauses(std::int32_t& interfaceEnd, std::int32_t& interfaceUses,
                                         std::int32_t& implementationEnd, std::int32_t& implementationUses) {
  std::int32_t uses[2] = {-1, -1};
  int usesFound = 0;
  std::size_t seen = 0;
  const auto count = [&] {
    for (; seen < FUses.size() && usesFound < 2; ++seen)
      if (FUses[seen] != 0) uses[usesFound++] = FUses[seen];
  };
  const auto done = [&] {
    count();
    if (FImplementationEnd < 0) return false;
    return usesFound == 2 || (usesFound == 1 && uses[0] > FImplementationEnd);
  };
  while (!done() && Advance()) {
  }
  PlaceUsesClauses(FInterfaceEnd, FImplementationEnd, uses, usesFound, interfaceEnd, interfaceUses, implementationEnd,
                   implementationUses);
}

std::int32_t TUsesOutline::UsesFrom(std::int32_t position) {
  for (;;) {
    const auto found = std::lower_bound(FUses.begin(), FUses.end(), position);
    if (found != FUses.end()) return *found;
    if (!Advance()) return -1;
  }
}

std::int32_t TUsesOutline::LocateUnitInUses(const std::string& unitName, std::int32_t& clauseIndex) {
  clauseIndex = 0;
  TPasParser list;
  list.SetText(FText);
  std::int32_t uses = UsesFrom(0);
  for (;;) {
    if (uses < 0) return -1;
    list.ScanAt(uses);
    if (FindInList(FDialect, FText, list, unitName)) return list.Token().Position();
    if (clauseIndex == 1) return -1;
    clauseIndex = 1;
    uses = UsesFrom(list.RunPosition());
  }
}

// The pass stops at keywords; directives beyond its place are read token by token, only as
// far as asked.
void TUsesOutline::NoteDirectivesBefore(std::int32_t position) {
  if (position <= FNotedTo) return;
  TPasParser walk;
  walk.SetText(FText);
  for (walk.ScanAt(FNotedTo); walk.Token().Kind() != tkEndOfText && walk.Token().Position() < position;
       walk.ScanNext()) {
    const TPasToken& token = walk.Token();
    if (token.Kind() != tkBraceComment && token.Kind() != tkParenStarComment) continue;
    const std::size_t at = static_cast<std::size_t>(token.Position()) + (token.Kind() == tkBraceComment ? 1 : 2);
    if (at < FText.size() && FText[at] == '$') FDirectives.push_back({token.Position(), token.End()});
  }
  FNotedTo = walk.Token().Kind() == tkEndOfText ? std::numeric_limits<std::int32_t>::max() : walk.Token().Position();
}

std::optional<TOpenConditionalBlocks::TBlock> TUsesOutline::InnermostBlockAt(std::int32_t position) {
  NoteDirectivesBefore(position);
  TOpenConditionalBlocks open;
  for (std::size_t i = 0; i < FDirectives.size() && FDirectives[i].start < position; ++i) {
    const TDirectiveRange& directive = FDirectives[i];
    if (i == FRoles.size())
      FRoles.push_back(ConditionalRole(std::string_view(FText).substr(
          static_cast<std::size_t>(directive.start), static_cast<std::size_t>(directive.end - directive.start))));
    open.Take(FRoles[i], directive.start);
  }
  if (open.Empty()) return std::nullopt;
  return open.Innermost();
}

std::int32_t TUsesOutline::ConditionalBlockAt(std::int32_t position) {
  const std::optional<TOpenConditionalBlocks::TBlock> block = InnermostBlockAt(position);
  return block ? block->opening : -1;
}

std::int32_t TUsesOutline::ConditionalBranchAt(std::int32_t position) {
  const std::optional<TOpenConditionalBlocks::TBlock> block = InnermostBlockAt(position);
  return block ? block->branch : -1;
}

} // namespace pascal
