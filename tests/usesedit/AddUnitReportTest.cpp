/*
 * Runs the add-unit helper against files opened in a host and compares its report with the text
 * that results. A parameterised test goes through the outcomes for a single name, a table checks
 * the conditional block the report gives, and a last test follows a list of names through its
 * callback. Each run follows one order: set up the scripted answers, write a file in a temporary
 * folder, open it in an Ide, call the helper, then read the buffer. The helper is handed neither
 * file nor editor, so the Ide must be live with the file open before the call.
 */
#include "usesedit/uAddUnitHelper.h"

#include "ScriptedUser.h"
#include "TempFolder.h"
#include "TextFixtures.h"

#include "host/EditBuffer.h"
#include "host/Ide.h"
#include "host/TextDocument.h"
#include "pascal/PascalNames.h"
#include "vcl/Dialogs.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

// Windows is in the interface list, Classes and Forms in the implementation list: asking for
// Classes in the interface thus raises the question of a move, and asking for windows finds it
// used. It must stand above kReportCases, whose initialisers read it when the program starts.
const std::string kUnit = "unit U;\r\ninterface\r\nuses Windows;\r\nimplementation\r\nuses Classes, Forms;\r\nend.\r\n";

struct ReportCase {
  const char* name;
  std::string text;
  std::string unit;
  TUsesPart part;
  int answer; // to every question
  TAddOutcome outcome;
  bool inserted;
  bool removed;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReportCase. It makes a failure show the case's name instead of the bytes of the struct.
void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.name; }

class ReportsWhatItDid : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportsWhatItDid, WithThePlacesOfTheName) {
  const ReportCase& c = GetParam();
  ScriptedUser user;
  user.Answer = c.answer;
  TempFolder folder;
  const std::string file = folder.Write("U.pas", c.text);
  host::Ide ide(kDialect);
  ide.OpenFile(file);
  const TAddUnitReport report = TAddUnitHelper().AddUnit(c.unit, c.part);
  EXPECT_EQ(report.outcome, c.outcome);
  EXPECT_EQ(report.unit, c.unit);
  // Only AlreadyUsed comes with a reason here; the other outcomes, a declined move and clause
  // errors among them, must leave why empty.
  EXPECT_EQ(report.why, c.outcome == TAddOutcome::AlreadyUsed ? c.unit + " is already used in this unit" : "");
  const std::string& after = ide.Buffer(file).Document().Text();
  if (c.inserted) {
    // Has to stop the test: -1 cast to std::size_t is a huge offset, and substr would throw
    // std::out_of_range.
    ASSERT_GE(report.insertedAt, 0);
    EXPECT_EQ(after.substr(static_cast<std::size_t>(report.insertedAt), c.unit.size()), c.unit);
  } else {
    EXPECT_EQ(report.insertedAt, -1);
  }
  if (c.removed) {
    // removedFrom is an offset into the text before the call, insertedAt one into the text after
    // it, so this check reads c.text and the one above reads the buffer.
    ASSERT_GE(report.removedFrom, 0);
    EXPECT_EQ(c.text.substr(static_cast<std::size_t>(report.removedFrom), c.unit.size()), c.unit);
  } else {
    EXPECT_EQ(report.removedFrom, -1);
  }
}

// The two flags are independent: a move sets both, while not_added_after_the_move sets only
// removed, because Classes has left its list when the interface list, which holds Index, turns out
// unable to take it. In added_on_a_new_line the 70 blanks after the 12 characters of "uses
// Windows" push the semicolon to column 83. The already_used case asks for "windows" against
// "Windows", so names match without regard to case, and the report gives the name back as it was
// asked for.
const ReportCase kReportCases[] = {
    {"added_on_the_line", kUnit, "Math", upInterface, vcl::IDNO, TAddOutcome::Added, true, false},
    {"added_on_a_new_line", Replaced(kUnit, "Windows;", "Windows" + std::string(70, ' ') + ";"), "Graphics",
     upInterface, vcl::IDNO, TAddOutcome::Added, true, false},
    {"added_in_a_new_clause", "unit U;\r\ninterface\r\nimplementation\r\nend.\r\n", "Math", upImplementation,
     vcl::IDNO, TAddOutcome::Added, true, false},
    {"moved", kUnit, "Classes", upInterface, vcl::IDYES, TAddOutcome::Moved, true, true},
    {"declined", kUnit, "Classes", upInterface, vcl::IDNO, TAddOutcome::Declined, false, false},
    {"cancelled", kUnit, "Classes", upInterface, vcl::IDCANCEL, TAddOutcome::Cancelled, false, false},
    {"already_used", kUnit, "windows", upInterface, vcl::IDNO, TAddOutcome::AlreadyUsed, false, false},
    {"clause_errors", Replaced(kUnit, "Windows;", "Windows begin"), "Math", upInterface, vcl::IDNO,
     TAddOutcome::ClauseErrors, false, false},
    {"not_added_after_the_move", Replaced(kUnit, "Windows;", "Windows, Index;"), "Classes", upInterface, vcl::IDYES,
     TAddOutcome::NotAddedAfterMove, false, true},
};

