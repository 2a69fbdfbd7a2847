#include "pascal/uPasParser.h"

#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <initializer_list>
#include <string_view>

// Design note. The text ends with a NUL that every loop relies on as its sentinel: no
// loop tests a length, and look-ahead reads at most one character past a non-NUL one, so
// it never leaves the text. The first character picks the rule through one switch over a
// 256-entry class table. An identifier's keyword kind comes from the sum of its upper-case
// codes (143 to 1087 for the keywords): the sum selects at most three candidates, which
// are compared in place, so no scan allocates.

namespace pascal {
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
#include "pascal/TokenKinds.def"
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
#include "pascal/TokenKinds.def"
};

constexpr std::array<bool, kTokenKindCount> MakeFillerKinds() {
  std::array<bool, kTokenKindCount> t{};
  for (TTokenKind k : {tkParenStarComment, tkBraceComment, tkLineEnd, tkCommentLineEnd, tkLineComment, tkWhiteSpace})
    t[k] = true;
  return t;
}

constexpr auto kFillerKind = MakeFillerKinds();

// For each kind, the index (plus one) of its keyword in kKeywords; 0 for kinds no keyword has.
constexpr std::array<Byte, kTokenKindCount> MakeKeywordOfKind() {
  std::array<Byte, kTokenKindCount> t{};
  for (int i = 0; i < kKeywordCount; ++i) t[kKeywords[i].kind] = static_cast<Byte>(i + 1);
  return t;
}

constexpr auto kKeywordOfKind = MakeKeywordOfKind();

// Reads the string literal whose opening quote is at run; returns the run position behind
// it and gives its kind.
std::int32_t ScanStringLiteral(const Byte* text, std::int32_t run, TTokenKind& kind) {
  kind = tkStringLiteral;
  // A literal that opens with a doubled quote ('''' or '''abc') is read as one token.
  if (text[run + 1] == '\'' && text[run + 2] == '\'') run += 2;
  for (;;) {
    const Byte s = text[run];
    if (s == 0 || s == 10 || s == 13) {
      kind = tkUnterminatedString;
      return s != 0 ? run + 1 : run;
    }
    ++run;
    if (text[run] == '\'') return run + 1;
  }
}

} // namespace

const char* TokenKindName(TTokenKind kind) {
  return kind < kTokenKindCount ? kKindNames[kind] : "tkUnknown";
}

bool IsFillerKind(TTokenKind kind) { return kind < kTokenKindCount && kFillerKind[kind]; }

bool IsWordKind(TTokenKind kind) {
  return kind == tkIdentifier || (kind < kTokenKindCount && kKeywordOfKind[kind] != 0);
}

std::string TPasToken::TokenText() const {
  if (FText == nullptr || FLength <= 0) return {};
  const char* start = FText + FPosition;
  return std::string(start, strnlen(start, static_cast<std::size_t>(FLength)));
}

void TPasParser::SetText(const char* text) { SetText(text, text != nullptr ? std::strlen(text) : 0); }

void TPasParser::SetText(const std::string& text) { SetText(text.c_str(), text.size()); }

void TPasParser::SetText(const char* text, std::size_t size) {
  FText = text != nullptr ? text : "";
  FTextSize = static_cast<std::int32_t>(size);
  FToken.FText = FText;
  FRunPosition = 0;
}

void TPasParser::ScanAt(std::int32_t position) {
  FRunPosition = position;
  ScanNext();
}

namespace {

// The first place at or after run that holds a NUL or one of a, b and c (stop is the same
// set as a table). Sixteen bytes are tested at once while they lie within the text; size
// is the number of bytes before its NUL.
std::int32_t SkipToAnyOf(const Byte* text, std::int32_t run, std::int32_t size, const std::array<bool, 256>& stop,
                         Byte a, Byte b, Byte c) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(static_cast<char>(a)), vb = _mm_set1_epi8(static_cast<char>(b)),
                vc = _mm_set1_epi8(static_cast<char>(c)), zero = _mm_setzero_si128();
  for (; run + 16 <= size; run += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + run));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, zero), _mm_cmpeq_epi8(bytes, va)),
                                      _mm_or_si128(_mm_cmpeq_epi8(bytes, vb), _mm_cmpeq_epi8(bytes, vc)));
    if (const int mask = _mm_movemask_epi8(hits)) return run + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  while (!stop[text[run]]) ++run;
  return run;
}

