// Looks for the references to every unit of a tree of Pascal sources (the Free Pascal sources
// by default) in every file of it, as an edit buffer holds the file (CR LF line breaks), and
// checks them against a reading of the text of its own that knows no more than comments,
// strings and words: each reference must be the unit's name, whole, in code, followed by a
// "." and a member; and in a file that uses the unit or is it, every such place that no
// uses clause or heading holds, and no "." makes a member, must be reported. Prints the
// figures (with --samples N, also N references of each doubt with their lines); the exit
// status is 1 when any check failed, 77 (skipped) when there is no tree. --dialect dotted
// (the default) or plain: whether a dot joins the parts of one unit name.

#include "rtl/Exceptions.h"
#include "rtl/FileText.h"
#include "rtl/LineBreaks.h"
#include "rtl/TextCase.h"
#include "pascal/UnitReferences.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace pascal {
namespace {

bool IsWordStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsWordChar(char c) { return IsWordStart(c) || (c >= '0' && c <= '9'); }

std::string Lower(std::string_view s) {
  std::string lower(s);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return lower;
}

// What the code of a text is made of, read without the scanner: words, dots and any other
// character; comments and blanks are left out, a string or a number is one item.
struct Item {
  enum Kind { Word, Dot, Other } kind;
  std::size_t position, length;
};

// A directive of conditional compilation: 'O' opens a block ({$IF...}), 'C' continues it
// ({$ELSE}, {$ELSEIF}), 'E' ends it ({$ENDIF}, {$IFEND}).
struct Directive {
  std::size_t position;
  char role;
};

char DirectiveRole(std::string_view comment) {
  const std::size_t at = comment.substr(0, 2) == "{$" ? 2 : comment.substr(0, 3) == "(*$" ? 3 : 0;
  if (at == 0) return 0;
  std::size_t end = at;
  while (end < comment.size() && IsWordStart(comment[end])) ++end;
  const std::string word = Lower(comment.substr(at, end - at));
  if (word == "if" || word == "ifdef" || word == "ifndef" || word == "ifopt") return 'O';
  if (word == "else" || word == "elseif") return 'C';
  if (word == "endif" || word == "ifend") return 'E';
  return 0;
}

std::vector<Item> CodeItems(const std::string& text, std::vector<Directive>& directives) {
  std::vector<Item> items;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const char c = text[i];
    const std::size_t start = i;
    if (c == '{') {
      while (i < n && text[i] != '}') ++i;
      i = std::min(n, i + 1);
      if (const char role = DirectiveRole(std::string_view(text).substr(start, i - start)))
        directives.push_back({start, role});
    } else if (c == '(' && i + 1 < n && text[i + 1] == '*') {
      i += 2;
      while (i + 1 < n && !(text[i] == '*' && text[i + 1] == ')')) ++i;
      i = std::min(n, i + 2);
      if (const char role = DirectiveRole(std::string_view(text).substr(start, i - start)))
        directives.push_back({start, role});
    } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i < n && text[i] != '\r' && text[i] != '\n') ++i;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
      ++i;
    } else if (c == '\'') { // to the closing quote or the line's end; '' inside reads as two strings
      ++i;
      while (i < n && text[i] != '\'' && text[i] != '\r' && text[i] != '\n') ++i;
      if (i < n && text[i] == '\'') ++i;
      items.push_back({Item::Other, start, i - start});
    } else if (IsWordStart(c)) {
      while (i < n && IsWordChar(text[i])) ++i;
      items.push_back({Item::Word, start, i - start});
    } else if (c >= '0' && c <= '9') { // a number, with its exponent or hex digits
      while (i < n && IsWordChar(text[i])) ++i;
      items.push_back({Item::Other, start, i - start});
    } else if (c == '$') {
      ++i;
      while (i < n && IsWordChar(text[i])) ++i;
      items.push_back({Item::Other, start, i - start});
    } else {
      ++i;
      items.push_back({c == '.' ? Item::Dot : Item::Other, start, 1});
    }
  }
  return items;
}

