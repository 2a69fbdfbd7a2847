#include "declarations/UnitDeclarations.h"

#include "pascal/uPasParser.h"
#include "rtl/FileText.h"
#include "rtl/LineBreaks.h"
#include "rtl/Paths.h"
#include "rtl/TextCase.h"

#include <cstddef>
#include <utility>

namespace declarations {

const char* DeclarationKindName(TDeclarationKind kind) {
  switch (kind) {
  case TDeclarationKind::Type:
    return "type";
  case TDeclarationKind::Constant:
    return "constant";
  case TDeclarationKind::Variable:
    return "variable";
  case TDeclarationKind::ResourceString:
    return "resourcestring";
  case TDeclarationKind::Routine:
    return "routine";
  }
  return "?";
}

namespace {

using namespace pascal;

enum class TSection { None, Type, Constant, Variable, ResourceString };

// The words after which a class, record or interface keyword opens no body of its own: a
// forward declaration (class;), a metaclass (class of), a constraint (<T: class>), a class
// member's prefix (class procedure, class var).
bool EndsOpenerAtOnce(TTokenKind next) {
  switch (next) {
  case tkSemicolon:
  case tkOf:
  case tkGreater:
  case tkComma:
  case tkCloseParen:
  case tkProcedure:
  case tkFunction:
  case tkVar:
  case tkThreadVar:
  case tkConst:
  case tkProperty:
  case tkConstructor:
  case tkDestructor:
  case tkEndOfText:
    return true;
  default:
    return false;
  }
}

bool OpensBody(TTokenKind kind) {
  return kind == tkClass || kind == tkRecord || kind == tkObject || kind == tkInterface || kind == tkDispInterface;
}

// Where a piece of the text read came from: from Offset on, the text is that of the source
// (0: the unit's file, n: include file n) from its line SourceLine, which is the text's
// line TextLine.
struct TSegment {
  std::size_t Offset;
  std::int32_t TextLine;
  std::uint32_t Source;
  std::int32_t SourceLine;
};

// The name an include directive's comment gives ({$I name}, {$INCLUDE 'name'}), empty for
// any other directive ({$I+}, {$IFDEF X}) or comment, or a name the compiler fills in itself
// ({$I %DATE%}).
std::string IncludeDirectiveName(std::string_view comment) {
  std::size_t at;
  std::string_view close;
  if (comment.starts_with("{$")) {
    at = 2;
    close = "}";
  } else if (comment.starts_with("(*$")) {
    at = 3;
    close = "*)";
  } else {
    return {};
  }
  const std::size_t wordEnd = comment.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", at);
  if (wordEnd == std::string_view::npos)
    return {};
  const std::string_view word = comment.substr(at, wordEnd - at);
  if (!rtl::SameText(word, "I") && !rtl::SameText(word, "INCLUDE"))
    return {};
  if (comment[wordEnd] != ' ' && comment[wordEnd] != '\t')
    return {};
  std::string_view name = comment.substr(wordEnd);
  if (name.ends_with(close))
    name.remove_suffix(close.size());
  std::string trimmed = rtl::Trim(name);
  if (trimmed.size() >= 2 && trimmed.front() == '\'' && trimmed.back() == '\'')
    trimmed = trimmed.substr(1, trimmed.size() - 2);
  if (trimmed.empty() || trimmed.front() == '%')
    return {};
  return trimmed;
}

// A unit's text up to its implementation part, with the text of each include file put in
// place of the directive that names it, and where each piece came from.
class TIncludeExpansion {
public:
  TIncludeExpansion(const TIncludeFiles& includes, std::vector<std::string>& sources)
      : FIncludes(includes), FSources(sources) {}

