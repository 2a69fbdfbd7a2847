/*
 * Cuts one entry out of a uses clause and compares the text that is left with the text expected.
 * Removed looks the entry up by its text, asks UsesEntryRemoval for the ranges to drop and joins
 * what lies outside them, so the cases compare whole texts and not offsets. The table of cases
 * runs under both dialects; dotted names, which the dialects read differently, have a test of
 * their own. A refusal is an answer as well, held as an empty optional.
 */
#include "pascal/UsesEntryRemoval.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace pascal {
namespace {

// The text with the entry taken out as the editor takes it out; nothing when it refuses.
std::optional<std::string> Removed(const TDialect &dialect, const std::string &text, const std::string &entry,
                                   bool programList = false) {
  // The first match counts, so an entry text needs enough behind it to miss earlier look-alikes:
  // "windows," passes over the "windows}" inside {$ifdef windows}, where a bare "windows" would
  // stop at 13.
  const std::size_t at = text.find(entry);
  EXPECT_NE(at, std::string::npos) << entry;
  const auto spans = UsesEntryRemoval(dialect, text, static_cast<std::int32_t>(at), programList);
  if (!spans)
    return std::nullopt;
  std::string left;
  std::int32_t from = 0;
  for (const TTextRange &span : *spans) {
    // The ranges must come in ascending order without overlap, though they may touch. A start
    // before from would make the length below negative, and the cast would turn that into a huge
    // count.
    EXPECT_LE(from, span.start);
    left.append(text, static_cast<std::size_t>(from), static_cast<std::size_t>(span.start - from));
    from = span.end;
  }
  // The tail behind the last range. In "uses Classes, Forms;" a range from 12 to 19 leaves "uses
  // Classes" and then ";".
  return left + text.substr(static_cast<std::size_t>(from));
}

struct RemovalCase {
  const char *name;
  std::string before;
  std::string entry; // the text the entry starts with
  // An empty optional expects a refusal, which differs from an expected text that is empty.
  std::optional<std::string> after;
  bool programList = false;
};

// GoogleTest finds this by the type's namespace and shows the name in a failure instead of the raw
// bytes of the struct.
void PrintTo(const RemovalCase &c, std::ostream *out) { *out << c.name; }

class RemovesAnEntry : public ::testing::TestWithParam<RemovalCase> {};

// No case here has a dotted name: each reads the same in both dialects.
TEST_P(RemovesAnEntry, KeepingEveryCommentAndDirective) {
  const RemovalCase &c = GetParam();
  for (const TDialect &dialect : {kDottedNames, kPlainNames}) {
    SCOPED_TRACE(dialect.dottedUnitNames ? "dotted" : "plain");
    EXPECT_EQ(Removed(dialect, c.before, c.entry, c.programList), c.after);
  }
}

// An entry goes with the comma after it, or, as the last one, with the comma before. It is refused
// where no single comma fits every branch: without StrUtils, "SysUtils, {$IFDEF UNIX} Unix,
// {$ENDIF} StrUtils" would have to lose the comma after Unix if UNIX is defined, and the one after
// SysUtils if not.
const RemovalCase kRemovalCases[] = {
    {"directives_after_it_stay", "uses\r\n  SysUtils, Math, {$IFDEF UNIX} Unix, {$ENDIF} StrUtils;", "Math,",
     "uses\r\n  SysUtils, {$IFDEF UNIX} Unix, {$ENDIF} StrUtils;"},
    {"entry_inside_a_conditional_block", "uses {$ifdef windows} winsock2, windows, {$endif} resolve;", "windows,",
     "uses {$ifdef windows} winsock2, {$endif} resolve;"},
    {"conditional_entry_first_in_its_block", "uses {$ifdef windows} winsock2, windows, {$endif} resolve;", "winsock2",
     "uses {$ifdef windows} windows, {$endif} resolve;"},
    {"only_entry_leaves_its_comment", "uses Mouse{,Resource};", "Mouse", "{,Resource}"},
    {"only_entry_of_a_conditional_clause", "uses {$IFDEF X} A {$ENDIF};", "A ", "{$IFDEF X} {$ENDIF}"},
    {"last_entry_takes_the_comma_before", "uses Classes, Forms;", "Forms", "uses Classes;"},
    {"middle_line_goes_whole", "uses\r\n  A,\r\n  B,\r\n  C;\r\n", "B", "uses\r\n  A,\r\n  C;\r\n"},
    {"last_line_goes_with_the_comma", "uses\r\n  A,\r\n  B,\r\n  C;\r\n", "C", "uses\r\n  A,\r\n  B;\r\n"},
    {"comment_after_the_comma_stays", "uses A, { note } B, C;", "A,", "uses { note } B, C;"},
    {"comment_before_the_comma_stays", "uses A {a}, B;", "A ", "uses {a} B;"},
    {"line_comment_stays", "uses\r\n  A, // first\r\n  B;", "A,", "uses\r\n  // first\r\n  B;"},
    {"comment_between_comma_and_last_entry", "uses\r\n  Classes, {x}\r\n  Forms;\r\n", "Forms",
     "uses\r\n  Classes {x}\r\n  ;\r\n"},
    {"in_part_goes_with_the_name", "uses\r\n  Forms,\r\n  Main in 'Main.pas' {MainForm},\r\n  Tools;", "Main",
     "uses\r\n  Forms,\r\n  {MainForm}\r\n  Tools;", true},
    {"last_entry_with_in_part", "uses\r\n  Forms,\r\n  Main in 'Main.pas';", "Main", "uses\r\n  Forms;", true},
    // A unit's list knows no in part: the entry is no valid one, and stays.
    {"in_part_in_a_unit_list_is_refused", "uses Foo in 'foo.pas', Bar;", "Foo", std::nullopt},
    {"whole_clause_on_its_lines", "implementation\r\n\r\nuses\r\n  Forms;\r\n\r\nend.", "Forms",
     "implementation\r\n\r\n\r\nend."},
    {"whole_clause_sharing_its_line", "implementation uses Forms; var X: Integer;", "Forms",
     "implementation var X: Integer;"},
    {"last_entry_after_a_conditional_block_is_refused", "uses SysUtils, {$IFDEF UNIX} Unix, {$ENDIF} StrUtils;",
     "StrUtils", std::nullopt},
    {"entry_of_an_else_branch_is_refused", "uses {$IFDEF X} A {$ELSE} B {$ENDIF};", "A ", std::nullopt},
    {"comma_inside_a_block_is_refused", "uses A {$IFDEF X}, B{$ENDIF};", "A ", std::nullopt},
    {"block_after_the_entry_takes_the_comma_before", "uses P, Q {$IFDEF X}, R{$ENDIF};", "Q ",
     "uses P {$IFDEF X}, R{$ENDIF};"},
    {"last_entry_of_a_leading_comma_block", "uses P {$IFDEF X} {c} , R {$ENDIF} {$IFDEF Y}, S{$ENDIF};", "R ",
     "uses P {$IFDEF X} {c} {$ENDIF} {$IFDEF Y}, S{$ENDIF};"},
    {"conditional_after_an_entry_removes_inside", "uses A {$IFDEF X}, B{$ENDIF};", "B", "uses A {$IFDEF X}{$ENDIF};"},
    {"paren_star_directive_counts", "uses A, (*$IFDEF X*) B, (*$ENDIF*) C;", "C", std::nullopt},
    {"other_directives_do_not_refuse", "uses A, {$I extra.inc} B;", "B", "uses A {$I extra.inc};"},
};

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RemovesAnEntry, ::testing::ValuesIn(kRemovalCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RemovesAnEntry, DottedNamesGoWholeOrNotAtAll) {
  const std::string text = "uses Alpha.Beta, Gamma;";
  EXPECT_EQ(Removed(kDottedNames, text, "Alpha"), "uses Gamma;");
  // The name is last here, so the comma before it goes, and the blanks around its full stop go as
  // part of the name.
  EXPECT_EQ(Removed(kDottedNames, "uses Gamma, Alpha . Beta;", "Alpha"), "uses Gamma;");
  // Without dotted names a full stop ends the list: taking out Beta alone would leave
  // "Alpha.", and Alpha is followed by no comma or semicolon.
  EXPECT_EQ(Removed(kPlainNames, text, "Beta"), std::nullopt);
  EXPECT_EQ(Removed(kPlainNames, text, "Alpha"), std::nullopt);
}

} // namespace
} // namespace pascal