class CodeText {
public:
  explicit CodeText(const std::string& text) : FText(text), FItems(CodeItems(text, FDirectives)) {
    // The uses clauses and headings, each from its word to its ";".
    FListing.assign(FItems.size(), false);
    for (std::size_t i = 0; i < FItems.size(); ++i) {
      if (!IsAnyWord(i, {"uses", "unit", "program", "library"})) continue;
      for (; i < FItems.size(); ++i) {
        FListing[i] = true;
        if (Text(i) == ";") break;
      }
    }
    for (std::size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i].kind == Item::Word) FWords.insert(Lower(Text(i)));
  }

  // Whether a uses clause lists the unit, or the heading names it: every word up to the
  // clause's ";" but "in" and its file name, dotted names whole where the dialect has them.
  bool NamesUnit(TDialect dialect, const std::vector<std::string>& parts) const {
    for (std::size_t i = 0; i < FItems.size(); ++i) {
      if (IsWord(i, "unit")) {
        std::size_t last = i + 1;
        if (IsWord(i + 1, parts[0]) && Spells(i + 1, parts, last) && !Is(last + 1, Item::Dot)) return true;
        continue;
      }
      if (!IsWord(i, "uses")) continue;
      for (std::size_t j = i + 1; j < FItems.size() && Text(j) != ";"; ++j) {
        if (IsWord(j, "in")) {
          ++j; // and the file name
          continue;
        }
        if (!Is(j, Item::Word)) continue;
        std::size_t last = j;
        if (!dialect.dottedUnitNames) { // each word is a name of its own
          if (parts.size() == 1 && IsWord(j, parts[0])) return true;
          continue;
        }
        if (IsWord(j, parts[0]) && Spells(j, parts, last) && !Is(last + 1, Item::Dot)) return true;
        while (Is(last + 1, Item::Dot) && Is(last + 2, Item::Word)) last += 2;
        j = last;
      }
    }
    return false;
  }

  // The item that follows item i in its branch: when an {$ELSE} of the block that i is in
  // comes before item i + 1, the first item behind the block's {$ENDIF}.
  std::size_t Next(std::size_t i) const {
    if (i + 1 >= FItems.size()) return FItems.size();
    const std::size_t end = FItems[i].position + FItems[i].length, next = FItems[i + 1].position;
    int depth = 0;
    bool skipping = false;
    for (const Directive& d : FDirectives) {
      if (d.position < end) continue;
      if (!skipping && d.position > next) break;
      if (d.role == 'O') {
        ++depth;
      } else if (d.role == 'C') {
        skipping = skipping || depth == 0;
      } else if (depth > 0) {
        --depth;
      } else if (skipping) {
        std::size_t j = i + 1;
        while (j < FItems.size() && FItems[j].position < d.position) ++j;
        return j;
      }
    }
    return skipping ? FItems.size() : i + 1;
  }

  const std::set<std::string>& Words() const { return FWords; }
  std::size_t Count() const { return FItems.size(); }
  const Item& operator[](std::size_t i) const { return FItems[i]; }
  std::string_view Text(std::size_t i) const {
    return i < FItems.size() ? std::string_view(FText).substr(FItems[i].position, FItems[i].length) : "";
  }
  bool Is(std::size_t i, Item::Kind kind) const { return i < FItems.size() && FItems[i].kind == kind; }
  bool IsWord(std::size_t i, std::string_view word) const { return Is(i, Item::Word) && rtl::SameText(Text(i), word); }
  bool IsAnyWord(std::size_t i, std::initializer_list<std::string_view> words) const {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return IsWord(i, w); });
  }
  bool Listing(std::size_t i) const { return FListing[i]; }
  // An "&" right before the word at i.
  bool Escaped(std::size_t i) const {
    return i > 0 && Text(i - 1) == "&" && FItems[i - 1].position + 1 == FItems[i].position;
  }
  // A member's first item: a word, or "&" and a word.
  bool MemberAt(std::size_t i) const {
    return Is(i, Item::Word) ||
           (Text(i) == "&" && Is(i + 1, Item::Word) && FItems[i].position + 1 == FItems[i + 1].position);
  }
  // Behind a "." that is not the second of a range's "..".
  bool AfterMemberDot(std::size_t i) const {
    if (Escaped(i)) --i;
    if (i == 0 || !Is(i - 1, Item::Dot)) return false;
    return i < 2 || !Is(i - 2, Item::Dot) || FItems[i - 2].position + 1 != FItems[i - 1].position;
  }

private:
  // Whether the words from i on are the parts joined by dots; last becomes the last part's.
  bool Spells(std::size_t i, const std::vector<std::string>& parts, std::size_t& last) const {
    last = i;
    for (std::size_t p = 1; p < parts.size(); ++p, last += 2)
      if (!Is(last + 1, Item::Dot) || !IsWord(last + 2, parts[p])) return false;
    return true;
  }

  const std::string& FText;
  std::vector<Directive> FDirectives;
  std::vector<Item> FItems;
  std::vector<bool> FListing;
  std::set<std::string> FWords;
};

// The places where code qualifies an identifier with the unit's name, outside the listings
// and not as a member, in a text that uses the unit or is it: the positions a complete
// finder reports.
std::vector<std::int32_t> ExpectedReferences(TDialect dialect, const CodeText& code,
                                             const std::vector<std::string>& parts) {
  std::vector<std::int32_t> positions;
  if (!code.NamesUnit(dialect, parts)) return positions;
  for (std::size_t i = 0; i < code.Count(); ++i) {
    if (code.Listing(i) || !code.IsWord(i, parts[0]) || code.AfterMemberDot(i)) continue;
    std::size_t last = i;
    bool spelled = true;
    for (std::size_t p = 1; p < parts.size() && spelled; ++p) {
      spelled = code.Is(code.Next(last), Item::Dot) && code.IsWord(code.Next(code.Next(last)), parts[p]);
      last = code.Next(code.Next(last));
    }
    if (spelled && code.Is(code.Next(last), Item::Dot) && code.MemberAt(code.Next(code.Next(last))))
      positions.push_back(static_cast<std::int32_t>(code[i].position));
  }
  return positions;
}

struct Sample {
  std::string file;
  std::string where;
  std::string line;
  std::string reason;
};

struct Figures {
  long files = 0, searches = 0, references = 0, failed = 0;
  double seconds = 0, bytes = 0; // in the finder, and the text it read
  std::set<std::string> unitsReferred;
  std::map<TReferenceDoubt, long> byDoubt;
  std::map<TReferenceDoubt, std::vector<Sample>> samples;
};

void Fail(Figures& figures, const std::string& file, const std::string& unit, const std::string& why) {
  if (++figures.failed <= 20) std::cout << "FAILED " << file << ": " << unit << ": " << why << '\n';
}

std::size_t LineStart(const std::string& text, std::size_t position) {
  const std::size_t lineFeed = position == 0 ? std::string::npos : text.rfind('\n', position - 1);
  return lineFeed == std::string::npos ? 0 : lineFeed + 1;
}

// "12:5": the line and column (bytes, from 1) of a position.
std::string Where(const std::string& text, std::size_t position) {
  const std::size_t start = LineStart(text, position);
  const auto lines = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(start), '\n');
  return std::to_string(lines + 1) + ":" + std::to_string(position - start + 1);
}

// The line that holds the position, without its line break.
std::string LineAt(const std::string& text, std::size_t position) {
  const std::size_t start = LineStart(text, position);
  const std::size_t end = text.find_first_of("\r\n", position);
  return text.substr(start, (end == std::string::npos ? text.size() : end) - start);
}

std::vector<std::string> SplitName(const std::string& name) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t dot = name.find('.', start);
    parts.push_back(name.substr(start, dot - start));
    if (dot == std::string::npos) return parts;
    start = dot + 1;
  }
}

void CheckUnit(TDialect dialect, const std::string& file, const std::string& text, const CodeText& code,
               const std::string& unit, Figures& figures) {
  ++figures.searches;
  const std::vector<std::string> parts = SplitName(unit);
  const auto started = std::chrono::steady_clock::now();
  const std::vector<TCodeReference> found = LocateUnitReferencesInCode(dialect, text, unit);
  figures.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  figures.bytes += static_cast<double>(text.size());
  std::vector<std::int32_t> positions;
  for (const TCodeReference& reference : found) {
    positions.push_back(reference.Position);
    const auto at = static_cast<std::size_t>(reference.Position);
    const std::string_view spelled = std::string_view(text).substr(at, parts[0].size());
    if (!rtl::SameText(spelled, parts[0]) || (at > 0 && IsWordChar(text[at - 1])) ||
        IsWordChar(text[at + parts[0].size()]))
      Fail(figures, file, unit, "at " + std::to_string(at) + " stands '" + std::string(spelled) + "'");
    if (reference.Corrected() && !rtl::SameText(std::string_view(text).substr(at, unit.size()), unit))
      Fail(figures, file, unit, "the corrected reference at " + std::to_string(at) + " is not the whole name");
    ++figures.references;
    ++figures.byDoubt[reference.Doubt];
    auto& samples = figures.samples[reference.Doubt];
    if (samples.size() < 4000) samples.push_back({file, Where(text, at), LineAt(text, at), reference.Reason});
  }
  if (!found.empty()) figures.unitsReferred.insert(unit);
  const std::vector<std::int32_t> expected = ExpectedReferences(dialect, code, parts);
  if (positions != expected) {
    std::vector<std::int32_t> extra, missing;
    std::set_difference(positions.begin(), positions.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    std::set_difference(expected.begin(), expected.end(), positions.begin(), positions.end(),
                        std::back_inserter(missing));
    std::string why;
    for (std::int32_t p : extra) why += " reported at " + Where(text, static_cast<std::size_t>(p));
    for (std::int32_t p : missing) why += " missed at " + Where(text, static_cast<std::size_t>(p));
    Fail(figures, file, unit, why);
  }
}

bool IsPascalSource(const std::filesystem::path& path) {
  const std::string ext = path.extension().string();
  return rtl::SameText(ext, ".pp") || rtl::SameText(ext, ".pas") || rtl::SameText(ext, ".inc");
}

// The unit a file holds: its name when the file's first word is "unit" and the name is the
// file's (as Free Pascal wants it).
std::string UnitOf(TDialect dialect, const std::filesystem::path& path, const std::string& text) {
  if (rtl::SameText(path.extension().string(), ".inc")) return {};
  const std::string stem = path.stem().string();
  const CodeText code(text);
  std::size_t i = 0;
  while (i < code.Count() && !code.Is(i, Item::Word)) ++i;
  if (!code.IsWord(i, "unit")) return {};
  std::string name(code.Text(i + 1));
  for (std::size_t j = i + 2; code.Is(j, Item::Dot) && code.Is(j + 1, Item::Word); j += 2)
    name.append(".").append(code.Text(j + 1));
  if (!rtl::SameText(name, stem)) return {};
  if (!dialect.dottedUnitNames && name.find('.') != std::string::npos) return {};
  return Lower(name);
}

} // namespace
} // namespace pascal