  // Expands text, the bytes of file (source), until its implementation part; true when it
  // came to it.
  bool Expand(const std::string& file, const std::string& text, std::uint32_t source, int depth) {
    FSegments.push_back({FText.size(), FTextLine, source, 1});
    TPasParser scanner;
    scanner.SetText(text);
    std::size_t copied = 0;
    std::int32_t sourceLine = 1;
    const auto copyTo = [&](std::size_t end) {
      for (std::size_t i = copied; i < end; ++i)
        if (text[i] == '\n')
          ++sourceLine;
      Append(std::string_view(text).substr(copied, end - copied));
      copied = end;
    };
    for (scanner.ScanNext(); scanner.Token().Kind() != tkEndOfText; scanner.ScanNext()) {
      const TPasToken& token = scanner.Token();
      if (token.Kind() == tkImplementation) {
        copyTo(static_cast<std::size_t>(token.Position()));
        return true;
      }
      if (token.Kind() != tkBraceComment && token.Kind() != tkParenStarComment)
        continue;
      const std::string name = IncludeDirectiveName(token.TokenText());
      if (name.empty() || depth >= kMaxIncludeDepth || FText.size() > kMaxExpandedSize)
        continue;
      const std::string included = FIncludes.Resolve(file, name);
      if (included.empty())
        continue;
      std::string includedText;
      try {
        includedText = rtl::AdjustLineBreaks(rtl::ReadFileBytes(included));
      } catch (const rtl::Exception&) {
        continue; // as one that is not there
      }
      copyTo(static_cast<std::size_t>(token.Position()));
      const std::size_t directiveEnd = static_cast<std::size_t>(token.End());
      for (std::size_t i = copied; i < directiveEnd; ++i)
        if (text[i] == '\n')
          ++sourceLine;
      copied = directiveEnd;
      FSources.push_back(included);
      const bool cameToImplementation =
          Expand(included, includedText, static_cast<std::uint32_t>(FSources.size()), depth + 1);
      // A line end between them, so that the include's last token ends where its text does.
      Append("\n");
      FSegments.push_back({FText.size(), FTextLine, source, sourceLine});
      if (cameToImplementation)
        return true;
    }
    copyTo(text.size());
    return false;
  }

  const std::string& Text() const { return FText; }
  const std::vector<TSegment>& Segments() const { return FSegments; }

private:
  // Past this the includes are no longer read: a unit that size is no unit.
  static constexpr std::size_t kMaxExpandedSize = std::size_t{64} * 1024 * 1024;

  void Append(std::string_view piece) {
    for (const char c : piece)
      if (c == '\n')
        ++FTextLine;
    FText += piece;
  }

  const TIncludeFiles& FIncludes;
  std::vector<std::string>& FSources;
  std::string FText;
  std::int32_t FTextLine = 1;
  std::vector<TSegment> FSegments;
};

class TDeclarationReader {
public:
  TDeclarationReader(const std::string& text, std::vector<TSegment> segments)
      : FText(text), FSegments(std::move(segments)) {
    FScanner.SetText(text);
  }

  TUnitDeclarations Read() {
    Next();
    while (Kind() != tkUnit) {
      if (Kind() == tkEndOfText || Kind() == tkProgram || Kind() == tkLibrary)
        return std::move(FResult);
      Next();
    }
    ReadUnitName();
    while (Kind() != tkInterface) {
      if (AtEnd())
        return std::move(FResult);
      Next();
    }
    Next();
    ReadInterface();
    return std::move(FResult);
  }

private:
  void Next() { FScanner.ScanNextSignificant(); }
  TTokenKind Kind() const { return FScanner.Token().Kind(); }
  bool AtEnd() const { return Kind() == tkEndOfText || Kind() == tkImplementation; }
  bool IsWord(std::string_view word) const {
    return Kind() == tkIdentifier && rtl::SameText(FScanner.Token().TokenText(), word);
  }

  std::int32_t LineAt(std::int32_t position) {
    const auto end = static_cast<std::size_t>(position);
    for (; FCountedTo < end && FCountedTo < FText.size(); ++FCountedTo)
      if (FText[FCountedTo] == '\n')
        ++FLine;
    return FLine;
  }

  void ReadUnitName() {
    Next();
    if (!IsWordKind(Kind()))
      return;
    FResult.Unit = FScanner.Token().TokenText();
    for (Next(); Kind() == tkDot; Next()) {
      Next();
      if (!IsWordKind(Kind()))
        return;
      FResult.Unit += '.' + FScanner.Token().TokenText();
    }
  }

