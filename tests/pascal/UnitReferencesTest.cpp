/*
 * Checks where LocateUnitReferencesInCode finds code that qualifies a name with a unit, and which
 * doubt it attaches, in the dialect with dotted unit names and in the plain one. Most of it is a
 * table whose texts carry the expected positions as bars; the parameterized test takes the bars
 * out, remembers where they stood and compares positions and doubts with those found. Single tests
 * cover a text declared to be the unit's own, the wording of the reasons, and random texts, for
 * which only the bounds and the name at each position are checked.
 */
#include "pascal/UnitReferences.h"
#include "pascal/PascalNames.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace pascal {
namespace {

// A fixture marks each reference it expects with a "|" before the name; the letters give
// their doubts in order: C corrected, O another unit, N a name of its own, W a with
// statement, S a spaced dotted name; "-" where the dialect reports none. The doubts are
// those of both dialects, unless the case gives the plain one's apart.
struct ReferenceCase {
  const char* name;
  std::string text;
  std::string unit;
  std::string doubts;
  // Left out, the plain dialect expects the same letters as the dotted one. An empty string is not
  // the same as leaving it out: it would stand for a text without bars.
  std::optional<std::string> plainDoubts = std::nullopt;
};

void PrintTo(const ReferenceCase& c, std::ostream* out) { *out << c.name; }

// The switch has no default, so a compiler can warn when a doubt is added without a letter. The
// "?" returned behind it is used by no case, so an unknown value fails the comparison.
char Letter(TReferenceDoubt doubt) {
  switch (doubt) {
  case TReferenceDoubt::None: return 'C';
  case TReferenceDoubt::OtherUnit: return 'O';
  case TReferenceDoubt::NameOfItsOwn: return 'N';
  case TReferenceDoubt::WithStatement: return 'W';
  case TReferenceDoubt::SpacedName: return 'S';
  }
  return '?';
}

class UnitReferences : public ::testing::TestWithParam<ReferenceCase> {};

// Runs one case under both dialects. The expected letters are chosen per dialect, but the bars in
// the text are shared, so each dialect needs one letter for every bar, if only a "-".
TEST_P(UnitReferences, FindsWhereCodeQualifiesWithTheUnit) {
  const ReferenceCase& c = GetParam();
  for (const TDialect dialect : {kDottedNames, kPlainNames}) {
    // Adds the dialect to the message of a failure within this round of the loop.
    SCOPED_TRACE(dialect.dottedUnitNames ? "dotted unit names" : "plain unit names");
    const std::string& doubtsOfDialect = dialect.dottedUnitNames ? c.doubts : c.plainDoubts.value_or(c.doubts);
    std::string text, expected;
    std::vector<std::int32_t> marks;
    // Copies the text without its bars. The length copied so far is the offset the next character
    // will have: in "uses Old; begin |Old.X" sixteen characters precede the bar, so 16 is the
    // expected position.
    for (char ch : c.text) {
      if (ch != '|') {
        text += ch;
        continue;
      }
      // The length of expected is the number of bars met so far and so the index of this bar's
      // letter; the check keeps that index inside the string.
      ASSERT_LT(expected.size(), doubtsOfDialect.size()) << "more marks than letters";
      const char letter = doubtsOfDialect[expected.size()];
      if (letter != '-') marks.push_back(static_cast<std::int32_t>(text.size()));
      // A "-" is added too, although it gives no position, because the index of the next letter
      // depends on it.
      expected += letter;
    }
    ASSERT_EQ(expected.size(), doubtsOfDialect.size()) << "more letters than marks";
    // Only now may the dashes go: before the count check their removal would look like missing
    // bars. What remains has one letter for each position in marks.
    std::erase(expected, '-');

    const std::vector<TCodeReference> found = LocateUnitReferencesInCode(dialect, text, c.unit);
    std::vector<std::int32_t> positions;
    std::string doubts;
    for (const TCodeReference& reference : found) {
      positions.push_back(reference.Position);
      doubts += Letter(reference.Doubt);
      // A reference has a reason exactly when it is not corrected.
      EXPECT_EQ(reference.Reason.empty(), reference.Corrected()) << reference.Position;
      // A corrected reference has to cover the unit's name and nothing else, in whatever letter
      // case. A doubtful one may be written differently, as "Old . Sub" with its blanks is, so its
      // text is not compared.
      if (reference.Corrected()) {
        EXPECT_TRUE(SameName(
            text.substr(static_cast<std::size_t>(reference.Position), static_cast<std::size_t>(reference.Length)),
            c.unit))
            << reference.Position;
      }
    }
    EXPECT_EQ(positions, marks);
    EXPECT_EQ(doubts, expected);
  }
}

// The texts are fragments and need not compile. Where two letter strings are given, the dialects
// read the same dots differently. With a variable Old and a uses clause listing Old and Old.Sub,
// "|Old.Sub.X; |Old.Y" gives "ON" with dotted names, as Old.Sub is one name, that of another unit.
// The plain dialect sees Old with a member Sub, so the variable casts its doubt on both: "NN". In
// the with cases the doubt lasts as long as the statement's body: in "with A, B do |Old.X; |Old.Y"
// the semicolon ends it, hence "WC".
const ReferenceCase kReferenceCases[] = {
    // What code qualifies with the unit, in any letter case.
    {"statements",
     "unit U; interface uses Old; implementation procedure P; begin |Old.X := 1; |Old.TFoo.Create; "
     "|OLD.Y; Z := |old.W(1); end; end.",
     "Old", "CCCC"},
    {"types and declarations",
     "interface uses Old; var F: |Old.TFoo; type T = class(|Old.TBase) end; const K = |Old.Max;", "Old", "CCC"},
    {"members the scanner reads as keywords", "uses Old; begin |Old.Read(X); |Old.Name := ''; I := |Old.Int64; end.",
     "Old", "CCC"},
    {"escaped identifiers", "uses Old; begin &|Old.X; |Old.&Type.Create; end.", "Old", "CC"},
    {"a unit named like a keyword's word", "unit Name; interface implementation begin |Name.X; end.", "Name", "C"},
    // The uses clauses are read as LocateUnitInUses reads them, which finds no such name
    // but reads on behind it.
    {"a unit named like a keyword's word in a uses clause", "uses Name; begin |Name.X; end.", "Name", "-"},
    {"a unit behind a keyword's word in a uses clause", "uses A, Name, Old; begin |Old.X; end.", "Old", "C"},
    {"longer words and other names", "uses Old; begin OldX.Y; XOld.Z; Old2.W; Olden.V; end.", "Old", ""},
    {"line breaks and comments between name and member",
     "uses Old; begin\r\n  |Old\r\n    .X;\r\n  |Old {c} . {$IFDEF A} Y;\r\nend.", "Old", "CC"},
    // Letters beyond ASCII belong to the identifier they stand in (Delphi takes any letter),
    // though the scanner reads each of their bytes as a character of its own.
    {"identifiers with letters beyond ASCII",
     "uses Old; var \xC3\x84Old, Old\xC3\x84: Integer; begin |Old.X; \xC3\x84Old.Y; Old\xC3\x84.Z; "
     "|Old.\xC3\x84pfel; end.",
     "Old", "CC"},
    {"a byte order mark before a package", "\xEF\xBB\xBFpackage Old; requires Old; contains Old; end.", "Old", ""},
    {"a byte order mark before the heading", "\xEF\xBB\xBFunit Old; interface implementation begin |Old.X end.", "Old",
     "C"},

    // Only a file that uses the unit, or is the unit, can refer to it.
    {"a file that does not use the unit", "uses Other; begin |Old.X; end.", "Old", "-"},
    {"a unit that only another unit's dotted name starts", "uses Old.Sub; begin |Old.Sub.X; end.", "Old",
     "-", "C"},

    // The unit's own heading and the clauses that list units are no code.
    {"own unit", "unit Old; interface implementation initialization |Old.X := 1; end.", "Old", "C"},
    {"uses clauses", "unit U; interface uses Old, A; implementation uses B, {$IFDEF X} Old, {$ENDIF} C; end.", "Old",
     ""},
    {"program", "program Old;\r\nuses Old in 'Old.pas' {Form1};\r\nbegin\r\n  |Old.Run;\r\nend.", "Old", "C"},
    {"library", "library Old; uses Old; exports |Old.F; begin end.", "Old", "C"},
    {"package", "package Pkg;\r\nrequires\r\n  Old;\r\ncontains\r\n  Old in 'Old.pas';\r\nend.", "Old", ""},
    {"library hint", "uses Old; procedure P; library; begin |Old.X end;", "Old", "C"},

    // Comments, strings and directives hold no code; every branch of a conditional block does.
    {"comments strings directives",
     "uses Old; begin { Old.X } (* Old.Y *) // Old.Z\r\n  S := 'Old.X' + 'Old'; {$I Old.inc}\r\n"
     "  {$IF Old.X > 1}{$ENDIF} |Old.W;\r\nend.",
     "Old", "C"},
    {"conditional branches",
     "uses Old; begin\r\n{$IFDEF A}\r\n  |Old.X;\r\n{$ELSE}\r\n  |Old.Y;\r\n{$ENDIF}\r\n"
     "  (*$IFNDEF B*) |Old.Z (*$ENDIF*);\r\nend.",
     "Old", "CCC"},
    {"a name whose branch ends before the member",
     "uses Old, Other; begin X := {$IFDEF A}|Old{$ELSE}Other{$ENDIF}.Size; end.", "Old", "C"},
    {"a name before an else with blocks inside",
     "uses Old; begin X := {$IF A}|Old{$ELSEIF B}Y{$IFDEF C}Z{$ENDIF}"
     "{$ELSE}W{$ENDIF}.Size; end.",
     "Old", "C"},
    {"a name in both branches", "uses Old; begin X := {$IFDEF A}|Old{$ELSE}|Old{$ENDIF}.Size; end.", "Old", "CC"},
    {"a name whose branch ends before no member", "uses Old; begin |Old.X; {$IFDEF A}Old{$ELSE}Y{$ENDIF} := 1; end.",
     "Old", "N"},
    {"a conditional uses clause", "{$IFDEF A} uses Old; {$ELSE} uses Other; {$ENDIF} begin |Old.X end.", "Old", "C"},

    // A name of its own anywhere in the file keeps every reference of the file.
    {"a variable", "uses Old; var Old: TRec; begin |Old.X := 1; end.", "Old", "N"},
    {"a parameter in another routine",
     "uses Old; procedure P(const Old: TRec); begin end; procedure Q; begin |Old.Y end;", "Old", "N"},
    {"a field", "uses Old; type TFoo = class Old: TRec; end; procedure TFoo.P; begin |Old.X end;", "Old", "N"},
    {"a property", "uses Old; type TFoo = class property Old: TRec read FOld; end; begin |Old.X end.", "Old", "N"},
    {"a type", "uses Old; type Old = record X: Integer; end; begin |Old.X end.", "Old", "N"},
    {"a method", "uses Old; type TFoo = class procedure Old; end; procedure TFoo.Old; begin |Old.X end;", "Old", "N"},
    {"a with expression", "uses Old; begin with Old do X := 1; |Old.Y := 2; end.", "Old", "N"},
    {"an escaped declaration", "uses Old; var &Old: TRec; begin |Old.X end.", "Old", "N"},
    {"an exception variable", "uses Old; begin try except on Old: Exception do |Old.X; end; end.", "Old", "N"},
    {"a range's bound", "uses Old; type R = Lo..Old; begin |Old.X end.", "Old", "N"},
    {"a dot and no member", "uses Old; begin |Old.X; Y := Old..Z; end.", "Old", "N"},

    // Behind a dot the name is a member, neither a reference nor a name of the file's own.
    {"member access", "uses Old; begin Obj.Old.X := 1; Obj.&Old.Y; Self.Old; A[1].Old := 2; Obj^.Old.Z; |Old.W; end.",
     "Old", "C"},
    {"after a range's dots", "uses Old; type R = 1..|Old.Max; begin end.", "Old", "C"},

    // A with statement's members would take the unit's place in its body.
    {"with block", "uses Old; begin with Obj do begin |Old.X; end; |Old.Y; end.", "Old", "WC"},
    {"with statement", "uses Old; begin with A, B do |Old.X; |Old.Y end.", "Old", "WC"},
    {"with closed by an enclosing end", "uses Old; begin with A do |Old.X end; |Old.Y;", "Old", "WC"},
    {"with in a try", "uses Old; try with A do |Old.X finally |Old.Y end; |Old.Z;", "Old", "WCC"},
    {"with around a try", "uses Old; with A do try |Old.X; finally B; end; |Old.Y;", "Old", "WC"},
    {"with around repeat and case",
     "uses Old; with A do repeat |Old.X; until C; with B do case K of 1: |Old.Y; end; |Old.Z;", "Old", "WWC"},
    {"with and an enclosing if's else", "uses Old; if C then with A do |Old.X else |Old.Y; |Old.Z;", "Old", "WWC"},
    {"the with expression itself", "uses Old; with |Old.TFoo.Create(|Old.K) do Free; |Old.Y;", "Old", "CCC"},
    {"nested with", "uses Old; with A do with |Old.B do |Old.C; |Old.D;", "Old", "WWC"},
    {"with without do", "uses Old; with A; |Old.X;", "Old", "C"},

    // Dotted unit names: one name each where the dialect has them, none elsewhere.
    {"another unit's dotted name", "uses Old.Sub, Old; begin |Old.Sub.X; |Old.Other.Y; |Old.Z; end.", "Old",
     "OCC", "CCC"},
    {"another unit's dotted name in other case", "uses Old, old.SUB; begin |OLD.sub.X; end.", "Old",
     "O", "C"},
    {"another unit's dotted name with a keyword's word", "uses Old, Old.Name; begin |Old.Name.X; end.", "Old",
     "O", "C"},
    {"another unit's dotted name over a name of its own",
     "uses Old, Old.Sub; var Old: Integer; begin |Old.Sub.X; |Old.Y end.", "Old", "ON", "NN"},
    {"a dotted unit", "uses Old.Sub; begin |Old.Sub.X; Old.Other.Y; Sub.Z; |old.sub.W; |Old . Sub.V; end.", "Old.Sub",
     "CCS", "---"},
    {"a longer dotted unit", "uses Old.Sub, Old.Sub.Deep; begin |Old.Sub.Deep.X; |Old.Sub.Y end.", "Old.Sub",
     "OC", "--"},
    {"a dotted unit's first part on its own", "uses Old.Sub; var Old: TRec; begin |Old.Sub.X end.", "Old.Sub",
     "N", "-"},
    {"a dotted unit used without a member", "uses Old.Sub; begin |Old.Sub.X; Y := Old.Sub; end.", "Old.Sub",
     "N", "-"},
};

// GoogleTest takes only letters, digits and underscores in a test name, so each other character of
// the case name becomes an underscore. Two case names that differ only in blanks or punctuation
// would therefore clash.
INSTANTIATE_TEST_SUITE_P(Locator, UnitReferences, ::testing::ValuesIn(kReferenceCases), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.name; *c != 0; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
});