// The stops of a search for a few keywords: besides a NUL and the openers of comments and
// strings, the places where a keyword's first two letters stand. OR-ing 0x20 folds only
// the two cases of a letter onto the lower one, so the letter tests stay exact.
class KeywordSearch {
public:
  explicit KeywordSearch(std::initializer_list<TTokenKind> kinds) {
    for (TTokenKind kind : kinds) {
      const std::string_view spelling = kKeywords[kKeywordOfKind[kind] - 1].spelling;
      FSpellings[FCount] = spelling;
      FPairs[FCount][0] = static_cast<Byte>(spelling[0] | 0x20);
      FPairs[FCount][1] = static_cast<Byte>(spelling[1] | 0x20);
#if defined(__SSE2__)
      FFirst[FCount] = _mm_set1_epi8(static_cast<char>(FPairs[FCount][0]));
      FSecond[FCount] = _mm_set1_epi8(static_cast<char>(FPairs[FCount][1]));
#endif
      ++FCount;
    }
  }

  // The first stop at or after run; size is the number of bytes before the text's NUL.
  std::int32_t NextStop(const Byte* text, std::int32_t run, std::int32_t size) const {
#if defined(__SSE2__)
    const __m128i lower = _mm_set1_epi8(0x20);
    // Both loads stay within the text and its NUL while run + 16 <= size.
    for (; run + 16 <= size; run += 16) {
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + run));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + run + 1));
      __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(here, _mm_setzero_si128()),
                                  _mm_or_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8('{')),
                                               _mm_cmpeq_epi8(here, _mm_set1_epi8('\''))));
      hits = _mm_or_si128(hits, _mm_and_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8('(')),
                                              _mm_cmpeq_epi8(next, _mm_set1_epi8('*'))));
      hits = _mm_or_si128(hits, _mm_and_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8('/')),
                                              _mm_cmpeq_epi8(next, _mm_set1_epi8('/'))));
      const __m128i hereLower = _mm_or_si128(here, lower), nextLower = _mm_or_si128(next, lower);
      for (int k = 0; k < FCount; ++k)
        hits = _mm_or_si128(hits, _mm_and_si128(_mm_cmpeq_epi8(hereLower, FFirst[k]),
                                                _mm_cmpeq_epi8(nextLower, FSecond[k])));
      if (const int mask = _mm_movemask_epi8(hits)) return run + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    while (!IsStop(text, run)) ++run;
    return run;
  }

  // Whether a keyword of the set is spelled at the place and ends there.
  bool SpelledAt(const Byte* text, std::int32_t at) const {
    for (int k = 0; k < FCount; ++k) {
      const std::string_view spelling = FSpellings[k];
      std::size_t i = 0;
      while (i < spelling.size() && kUpperCase[text[at + i]] == static_cast<Byte>(spelling[i])) ++i;
      if (i == spelling.size() && kIdentifierSumCode[text[at + i]] == 0) return true;
    }
    return false;
  }

private:
  bool IsStop(const Byte* text, std::int32_t at) const {
    const Byte c = text[at];
    if (c == 0 || c == '{' || c == '\'') return true;
    const Byte next = text[at + 1]; // c is not the NUL, so this is still inside the text
    if ((c == '(' && next == '*') || (c == '/' && next == '/')) return true;
    for (int k = 0; k < FCount; ++k)
      if ((c | 0x20) == FPairs[k][0] && (next | 0x20) == FPairs[k][1]) return true;
    return false;
  }

  std::string_view FSpellings[TPasParser::kMaxSearchKinds];
  Byte FPairs[TPasParser::kMaxSearchKinds][2];
#if defined(__SSE2__)
  __m128i FFirst[TPasParser::kMaxSearchKinds], FSecond[TPasParser::kMaxSearchKinds];
#endif
  int FCount = 0;
};

} // namespace

void TPasParser::AdvanceTo(TTokenKind kind) { AdvanceTo({kind}); }

