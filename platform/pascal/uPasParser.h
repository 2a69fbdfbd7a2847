#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace pascal {

enum TTokenKind : std::uint8_t {
#define TOKEN_KIND(Name) Name,
#include "pascal/TokenKinds.def"
};

inline constexpr int kTokenKindCount = tkLongWord + 1;

// The name of a kind as it is written in the source ("tkIdentifier").
const char* TokenKindName(TTokenKind kind);

// Comments, blanks and line ends: the tokens that carry no program text.
bool IsFillerKind(TTokenKind kind);

// Identifiers and the kinds keywords produce: the tokens spelled as a word.
bool IsWordKind(TTokenKind kind);

enum TCommentState : std::uint8_t { csParenStar, csBrace, csNone, csLine };

// The scanner's single current token: a view into the text, never a copy of it.
class TPasToken {
public:
  TTokenKind Kind() const { return FKind; }
  std::int32_t Position() const { return FPosition; }
  std::int32_t Length() const { return FLength; }
  std::int32_t End() const { return FPosition + FLength; }

  // The token's characters; a line end at the very end of the text stops at the text's end.
  std::string TokenText() const;

private:
  friend class TPasParser;

  TTokenKind FKind = tkNoToken;
  std::int32_t FPosition = 0;
  std::int32_t FLength = 0;
  const char* FText = nullptr;
};

// Where a compiler directive stands: a comment that begins with '$' ({$IFDEF X}, (*$I+*)),
// from its first byte to its end (the end of the text for one left open).
struct TDirectiveRange {
  std::int32_t start;
  std::int32_t end;
};

// Cuts Pascal source into tokens on demand, one per call. The text is read in place up to
// its first NUL and must stay unchanged while the scanner is in use; a scan allocates nothing
// (but for the directives it is asked to note).
class TPasParser {
public:
  TPasParser() = default;
  TPasParser(const TPasParser&) = delete;
  TPasParser& operator=(const TPasParser&) = delete;

  void SetText(const char* text);
  void SetText(const std::string& text);
  void SetText(std::string&&) = delete; // the scanner keeps a reference to the text

  void ScanAt(std::int32_t position);
  void ScanNext();
  // Scans at least once, then on until the kind or the end of the text.
  void AdvanceTo(TTokenKind kind);
  // As AdvanceTo, until any of the kinds (at most kMaxSearchKinds of them).
  void AdvanceTo(std::initializer_list<TTokenKind> kinds);
  static constexpr std::size_t kMaxSearchKinds = 4;
  // While a list is given, AdvanceTo for keywords appends to it each compiler directive it
  // steps over, in the order of the text, so that a pass that looks for keywords also
  // tells the directives; ScanNext notes nothing. Null stops it.
  void NoteDirectives(std::vector<TDirectiveRange>* directives) { FDirectives = directives; }
  void ScanNextSignificant();
  bool IsFiller() const { return IsFillerKind(FToken.FKind); }

  const TPasToken& Token() const { return FToken; }
  TCommentState CommentState() const { return FCommentState; }
  // For a scan that starts at a line inside a comment opened on an earlier line, as one
  // that colours a line at a time does; ScanAt keeps the state it finds.
  void SetCommentState(TCommentState state) { FCommentState = state; }
  std::int32_t RunPosition() const { return FRunPosition; }

private:
  void SetText(const char* text, std::size_t size);
  std::int32_t ContinueComment(std::int32_t run);
  void AdvanceToKeywords(std::initializer_list<TTokenKind> kinds);

  TPasToken FToken;
  TCommentState FCommentState = csNone;
  const char* FText = "";
  std::int32_t FTextSize = 0; // the bytes before the terminating NUL that may be read
  std::int32_t FRunPosition = 0;
  std::vector<TDirectiveRange>* FDirectives = nullptr;
};

} // namespace pascal
