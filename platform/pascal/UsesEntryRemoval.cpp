#include "pascal/UsesEntryRemoval.h"

#include "pascal/PascalNames.h"
#include "pascal/uPasParser.h"

#include <algorithm>
#include <string_view>

namespace pascal {
namespace {

struct ClauseToken {
  TTokenKind kind;
  std::int32_t start;
  std::int32_t end;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSpacing(TTokenKind kind) { return kind == tkWhiteSpace || kind == tkLineEnd; }

bool IsConditionalDirective(const std::string& text, const ClauseToken& token) {
  if (token.kind != tkBraceComment && token.kind != tkParenStarComment) return false;
  return ConditionalRole(std::string_view(text).substr(static_cast<std::size_t>(token.start),
                                                       static_cast<std::size_t>(token.end - token.start))) !=
         TConditionalRole::None;
}

// The start of the last "uses" keyword before position, or -1.
std::int32_t ClauseStart(const std::string& text, std::int32_t position) {
  TPasParser parser;
  parser.SetText(text);
  std::int32_t start = -1;
  for (parser.AdvanceTo(tkUses); parser.Token().Kind() == tkUses && parser.Token().Position() < position;
       parser.AdvanceTo(tkUses))
    start = parser.Token().Position();
  return start;
}

// The tokens of the clause from its keyword up to the first semicolon (or any other token
// that cannot continue a list) after the entry.
std::vector<ClauseToken> ClauseTokens(const std::string& text, std::int32_t usesStart, std::int32_t entryPosition) {
  std::vector<ClauseToken> tokens;
  TPasParser parser;
  parser.SetText(text);
  for (parser.ScanAt(usesStart);; parser.ScanNext()) {
    const TPasToken& token = parser.Token();
    tokens.push_back({token.Kind(), token.Position(), token.End()});
    if (token.Kind() == tkEndOfText) break;
    if (token.Position() > entryPosition && token.Kind() == tkSemicolon) break;
  }
  return tokens;
}

class EntryRemoval {
public:
  EntryRemoval(const TDialect& dialect, const std::string& text, std::vector<ClauseToken> tokens, bool acceptInClauses)
      : FDialect(dialect), FText(text), FTokens(std::move(tokens)), FRemoved(FTokens.size(), false),
        FAcceptInClauses(acceptInClauses) {}

  std::optional<std::vector<TTextRange>> Plan(std::int32_t entryPosition) {
    const auto entry = static_cast<std::size_t>(
        std::find_if(FTokens.begin(), FTokens.end(), [&](const ClauseToken& t) { return t.start == entryPosition; }) -
        FTokens.begin());
    if (entry >= FTokens.size() || FTokens[entry].kind != tkIdentifier) return std::nullopt;
    const std::size_t last = MarkEntry(entry);
    const std::size_t next = NextSignificant(last);
    const std::size_t previous = PreviousSignificant(entry);
    if (next >= FTokens.size()) return std::nullopt;
    // A name that does not start an entry is part of one (Beta of Alpha.Beta without dotted names).
    if (previous == entry || (FTokens[previous].kind != tkComma && FTokens[previous].kind != tkUses))
      return std::nullopt;

    // The comma after the entry goes with it; where a conditional directive stands between
    // them, the comma before it; for the last entry always the one before.
    const bool followed = FTokens[next].kind == tkComma || FTokens[next].kind == tkSemicolon;
    bool onlyEntry = false;
    if (FTokens[next].kind == tkComma && !ConditionalBetween(last, next)) {
      FRemoved[next] = true;
      if (next + 1 < FTokens.size() && FTokens[next + 1].kind == tkWhiteSpace) FRemoved[next + 1] = true;
    } else if (followed && FTokens[previous].kind == tkComma && !ConditionalBetween(previous, entry)) {
      FRemoved[previous] = true;
    } else if (FTokens[next].kind == tkSemicolon && FTokens[previous].kind == tkUses) {
      FRemoved[previous] = FRemoved[next] = true;
      onlyEntry = true;
    } else {
      return std::nullopt;
    }
    RemoveSpacingBetweenRemoved();
    // With the whole clause gone no branch is left holding half a list.
    if (!onlyEntry && ConditionalBetweenRemoved()) return std::nullopt;
    return TidiedSpans();
  }

private:
  // Marks the entry's tokens: its name, dotted where the dialect has such names, and
  // an "in 'file'" part.
  std::size_t MarkEntry(std::size_t first) {
    FRemoved[first] = true;
    std::size_t last = first;
    if (FDialect.dottedUnitNames) {
      for (;;) {
        const std::size_t dot = NextSignificant(last);
        if (dot >= FTokens.size() || FTokens[dot].kind != tkDot) break;
        const std::size_t part = NextSignificant(dot);
        if (part >= FTokens.size() || FTokens[part].kind != tkIdentifier) break;
        FRemoved[dot] = FRemoved[part] = true;
        last = part;
      }
    }
    const std::size_t in = NextSignificant(last);
    if (FAcceptInClauses && in < FTokens.size() && FTokens[in].kind == tkIn) {
      const std::size_t file = NextSignificant(in);
      if (file < FTokens.size() && FTokens[file].kind == tkStringLiteral) {
        FRemoved[in] = FRemoved[file] = true;
        last = file;
      }
    }
    return last;
  }