// The heading says NewName and no uses clause lists Old, so the text alone gives no reason to take
// Old.X for a reference, and the first call finds nothing. TTextOf::TheUnit states that the text
// belongs to the unit asked about, which makes the same name count, as is needed once a heading
// has been renamed before the code below it.
TEST(UnitReferences, TheUnitsOwnTextRefersToItWhateverItsHeadingSays) {
  const std::string renamed = "unit NewName; interface implementation begin Old.X; end.";
  for (const TDialect dialect : {kDottedNames, kPlainNames}) {
    EXPECT_TRUE(LocateUnitReferencesInCode(dialect, renamed, "Old").empty());
    const std::vector<TCodeReference> found = LocateUnitReferencesInCode(dialect, renamed, "Old", TTextOf::TheUnit);
    // The test must end here on a wrong count, because found[0] is read next.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Position, static_cast<std::int32_t>(renamed.find("Old")));
    EXPECT_TRUE(found[0].Corrected());
  }
}

TEST(UnitReferences, ReasonsTellTheLineAndColumnOfWhatKeepsTheName) {
  const std::string local =
      "unit U;\r\ninterface uses Old;\r\nimplementation\r\nvar\r\n  Old: Integer;\r\nbegin\r\n  Old.X;\r\nend.";
  const std::string with = "uses Old; begin\r\n  with A do\r\n    OLD.X;\r\nend.";
  for (const TDialect dialect : {kDottedNames, kPlainNames}) {
    std::vector<TCodeReference> found = LocateUnitReferencesInCode(dialect, local, "Old");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Reason, "the file also uses Old as a name of its own, at 5:3, which may be what is meant here");

    found = LocateUnitReferencesInCode(dialect, with, "Old");
    ASSERT_EQ(found.size(), 1u);
    // The code writes OLD, but the reason spells the name as the caller passed it.
    EXPECT_EQ(found[0].Reason, "inside the with statement at 2:3, where a member named Old would be meant");
  }

  // Only the dotted dialect is asked, since the plain one takes Old.Sub.X for a member Sub of the
  // unit Old and has no doubt to explain. The unit is passed in lower case to show that the search
  // ignores case and that the reason still spells the other unit as the text does.
  const std::string dotted = "uses Old, Old.Sub;\r\nbegin Old.Sub.X end.";
  const std::vector<TCodeReference> found = LocateUnitReferencesInCode(kDottedNames, dotted, "old");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Reason, "the unit Old.Sub, which a uses clause lists, is meant");
}

