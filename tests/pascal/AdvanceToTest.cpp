/*
 * Holds AdvanceTo to the result of scanning token by token. The first test joins random pieces of
 * Pascal into texts, puts two parsers through the same calls and compares all that StateOf gathers
 * after each search; the second checks single texts against positions worked out by hand. Both
 * parsers must be led to the same state before a search, or a difference would tell nothing about
 * AdvanceTo.
 */
#include "pascal/uPasParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace pascal {
namespace {

// The run position and the comment state decide how the next scan goes on, so a search that stops
// at the right token can still fail here.
struct State {
  TTokenKind kind;
  std::int32_t pos, len, run;
  TCommentState comment;
  bool operator==(const State&) const = default;
};

State StateOf(const TPasParser& p) {
  return {p.Token().Kind(), p.Token().Position(), p.Token().Length(), p.RunPosition(), p.CommentState()};
}

std::ostream& operator<<(std::ostream& out, const State& s) {
  return out << TokenKindName(s.kind) << "(" << s.pos << "," << s.len << ") run " << s.run << " comment "
             << static_cast<int>(s.comment);
}

// AdvanceTo as its contract reads: one scan, then scans until a kind of the set or the end.
void ReferenceAdvanceTo(TPasParser& parser, std::initializer_list<TTokenKind> kinds) {
  auto wanted = [&kinds](TTokenKind kind) { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); };
  // Scanning comes before the test, so a current token that is already of a wanted kind is left
  // behind.
  do parser.ScanNext();
  while (!wanted(parser.Token().Kind()) && parser.Token().Kind() != tkEndOfText);
}

// The keyword search takes short cuts; whatever the text, it must end where scanning
// token by token ends, in the same state.
TEST(AdvanceTo, AKeywordSearchEndsExactlyWhereScanningTokensEnds) {
  const std::vector<std::string> pieces = {
      "uses", "USES", "Uses", "xuses", "uses1", "_uses", "1uses", "1Euses", "$Fuses", "#1uses", "1.uses",
      "'uses'", "''''", "'a", "{uses}", "{", "}", "(*uses*)", "(*", "*)", "(", ")", "*", "//uses", "/", "\r\n",
      "\n", "\r", " ", "\t", ";", ",", ".", "interface", "implementation", "Implementation", "program", "library",
      "usesx", "u", "s", "e", "A", "\x80", "..", "(.", ".)", "'''x'", "in", "INTERFACE"};
  const std::initializer_list<TTokenKind> targets[] = {
      {tkUses}, {tkInterface}, {tkImplementation}, {tkProgram}, {tkLibrary}, {tkIn}, {tkSemicolon},
      {tkInterface, tkImplementation, tkUses}, {tkIn, tkInterface}, {tkUses, tkComma}};
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int n = random() % 24; n > 0; --n) text += pieces[random() % pieces.size()];
    const std::initializer_list<TTokenKind> target = targets[random() % std::size(targets)];
    const int before = random() % 4;
    const bool restart = random() % 3 == 0; // ScanAt somewhere, keeping a comment state

    TPasParser fast, reference;
    fast.SetText(text);
    reference.SetText(text);
    for (int i = 0; i < before; ++i) {
      fast.ScanNext();
      reference.ScanNext();
    }
    if (restart) {
      // Back to the start after up to three scans: a comment they left open makes the same
      // characters read as comment text now.
      fast.ScanAt(0);
      reference.ScanAt(0);
    }
    // Later steps start where the last one stopped, which may be the end of the text.
    for (int step = 0; step < 3; ++step) {
      fast.AdvanceTo(target);
      ReferenceAdvanceTo(reference, target);
      ASSERT_EQ(StateOf(fast), StateOf(reference))
          << "text «" << text << "» target " << TokenKindName(*target.begin()) << " of " << target.size() << " step "
          << step;
    }
  }
}

TEST(AdvanceTo, FindsKeywordsOnlyWhereTheyAreTokens) {
  struct Row {
    const char* text;
    std::int32_t uses; // -1: none
  };
  // In the last row the open string takes the CR at 2 and the LF at 3 gives no token, so uses is
  // at 4. A lone LF does not end a line comment, hence the -1 for "// uses\nuses".
  const Row rows[] = {
      {"xuses uses", 6},   {"1Euses", 2},      {"$ABuses", 3},        {"{uses}uses", 6},  {"'uses'uses", 6},
      {"(*uses*) USES", 9}, {"// uses\r\nuses", 9}, {"// uses\nuses", -1}, {"uses_ uses1", -1}, {"'a\r\nuses", 4},
  };
  for (const Row& row : rows) {
    const std::string text = row.text;
    TPasParser parser;
    parser.SetText(text);
    parser.AdvanceTo(tkUses);
    if (row.uses < 0) {
      EXPECT_EQ(parser.Token().Kind(), tkEndOfText) << row.text;
    } else {
      EXPECT_EQ(parser.Token().Kind(), tkUses) << row.text;
      EXPECT_EQ(parser.Token().Position(), row.uses) << row.text;
    }
  }
}

} // namespace
} // namespace pascal
