#include "scanner/PascalNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantor {
namespace {

constexpr bool kNewer = kBuild.dottedUnitNames;

TEST(PascalNames, UnitNames) {
  struct Row {
    const char* name;
    bool valid;
  };
  const Row rows[] = {{"SysUtils", true},        {"_x1", true},    {"Index", true}, {"Read", true},
                      {"System.SysUtils", kNewer}, {"", false},     {"1abc", false}, {"Math;", false},
                      {"foo bar", false},          {"BEGIN", false}, {"a..b", false}, {"a.", false},
                      {".a", false},               {"a.end", false}, {"ä", false}};
  for (const Row& row : rows) EXPECT_EQ(IsUnitName(row.name), row.valid) << row.name;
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
} // namespace vantor