// Broken nesting, open strings and open comments come up by chance here, so no exact result is
// expected. What must hold is that each reference lies inside the text and starts at the name.
TEST(UnitReferences, AnyTextGivesPositionsOfTheName) {
  const std::vector<std::string> pieces = {"Old",  ".",  "X",     " ",   "\r\n",       "uses",    ";",        ",",
                                           "with", "do", "begin", "end", "{$IFDEF A}", "{$ELSE}", "{$ENDIF}", "{",
                                           "}",    "'",  "&",     "(",   ")",          "..",      "unit",     "Sub",
                                           "//",   "(*", "*)",    "try", "case",       "until"};
  // The seed is fixed, so every run draws the same texts and a failure can be repeated.
  std::mt19937 random(19);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    // Joins 0 to 23 pieces, so the empty text is among those tried.
    for (int n = random() % 24; n > 0; --n) text += pieces[random() % pieces.size()];
    for (const TDialect dialect : {kDottedNames, kPlainNames}) {
      for (const char* unit : {"Old", "Old.Sub"}) {
        // TheUnit is passed so that texts without a uses clause can give references too; otherwise
        // many rounds would have nothing to check.
        for (const TCodeReference& reference : LocateUnitReferencesInCode(dialect, text, unit, TTextOf::TheUnit)) {
          ASSERT_GE(reference.Position, 0) << text;
          ASSERT_LE(reference.Position + reference.Length, static_cast<std::int32_t>(text.size())) << text;
          // Three letters are enough for both units, since Old.Sub starts with Old as well, and an
          // exact comparison works because the pieces spell the name in one way only. The bounds
          // are checked first, as compare throws when the position lies behind the end of the
          // text.
          ASSERT_EQ(text.compare(static_cast<std::size_t>(reference.Position), 3, "Old"), 0) << text;
        }
      }
    }
  }
}

} // namespace
} // namespace pascal