  // Names come in the order of the text, so the segment of each is the last one seen or
  // one after it.
  void Add(const TPasToken& name, TDeclarationKind kind) {
    const auto position = static_cast<std::size_t>(name.Position());
    while (FSegment + 1 < FSegments.size() && FSegments[FSegment + 1].Offset <= position)
      ++FSegment;
    const TSegment& segment = FSegments[FSegment];
    const std::int32_t line = segment.SourceLine + (LineAt(name.Position()) - segment.TextLine);
    FResult.Declarations.push_back({name.TokenText(), kind, line, segment.Source});
  }

  void ReadInterface() {
    TSection section = TSection::None;
    while (!AtEnd()) {
      switch (Kind()) {
      case tkType:
        section = TSection::Type;
        Next();
        break;
      case tkConst:
        section = TSection::Constant;
        Next();
        break;
      case tkVar:
      case tkThreadVar:
        section = TSection::Variable;
        Next();
        break;
      case tkResourceString:
        section = TSection::ResourceString;
        Next();
        break;
      case tkUses:
        section = TSection::None;
        SkipPast(tkSemicolon);
        break;
      case tkProcedure:
      case tkFunction:
        section = TSection::None;
        Next();
        if (IsWordKind(Kind()))
          Add(FScanner.Token(), TDeclarationKind::Routine);
        SkipHeading();
        break;
      default:
        if (section != TSection::None && IsWordKind(Kind()))
          ReadDeclaration(section);
        else
          Next();
      }
    }
  }

  // At a word of a section: the names it declares, if the tokens after them make it a
  // declaration, and then past the declaration; else past the word alone (a directive such
  // as deprecated, or a macro that stands for one).
  void ReadDeclaration(TSection section) {
    if (section == TSection::Type && IsWord("generic")) {
      Next();
      if (!IsWordKind(Kind()))
        return;
    }
    if (IsWord("operator")) {
      const TPasToken word = FScanner.Token();
      Next();
      if (Kind() != tkColon && Kind() != tkComma && Kind() != tkEqual) {
        SkipHeading();
        return;
      }
      ReadNamesFrom(word, section);
      return;
    }
    const TPasToken first = FScanner.Token();
    Next();
    ReadNamesFrom(first, section);
  }

  // The current token follows first.
  void ReadNamesFrom(const TPasToken& first, TSection section) {
    switch (section) {
    case TSection::Type:
      if (Kind() == tkLess)
        SkipGenericParameters();
      if (Kind() != tkEqual)
        return;
      Add(first, TDeclarationKind::Type);
      break;
    case TSection::Constant:
      if (Kind() != tkEqual && Kind() != tkColon)
        return;
      Add(first, TDeclarationKind::Constant);
      break;
    case TSection::ResourceString:
      if (Kind() != tkEqual)
        return;
      Add(first, TDeclarationKind::ResourceString);
      break;
    case TSection::Variable: {
      std::vector<TPasToken> names{first};
      while (Kind() == tkComma) {
        Next();
        if (!IsWordKind(Kind()))
          return;
        names.push_back(FScanner.Token());
        Next();
      }
      if (Kind() != tkColon)
        return;
      for (const TPasToken& name : names)
        Add(name, TDeclarationKind::Variable);
      break;
    }
    case TSection::None:
      return;
    }
    Next();
    SkipDeclarationRest();
  }

  void SkipPast(TTokenKind kind) {
    while (!AtEnd() && Kind() != kind)
      Next();
    if (Kind() == kind)
      Next();
  }

  // From '<' past the matching '>'.
  void SkipGenericParameters() {
    int depth = 0;
    while (!AtEnd()) {
      if (Kind() == tkLess)
        ++depth;
      if (Kind() == tkGreater && --depth == 0) {
        Next();
        return;
      }
      Next();
    }
  }

