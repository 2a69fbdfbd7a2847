/*
 * Checks a move between uses lists by comparing the tokens of the text before and after it. Both
 * texts are scanned into tokens without blanks and line ends; the entry is found by its position,
 * and each acceptable way of taking it out gives one expected token list. The new text passes if
 * it equals one of these, with one of the allowed insertions at the place where the two first
 * part. Positions serve only to find the entry; afterwards tokens are compared by kind and text,
 * so a shifted or rewrapped text still matches.
 */
#include "MoveCheck.h"

#include "VantorBuild.h"
#include "pascal/uPasParser.h"

#include <algorithm>
#include <optional>

namespace vantor {

using namespace pascal;

namespace {

struct Kept {
  TTokenKind kind;
  std::int32_t position;
  std::string text;
};

std::vector<Kept> Scan(const std::string& text) {
  std::vector<Kept> tokens;
  TPasParser parser;
  parser.SetText(text);
  for (parser.ScanAt(0); parser.Token().Kind() != tkEndOfText; parser.ScanNext()) {
    const TTokenKind kind = parser.Token().Kind();
    if (kind == tkWhiteSpace || kind == tkLineEnd) continue;
    tokens.push_back({kind, parser.Token().Position(), parser.Token().TokenText()});
  }
  return tokens;
}

std::string Spelled(const Kept& token) { return std::string(TokenKindName(token.kind)) + " " + token.text; }

std::vector<std::string> Spelled(const std::vector<Kept>& tokens) {
  std::vector<std::string> spelled;
  for (const Kept& token : tokens) spelled.push_back(Spelled(token));
  return spelled;
}

// Scan has dropped blanks and line ends already, so the filler left among its tokens is comments
// and directives.
bool IsComment(TTokenKind kind) { return IsFillerKind(kind); }

// Gives tokens.size() when no code follows, also when index is itself tokens.size(), so calls can
// be chained and tested once against the size.
std::size_t NextCode(const std::vector<Kept>& tokens, std::size_t index) {
  for (std::size_t i = index + 1; i < tokens.size(); ++i)
    if (!IsComment(tokens[i].kind)) return i;
  return tokens.size();
}

std::optional<std::size_t> PreviousCode(const std::vector<Kept>& tokens, std::size_t index) {
  // Testing before the decrement lets the loop reach token 0 and stop there without wrapping the
  // unsigned index.
  for (std::size_t i = index; i-- > 0;)
    if (!IsComment(tokens[i].kind)) return i;
  return std::nullopt;
}

// Two tokens are the same where their kinds and texts are, wherever they stand: what their
// spellings (Spelled) compare, without making them for each token of a file.
bool Same(const Kept& a, const Kept& b) { return a.kind == b.kind && a.text == b.text; }

// The tokens but those gone, as pointers into tokens: a file's tokens are compared once for
// each entry moved, so they are not copied.
std::vector<const Kept*> Without(const std::vector<Kept>& tokens, const std::vector<std::size_t>& gone) {
  std::vector<const Kept*> left;
  left.reserve(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (std::find(gone.begin(), gone.end(), i) == gone.end()) left.push_back(&tokens[i]);
  return left;
}

// Whether after is expected with one of the insertions made at one place.
bool HoldsWithInsertion(const std::vector<Kept>& after, const std::vector<const Kept*>& expected,
                        const std::vector<std::vector<Kept>>& insertions) {
  // i is the length of the common start, and the insertion is tried at that place alone. With
  // "uses A ;" expected and "uses A , M ;" found, i is 2, ", M" matches there and the ";" left
  // over matches the rest.
  std::size_t i = 0;
  while (i < after.size() && i < expected.size() && Same(after[i], *expected[i])) ++i;
  for (const auto& inserted : insertions) {
    // This must come first: with the sizes adding up, both comparisons below stay within after.
    if (after.size() != expected.size() + inserted.size()) continue;
    if (!std::equal(inserted.begin(), inserted.end(), after.begin() + static_cast<std::ptrdiff_t>(i), Same)) continue;
    if (std::equal(expected.begin() + static_cast<std::ptrdiff_t>(i), expected.end(),
                   after.begin() + static_cast<std::ptrdiff_t>(i + inserted.size()),
                   [](const Kept* e, const Kept& a) { return Same(*e, a); }))
      return true;
  }
  return false;
}

} // namespace

std::vector<std::string> KeptTokens(const std::string& text) { return Spelled(Scan(text)); }

std::string MoveMismatch(const std::string& before, const std::string& after, std::int32_t entryPosition,
                         const std::string& name, bool added) {
  const std::vector<Kept> old = Scan(before);
  std::size_t first = 0;
  while (first < old.size() && old[first].position != entryPosition) ++first;
  if (first == old.size()) return "no token starts at the entry's position";

  // The entry as the list holds it: the name's parts with their dots, and an "in" part.
  std::vector<std::size_t> entry{first};
  std::size_t last = first;
  // A build without dotted unit names takes the entry as a single token. Otherwise Ns.SubU3 gives
  // three tokens; a comment between the parts is stepped over and stays among the tokens to be
  // kept.
  if constexpr (kBuild.dottedUnitNames) {
    for (std::size_t dot = NextCode(old, last); dot + 1 < old.size() && old[dot].kind == tkDot;
         dot = NextCode(old, last)) {
      const std::size_t part = NextCode(old, dot);
      if (part >= old.size() || old[part].kind != tkIdentifier) break;
      entry.insert(entry.end(), {dot, part});
      last = part;
    }
  }
  const std::size_t in = NextCode(old, last);
  if (in < old.size() && old[in].kind == tkIn && NextCode(old, in) < old.size() &&
      old[NextCode(old, in)].kind == tkStringLiteral) {
    entry.insert(entry.end(), {in, NextCode(old, in)});
    last = NextCode(old, in);
  }

  // Which comma goes matters once a directive stands between the entry and its commas, so both
  // choices are accepted. In "uses A {$IFDEF X}, B{$ENDIF};" B can go only with the comma in
  // front; the first of several entries can go only with the one behind. An only entry takes its
  // keyword and semicolon along.
  std::vector<std::vector<std::size_t>> removals;
  const std::size_t next = NextCode(old, last);
  const std::optional<std::size_t> previous = PreviousCode(old, first);
  if (next < old.size() && old[next].kind == tkComma) removals.push_back(entry), removals.back().push_back(next);
  if (previous && old[*previous].kind == tkComma) removals.push_back(entry), removals.back().push_back(*previous);
  if (previous && old[*previous].kind == tkUses && next < old.size() && old[next].kind == tkSemicolon) {
    removals.push_back(entry);
    removals.back().insert(removals.back().end(), {*previous, next});
  }
  if (removals.empty()) return "the entry has no comma or clause around it to go with";

  std::vector<std::vector<Kept>> insertions;
  if (added) {
    // Scanned like the texts themselves, so that a dotted name splits into the same tokens.
    insertions.push_back(Scan(", " + name));
    insertions.push_back(Scan("uses " + name + ";"));
  } else {
    // One empty insertion, not an empty list: without it the loop in HoldsWithInsertion would have
    // nothing to try and every plain removal would fail.
    insertions.push_back({});
  }
  const std::vector<Kept> now = Scan(after);
  for (const auto& removal : removals)
    if (HoldsWithInsertion(now, Without(old, removal), insertions)) return "";

  // The message is built from the first removal only and without an insertion, so with added set
  // the token it names can be the start of the addition.
  const std::vector<const Kept*> expected = Without(old, removals.front());
  std::size_t i = 0;
  while (i < now.size() && i < expected.size() && Same(now[i], *expected[i])) ++i;
  return "tokens differ from token " + std::to_string(i) + ": now '" + (i < now.size() ? Spelled(now[i]) : "(end)") +
         "', expected '" + (i < expected.size() ? Spelled(*expected[i]) : "(end)") + "'";
}

} // namespace vantor
