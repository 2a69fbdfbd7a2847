/*
 * Tests the searches over Pascal source text: the uses clauses of units and projects, the kind of
 * source, the end of a list, and the names and entries within it. Expected offsets are not written
 * as numbers but looked up in the fixture by At and EndOf, so a fixture can change without
 * recounting. Where dialects matter, a table row runs under dotted and plain unit names and gives
 * a second expectation if they differ. At the end, random texts compare the single-pass clause
 * locator with a slower one built from separate parser searches.
 */
#include "pascal/uPasParser.h"
#include "pascal/uUsesParser.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace pascal {
namespace {

// Counts occurrences from 1 and searches as plain text, case and all, so words inside comments and
// strings count too. A missing text is reported as a failure of the test, not of the code under
// test.
std::int32_t At(const std::string& text, const std::string& what, int occurrence = 1) {
  std::size_t p = std::string::npos;
  for (int i = 0; i < occurrence; ++i) p = text.find(what, p == std::string::npos ? 0 : p + 1);
  if (p == std::string::npos) ADD_FAILURE() << "no '" << what << "' in the fixture";
  return static_cast<std::int32_t>(p);
}

// The offset just behind the match: in "unit A; interface" the keyword starts at 8 and is 9 long,
// so its end is 17.
std::int32_t EndOf(const std::string& text, const std::string& what, int occurrence = 1) {
  return At(text, what, occurrence) + static_cast<std::int32_t>(what.size());
}

struct Clauses {
  std::int32_t interfaceEnd, interfaceUses, implementationEnd, implementationUses;
};

Clauses UnitClauses(const std::string& text) {
  // 7 is a marker: a field the locator leaves unset keeps it and fails where -1 is expected.
  Clauses c{7, 7, 7, 7};
  LocateUnitUsesClauses(text, c.interfaceEnd, c.interfaceUses, c.implementationEnd, c.implementationUses);
  return c;
}

TEST(LocateUnitUsesClauses, FindsBothPartsAndTheirClauses) {
  const std::string text = "unit A;\r\ninterface\r\nuses B;\r\nimplementation\r\nuses C;\r\nend.";
  Clauses c = UnitClauses(text);
  // For a part, the end of its keyword is reported; for a clause, the start of the word uses. Here
  // these are 18 and 20, with the line break between them.
  EXPECT_EQ(c.interfaceEnd, EndOf(text, "interface"));
  EXPECT_EQ(c.interfaceUses, At(text, "uses"));
  EXPECT_EQ(c.implementationEnd, EndOf(text, "implementation"));
  EXPECT_EQ(c.implementationUses, At(text, "uses", 2));
}

TEST(LocateUnitUsesClauses, LeavesWhatItDoesNotReachAtMinusOne) {
  // The text does have a uses, at 12, but without an interface keyword it belongs to no part of a
  // unit.
  const std::string project = "program P;\r\nuses A;\r\nbegin end.";
  Clauses c = UnitClauses(project);
  EXPECT_EQ(c.interfaceEnd, -1);
  EXPECT_EQ(c.interfaceUses, -1);
  EXPECT_EQ(c.implementationEnd, -1);
  EXPECT_EQ(c.implementationUses, -1);

  // The uses clause is there, yet it is reported only once an implementation keyword has been
  // found; until then only the end of interface is known.
  const std::string noImplementation = "unit A; interface uses B; end.";
  c = UnitClauses(noImplementation);
  EXPECT_EQ(c.interfaceEnd, EndOf(noImplementation, "interface"));
  EXPECT_EQ(c.interfaceUses, -1);
  EXPECT_EQ(c.implementationEnd, -1);
  EXPECT_EQ(c.implementationUses, -1);
}

TEST(LocateUnitUsesClauses, ClausesInOnePartOrNone) {
  const std::string none = "unit A; interface implementation end.";
  Clauses c = UnitClauses(none);
  EXPECT_EQ(c.interfaceUses, -1);
  EXPECT_EQ(c.implementationUses, -1);
  EXPECT_EQ(c.implementationEnd, EndOf(none, "implementation"));

  // A lone uses goes to a part by its position: it starts at 33, behind the end of implementation
  // at 32, so the interface has none.
  const std::string onlyImplementation = "unit A; interface implementation uses C; end.";
  c = UnitClauses(onlyImplementation);
  EXPECT_EQ(c.interfaceUses, -1);
  EXPECT_EQ(c.implementationUses, At(onlyImplementation, "uses"));

  const std::string onlyInterface = "unit A; interface uses B; implementation end.";
  c = UnitClauses(onlyInterface);
  EXPECT_EQ(c.interfaceUses, At(onlyInterface, "uses"));
  EXPECT_EQ(c.implementationUses, -1);
}

TEST(LocateUnitUsesClauses, UsesInCommentsAndStringsIsNoClause) {
  // Both parts are present, so a clause would be reported if the scanner took one of these four
  // words for a keyword.
  const std::string text =
      "unit A;\r\n{ uses X; } interface\r\n// uses Y;\r\nconst S = 'uses Z;';\r\n(* uses *) implementation\r\nend.";
  Clauses c = UnitClauses(text);
  EXPECT_EQ(c.interfaceUses, -1);
  EXPECT_EQ(c.implementationUses, -1);
}

// Comments, directives and a byte order mark are passed over; the first word behind them settles
// the kind, and a later program or library does not change it.
TEST(SourceHeadingOf, TheFirstWordDecides) {
  struct Row {
    const char* name;
    std::string text;
    TSourceKind kind;
    const char* keyword; // whose end keywordEnd is; none for an unknown kind
  };
  const Row rows[] = {
      {"unit", "unit A;\r\ninterface\r\nimplementation\r\nend.", TSourceKind::Unit, "unit"},
      {"program in capitals", "PROGRAM P;\r\nbegin end.", TSourceKind::Program, "PROGRAM"},
      {"library", "library L;\r\nexports F;\r\nbegin end.", TSourceKind::Library, "library"},
      {"package, no reserved word", "Package Pkg;\r\nrequires rtl;\r\nend.", TSourceKind::Package, "Package"},
      {"behind comments and directives", "{$MODE objfpc}(* a *)// b\r\n{ unit X; }\r\nprogram P;",
       TSourceKind::Program, "program"},
      {"behind a byte order mark", "\xEF\xBB\xBFlibrary L; begin end.", TSourceKind::Library, "library"},
      {"a unit whose procedure is a library hint", "unit U; interface procedure P; library; implementation end.",
       TSourceKind::Unit, "unit"},
      {"a heading an include file holds", "{$I Head.inc}\r\ninterface\r\nimplementation\r\nend.",
       TSourceKind::Unknown, nullptr},
      {"a program without a heading", "uses SysUtils;\r\nbegin end.", TSourceKind::Unknown, nullptr},
      {"program behind another word", "uses X;\r\nprogram P;", TSourceKind::Unknown, nullptr},
      {"a word that begins as package", "packages P;", TSourceKind::Unknown, nullptr},
      {"a comment alone", "{ program P; }", TSourceKind::Unknown, nullptr},
      {"empty", "", TSourceKind::Unknown, nullptr},
  };
  for (const Row& row : rows) {
    const TSourceHeading heading = SourceHeadingOf(row.text);
    EXPECT_EQ(heading.kind, row.kind) << row.name;
    // Offsets count bytes from the start of the text, the byte order mark included: behind the
    // mark's 3 bytes, library ends at 10. An unknown kind has -1.
    EXPECT_EQ(heading.keywordEnd, row.keyword ? EndOf(row.text, row.keyword) : -1) << row.name;
    // A library counts as a program here, a package does not.
    EXPECT_EQ(heading.IsProgram(), row.kind == TSourceKind::Program || row.kind == TSourceKind::Library) << row.name;
  }
}

TEST(LocateProjectUsesClause, HeadingEndIsTheKeywordsEnd) {
  struct Row {
    const char* name;
    std::string text;
    std::int32_t heading, uses;
  };
  const std::string program = "program Demo;\r\nuses A in 'a.pas';\r\nbegin end.";
  const std::string library = "library Lib;\r\nuses A;\r\nbegin end.";
  // The word in the comment is skipped, so the heading ends behind the second program, at 38,
  // although library stands first in the text.
  const std::string both = "library Lib; { program } const program = 1;";
  // A contains clause is not taken for a uses clause, and package is no heading to this search:
  // both answers are -1.
  const std::string package = "package Pkg;\r\nrequires rtl;\r\ncontains A;\r\nend.";
  // The uses is found even in front of the heading: it starts at 9, while the keyword program ends
  // at 25. The two are searched for independently of each other.
  const std::string usesFirst = "// head\r\nuses X;\r\nprogram P;";
  const Row rows[] = {
      {"program", program, EndOf(program, "program"), At(program, "uses")},
      {"library", library, EndOf(library, "library"), At(library, "uses")},
      {"program anywhere wins", both, EndOf(both, "program", 2), -1},
      {"package", package, -1, -1},
      {"first uses of the text", usesFirst, EndOf(usesFirst, "program"), At(usesFirst, "uses")},
  };
  for (const Row& row : rows) {
    // Both start at a value no row expects, so an answer left unset is noticed.
    std::int32_t heading = 7, uses = 7;
    LocateProjectUsesClause(row.text, heading, uses);
    EXPECT_EQ(heading, row.heading) << row.name;
    EXPECT_EQ(uses, row.uses) << row.name;
  }
}

// One list and where the walk over it must stop in each dialect. The ok values say whether it
// stopped at the closing semicolon; a false still comes with a position, that of the token that
// broke the list off.
struct ListCase {
  const char* name;
  std::string text;
  bool inClauses;
  bool okDotted, okPlain;
  std::string stopDotted, stopPlain; // text at which the walk stops; empty for the end of the text
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class UsesListEnd : public ::testing::TestWithParam<ListCase> {};

TEST_P(UsesListEnd, StopsWhereTheListEnds) {
  const ListCase& c = GetParam();
  for (const TDialect dialect : {kDottedNames, kPlainNames}) {
    SCOPED_TRACE(dialect.dottedUnitNames ? "dotted unit names" : "plain unit names");
    // Passed in as the position of the uses keyword and moved by the call to where the walk
    // stopped.
    std::int32_t position = At(c.text, "uses");
    const bool ok = LocateUsesListEnd(dialect, position, c.text, c.inClauses);
    const std::string& stop = dialect.dottedUnitNames ? c.stopDotted : c.stopPlain;
    EXPECT_EQ(ok, dialect.dottedUnitNames ? c.okDotted : c.okPlain);
    EXPECT_EQ(position, stop.empty() ? static_cast<std::int32_t>(c.text.size()) : At(c.text, stop));
  }
}

// The walk checks the kinds of tokens and not their order, which is why "uses A B;" and "uses ,;"
// pass. In "uses Alpha.Beta;" the dotted dialect reaches the semicolon at 15, while the plain one
// stops at the full stop at 10. A unit called Name breaks the list off, because the scanner reads
// that word as a keyword.
const ListCase kListCases[] = {
    {"comment_before_semicolon", "uses A, B {note} ;", false, true, true, ";", ";"},
    {"keyword_ends_the_list", "uses A, B begin", false, false, false, "begin", "begin"},
    {"runs_to_the_end", "uses A, B", false, false, false, "", ""},
    {"kinds_not_order", "uses A B;", false, true, true, ";", ";"},
    {"commas_only", "uses ,;", false, true, true, ";", ";"},
    {"in_clause_accepted", "uses A in 'a.pas' {FormA}, B;", true, true, true, ";", ";"},
    {"in_clause_refused", "uses A in 'a.pas' {FormA}, B;", false, false, false, "in", "in"},
    {"dotted_name", "uses Alpha.Beta;", false, true, false, ";", "."},
    {"directives_inside", "uses {$IFDEF X} A, {$ENDIF} B;", false, true, true, ";", ";"},
    {"keyword_named_unit", "uses A, Name;", false, false, false, "Name", "Name"},
    {"line_breaks_and_comments", "uses\r\n  A, // a\r\n  B (* b *);", false, true, true, ";", ";"},
};

INSTANTIATE_TEST_SUITE_P(Locator, UsesListEnd, ::testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IsInInterfacePart, ImplementationKeywordStartsTheOtherPart) {
  const std::string text = "unit A; interface implementation end.";
  // The border is the first character of the keyword: 17 is still in the interface part, 18 no
  // longer.
  const std::int32_t keyword = At(text, "implementation");
  EXPECT_TRUE(IsInInterfacePart(text, keyword - 1));
  EXPECT_FALSE(IsInInterfacePart(text, keyword));
  EXPECT_FALSE(IsInInterfacePart(text, static_cast<std::int32_t>(text.size())));
  EXPECT_TRUE(IsInInterfacePart(text, 0));

  const std::string noImplementation = "unit A; interface { implementation } end.";
  // The word stands only in a comment, so the interface part never ends, not even at the position
  // behind the last character.
  for (std::int32_t p = 0; p <= static_cast<std::int32_t>(noImplementation.size()); ++p)
    EXPECT_TRUE(IsInInterfacePart(noImplementation, p)) << p;
}

// Only the first two uses clauses of a text are searched, and clause tells which one held the
// name, 0 or 1. In the rows that find nothing it ends at 1 if the text has a uses clause, even a
// single one, and at 0 if it has none.
TEST(LocateUnitInUses, FindsNamesInTheFirstTwoClauses) {
  struct Found {
    std::string at; // empty: not found
    int occurrence;
    std::int32_t clause;
  };
  struct Row {
    const char* name;
    std::string text;
    std::string unit;
    Found found;
    // Left empty where both dialects give the same answer; the loop then falls back on found.
    std::optional<Found> plain = std::nullopt; // where the plain dialect finds otherwise
  };
  const std::string two = "unit U; interface uses Classes, SysUtils; implementation uses Forms; end.";
  const std::string three = "uses A; uses B; uses C;";
  const std::string dotted = "uses Alpha.Beta;";
  // Blanks and comments may stand between the parts of a dotted name. A.B.C is found as one name,
  // and its position is that of the A, at 5.
  const std::string spaced = "uses A {x}. B .C, D;";
  const std::string directives = "uses {$IFDEF X} A, {$ENDIF} B;";
  const std::string project = "program P; uses Main in 'Main.pas' {Form1}, Name;";
  const std::string hidden = "uses { Hidden } A, 'Quoted';";
  // Name, Index, Read... are words the scanner reads as keywords of their own.
  const std::string keywordPart = "uses Alpha.Name, Beta.Index.Gamma;";
  // A letter beyond ASCII belongs to the identifier it stands in, though the scanner reads it
  // as a character of its own.
  const std::string beyondAscii = "uses \xC3\x84" "Foo, Foo\xC3\x84, Foo;";
  // The literal with letters beyond ASCII is split after \x84 because the F of Foo is a hex digit
  // and would be read into the escape. The Foo at 7 and the one at 12 are parts of longer names,
  // so the match is the third, at 19.
  const Row rows[] = {
      {"a name within identifiers with letters beyond ASCII", beyondAscii, "Foo", {"Foo", 3, 0}},
      {"first clause, any case", two, "classes", {"Classes", 1, 0}},
      {"second clause", two, "FORMS", {"Forms", 1, 1}},
      {"not used", two, "Dialogs", {"", 0, 1}},
      {"third clause is not read", three, "C", {"", 0, 1}},
      // A dotted name is one name where the dialect has them; elsewhere a list holds none,
      // and each identifier is compared alone.
      {"part of a dotted name", dotted, "Beta", {"", 0, 1}, Found{"Beta", 1, 0}},
      {"dotted name given whole", dotted, "alpha.BETA", {"Alpha", 1, 0}, Found{"", 0, 1}},
      {"first part of a dotted name", dotted, "Alpha", {"", 0, 1}, Found{"Alpha", 1, 0}},
      {"first part of a dotted name ending in a keyword's word", keywordPart, "Alpha", {"", 0, 1},
       Found{"Alpha", 1, 0}},
      {"first parts of a dotted name with a keyword's word inside", keywordPart, "Beta.Index", {"", 0, 1}},
      {"dotted name with a keyword's word given whole", keywordPart, "beta.index.gamma", {"Beta", 1, 0},
       Found{"", 0, 1}},
      {"dotted name with comments inside", spaced, "A.B.C", {"A", 1, 0}, Found{"", 0, 1}},
      {"name after a dotted one", spaced, "D", {"D", 1, 0}},
      {"between directives", directives, "B", {"B", 1, 0}},
      {"file names never match", project, "Main.pas", {"", 0, 1}},
      {"project entry", project, "main", {"Main", 1, 0}},
      {"keyword name never found", project, "Name", {"", 0, 1}},
      {"comments and strings never match", hidden, "Hidden", {"", 0, 1}},
      {"no uses at all", "unit U; interface end.", "U", {"", 0, 0}},
  };
  for (const Row& row : rows) {
    for (const TDialect dialect : {kDottedNames, kPlainNames}) {
      // The plain expectation replaces the whole answer, clause included, and not just the
      // position.
      const Found& expected = dialect.dottedUnitNames ? row.found : row.plain.value_or(row.found);
      const char* name = dialect.dottedUnitNames ? "dotted" : "plain";
      std::int32_t clause = 7;
      const std::int32_t found = LocateUnitInUses(dialect, row.text, row.unit, clause);
      EXPECT_EQ(found, expected.at.empty() ? -1 : At(row.text, expected.at, expected.occurrence)) << row.name << ", " << name;
      EXPECT_EQ(clause, expected.clause) << row.name << ", " << name;
    }
  }
}

TEST(LocateUnitInContains, FindsAPackagesUnitsInItsContainsClauseOnly) {
  struct Row {
    const char* name;
    std::string text;
    std::string unit;
    std::string at; // empty: not found
    int occurrence;
  };
  // Unit1 occurs four times here: as a required package, in a comment, as the contained unit and
  // in its file name. The third is the only right answer, so a search that starts too early or
  // reads comments gives another offset.
  const std::string package = "package Pkg;\n\n{$R *.res}\n\nrequires\n  rtl, Unit1;\n\n"
                              "contains\n  { Unit1 }\n  Unit1 in 'Unit1.pas',\n  UNIT2 in 'Unit2.pas';\n\nend.\n";
  const std::string noContains = "package Pkg;\nrequires\n  rtl;\nend.\n";
  // Here contains is an ordinary identifier, so the Integer behind it must not be read as a unit
  // of a clause.
  const std::string wordInside = "program P;\nvar contains: Integer;\nbegin contains := 1; end.\n";
  const Row rows[] = {
      {"an entry with its file", package, "unit1", "Unit1", 3},
      {"an entry in other letter case", package, "Unit2", "UNIT2", 1},
      {"a required package is no contained unit", package, "rtl", "", 0},
      {"the file name never matches", package, "Unit1.pas", "", 0},
      {"no contains clause", noContains, "rtl", "", 0},
      {"a variable named contains starts no clause", wordInside, "Integer", "", 0},
  };
  for (const Row& row : rows)
    for (const TDialect dialect : {kDottedNames, kPlainNames})
      EXPECT_EQ(LocateUnitInContains(dialect, row.text, row.unit),
                row.at.empty() ? -1 : At(row.text, row.at, row.occurrence))
          << row.name;
}

// Conditional branches are read one after another as if all applied, and a missing comma between
// them loses no name. A unit called Name is left out when it stands alone, but stays as a part of
// a dotted name; the plain dialect therefore gives Alpha twice for "Alpha.Beta, Alpha.Name".
TEST(LocateClauseUnits, ReadsEveryNameUpToTheSemicolon) {
  struct Row {
    const char* name;
    std::string text;
    std::vector<std::string> unitsDotted, unitsPlain;
  };
  const Row rows[] = {
      {"branches without commas", "uses {$IFDEF A} B, C {$ELSE} D {$ENDIF}; E;", {"B", "C", "D"}, {"B", "C", "D"}},
      {"behind a keyword's word and a file name", "uses A, Name, F in 'f.pas', G;", {"A", "F", "G"}, {"A", "F", "G"}},
      {"dotted names", "uses Alpha.Beta, Alpha.Name;", {"Alpha.Beta", "Alpha.Name"}, {"Alpha", "Beta", "Alpha"}},
      {"no semicolon", "uses A, B", {"A", "B"}, {"A", "B"}},
  };
  for (const Row& row : rows) {
    for (const TDialect dialect : {kDottedNames, kPlainNames}) {
      std::vector<std::string> names;
      for (const TUsesListUnit& unit : LocateClauseUnits(dialect, row.text, At(row.text, "uses"))) {
        names.push_back(unit.name);
        // The position must be where the name itself starts. The comparison is literal, which
        // works because no dotted name in these rows has blanks or comments inside.
        EXPECT_EQ(row.text.compare(static_cast<std::size_t>(unit.position), unit.name.size(), unit.name), 0)
            << row.name;
      }
      EXPECT_EQ(names, dialect.dottedUnitNames ? row.unitsDotted : row.unitsPlain) << row.name;
    }
  }
}

// The span runs from the entry to the start of the next one: in "uses A, B;" from 5 to 8, so
// cutting it leaves "uses B;". The last entry has no comma behind it and ends with its name, at 9;
// the comma before it is not part of the span.
TEST(LocateUsesEntryEnd, CoversTheCommaAndFillersUpToTheNextEntry) {
  struct End {
    std::string at; // the text at which the span ends
    // Chooses between EndOf and At for the expected offset: a last entry ends behind a name, any
    // other at the start of the next.
    bool behind;    // at its end, not its start
  };
  struct Row {
    const char* name;
    std::string text;
    std::string entry;
    End end;
    std::optional<End> plain = std::nullopt; // where the plain dialect ends it otherwise
  };
  const std::string simple = "uses A, B;";
  const std::string spread = "uses A {a}\r\n  , // b\r\n  B;";
  const std::string dotted = "uses A.B, C;";
  const std::string lastDotted = "uses X, Alpha.Beta;";
  const Row rows[] = {
      {"first entry", simple, "A", {"B", false}},
      {"last entry is the name alone", simple, "B", {"B", true}},
      {"comments and breaks around the comma", spread, "A", {"B", false}},
      // A dotted name is one entry where the dialect has them; elsewhere a "." is not a comma.
      {"dotted entry", dotted, "A", {"C", false}, End{"A", true}},
      {"last dotted entry", lastDotted, "Alpha", {"Beta", true}, End{"Alpha", true}},
  };
  for (const Row& row : rows) {
    for (const TDialect dialect : {kDottedNames, kPlainNames}) {
      const End& expected = dialect.dottedUnitNames ? row.end : row.plain.value_or(row.end);
      // No valid offset, so a call that does not set end is caught.
      std::int32_t end = -7;
      LocateUsesEntryEnd(dialect, row.text, At(row.text, row.entry), end);
      EXPECT_EQ(end, expected.behind ? EndOf(row.text, expected.at) : At(row.text, expected.at))
          << row.name << (dialect.dottedUnitNames ? ", dotted" : ", plain");
    }
  }
}

} // namespace
} // namespace pascal

