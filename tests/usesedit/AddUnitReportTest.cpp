#include "usesedit/uAddUnitHelper.h"

#include "ScriptedUser.h"
#include "TempFolder.h"
#include "TextFixtures.h"

#include "host/EditBuffer.h"
#include "host/Ide.h"
#include "host/TextDocument.h"
#include "vcl/Dialogs.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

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
  TAddUnitHelper helper;
  try {
    helper.AddUnit(c.unit, c.part);
  } catch (const rtl::Exception&) {
  }
  const TAddUnitReport& report = helper.LastReport();
  EXPECT_EQ(report.outcome, c.outcome);
  const std::string& after = ide.Buffer(file).Document().Text();
  if (c.inserted) {
    ASSERT_GE(report.insertedAt, 0);
    EXPECT_EQ(after.substr(static_cast<std::size_t>(report.insertedAt), c.unit.size()), c.unit);
  } else {
    EXPECT_EQ(report.insertedAt, -1);
  }
  if (c.removed) {
    ASSERT_GE(report.removedFrom, 0);
    EXPECT_EQ(c.text.substr(static_cast<std::size_t>(report.removedFrom), c.unit.size()), c.unit);
  } else {
    EXPECT_EQ(report.removedFrom, -1);
  }
}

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

INSTANTIATE_TEST_SUITE_P(Cases, ReportsWhatItDid, ::testing::ValuesIn(kReportCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantor
