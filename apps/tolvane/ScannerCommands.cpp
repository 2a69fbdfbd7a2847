/*
 * Two commands that scan Pascal source and print what they find: one lists tokens, the other
 * reports where uses clauses stand. Both take their text from SourceText, so the byte offsets they
 * print count in the same text when given the same --raw choice. The uses command checks its
 * option values, reads the text, resolves the position asked about, runs the locating functions
 * and then writes one JSON object piece by piece. Bad arguments end in a UsageError. The table at
 * the end ties each command name and its options to the function that runs it.
 */
#include "BuildCommands.h"
#include "SourceInput.h"
#include "TextLines.h"

#include "VantorBuild.h"
#include "pascal/uPasParser.h"
#include "pascal/uUsesParser.h"
#include "rtl/LineBreaks.h"

#include <charconv>
#include <limits>
#include <optional>

namespace vantor::inline VANTOR_BUILD_NS {

using namespace pascal;

namespace {

using tolvane::ParsedArgs;
using tolvane::UsageError;

// The text of the one FILE operand ("-" for standard input): as an edit buffer holds it,
// or its bytes with --raw.
std::string SourceText(const ParsedArgs& args) {
  if (args.Operands().size() != 1) throw UsageError("expected one FILE");
  std::string bytes = tolvane::ReadSourceBytes(args.Operands()[0]);
  // Rewriting line breaks can change the length of the text, so an offset taken with --raw need
  // not fit a run without it.
  return args.Has("--raw") ? bytes : rtl::AdjustLineBreaks(bytes);
}

int RunTokens(const ParsedArgs& args, std::ostream& out) {
  const std::string text = SourceText(args);
  const bool json = args.Has("--json");
  TPasParser parser;
  parser.SetText(text);
  // The test comes after the printing, so the tkEndOfText token gets its own line and even an
  // empty text prints one.
  do {
    parser.ScanNext();
    const TPasToken& t = parser.Token();
    // The ordinal is the enumerator's numeric value, so reordering the token kinds changes this
    // output although the names stay the same.
    if (json)
      out << "{\"pos\":" << t.Position() << ",\"len\":" << t.Length() << ",\"kind\":\"" << TokenKindName(t.Kind())
          << "\",\"ordinal\":" << static_cast<int>(t.Kind()) << "}\n";
    else
      out << t.Position() << '\t' << t.Length() << '\t' << TokenKindName(t.Kind()) << '\n';
  } while (parser.Token().Kind() != tkEndOfText);
  return 0;
}

// How the uses report writes a position: a byte offset (-1 for none), or with --lines the
// file's "LINE:COL" (null for none).
class PositionStyle {
public:
  PositionStyle(const std::string& text, bool lines) {
    if (lines) FLines.emplace(text);
  }
  bool Lines() const { return FLines.has_value(); }
  // The result is a finished JSON value: the quotes around LINE:COL are added here, while null and
  // plain offsets stay bare, so callers must not quote it again.
  std::string Write(std::int32_t position) const {
    if (!FLines) return std::to_string(position);
    return position < 0 ? "null" : '"' + FLines->LineColumn(position) + '"';
  }

private:
  // Whether this holds a value is itself the --lines switch; the line table is built only when it
  // is needed.
  std::optional<tolvane::TextLines> FLines;
};

// --at: a byte offset into the text, or LINE:COL of the file, which the text resolves.
// The value is checked before anything is read.
class AtOption {
public:
  explicit AtOption(const ParsedArgs& args);
  bool Given() const { return FValue.has_value(); }
  std::int32_t Offset(const std::string& text) const;

private:
  std::optional<std::string> FValue;
  // After construction with a value, either FOffset is 0 or more, or it is still -1 and both FLine
  // and FColumn are at least 1. Offset relies on this to tell the two forms apart.
  std::int64_t FOffset = -1, FLine = 0, FColumn = 0;
};

AtOption::AtOption(const ParsedArgs& args) : FValue(args.Value("--at")) {
  if (!FValue) return;
  const std::string& value = *FValue;
  // Reads the whole slice from..to as a decimal number and gives -1 for an empty slice, trailing
  // characters, overflow or a value outside min..max. For "12:7" the slices 0..2 and 3..4 give 12
  // and 7; for "1:2:3" the second slice is "2:3", where reading stops at the colon, so it is
  // refused.
  auto number = [&](std::size_t from, std::size_t to, std::int64_t min, std::int64_t max) {
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(value.data() + from, value.data() + to, n);
    return error == std::errc() && end == value.data() + to && from < to && n >= min && n <= max ? n : -1;
  };
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const std::size_t colon = value.find(':');
  if (colon == std::string::npos) {
    FOffset = number(0, value.size(), 0, kMax);
    if (FOffset < 0)
      throw UsageError("--at needs a whole number from 0 to " + std::to_string(kMax) + " or LINE:COL, not '" + value + "'");
    return;
  }
  FLine = number(0, colon, 1, kMax);
  FColumn = number(colon + 1, value.size(), 1, kMax);
  if (FLine < 0 || FColumn < 0)
    throw UsageError("--at needs LINE:COL with a line and a column from 1, not '" + value + "'");
}

std::int32_t AtOption::Offset(const std::string& text) const {
  // The narrowing loses nothing, because the constructor refused offsets above the std::int32_t
  // maximum.
  if (FOffset >= 0) return static_cast<std::int32_t>(FOffset);
  const tolvane::TextLines lines(text);
  const auto offset = lines.OffsetOf(FLine, FColumn);
  if (!offset) {
    // Asking for column 1 of the same line shows which half of the pair failed, so that the
    // message can name the line or the column.
    const bool lineExists = lines.OffsetOf(FLine, 1).has_value();
    throw UsageError("--at " + *FValue + ": " +
                     (lineExists ? "line " + std::to_string(FLine) + " has no column " + std::to_string(FColumn)
                                 : "the file has no line " + std::to_string(FLine)));
  }
  return *offset;
}

// One JSON object: on one line by default; with --lines a member to a line and a unit to
// a line, for a person to read.
class UsesReport {
public:
  // The opening brace is written on construction and the closing one only by End, so End must be
  // called once after the last member.
  UsesReport(std::ostream& out, const PositionStyle& style) : FOut(out), FStyle(style) { FOut << "{"; }
  // The value goes out as it is and must already be valid JSON. The comma is written before each
  // member but the first, so no caller needs to know which member is last.
  void Member(const char* name, const std::string& value) {
    FOut << (FFirst ? "" : ",") << (FStyle.Lines() ? "\n  " : "") << "\"" << name << "\":" << value;
    FFirst = false;
  }
  void Position(const char* name, std::int32_t position) { Member(name, FStyle.Write(position)); }
  void ListEnd(const char* name, const std::string& text, std::int32_t usesStart, bool acceptInClauses);
  void End() { FOut << (FStyle.Lines() ? "\n}\n" : "}\n"); }

private:
  std::ostream& FOut;
  // Held by reference, so the style must outlive the report.
  const PositionStyle& FStyle;
  bool FFirst = true;
};

void UsesReport::ListEnd(const char* name, const std::string& text, std::int32_t usesStart, bool acceptInClauses) {
  if (usesStart < 0) return Member(name, "null");
  std::int32_t position = usesStart;
  // The position goes in as the start of the clause and is read back as the place where the list
  // ended; it is written even when ok is false.
  const bool ok = LocateUsesListEnd(kDialect, position, text, acceptInClauses);
  std::string value = std::string("{\"ok\":") + (ok ? "true" : "false") + ",\"pos\":" + FStyle.Write(position);
  if (FStyle.Lines()) {
    // Unit names are identifiers, which need no escapes in JSON.
    value += ",\"units\":[";
    // Walks the list again from usesStart, since position no longer holds the start.
    const std::vector<TUsesListUnit> units = LocateUsesListUnits(kDialect, text, usesStart, acceptInClauses);
    for (std::size_t i = 0; i < units.size(); ++i)
      value += std::string(i == 0 ? "" : ",") + "\n    {\"name\":\"" + units[i].name + "\",\"at\":" +
               FStyle.Write(units[i].position) + "}";
    value += units.empty() ? "]" : "\n  ]";
  }
  Member(name, value + "}");
}

int RunUses(const ParsedArgs& args, std::ostream& out) {
  const auto unit = args.Value("--unit");
  // Refused here, before SourceText, so that a wrong option is told without waiting for standard
  // input.
  if (unit && unit->empty()) throw UsageError("--unit needs a unit name");
  const AtOption at(args);
  const std::string text = SourceText(args);
  const PositionStyle style(text, args.Has("--lines"));
  // Resolved before the report is created: a line or column that the file lacks throws, and by
  // then no part of the JSON object may have been written.
  const std::int32_t atOffset = at.Given() ? at.Offset(text) : -1;

  std::int32_t interfaceEnd, interfaceUses, implementationEnd, implementationUses, headingEnd, projectUses;
  LocateUnitUsesClauses(text, interfaceEnd, interfaceUses, implementationEnd, implementationUses);
  // Both searches run on every file, whether it is a unit or a program; the members for the other
  // kind are still printed.
  LocateProjectUsesClause(text, headingEnd, projectUses);

  UsesReport report(out, style);
  report.Position("interfaceEnd", interfaceEnd);
  report.Position("interfaceUses", interfaceUses);
  report.Position("implementationEnd", implementationEnd);
  report.Position("implementationUses", implementationUses);
  report.Position("headingEnd", headingEnd);
  report.Position("projectUses", projectUses);
  report.ListEnd("interfaceListEnd", text, interfaceUses, false);
  report.ListEnd("implementationListEnd", text, implementationUses, false);
  // Only a project's list accepts in clauses, as in "Unit1 in 'Unit1.pas'".
  report.ListEnd("projectListEnd", text, projectUses, true);
  if (atOffset >= 0) report.Member("inInterface", IsInInterfacePart(text, atOffset) ? "true" : "false");
  if (unit) {
    // entryEnd keeps its -1 when the unit is not found, because the second search is then skipped.
    std::int32_t clause = 0, entryEnd = -1;
    const std::int32_t position = LocateUnitInUses(kDialect, text, *unit, clause);
    if (position >= 0) LocateUsesEntryEnd(kDialect, text, position, entryEnd);
    report.Member("unit", "{\"pos\":" + style.Write(position) + ",\"clause\":" + std::to_string(clause) +
                              ",\"entryEnd\":" + style.Write(entryEnd) + "}");
  }
  report.End();
  return 0;
}

} // namespace

// The option names here must match the strings the run functions pass to Has and Value. The flag
// after each name is true for the options read with Value, --at and --unit, and false for the
// plain switches.
tolvane::CommandTable ScannerCommands() {
  return {
    {"tokens", "list the tokens of a Pascal file",
     {"FILE"},
     "Prints one line per token up to and including tkEndOfText: position, a tab, length,\n"
     "a tab and the kind's name. Positions are byte offsets into the file's text with its\n"
     "line breaks written as CR LF, as an edit buffer holds it. FILE - reads standard\n"
     "input (./- names a file called -).\n",
     {{"--raw", false, "", "scan the file's bytes unchanged"},
      {"--json", false, "", "one JSON object per line: {\"pos\":0,\"len\":1,\"kind\":\"tkIdentifier\",\"ordinal\":52}"}},
     RunTokens},
    {"uses", "locate the uses clauses of a Pascal file",
     {"FILE"},
     "Prints one JSON object: where the interface and implementation parts and their uses\n"
     "clauses begin, the heading and uses clause of a program, and where each uses list\n"
     "ends ({\"ok\":true,\"pos\":N}, or null where there is no such clause). Positions are\n"
     "byte offsets into the same text as 'tolvane tokens' uses, -1 where there is none.\n"
     "FILE - reads standard input (./- names a file called -).\n",
     {{"--lines", false, "",
       "write each position as \"LINE:COL\" of the file (null where there is\n"
       "none), list the unit names of each uses clause with their places,\n"
       "and lay the object out a member to a line; lines and columns count\n"
       "from 1, a column counts the bytes of its line"},
      {"--raw", false, "", "use the file's bytes unchanged"},
      {"--at", true, "POS",
       "also tell whether POS lies in the interface part (\"inInterface\");\n"
       "POS is a byte offset or LINE:COL"},
      {"--unit", true, "NAME",
       "also tell where the unit NAME stands in the first two uses clauses\n"
       "(\"unit\":{\"pos\":P,\"clause\":C,\"entryEnd\":E}; P and E are -1\n"
       "where it is not found, and C is then the clause the search ended in)"}},
     RunUses,
     "With --lines, for 'unit U; interface uses SysUtils, Classes; ...' on line 1:\n"
     "  \"interfaceListEnd\":{\"ok\":true,\"pos\":\"1:41\",\"units\":[\n"
     "    {\"name\":\"SysUtils\",\"at\":\"1:25\"},\n"
     "    {\"name\":\"Classes\",\"at\":\"1:35\"}\n"
     "  ]},\n"
     "A dotted name (System.SysUtils) is one unit with --build 90; with --build 60 the\n"
     "full stop ends the list.\n"},
  };
}

} // namespace vantor::inline VANTOR_BUILD_NS