namespace pascal {
namespace {

// The clauses found by three searches, one after another, as the locator is described.
Clauses ThreeSearches(const std::string& text) {
  // Starts from -1 throughout, so an early return below leaves what was not reached at the value
  // the locator gives for it.
  Clauses c{-1, -1, -1, -1};
  TPasParser parser;
  parser.SetText(text);
  parser.AdvanceTo(tkInterface);
  // AdvanceTo may run out of text without a match, so the kind is checked after each search before
  // the position is used.
  if (parser.Token().Kind() != tkInterface) return c;
  c.interfaceEnd = parser.Token().End();
  parser.AdvanceTo(tkImplementation);
  // Returns before any uses is looked for: a unit without implementation has no clause reported,
  // only the end of interface.
  if (parser.Token().Kind() != tkImplementation) return c;
  c.implementationEnd = parser.Token().End();
  // The search for implementation has run past a uses in the interface part, so this one has to
  // begin again at the start of the text.
  parser.ScanAt(0);
  parser.AdvanceTo(tkUses);
  if (parser.Token().Kind() != tkUses) return c;
  // The first uses lies behind implementation, so the interface has none and no second search is
  // made.
  if (parser.Token().Position() > c.implementationEnd) {
    c.implementationUses = parser.Token().Position();
    return c;
  }
  c.interfaceUses = parser.Token().Position();
  // Goes on from the first uses to the next one, which is taken as the implementation's by its
  // order in the text alone.
  parser.AdvanceTo(tkUses);
  if (parser.Token().Kind() == tkUses) c.implementationUses = parser.Token().Position();
  return c;
}

TEST(LocateUnitUsesClauses, OnePassFindsWhatThreeSearchesFind) {
  // Openers and closers of comments and strings are drawn on their own, so a keyword can end up
  // hidden in an unclosed one. "x" and "1" can join a keyword into another word, as "uses" and "x"
  // make "usesx", and the capitals check that case is ignored.
  const std::vector<std::string> pieces = {"uses", "interface", "implementation", " ", "\r\n", "{", "}", "'", "A",
                                           ";", "(*", "*)", "//", "x", "Uses", "INTERFACE", "1", "."};
  // A fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 random(11);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    // From 0 to 15 pieces, so the empty text is among the cases. The count is drawn once, before
    // the pieces.
    for (int n = random() % 16; n > 0; --n) text += pieces[random() % pieces.size()];
    const Clauses fast = UnitClauses(text), reference = ThreeSearches(text);
    // ASSERT ends the test at the first difference instead of reporting thousands, and the text
    // printed with it is enough to reproduce the case.
    ASSERT_EQ(fast.interfaceEnd, reference.interfaceEnd) << text;
    ASSERT_EQ(fast.interfaceUses, reference.interfaceUses) << text;
    ASSERT_EQ(fast.implementationEnd, reference.implementationEnd) << text;
    ASSERT_EQ(fast.implementationUses, reference.implementationUses) << text;
  }
}

} // namespace
} // namespace pascal