  std::size_t NextSignificant(std::size_t index) const {
    for (std::size_t i = index + 1; i < FTokens.size(); ++i)
      if (!IsFillerKind(FTokens[i].kind)) return i;
    return FTokens.size();
  }
  // The tokens list starts with the clause's keyword, so there always is one before an entry.
  std::size_t PreviousSignificant(std::size_t index) const {
    for (std::size_t i = index; i-- > 0;)
      if (!IsFillerKind(FTokens[i].kind)) return i;
    return index;
  }

  // Blanks and line ends between two removed tokens go with them; comments stay.
  void RemoveSpacingBetweenRemoved() {
    std::size_t lastRemoved = FTokens.size();
    for (std::size_t i = 0; i < FTokens.size(); ++i) {
      if (!FRemoved[i]) continue;
      if (lastRemoved < i) {
        bool onlySpacing = true;
        for (std::size_t j = lastRemoved + 1; j < i && onlySpacing; ++j) onlySpacing = IsSpacing(FTokens[j].kind);
        if (onlySpacing)
          for (std::size_t j = lastRemoved + 1; j < i; ++j) FRemoved[j] = true;
      }
      lastRemoved = i;
    }
  }

  bool ConditionalBetween(std::size_t from, std::size_t to) const {
    for (std::size_t i = from + 1; i < to; ++i)
      if (IsConditionalDirective(FText, FTokens[i])) return true;
    return false;
  }

  bool ConditionalBetweenRemoved() const {
    const auto first = std::find(FRemoved.begin(), FRemoved.end(), true) - FRemoved.begin();
    const auto last = FRemoved.rend() - std::find(FRemoved.rbegin(), FRemoved.rend(), true);
    for (auto i = first; i < last; ++i)
      if (!FRemoved[static_cast<std::size_t>(i)] && IsConditionalDirective(FText, FTokens[static_cast<std::size_t>(i)]))
        return true;
    return false;
  }

  // The removed tokens as byte spans, widened over blanks so that a line left empty goes
  // with its line break, a line keeps no trailing blanks and a seam no double blank.
  std::vector<TTextRange> TidiedSpans() const {
    std::vector<TTextRange> spans;
    for (std::size_t i = 0; i < FTokens.size(); ++i) {
      if (!FRemoved[i]) continue;
      if (!spans.empty() && spans.back().end == FTokens[i].start) spans.back().end = FTokens[i].end;
      else spans.push_back({FTokens[i].start, FTokens[i].end});
    }
    const auto size = static_cast<std::int32_t>(FText.size());
    std::vector<TTextRange> tidied;
    for (TTextRange span : spans) {
      std::int32_t before = span.start;
      while (before > 0 && IsBlank(FText[before - 1])) --before;
      std::int32_t after = span.end;
      while (after < size && IsBlank(FText[after])) ++after;
      const bool atLineStart = before == 0 || FText[before - 1] == '\n';
      const bool atLineEnd = after == size || (after + 1 < size && FText[after] == '\r' && FText[after + 1] == '\n');
      const bool blankBefore = before < span.start, blankAfter = after > span.end;
      if (atLineStart && atLineEnd) {
        span = {before, after == size ? size : after + 2};
      } else if (atLineEnd) {
        span = {before, after};
      } else if (atLineStart || (blankBefore && blankAfter)) {
        span.end = after;
      } else if (blankBefore && (FText[span.end] == ';' || FText[span.end] == ',')) {
        span.start = before;
      } else if (!blankBefore && !blankAfter && IsBlank(FText[span.end - 1])) {
        --span.end; // the blank that separated the two sides stays
      }
      if (!tidied.empty() && tidied.back().end >= span.start) tidied.back().end = std::max(tidied.back().end, span.end);
      else tidied.push_back(span);
    }
    return tidied;
  }

  const TDialect FDialect;
  const std::string& FText;
  std::vector<ClauseToken> FTokens;
  std::vector<bool> FRemoved;
  bool FAcceptInClauses;
};

} // namespace

std::optional<std::vector<TTextRange>> UsesEntryRemoval(const TDialect& dialect, const std::string& text,
                                                       std::int32_t entryPosition, bool acceptInClauses) {
  const std::int32_t usesStart = ClauseStart(text, entryPosition);
  if (usesStart < 0) return std::nullopt;
  return EntryRemoval(dialect, text, ClauseTokens(text, usesStart, entryPosition), acceptInClauses).Plan(entryPosition);
}

} // namespace pascal
