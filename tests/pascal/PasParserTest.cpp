/*
 * Pins down which tokens the scanner gives for a text, and what it keeps between calls. A table of
 * texts runs through ScanAll and is compared as whole token lists; the single tests drive a
 * TPasParser by hand for what such a list cannot show, such as the run position, the comment state
 * and the behaviour at the end of the text. They set a text first, then scan, and read each result
 * from Token() before scanning on.
 */
#include "ScanAll.h"

#include <gtest/gtest.h>

#include <cctype>

namespace pascal {
namespace {

struct Case {
  const char* name;
  std::string text;
  std::vector<Tok> tokens; // tkEndOfText is checked separately, at the text's end
};


// GoogleTest finds this overload by the argument's type and prints the name for a parameter,
// instead of texts that may hold control characters.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ScanCases : public ::testing::TestWithParam<Case> {};

TEST_P(ScanCases, GivesTheseTokens) {
  const Case& c = GetParam();
  std::vector<Tok> tokens = ScanAll(c.text);
  // This has to stop the test, since back() and pop_back() on an empty vector are undefined.
  ASSERT_FALSE(tokens.empty());
  const Tok end = tokens.back();
  tokens.pop_back();
  EXPECT_EQ(tokens, c.tokens);
  EXPECT_EQ(end.kind, tkEndOfText);
  EXPECT_EQ(end.len, 0);
}

// Positions and lengths count bytes from 0. In "{ab\r\ncd}x" the comment is cut at the line end:
// "{ab" is 0 to 3, the CR LF is a token of its own at 3, "cd}" starts at 5 and x at 8. A lone LF
// gives no such token: "{ab\ncd}" yields only the segment behind the LF, at 4 with length 3.
const Case kCases[] = {
    {"empty", "", {}},
    {"blank_between_identifiers", "a b", {{tkIdentifier, 0, 1}, {tkWhiteSpace, 1, 1}, {tkIdentifier, 2, 1}}},
    {"crlf_is_one_line_end", "a\r\nb", {{tkIdentifier, 0, 1}, {tkLineEnd, 1, 2}, {tkIdentifier, 3, 1}}},
    {"lone_lf_gives_no_token", "a\nb", {{tkIdentifier, 0, 1}, {tkIdentifier, 2, 1}}},
    {"lone_cr_still_covers_two", "a\rb", {{tkIdentifier, 0, 1}, {tkLineEnd, 1, 2}, {tkIdentifier, 2, 1}}},
    {"whitespace_run_stops_at_line_ends", "\t \x01\x1f\n ", {{tkWhiteSpace, 0, 4}, {tkWhiteSpace, 5, 1}}},
    {"keywords_any_case", "uses USES Uses", {{tkUses, 0, 4}, {tkWhiteSpace, 4, 1}, {tkUses, 5, 4}, {tkWhiteSpace, 9, 1}, {tkUses, 10, 4}}},
    {"keyword_with_more_is_identifier", "uses1 _uses", {{tkIdentifier, 0, 5}, {tkWhiteSpace, 5, 1}, {tkIdentifier, 6, 5}}},
    {"directive_words_are_keywords", "Int64 Name Index", {{tkInt64, 0, 5}, {tkWhiteSpace, 5, 1}, {tkName, 6, 4}, {tkWhiteSpace, 10, 1}, {tkIndex, 11, 5}}},
    {"same_sum_other_word", "DIW", {{tkIdentifier, 0, 3}}},
    {"paren_star_shares_its_star", "(*)", {{tkParenStarComment, 0, 3}}},
    {"empty_paren_star", "(**)", {{tkParenStarComment, 0, 4}}},
    {"other_openers_inside_brace", "{ (* }", {{tkBraceComment, 0, 6}}},
    {"brace_over_crlf", "{ab\r\ncd}x", {{tkBraceComment, 0, 3}, {tkCommentLineEnd, 3, 2}, {tkBraceComment, 5, 3}, {tkIdentifier, 8, 1}}},
    {"brace_over_lf_restarts_segment", "{ab\ncd}", {{tkBraceComment, 4, 3}}},
    {"paren_star_over_crlf", "(*a\r\n*)", {{tkParenStarComment, 0, 3}, {tkCommentLineEnd, 3, 2}, {tkParenStarComment, 5, 2}}},
    {"comment_ending_in_lf_at_end", "{ab\n", {{tkBraceComment, 4, 0}}},
    {"unterminated_brace", "{ open", {{tkBraceComment, 0, 6}}},
    {"directive_is_brace_comment", "{$IFDEF X}a", {{tkBraceComment, 0, 10}, {tkIdentifier, 10, 1}}},
    {"line_comment_hides_lf_text", "// note\nuses X;", {{tkLineComment, 0, 15}}},
    {"line_comment_ends_at_cr", "// note\r\nuses X;", {{tkLineComment, 0, 7}, {tkLineEnd, 7, 2}, {tkUses, 9, 4}, {tkWhiteSpace, 13, 1}, {tkIdentifier, 14, 1}, {tkSemicolon, 15, 1}}},
    {"slash_alone", "a/b", {{tkIdentifier, 0, 1}, {tkOtherSymbol, 1, 1}, {tkIdentifier, 2, 1}}},
    {"invalid_chars", "}|\x7f\x80\xff", {{tkInvalidChar, 0, 1}, {tkInvalidChar, 1, 1}, {tkInvalidChar, 2, 1}, {tkInvalidChar, 3, 1}, {tkInvalidChar, 4, 1}}},
    {"high_byte_ends_identifier", "Caf\xe9", {{tkIdentifier, 0, 3}, {tkInvalidChar, 3, 1}}},
    {"empty_string", "''", {{tkStringLiteral, 0, 2}}},
    {"string_of_one_quote", "''''", {{tkStringLiteral, 0, 4}}},
    {"doubled_quote_at_start", "'''abc'", {{tkStringLiteral, 0, 7}}},
    {"doubled_quote_inside_splits", "'it''s'", {{tkStringLiteral, 0, 4}, {tkStringLiteral, 4, 3}}},
    {"unterminated_string_takes_cr", "'abc\r\nx", {{tkUnterminatedString, 0, 5}, {tkIdentifier, 6, 1}}},
    {"unterminated_string_at_end", "'abc", {{tkUnterminatedString, 0, 4}}},
    {"real_with_exponent", "1.5E3", {{tkRealNumber, 0, 5}}},
    {"exponent_sign_not_taken", "1E-5", {{tkDecimalNumber, 0, 2}, {tkMinus, 2, 1}, {tkDecimalNumber, 3, 1}}},
    {"decimal_with_exponent", "1E5", {{tkDecimalNumber, 0, 3}}},
    {"two_points_are_real", "1.2.3", {{tkRealNumber, 0, 5}}},
    {"range", "1..9", {{tkDecimalNumber, 0, 1}, {tkDot, 1, 1}, {tkDot, 2, 1}, {tkDecimalNumber, 3, 1}}},
    {"hex_then_identifier", "$FFz", {{tkHexNumber, 0, 3}, {tkIdentifier, 3, 1}}},
    {"dollar_alone", "$", {{tkHexNumber, 0, 1}}},
    {"char_codes", "#13#10", {{tkCharCode, 0, 3}, {tkCharCode, 3, 3}}},
    {"char_code_then_hex", "#$0D", {{tkCharCode, 0, 1}, {tkHexNumber, 1, 3}}},
    {"bracket_digraphs", "(..)", {{tkOpenBracket, 0, 2}, {tkCloseBracket, 2, 2}}},
    {"two_dots", "..", {{tkDot, 0, 1}, {tkDot, 1, 1}}},
    {"two_char_symbols", ":=<><=>=", {{tkAssign, 0, 2}, {tkNotEqual, 2, 2}, {tkLessEqual, 4, 2}, {tkGreaterEqual, 6, 2}}},
    {"one_char_symbols", ":;<,>+=-*()[]",
     {{tkColon, 0, 1}, {tkSemicolon, 1, 1}, {tkLess, 2, 1}, {tkComma, 3, 1}, {tkGreater, 4, 1}, {tkPlus, 5, 1},
      {tkEqual, 6, 1}, {tkMinus, 7, 1}, {tkStar, 8, 1}, {tkOpenParen, 9, 1}, {tkCloseParen, 10, 1},
      {tkOpenBracket, 11, 1}, {tkCloseBracket, 12, 1}}},
    {"other_symbols", "!\"%&?@\\^`~",
     {{tkOtherSymbol, 0, 1}, {tkOtherSymbol, 1, 1}, {tkOtherSymbol, 2, 1}, {tkOtherSymbol, 3, 1}, {tkOtherSymbol, 4, 1},
      {tkOtherSymbol, 5, 1}, {tkOtherSymbol, 6, 1}, {tkOtherSymbol, 7, 1}, {tkOtherSymbol, 8, 1}, {tkOtherSymbol, 9, 1}}},
    {"text_ends_at_first_nul", std::string("a\0b", 3), {{tkIdentifier, 0, 1}}},
    {"cr_as_last_byte", "a\r", {{tkIdentifier, 0, 1}, {tkLineEnd, 1, 2}}},
};

// The case name becomes part of the test name as it stands, so it must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scanner, ScanCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Scanner, EveryKeywordInAnyCaseGetsItsKind) {
  struct Row {
    const char* spelling;
    TTokenKind kind;
  };
  // Each KEYWORD entry of the included list becomes one row, so a keyword added there is tested
  // here at once, but the count checked below has to follow.
  const Row keywords[] = {
#define KEYWORD(Name, Spelling) {Spelling, Name},
#include "pascal/TokenKinds.def"
  };
  ASSERT_EQ(std::size(keywords), 104u);
  for (const Row& row : keywords) {
    std::string lower = row.spelling, mixed = row.spelling;
    for (std::size_t i = 0; i < lower.size(); ++i) {
      lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
      // Only every second letter is lowered: a spelling of USES gives "uses" in lower and "UsEs"
      // in mixed.
      if (i % 2) mixed[i] = lower[i];
    }
    for (const std::string& text : {std::string(row.spelling), lower, mixed}) {
      auto tokens = ScanAll(text);
      ASSERT_EQ(tokens.size(), 2u) << text;
      EXPECT_EQ(tokens[0], (Tok{row.kind, 0, static_cast<std::int32_t>(text.size())})) << text;
    }
    // One letter more or less is an ordinary identifier.
    EXPECT_EQ(ScanAll(lower + "x")[0].kind, tkIdentifier) << lower;
    // The rest may itself be a keyword, as "or" is what remains of "for", so only the row's own
    // kind is ruled out.
    EXPECT_EQ(ScanAll(lower.substr(1))[0].kind == row.kind, false) << lower;
  }
}

// A kind inserted or removed shifts the ordinals of all kinds behind it. The samples are spread
// from 0 to 142, so such a shift shows at the next sample.
TEST(Scanner, KindsKeepTheirOrdinalsAndNames) {
  EXPECT_EQ(tkAbsolute, 0);
  EXPECT_EQ(tkParenStarComment, 3);
  EXPECT_EQ(tkReserved19, 19);
  EXPECT_EQ(tkLineEnd, 22);
  EXPECT_EQ(tkIdentifier, 52);
  EXPECT_EQ(tkNoToken, 75);
  EXPECT_EQ(tkEndOfText, 78);
  EXPECT_EQ(tkReserved111, 111);
  EXPECT_EQ(tkWhiteSpace, 115);
  EXPECT_EQ(tkUses, 130);
  EXPECT_EQ(tkLongWord, 142);
  EXPECT_STREQ(TokenKindName(tkIdentifier), "tkIdentifier");
  EXPECT_STREQ(TokenKindName(tkLongWord), "tkLongWord");
}

TEST(Scanner, FillerKindsAreTheSixCommentBlankAndLineEndKinds) {
  int fillers = 0;
  // Each true adds 1. A total of six, together with the six kinds checked by name below, proves
  // that no seventh kind counts as filler.
  for (int k = 0; k < kTokenKindCount; ++k) fillers += IsFillerKind(static_cast<TTokenKind>(k));
  EXPECT_EQ(fillers, 6);
  for (TTokenKind k : {tkParenStarComment, tkBraceComment, tkLineEnd, tkCommentLineEnd, tkLineComment, tkWhiteSpace})
    EXPECT_TRUE(IsFillerKind(k)) << TokenKindName(k);
  EXPECT_FALSE(IsFillerKind(tkEndOfText));
}

TEST(Scanner, NewScannerHoldsNoToken) {
  TPasParser parser;
  EXPECT_EQ(parser.Token().Kind(), tkNoToken);
  EXPECT_EQ(parser.Token().Position(), 0);
  EXPECT_EQ(parser.Token().Length(), 0);
  EXPECT_EQ(parser.CommentState(), csNone);
  EXPECT_EQ(parser.RunPosition(), 0);
}

// The first scan takes the x; each further one must report the end at 1 and leave the run there,
// so a caller that scans once too often does no harm to its position.
TEST(Scanner, EndOfTextRepeatsForever) {
  const std::string text = "x";
  TPasParser parser;
  parser.SetText(text);
  parser.ScanNext();
  for (int i = 0; i < 3; ++i) {
    parser.ScanNext();
    EXPECT_EQ(parser.Token().Kind(), tkEndOfText);
    EXPECT_EQ(parser.Token().Position(), 1);
    EXPECT_EQ(parser.RunPosition(), 1);
  }
}

// The token covers two characters from 1, yet the run goes only to 2, and the next scan passes the
// LF itself before it finds b at 3. Position plus length, here 3, is therefore not where the run
// stands after a line end.
TEST(Scanner, LineEndMovesTheRunByTheCrAlone) {
  const std::string text = "a\r\nb";
  TPasParser parser;
  parser.SetText(text);
  parser.ScanNext();
  EXPECT_EQ(parser.RunPosition(), 1);
  parser.ScanNext();
  EXPECT_EQ(parser.Token().Kind(), tkLineEnd);
  EXPECT_EQ(parser.RunPosition(), 2);
  parser.ScanNext();
  EXPECT_EQ(parser.Token().Position(), 3);
  EXPECT_EQ(parser.RunPosition(), 4);
}

// ScanAt(0) already makes the first uses the current token, and the search still goes on to the
// one at 8. A caller that would accept the current token has to test it before calling AdvanceTo.
TEST(Scanner, AdvanceToNeverTestsTheCurrentToken) {
  const std::string text = "uses A; uses B;";
  TPasParser parser;
  parser.SetText(text);
  parser.ScanAt(0);
  ASSERT_EQ(parser.Token().Kind(), tkUses);
  parser.AdvanceTo(tkUses);
  EXPECT_EQ(parser.Token().Kind(), tkUses);
  EXPECT_EQ(parser.Token().Position(), 8);
  parser.AdvanceTo(tkUses);
  EXPECT_EQ(parser.Token().Kind(), tkEndOfText);
}

TEST(Scanner, ScanNextSignificantStepsOverFillers) {
  const std::string text = " {a}\r\n(*b*) // c\r\n\tx";
  TPasParser parser;
  parser.SetText(text);
  parser.ScanNextSignificant();
  EXPECT_EQ(parser.Token().Kind(), tkIdentifier);
  EXPECT_EQ(parser.Token().TokenText(), "x");
  // The end of the text is no filler kind, so the call stops there instead of looping.
  parser.ScanNextSignificant();
  EXPECT_EQ(parser.Token().Kind(), tkEndOfText);

  const std::string onlyFiller = "{a} (*b*)\r\n// c";
  // The parser can be used again here because the first text left no comment open; SetText would
  // have kept that state.
  parser.SetText(onlyFiller);
  parser.ScanNextSignificant();
  EXPECT_EQ(parser.Token().Kind(), tkEndOfText);
  EXPECT_EQ(parser.Token().Position(), static_cast<std::int32_t>(onlyFiller.size()));
}

// The open brace leaves csBrace behind, and neither SetText nor ScanAt clears it. So the scan at 2
// takes "open" as four characters of comment, not as an identifier. A parser given a new text
// after an unfinished comment would read that text's start the same way.
TEST(Scanner, CommentStateSurvivesSetTextAndScanAt) {
  const std::string text = "{ open";
  TPasParser parser;
  parser.SetText(text);
  parser.ScanNext();
  EXPECT_EQ(parser.CommentState(), csBrace);
  parser.SetText(text);
  EXPECT_EQ(parser.CommentState(), csBrace);
  parser.ScanAt(2); // still reading comment text
  EXPECT_EQ(parser.Token().Kind(), tkBraceComment);
  EXPECT_EQ(parser.Token().Position(), 2);
  EXPECT_EQ(parser.Token().Length(), 4);
}

TEST(Scanner, CommentStatesFollowOpenersAndClosers) {
  struct Row {
    const char* text;
    TCommentState after;
  };
  // The state is the one after a single scan. In "// x\r" the comment is over when the scan stops
  // before the CR, so it is csNone already; in "// x\n" the LF belongs to the comment, which is
  // still open at the end of the text.
  const Row rows[] = {
      {"{", csBrace}, {"{}", csNone}, {"(*", csParenStar}, {"(**)", csNone},
      {"//", csLine}, {"// x\r", csNone}, {"// x\n", csLine},
  };
  for (const Row& row : rows) {
    const std::string text = row.text;
    TPasParser parser;
    parser.SetText(text);
    parser.ScanNext();
    EXPECT_EQ(parser.CommentState(), row.after) << row.text;
  }
}

TEST(Scanner, TokenTextCopiesTheTokensCharacters) {
  const std::string text = "unit Foo_Bar1;";
  TPasParser parser;
  parser.SetText(text);
  parser.ScanNextSignificant();
  // The first call stops at unit, this one steps over the blank to the name.
  parser.ScanNextSignificant();
  EXPECT_EQ(parser.Token().TokenText(), "Foo_Bar1");
}

// The line end reports length 2 even where the CR is the last character. TokenText must cut that
// at the end of the text, or it would read past it.
TEST(Scanner, TokenTextOfFinalCrStopsAtTheEndOfTheText) {
  const std::string text = "\r";
  TPasParser parser;
  parser.SetText(text);
  parser.ScanNext();
  EXPECT_EQ(parser.Token().Kind(), tkLineEnd);
  EXPECT_EQ(parser.Token().Length(), 2);
  EXPECT_EQ(parser.Token().TokenText(), "\r");
}

} // namespace
} // namespace pascal