void TPasParser::AdvanceTo(std::initializer_list<TTokenKind> kinds) {
  bool keywords = kinds.size() <= kMaxSearchKinds;
  for (TTokenKind kind : kinds) keywords = keywords && kind < kTokenKindCount && kKeywordOfKind[kind] != 0;
  if (keywords) {
    AdvanceToKeywords(kinds);
    return;
  }
  auto wanted = [&kinds](TTokenKind kind) {
    for (TTokenKind k : kinds)
      if (k == kind) return true;
    return false;
  };
  do ScanNext();
  while (!wanted(FToken.FKind) && FToken.FKind != tkEndOfText);
}

// AdvanceTo for keywords, with exactly the outcome of scanning token by token (token, run
// position and comment state) but without making every token. Only comments and strings
// decide where tokens can begin, so the loop steps from one of those to the next and
// stops nowhere else but where a keyword's first two letters stand. There the token is
// confirmed by scanning from the last place known to start a token: the start of the
// line, the end of a comment or string, or the end of an earlier check, whichever is
// last. That keeps the exact scanning short and the whole search linear.
void TPasParser::AdvanceToKeywords(std::initializer_list<TTokenKind> kinds) {
  const Byte* text = reinterpret_cast<const Byte*>(FText);
  const KeywordSearch search(kinds);

  std::int32_t run = FRunPosition;
  auto endOfText = [this](std::int32_t at) {
    FToken.FKind = tkEndOfText;
    FToken.FPosition = at;
    FToken.FLength = 0;
    FRunPosition = at;
  };
  // Reads the open comment to its end; false when the text ends inside it.
  auto skipComment = [&]() {
    while (FCommentState != csNone) {
      if (text[run] == 0) return false;
      run = ContinueComment(run);
    }
    return true;
  };
  if (!skipComment()) return endOfText(run);
  std::int32_t checked = run; // a token starts here, and no comment or string starts after it
  for (;;) {
    run = search.NextStop(text, run, FTextSize);
    switch (text[run]) {
    case 0:
      return endOfText(run);
    case '{':
      FCommentState = csBrace;
      break;
    case '(': // always "(*" here
      FCommentState = csParenStar;
      break;
    case '/': // always "//"
      FCommentState = csLine;
      break;
    case '\'': {
      TTokenKind ignored;
      checked = run = ScanStringLiteral(text, run, ignored);
      continue;
    }
    default: { // a keyword's first letter
      if (!search.SpelledAt(text, run)) {
        ++run;
        continue;
      }
      const std::int32_t candidate = run;
      // Outside comments and strings a line always starts a token.
      std::int32_t from = checked;
      if (const void* lf = memrchr(text + checked, '\n', static_cast<std::size_t>(candidate - checked)))
        from = static_cast<std::int32_t>(static_cast<const Byte*>(lf) - text) + 1;
      FRunPosition = from;
      do ScanNext();
      while (FToken.FPosition < candidate && FToken.End() <= candidate);
      if (FToken.FPosition == candidate) return; // a keyword token of the set
      // The letters belong to a longer token: go on behind it.
      checked = run = FRunPosition;
      continue;
    }
    }
    const std::int32_t comment = run;
    const bool directive = (text[comment] == '{' && text[comment + 1] == '$') ||
                           (text[comment] == '(' && text[comment + 2] == '$');
    const bool ended = skipComment();
    if (FDirectives != nullptr && directive) FDirectives->push_back({comment, run});
    if (!ended) return endOfText(run);
    checked = run;
  }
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
      run = ScanStringLiteral(text, run, kind);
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
    run = SkipToAnyOf(text, run, FTextSize, kLineCommentStop, 13, 13, 13);
    if (text[run] == 13) FCommentState = csNone;
    FToken.FLength = run - FToken.FPosition;
    return run;
  }

  const bool brace = FCommentState == csBrace;
  FToken.FKind = brace ? tkBraceComment : tkParenStarComment;
  const auto& stop = brace ? kBraceStop : kParenStarStop;
  const Byte closer = brace ? '}' : '*';
  for (;;) {
    run = SkipToAnyOf(text, run, FTextSize, stop, 10, 13, closer);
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

} // namespace pascal