int main(int argc, char** argv) {
  std::string root = "/usr/share/fpcsrc";
  std::size_t samples = 0;
  pascal::TDialect dialect = pascal::kDottedNames;
  std::string dialectName = "dotted";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--samples" && i + 1 < argc) {
      samples = std::stoul(argv[++i]);
    } else if (arg == "--dialect" && i + 1 < argc) {
      dialectName = argv[++i];
      if (dialectName != "dotted" && dialectName != "plain") {
        std::cerr << "--dialect is dotted or plain, not '" << dialectName << "'\n";
        return 2;
      }
      dialect = dialectName == "dotted" ? pascal::kDottedNames : pascal::kPlainNames;
    } else {
      root = arg;
    }
  }
  std::error_code error;
  if (!std::filesystem::is_directory(root, error)) {
    std::cout << "skipped: no source tree at " << root << " (Debian's fpc-source package puts one there)\n";
    return 77;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root, error))
    if (item.is_regular_file(error) && pascal::IsPascalSource(item.path())) files.push_back(item.path());
  std::sort(files.begin(), files.end());

  std::vector<std::string> texts;
  std::set<std::string> units;
  for (const auto& file : files) {
    std::string text;
    try {
      text = rtl::AdjustLineBreaks(rtl::ReadFileBytes(file.string()));
    } catch (const rtl::Exception&) {}
    const std::string unit = pascal::UnitOf(dialect, file, text);
    if (!unit.empty()) units.insert(unit);
    texts.push_back(std::move(text));
  }

  // Each file is searched for the units whose first name part is one of its words, in the
  // units' order: looked up from the file's words, which are far fewer than the units.
  std::map<std::string, std::vector<const std::string*>> unitsByFirstPart;
  for (const std::string& unit : units) unitsByFirstPart[unit.substr(0, unit.find('.'))].push_back(&unit);

  pascal::Figures figures;
  std::vector<const std::string*> searched;
  for (std::size_t f = 0; f < files.size(); ++f) {
    const std::string& text = texts[f];
    // The scanner reads up to a NUL; the reading here would go on.
    if (text.find('\0') != std::string::npos) continue;
    ++figures.files;
    const pascal::CodeText code(text);
    searched.clear();
    for (const std::string& word : code.Words())
      if (const auto named = unitsByFirstPart.find(word); named != unitsByFirstPart.end())
        searched.insert(searched.end(), named->second.begin(), named->second.end());
    std::sort(searched.begin(), searched.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
    for (const std::string* unit : searched) pascal::CheckUnit(dialect, files[f].string(), text, code, *unit, figures);
  }

  std::cout << dialectName << " unit names: " << figures.files << " files, " << units.size() << " units, "
            << figures.searches << " searches, " << figures.unitsReferred.size() << " units referred to in code, "
            << figures.references << " references:";
  const char* names[] = {"corrected", "another unit's dotted name", "a name of its own", "in a with statement",
                         "a spaced dotted name"};
  for (const auto& [doubt, count] : figures.byDoubt)
    std::cout << " " << count << " " << names[static_cast<int>(doubt)] << ",";
  std::cout << " " << figures.failed << " failed; the finder took " << figures.seconds << " s for "
            << figures.bytes / 1e6 << " MB (" << figures.bytes / 1e6 / figures.seconds << " MB/s)\n";
  for (const auto& [doubt, list] : figures.samples) {
    if (samples == 0) break;
    std::cout << "\n" << names[static_cast<int>(doubt)] << ":\n";
    const std::size_t step = std::max<std::size_t>(1, list.size() / samples);
    for (std::size_t i = 0; i < list.size() && i / step < samples; i += step)
      std::cout << "  " << list[i].file << ":" << list[i].where << ": " << list[i].line
                << (list[i].reason.empty() ? "" : "\n      (" + list[i].reason + ")") << '\n';
  }
  return figures.failed == 0 ? 0 : 1;
}
