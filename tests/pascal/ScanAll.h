/*
 * Scans a whole text with a fresh parser into a list of plain values, so that a test compares it
 * with the expected tokens in one step.
 */
#pragma once

#include "pascal/uPasParser.h"

#include <ostream>
#include <string>
#include <vector>

namespace pascal {

struct Tok {
  TTokenKind kind;
  std::int32_t pos;
  std::int32_t len;
  bool operator==(const Tok&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Tok& t) {
  return out << TokenKindName(t.kind) << "(" << t.pos << "," << t.len << ")";
}

// Every token up to and including the end of the text.
inline std::vector<Tok> ScanAll(const std::string& text) {
  std::vector<Tok> tokens;
  TPasParser parser;
  parser.SetText(text);
  // Scanning before testing gives even an empty text one entry, its end.
  do {
    parser.ScanNext();
    const TPasToken& t = parser.Token();
    tokens.push_back({t.Kind(), t.Position(), t.Length()});
  } while (parser.Token().Kind() != tkEndOfText);
  return tokens;
}

} // namespace pascal