// GoogleTest needs these names to be unique and made of letters, digits and underscores, which is
// why the cases are spelled with underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ReportsWhatItDid, ::testing::ValuesIn(kReportCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The block the report names is the one that the text after the addition has around the
// name, though it comes from the pass that found the name's place in the text before.
TEST(AddUnitReport, NamesTheConditionalBlockAroundTheAddedName) {
  struct Row {
    const char* name;
    std::string text;
    TUsesPart part;
    bool inBlock;
  };
  // What counts is where the added name lands. In "uses A {$IFDEF Y}, B{$ENDIF};" it goes behind
  // the {$ENDIF}, hence outside; in the else branch row the Y block is closed likewise, but the
  // outer {$IF X} still surrounds the name.
  const Row rows[] = {
      {"outside", kUnit, upInterface, false},
      {"in the block", "unit U;\r\ninterface\r\n{$IFDEF X}\r\nuses A;\r\n{$ENDIF}\r\nimplementation\r\nend.\r\n",
       upInterface, true},
      {"in the else branch",
       "unit U;\r\ninterface\r\n{$IF X}\r\n{$ELSE}\r\nuses A {$IFDEF Y}, B{$ENDIF};\r\n{$IFEND}\r\nimplementation\r\nend.\r\n",
       upInterface, true},
      {"after the block it closes", "unit U;\r\ninterface\r\nuses A {$IFDEF Y}, B{$ENDIF};\r\nimplementation\r\nend.\r\n",
       upInterface, false},
      {"a new clause before a directive", "unit U;\r\ninterface{$IFDEF X}\r\n{$ENDIF}\r\nimplementation\r\nend.\r\n",
       upInterface, false},
      {"implementation list in a block",
       "unit U;\r\ninterface\r\nuses A;\r\nimplementation\r\n(*$IFDEF X*)\r\nuses B, C;\r\n(*$ENDIF*)\r\nend.\r\n",
       upImplementation, true},
      {"program", "program P;\r\n{$IFDEF X}\r\nuses A;\r\n{$ENDIF}\r\nbegin\r\nend.\r\n", upProgram, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScriptedUser user;
    TempFolder folder;
    const std::string file = folder.Write("U.pas", row.text);
    host::Ide ide(kDialect);
    ide.OpenFile(file);
    const TAddUnitReport report = TAddUnitHelper().AddUnit("Math", row.part);
    ASSERT_EQ(report.outcome, TAddOutcome::Added);
    const std::string& after = ide.Buffer(file).Document().Text();
    EXPECT_EQ(report.blockOpening, pascal::ConditionalBlockAt(after, report.insertedAt));
    EXPECT_EQ(report.blockBranch, pascal::ConditionalBranchAt(after, report.insertedAt));
    // A negative opening means no block. This pins the expected answer by hand, since the two
    // checks above only show that the report and the lookup agree.
    EXPECT_EQ(report.blockOpening >= 0, row.inBlock);
  }
}

// Each entry is told as soon as it is done: a name no uses list can hold without a look at
// the source, a refusal without stopping the others; Cancel ends the additions.
TEST(AddUnits, OneReportForEachEntryTriedInOrder) {
  ScriptedUser user;
  user.Answer = vcl::IDCANCEL; // the question whether to move Classes
  TempFolder folder;
  const std::string file = folder.Write("U.pas", kUnit);
  host::Ide ide(kDialect);
  ide.OpenFile(file);
  std::vector<std::pair<std::string, TAddOutcome>> told;
  // Six names go in and five reports come out: Classes is cancelled, so Graphics is not tried. The
  // path "/lib/Math.pas" is reported as Math.
  const std::vector<TAddUnitReport> reports = TAddUnitHelper().AddUnits(
      {"/lib/Math.pas", "my unit", "Index", "windows", "Classes", "Graphics"}, upInterface,
      [&](const TAddUnitReport& report) { told.emplace_back(report.unit, report.outcome); });
  const std::vector<std::pair<std::string, TAddOutcome>> expected = {
      {"Math", TAddOutcome::Added},          {"my unit", TAddOutcome::NotAUnitName},
      {"Index", TAddOutcome::NotAUnitName},  {"windows", TAddOutcome::AlreadyUsed},
      {"Classes", TAddOutcome::Cancelled}};
  EXPECT_EQ(told, expected);
  ASSERT_EQ(reports.size(), expected.size());
  // The two refusals differ in cause: "my unit" has a blank and is no identifier, while Index is
  // one that a uses list reads as a keyword.
  EXPECT_NE(reports[1].why.find("a unit name is an identifier"), std::string::npos) << reports[1].why;
  EXPECT_NE(reports[2].why.find("read as a keyword of its own"), std::string::npos) << reports[2].why;
  EXPECT_EQ(reports[3].why, "windows is already used in this unit");
  // Math, added before the Cancel, stays; neither the refusals nor the Cancel take back or add
  // anything.
  EXPECT_EQ(ide.Buffer(file).Document().Text(), Replaced(kUnit, "uses Windows;", "uses Windows, Math;"));
  ASSERT_EQ(user.Asked.size(), 1u) << "the refused names ask nothing";

  // What the one told raises ends the additions.
  user.Asked.clear();
  std::vector<std::string> tried;
  // Windows is in use already, so its report reaches the callback, and the exception passes out
  // through AddUnits before Graphics is tried.
  EXPECT_THROW(TAddUnitHelper().AddUnits({"Windows", "Graphics"}, upInterface,
                                         [&](const TAddUnitReport& report) {
                                           tried.push_back(report.unit);
                                           throw EUsesClauseErrors(report.why);
                                         }),
               EUsesClauseErrors);
  EXPECT_EQ(tried, std::vector<std::string>{"Windows"});
  EXPECT_EQ(ide.Buffer(file).Document().Text(), Replaced(kUnit, "uses Windows;", "uses Windows, Math;"));
}

} // namespace
} // namespace vantor