  // Past the ';' that ends a routine's heading, outside its parameters.
  void SkipHeading() {
    int parens = 0;
    while (!AtEnd()) {
      const TTokenKind kind = Kind();
      Next();
      if (kind == tkOpenParen || kind == tkOpenBracket)
        ++parens;
      if ((kind == tkCloseParen || kind == tkCloseBracket) && parens > 0)
        --parens;
      if (kind == tkSemicolon && parens == 0)
        return;
    }
  }

  // Past the ';' that ends a declaration, outside parentheses and the bodies of the
  // records, classes and interfaces it declares; a body's members are not the unit's.
  void SkipDeclarationRest() {
    int parens = 0;
    int bodies = 0;
    TTokenKind previous = tkNoToken;
    while (!AtEnd()) {
      const TTokenKind kind = Kind();
      if (kind == tkOpenParen || kind == tkOpenBracket)
        ++parens;
      if ((kind == tkCloseParen || kind == tkCloseBracket) && parens > 0)
        --parens;
      if (parens == 0) {
        if (kind == tkSemicolon && bodies == 0) {
          Next();
          return;
        }
        if (kind == tkEnd && bodies > 0)
          --bodies;
        if (OpensBody(kind) && previous != tkOf) {
          Next();
          if (OpensBodyHere())
            ++bodies;
          previous = kind;
          continue; // the token after the keyword is read as any other
        }
      }
      previous = kind;
      Next();
    }
  }

  // At the token after a class, record or interface keyword: whether the keyword opens a
  // body. A list of ancestors is passed over: class(TBase); is a forward declaration too.
  bool OpensBodyHere() {
    if (IsWord("operator"))
      return false; // class operator, a member
    if (Kind() != tkOpenParen)
      return !EndsOpenerAtOnce(Kind());
    int parens = 0;
    while (!AtEnd()) {
      const TTokenKind kind = Kind();
      Next();
      if (kind == tkOpenParen)
        ++parens;
      if (kind == tkCloseParen && --parens == 0)
        break;
    }
    return Kind() != tkSemicolon;
  }

  const std::string& FText;
  const std::vector<TSegment> FSegments;
  std::size_t FSegment = 0;
  TPasParser FScanner;
  TUnitDeclarations FResult;
  std::size_t FCountedTo = 0;
  std::int32_t FLine = 1;
};

} // namespace

// The scanner takes CR LF for a line break, as an edit buffer holds it: a lone LF would
// leave a // comment running to the end of the text.
TUnitDeclarations ReadUnitDeclarations(const std::string& text) {
  const std::string adjusted = rtl::AdjustLineBreaks(text);
  return TDeclarationReader(adjusted, {{0, 1, 0, 1}}).Read();
}

TUnitDeclarations ReadUnitFile(const std::string& path, const TIncludeFiles* includes) {
  const std::string text = rtl::AdjustLineBreaks(rtl::ReadFileBytes(path));
  if (includes == nullptr)
    return TDeclarationReader(text, {{0, 1, 0, 1}}).Read();
  std::vector<std::string> sources;
  TIncludeExpansion expansion(*includes, sources);
  expansion.Expand(path, text, 0, 0);
  TUnitDeclarations result = TDeclarationReader(expansion.Text(), expansion.Segments()).Read();
  result.Sources = std::move(sources);
  return result;
}

void TIncludeFiles::Add(const std::string& path) {
  FByName.try_emplace(rtl::LowerCase(rtl::ExtractFileName(path)), path);
}

std::string TIncludeFiles::Resolve(const std::string& includingFile, const std::string& name) const {
  for (const std::string& candidate : {name, rtl::ExtractFileExt(name).empty() ? name + ".inc" : std::string()}) {
    if (candidate.empty())
      continue;
    const std::string beside = candidate.front() == '/' ? candidate : rtl::ExtractFilePath(includingFile) + candidate;
    if (rtl::FileExists(beside))
      return beside;
    if (candidate.find('/') != std::string::npos)
      continue;
    if (const auto found = FByName.find(rtl::LowerCase(candidate)); found != FByName.end())
      return found->second;
  }
  return {};
}

} // namespace declarations
