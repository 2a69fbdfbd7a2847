#include "scanner/uPasParser.h"

#include <array>
#include <cstring>
#include <string_view>

// Design note. The text ends with a NUL that every loop relies on as its sentinel: no
// loop tests a length, and look-ahead reads at most one character past a non-NUL one, so
// it never leaves the text. The first character picks the rule through one switch over a
// 256-entry class table. An identifier's keyword kind comes from the sum of its upper-case
// codes (143 to 1087 for the keywords): the sum selects at most three candidates, which
// are compared in place, so no scan allocates.

namespace vantor::inline VANTOR_BUILD_NS {
namespace {

using Byte = unsigned char;

enum CharClass : Byte {
  ccInvalid,
  ccEndOfText,
  ccLineFeed,
  ccCarriageReturn,
  ccWhiteSpace,
  ccIdentifier,
  ccDigit,
  ccDollar,
  ccHash,
  ccQuote,
  ccOpenBrace,
  ccOpenParen,
  ccSlash,
  ccDot,
  ccColon,
  ccLess,
  ccGreater,
  ccSymbol, // one character whose kind is in kSymbolKind
};

constexpr bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
constexpr bool IsDigit(int c) { return c >= '0' && c <= '9'; }

constexpr std::array<CharClass, 256> MakeCharClasses() {
  std::array<CharClass, 256> t{};
  for (int c = 0; c < 256; ++c) {
    CharClass k = ccInvalid;
    if (c == 0) k = ccEndOfText;
    else if (c == 10) k = ccLineFeed;
    else if (c == 13) k = ccCarriageReturn;
    else if (c <= 32) k = ccWhiteSpace;
    else if (IsLetter(c)) k = ccIdentifier;
    else if (IsDigit(c)) k = ccDigit;
    t[c] = k;
  }
  t['$'] = ccDollar;
  t['#'] = ccHash;
  t['\''] = ccQuote;
  t['{'] = ccOpenBrace;
  t['('] = ccOpenParen;
  t['/'] = ccSlash;
  t['.'] = ccDot;
  t[':'] = ccColon;
  t['<'] = ccLess;
  t['>'] = ccGreater;
  for (int c : {')', '*', '+', ',', '-', ';', '=', '[', ']', '!', '"', '%', '&', '?', '@', '\\', '^', '`', '~'})
    t[c] = ccSymbol;
  return t;
}

// The kind of each character of class ccSymbol.
constexpr std::array<TTokenKind, 256> MakeSymbolKinds() {
  std::array<TTokenKind, 256> t{};
  for (auto& k : t) k = tkOtherSymbol;
  t[')'] = tkCloseParen;
  t['*'] = tkStar;
  t['+'] = tkPlus;
  t[','] = tkComma;
  t['-'] = tkMinus;
  t[';'] = tkSemicolon;
  t['='] = tkEqual;
  t['['] = tkOpenBracket;
  t[']'] = tkCloseBracket;
  return t;
}

constexpr auto kCharClass = MakeCharClasses();
constexpr auto kSymbolKind = MakeSymbolKinds();

constexpr std::array<bool, 256> MakeSet(bool (*member)(int)) {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = member(c);
  return t;
}

constexpr auto kWhiteSpaceChar = MakeSet([](int c) { return c > 0 && c <= 32 && c != 10 && c != 13; });
constexpr auto kHexDigit = MakeSet([](int c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
});
constexpr auto kNumberChar = MakeSet([](int c) { return IsDigit(c) || c == 'E' || c == 'e'; });
// The characters at which the examination of a comment's segment must stop and look.
constexpr auto kBraceStop = MakeSet([](int c) { return c == 0 || c == 10 || c == 13 || c == '}'; });
constexpr auto kParenStarStop = MakeSet([](int c) { return c == 0 || c == 10 || c == 13 || c == '*'; });
constexpr auto kLineCommentStop = MakeSet([](int c) { return c == 0 || c == 13; });

constexpr std::array<Byte, 256> MakeUpperCase() {
  std::array<Byte, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = static_cast<Byte>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return t;
}

constexpr auto kUpperCase = MakeUpperCase();

// For the characters that continue an identifier, the code that counts towards the
// keyword sum (the upper-case code, never 0); 0 for every other character. One look-up per
// character then both ends the identifier and sums it.
constexpr std::array<Byte, 256> MakeIdentifierSumCodes() {
  std::array<Byte, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = (IsLetter(c) || IsDigit(c)) ? kUpperCase[c] : 0;
  return t;
}

constexpr auto kIdentifierSumCode = MakeIdentifierSumCodes();

struct Keyword {
  std::string_view spelling;
  TTokenKind kind;
};

constexpr Keyword kKeywords[] = {
#define KEYWORD(Name, Spelling) {Spelling, Name},
#include "scanner/TokenKinds.def"
};

constexpr int kKeywordCount = sizeof(kKeywords) / sizeof(kKeywords[0]);
constexpr int kMaxKeywordLength = 14;
constexpr int kMaxKeywordSum = 1087;
constexpr int kMaxKeywordsPerSum = 3;

constexpr int Sum(std::string_view s) {
  int sum = 0;
  for (char c : s) sum += static_cast<Byte>(c);
  return sum;
}

// For each character sum, the indices (plus one) of the keywords with that sum.
struct KeywordBuckets {
  std::array<std::array<Byte, kMaxKeywordsPerSum>, kMaxKeywordSum + 1> bucket{};
};

constexpr KeywordBuckets MakeKeywordBuckets() {
  KeywordBuckets b{};
  for (int i = 0; i < kKeywordCount; ++i) {
    auto& slots = b.bucket[Sum(kKeywords[i].spelling)];
    int n = 0;
    while (slots[n] != 0) ++n; // a fourth keyword with one sum fails compilation here
    slots[n] = static_cast<Byte>(i + 1);
  }
  return b;
}

constexpr KeywordBuckets kKeywordBuckets = MakeKeywordBuckets();

static_assert(kKeywordCount == 104);
static_assert(kTokenKindCount == 143);
static_assert(tkIdentifier == 52 && tkNoToken == 75 && tkEndOfText == 78 && tkLongWord == 142);

TTokenKind KeywordKind(const Byte* text, int length, int upperSum) {
  if (length > kMaxKeywordLength || upperSum > kMaxKeywordSum) return tkIdentifier;
  for (Byte slot : kKeywordBuckets.bucket[upperSum]) {
    if (slot == 0) break;
    const Keyword& keyword = kKeywords[slot - 1];
    if (static_cast<int>(keyword.spelling.size()) != length) continue;
    int i = 0;
    while (i < length && kUpperCase[text[i]] == static_cast<Byte>(keyword.spelling[i])) ++i;
    if (i == length) return keyword.kind;
  }
  return tkIdentifier;
}

constexpr const char* kKindNames[] = {
#define TOKEN_KIND(Name) #Name,
#include "scanner/TokenKinds.def"
};

constexpr std::array<bool, kTokenKindCount> MakeFillerKinds() {
  std::array<bool, kTokenKindCount> t{};
  for (TTokenKind k : {tkParenStarComment, tkBraceComment, tkLineEnd, tkCommentLineEnd, tkLineComment, tkWhiteSpace})
    t[k] = true;
  return t;
}

constexpr auto kFillerKind = MakeFillerKinds();

} // namespace

const char* TokenKindName(TTokenKind kind) {
  return kind < kTokenKindCount ? kKindNames[kind] : "tkUnknown";
}

bool IsFillerKind(TTokenKind kind) { return kind < kTokenKindCount && kFillerKind[kind]; }

std::string TPasToken::TokenText() const {
  if (FText == nullptr || FLength <= 0) return {};
  const char* start = FText + FPosition;
  return std::string(start, strnlen(start, static_cast<std::size_t>(FLength)));
}

void TPasParser::SetText(const char* text) {
  FText = text != nullptr ? text : "";
  FToken.FText = FText;
  FRunPosition = 0;
}

void TPasParser::ScanAt(std::int32_t position) {
  FRunPosition = position;
  ScanNext();
}

void TPasParser::AdvanceTo(TTokenKind kind) {
  do ScanNext();
  while (FToken.FKind != kind && FToken.FKind != tkEndOfText);
}

void TPasParser::ScanNextSignificant() {
  do ScanNext();
  while (IsFiller());
}

void TPasParser::ScanNext() {
  const Byte* text = reinterpret_cast<const Byte*>(FText);
  std::int32_t run = FRunPosition;
  TTokenKind kind;

  for (;;) {
    const Byte c = text[run];
    if (c == 0) {
      FToken.FKind = tkEndOfText;
      FToken.FPosition = run;
      FToken.FLength = 0;
      FRunPosition = run;
      return;
    }
    FToken.FPosition = run;
    if (FCommentState != csNone) {
      FRunPosition = ContinueComment(run);
      return;
    }

    switch (kCharClass[c]) {
    case ccLineFeed: // no token of its own: the scan starts again behind it
      ++run;
      continue;

    case ccCarriageReturn: // covers the LF after it, but moves on by the CR alone
      FToken.FKind = tkLineEnd;
      FToken.FLength = 2;
      FRunPosition = run + 1;
      return;

    case ccWhiteSpace:
      do ++run;
      while (kWhiteSpaceChar[text[run]]);
      kind = tkWhiteSpace;
      break;

    case ccIdentifier: {
      const std::int32_t start = run;
      int sum = kUpperCase[c];
      for (Byte code; (code = kIdentifierSumCode[text[++run]]) != 0;) sum += code;
      kind = KeywordKind(text + start, run - start, sum);
      break;
    }

    case ccDigit:
      kind = tkDecimalNumber;
      for (++run;; ++run) {
        const Byte d = text[run];
        if (kNumberChar[d]) continue;
        if (d == '.' && text[run + 1] != '.') {
          kind = tkRealNumber;
          continue;
        }
        break;
      }
      break;

    case ccDollar:
      do ++run;
      while (kHexDigit[text[run]]);
      kind = tkHexNumber;
      break;

    case ccHash:
      do ++run;
      while (IsDigit(text[run]));
      kind = tkCharCode;
      break;

    case ccQuote:
      kind = tkStringLiteral;
      // A literal that opens with a doubled quote ('''' or '''abc') is read as one token.
      if (text[run + 1] == '\'' && text[run + 2] == '\'') run += 2;
      for (;;) {
        const Byte s = text[run];
        if (s == 0 || s == 10 || s == 13) {
          kind = tkUnterminatedString;
          if (s != 0) ++run;
          break;
        }
        ++run;
        if (text[run] == '\'') {
          ++run;
          break;
        }
      }
      break;

    case ccOpenBrace:
      FCommentState = csBrace;
      FRunPosition = ContinueComment(run);
      return;

    case ccOpenParen:
      if (text[run + 1] == '*') {
        FCommentState = csParenStar;
        FRunPosition = ContinueComment(run);
        return;
      }
      if (text[run + 1] == '.') {
        kind = tkOpenBracket;
        run += 2;
      } else {
        kind = tkOpenParen;
        run += 1;
      }
      break;

    case ccSlash:
      if (text[run + 1] == '/') {
        FCommentState = csLine;
        FRunPosition = ContinueComment(run);
        return;
      }
      kind = tkOtherSymbol;
      run += 1;
      break;

    case ccDot:
      if (text[run + 1] == ')') {
        kind = tkCloseBracket;
        run += 2;
      } else {
        kind = tkDot;
        run += 1;
      }
      break;

    case ccColon:
      if (text[run + 1] == '=') {
        kind = tkAssign;
        run += 2;
      } else {
        kind = tkColon;
        run += 1;
      }
      break;

    case ccLess:
      if (text[run + 1] == '=') {
        kind = tkLessEqual;
        run += 2;
      } else if (text[run + 1] == '>') {
        kind = tkNotEqual;
        run += 2;
      } else {
        kind = tkLess;
        run += 1;
      }
      break;

    case ccGreater:
      if (text[run + 1] == '=') {
        kind = tkGreaterEqual;
        run += 2;
      } else {
        kind = tkGreater;
        run += 1;
      }
      break;

    case ccSymbol:
      kind = kSymbolKind[c];
      run += 1;
      break;

    case ccEndOfText: // handled above; listed so that the switch covers every class
    case ccInvalid:
    default:
      kind = tkInvalidChar;
      run += 1;
      break;
    }

    FToken.FKind = kind;
    FToken.FLength = run - FToken.FPosition;
    FRunPosition = run;
    return;
  }
}

// Reads one segment of the comment that is open in CommentState, from run on; returns the
// new run position. A segment ends before a CR, at the closing characters or at the end
// of the text; a CR at a segment's start is a comment line end of its own.
std::int32_t TPasParser::ContinueComment(std::int32_t run) {
  const Byte* text = reinterpret_cast<const Byte*>(FText);
  FToken.FPosition = run;

  if (FCommentState == csLine) {
    FToken.FKind = tkLineComment;
    while (!kLineCommentStop[text[run]]) ++run;
    if (text[run] == 13) FCommentState = csNone;
    FToken.FLength = run - FToken.FPosition;
    return run;
  }

  const bool brace = FCommentState == csBrace;
  FToken.FKind = brace ? tkBraceComment : tkParenStarComment;
  const auto& stop = brace ? kBraceStop : kParenStarStop;
  for (;;) {
    while (!stop[text[run]]) ++run;
    switch (text[run]) {
    case 0:
      FToken.FLength = run - FToken.FPosition;
      return run;
    case 10: // the segment starts anew behind a bare LF
      ++run;
      FToken.FPosition = run;
      continue;
    case 13:
      if (run == FToken.FPosition) {
        FToken.FKind = tkCommentLineEnd;
        FToken.FLength = 2;
        return run + 1;
      }
      FToken.FLength = run - FToken.FPosition;
      return run;
    case '}':
      ++run;
      FCommentState = csNone;
      FToken.FLength = run - FToken.FPosition;
      return run;
    default: // '*'
      if (text[run + 1] == ')') {
        run += 2;
        FCommentState = csNone;
        FToken.FLength = run - FToken.FPosition;
        return run;
      }
      ++run;
      continue;
    }
  }
}

} // namespace vantor::inline VANTOR_BUILD_NS
