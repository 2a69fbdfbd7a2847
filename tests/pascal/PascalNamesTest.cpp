#include "pascal/PascalNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pascal {
namespace {

TEST(PascalNames, UnitNames) {
  struct Row {
    const char* name;
    bool dotted, plain; // valid in each dialect
  };
  const Row rows[] = {{"SysUtils", true, true},  {"_x1", true, true},     {"Index", true, true},
                      {"Read", true, true},      {"System.SysUtils", true, false},
                      {"", false, false},        {"1abc", false, false},  {"Math;", false, false},
                      {"foo bar", false, false}, {"BEGIN", false, false}, {"a..b", false, false},
                      {"a.", false, false},      {".a", false, false},    {"a.end", false, false},
                      {"ä", false, false}};
  for (const Row& row : rows) {
    EXPECT_EQ(IsUnitName(kDottedNames, row.name), row.dotted) << row.name;
    EXPECT_EQ(IsUnitName(kPlainNames, row.name), row.plain) << row.name;
  }
}

// Why a name cannot stand in a uses list: the rule it breaks, in the words of the dialect.
TEST(PascalNames, WhyNotAUnitNameTellsTheDialectsRule) {
  struct Row {
    const char* name;
    std::string dotted, plain; // empty: a unit name
  };
  const std::string dottedRule = "a unit name is an identifier, or identifiers joined by dots";
  const std::string plainRule = "a unit name is an identifier";
  const Row rows[] = {
      {"SysUtils", "", ""},
      {"System.SysUtils", "", plainRule},
      {"my-unit", dottedRule, plainRule},
      {"a..b", dottedRule, plainRule},
      {"", "it is empty", "it is empty"},
      {"Begin", "'Begin' is a reserved word", "'Begin' is a reserved word"},
      {"Alpha.Name", "'Name' is read as a keyword of its own in a uses list", plainRule},
      {"Index", "'Index' is read as a keyword of its own in a uses list",
       "'Index' is read as a keyword of its own in a uses list"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(WhyNotAUnitName(kDottedNames, row.name), row.dotted) << row.name;
    EXPECT_EQ(WhyNotAUnitName(kPlainNames, row.name), row.plain) << row.name;
  }
  EXPECT_EQ(kDottedNames.UnitNameRule(), dottedRule);
  EXPECT_EQ(kPlainNames.UnitNameRule(), plainRule);
}

TEST(PascalNames, ConditionalBlocksNestAndClose) {
  struct Row {
    const char* name;
    std::string text; // | marks the position asked about
    int opening;      // the index of the opening directive's text, -1 for none
  };
  const Row rows[] = {
      {"outside", "uses A; {$IFDEF X} B {$ENDIF} |", -1},
      {"inside", "{$IFDEF X} uses | {$ENDIF}", 0},
      {"else branch", "{$IFDEF X} A {$ELSE} | {$ENDIF}", 0},
      {"innermost", "{$IF A} {$IFNDEF B} | {$ENDIF} {$ENDIF}", 8},
      {"after inner", "{$IF A} {$IFNDEF B} {$ENDIF} | {$IFEND}", 0},
      {"paren star and lower case", "(*$ifopt R+*) |", 0},
      {"other directives", "{$I x.inc} {$DEFINE Y} {$INCLUDE z} |", -1},
      {"in a string or comment", "s := '{$IFDEF X}'; { {$IFDEF X} } |", -1},
  };
  for (const Row& row : rows) {
    std::string text = row.text;
    const auto at = static_cast<std::int32_t>(text.find('|'));
    text.erase(static_cast<std::size_t>(at), 1);
    EXPECT_EQ(ConditionalBlockAt(text, at), row.opening) << row.name;
  }
}

// The files include directives name, as written, in the order of the text; the I/O checking
// switch, Free Pascal's inserted texts and directives in strings or other comments name none.
TEST(PascalNames, IncludeDirectivesNameTheirFiles) {
  struct Row {
    const char* text;
    std::vector<std::string> files;
  };
  const Row rows[] = {
      {"{$I Body.inc} {$include sub\\Part.inc} (*$i Tail*)", {"Body.inc", "sub\\Part.inc", "Tail"}},
      {"{$I 'A File.inc'} {$INCLUDE   Spaced.inc   }", {"A File.inc", "Spaced.inc"}},
      {"{$I+} {$I-} {$i %DATE%} {$IFDEF I} {$INCLUDEPATH x} {$IOCHECKS ON}", {}},
      {"s := '{$I x.inc}'; { {$I y.inc} } // {$I z.inc}\r\n{ $I w.inc }", {}},
      {"{$IFDEF A}{$I A.inc}{$ELSE}{$I B.inc}{$ENDIF}", {"A.inc", "B.inc"}},
      {"begin {$I Open.inc", {"Open.inc"}},
  };
  for (const Row& row : rows) EXPECT_EQ(IncludedFileNames(row.text), row.files) << row.text;
}

} // namespace
} // namespace pascal
