/*
 * Checks adding units to the uses clauses of Pascal source through TAddUnitHelper, against a host
 * IDE that runs inside the test. Open writes a text to a temporary file and starts a fresh host on
 * it. Add then runs the helper on the editor in front, while User gives the scripted answers and
 * records the questions. The tests compare the document's text, its undo steps, the questions
 * asked and the clipboard. Add hands back only the reason for a refusal, so an empty result also
 * covers a skipped unit or a clipboard offer, and the text has to be checked beside it.
 */
#include "usesedit/uAddUnitHelper.h"

#include "ScriptedUser.h"
#include "TempFolder.h"
#include "TextFixtures.h"

#include "host/EditBuffer.h"
#include "host/EditView.h"
#include "host/Ide.h"
#include "host/TextDocument.h"
#include "vcl/Clipboard.h"
#include "vcl/Dialogs.h"

#include <gtest/gtest.h>

#include <deque>

namespace vantor {
namespace {

// Splits the expectations in DottedNamesDifferBetweenTheBuilds; the other tests expect the same in
// both builds.
constexpr bool kNewer = kBuild.dottedUnitNames;

// Compared whole with the recorded question. Its lines are parted by a carriage return and line
// feed, while the move question uses a lone carriage return.
const char* const kM1 =
    "Could not add the selected unit because of errors in the uses clause.\r\n"
    "Would you like to copy the unit name to the clipboard?";

// One file open in the host with its editor in front, and the user's answers scripted.
class Editing : public ::testing::Test {
protected:
  // The clipboard is not a member of the fixture, so it is emptied here. Text found there later
  // was then put there during the running test.
  void SetUp() override { vcl::Clipboard().SetAsText(""); }

  // Opens the text (line breaks as the editor holds them) under the name.
  host::TextDocument& Open(const std::string& text, const std::string& name = "Unit1.pas", int margin = 80) {
    FFile = FDir.Write(name, text);
    host::IdeOptions options;
    options.RightMargin = margin;
    // Destroys the former host before the new one is built, so undo steps start from zero with
    // each Open. A document reference from an earlier Open must not be used after this.
    FIde.emplace(kDialect, options);
    FIde->OpenFile(FFile);
    return Document();
  }
  host::TextDocument& Document() { return FIde->Buffer(FFile).Document(); }
  // Takes the line first, but the view's position wants the column first, hence the swap.
  void PlaceCursor(int line, int column) { FIde->Buffer(FFile).View()->SetCursorPos({column, line}); }

  // Adds the unit; why it was refused, else "".
  std::string Add(const std::string& unit, TUsesPart part) { return TAddUnitHelper().AddUnit(unit, part).why; }

  // Declared before FIde and therefore destroyed after it. Asked keeps growing over repeated Add
  // calls, so a loop that counts questions per row has to clear it first.
  ScriptedUser User;
  // Empty until Open is called, which lets a test build a host of its own with no file in it.
  std::optional<host::Ide> FIde;

private:
  TempFolder FDir;
  // Path of the file opened last. Document and PlaceCursor find the buffer by it, so both need an
  // Open before them.
  std::string FFile;
};

const std::string kUnit =
    "unit Unit1;\r\n"
    "\r\n"
    "interface\r\n"
    "\r\n"
    "uses Windows, SysUtils;\r\n"
    "\r\n"
    "implementation\r\n"
    "\r\n"
    "uses Classes, Forms;\r\n"
    "\r\n"
    "end.\r\n";

struct AddCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  std::string before;
  std::string unit;
  TUsesPart part;
  std::string after;
};

// GoogleTest finds this by argument lookup and prints the short name for a parameter instead of
// its raw bytes.
void PrintTo(const AddCase& c, std::ostream* out) { *out << c.name; }

class AddsAUnit : public Editing, public ::testing::WithParamInterface<AddCase> {};

// Each case adds one unit as one undo step, and undoing it gives back the text exactly.
TEST_P(AddsAUnit, AsOneUndoStep) {
  const AddCase& c = GetParam();
  host::TextDocument& document = Open(c.before, c.part == upProgram ? "Project1.dpr" : "Unit1.pas");
  EXPECT_EQ(Add(c.unit, c.part), "");
  EXPECT_EQ(document.Text(), c.after);
  // A plain addition must not stop for a question; no answers are scripted here.
  EXPECT_TRUE(User.Asked.empty());
  EXPECT_EQ(document.UndoCount(), 1u);
  document.Undo();
  EXPECT_EQ(document.Text(), c.before);
}

// Both parts lack a clause but have other content after the keyword. This shows that a new clause
// goes directly behind the keyword, ahead of the constant and the resource directive.
const std::string kNoClauses =
    "unit Unit1;\r\n\r\ninterface\r\n\r\nconst Size = 10;\r\n\r\nimplementation\r\n\r\n{$R *.dfm}\r\n\r\nend.\r\n";
// The last entry carries a file name and a form comment, so a new entry's comma has to come behind
// {MainForm}, not behind the unit name.
const std::string kProgram = "program Project1;\r\n\r\nuses\r\n  Forms,\r\n  Main in 'Main.pas' {MainForm};\r\n\r\nbegin\r\nend.\r\n";

// Built at start-up from kUnit, kNoClauses and kProgram, so those must stay defined above it in
// this file. In directive_before_semicolon the new entry lands behind {$ENDIF} and so outside the
// conditional block. In program_heading_with_files the clause follows the heading's semicolon, and
// the rest of that line stays behind the new clause.
const AddCase kAddCases[] = {
    {"interface_list", kUnit, "Classes2", upInterface, Replaced(kUnit, "SysUtils;", "SysUtils, Classes2;")},
    {"implementation_list", kUnit, "Dialogs", upImplementation, Replaced(kUnit, "Forms;", "Forms, Dialogs;")},
    {"new_implementation_clause", kNoClauses, "Math", upImplementation,
     Replaced(kNoClauses, "implementation\r\n", "implementation\r\n\r\nuses\r\n  Math;\r\n")},
    {"new_interface_clause", kNoClauses, "Types", upInterface,
     Replaced(kNoClauses, "interface\r\n", "interface\r\n\r\nuses\r\n  Types;\r\n")},
    {"program_list_always_breaks", kProgram, "Tools", upProgram,
     Replaced(kProgram, "{MainForm};", "{MainForm},\r\n  Tools;")},
    {"program_without_uses_goes_behind_the_heading", "program Project1;\r\nbegin\r\nend.\r\n", "Tools", upProgram,
     "program Project1;\r\n\r\nuses\r\n  Tools;\r\nbegin\r\nend.\r\n"},
    {"program_heading_with_files", "program P(Input, Output); begin end.", "Tools", upProgram,
     "program P(Input, Output);\r\n\r\nuses\r\n  Tools; begin end."},
    {"library_without_uses", "library Lib;\r\nexports X;\r\nend.", "Tools", upProgram,
     "library Lib;\r\n\r\nuses\r\n  Tools;\r\nexports X;\r\nend."},
    {"directive_before_semicolon", Replaced(kUnit, "SysUtils;", "SysUtils {$IFDEF X}, Extra{$ENDIF};"), "Math",
     upInterface, Replaced(kUnit, "SysUtils;", "SysUtils {$IFDEF X}, Extra{$ENDIF}, Math;")},
    {"name_only_in_a_comment", Replaced(kUnit, "SysUtils;", "SysUtils {Math};"), "Math", upInterface,
     Replaced(kUnit, "SysUtils;", "SysUtils {Math}, Math;")},
    {"own_unit_name", kUnit, "Unit1", upInterface, Replaced(kUnit, "SysUtils;", "SysUtils, Unit1;")},
    {"typed_text_as_given", kUnit, "my_unit", upImplementation, Replaced(kUnit, "Forms;", "Forms, my_unit;")},
};

INSTANTIATE_TEST_SUITE_P(Cases, AddsAUnit, ::testing::ValuesIn(kAddCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The results fit a sum of the semicolon's column and the name's length against the margin of 80.
// Types gives 75 + 5 = 80 and stays on the line, Graphics gives 75 + 8 = 83 and breaks. The
// separator is not in that sum: with ", Types" added the semicolon stands in column 82.
TEST_F(Editing, TheMarginDecidesTheLine) {
  // The semicolon stands in column 75.
  const std::string line = "uses " + std::string(60, 'A') + ", SysUtils;";
  // Both rows depend on this column, so the test stops here if the sample line is changed.
  ASSERT_EQ(line.find(';'), 75u);
  const std::string text = Replaced(kUnit, "uses Windows, SysUtils;", line);
  struct Row {
    const char* unit;
    const char* separator;
  };
  for (const Row& row : {Row{"Types", ", "}, Row{"Graphics", ",\r\n  "}}) {
    host::TextDocument& document = Open(text);
    EXPECT_EQ(Add(row.unit, upInterface), "");
    EXPECT_EQ(document.Text(), Replaced(text, "SysUtils;", std::string("SysUtils") + row.separator + row.unit + ";"))
        << row.unit;
  }
}

TEST_F(Editing, UnitsUsedAlreadyAreRefusedWithoutAQuestion) {
  struct Row {
    const char* unit;
    TUsesPart part;
  };
  const Row rows[] = {
      {"sysutils", upInterface},      // other letter case, same part
      {"Windows", upImplementation},  // in the interface, wanted in the implementation
      {"Forms", upImplementation},    // in the implementation already
  };
  for (const Row& row : rows) {
    host::TextDocument& document = Open(kUnit);
    // The message repeats the name as the caller typed it, so the first row expects "sysutils"
    // although the clause says SysUtils.
    EXPECT_EQ(Add(row.unit, row.part), std::string(row.unit) + " is already used in this unit");
    EXPECT_EQ(document.Text(), kUnit);
    EXPECT_FALSE(document.CanUndo());
  }
  // Asked is not cleared in the loop, so this one check covers the three rows.
  EXPECT_TRUE(User.Asked.empty());
}

TEST_F(Editing, AClauseOnlyInTheImplementationIsTheFirstClause) {
  const std::string text = "unit U;\r\ninterface\r\nimplementation\r\nuses Classes;\r\nend.";
  host::TextDocument& document = Open(text);
  // With kUnit the same request leads to the move question, because there the implementation's
  // clause is the second one. Here it is the sole clause, so a unit found in it is simply refused.
  EXPECT_EQ(Add("Classes", upInterface), "Classes is already used in this unit");
  EXPECT_TRUE(User.Asked.empty()) << "no move is offered";
  EXPECT_EQ(document.Text(), text);
}

TEST_F(Editing, MovingAUnitToTheInterfaceTakesTwoUndoSteps) {
  host::TextDocument& document = Open(kUnit);
  User.Answers = {vcl::IDYES};
  EXPECT_EQ(Add("Classes", upInterface), "");
  ASSERT_EQ(User.Asked.size(), 1u);
  EXPECT_EQ(User.Asked[0].Text,
            "Unit Classes is already used in the implementation part.\r"
            "Would you like to move the unit to the interface part?");
  EXPECT_EQ(User.Asked[0].Caption, "Add Unit");
  // Three buttons are needed because No and Cancel lead to different outcomes.
  EXPECT_EQ(User.Asked[0].Flags, vcl::MB_YESNOCANCEL | vcl::MB_ICONQUESTION);
  const std::string moved = Replaced(Replaced(kUnit, "SysUtils;", "SysUtils, Classes;"), "Classes, Forms;", "Forms;");
  EXPECT_EQ(document.Text(), moved);
  EXPECT_EQ(document.UndoCount(), 2u);
  // The first undo brings back a text that lacks Classes in both lists. This proves the order of a
  // move: the removal is made first and the insertion second, each as its own step.
  document.Undo();
  EXPECT_EQ(document.Text(), Replaced(kUnit, "Classes, Forms;", "Forms;"));
  document.Undo();
  EXPECT_EQ(document.Text(), kUnit);
}

TEST_F(Editing, MovingTheLastOrOnlyEntryKeepsTheListValid) {
  struct Row {
    const char* name;
    std::string implementationClause;
    std::string unit;
    std::string left; // what stands in its place afterwards
  };
  // Removing the last entry also takes the comma before it, even with a comment in between; the
  // comment and the line breaks stay, which leaves the semicolon on a line of its own. Removing
  // the only entry takes the whole clause, since an empty list is not valid Pascal. Its line break
  // goes too, unless other code shares the line, as with the constant in the last row.
  const Row rows[] = {
      {"last entry takes its comma", "uses Classes, Forms;\r\n", "Forms", "uses Classes;\r\n"},
      {"last entry over lines", "uses\r\n  Classes, {x}\r\n  Forms;\r\n", "forms", "uses\r\n  Classes {x}\r\n  ;\r\n"},
      {"only entry takes the clause and its line", "uses Forms;\r\n", "Forms", ""},
      {"only entry of a made clause", "uses\r\n  Forms;\r\n", "Forms", ""},
      {"only entry sharing its line", "uses Forms; const X = 1;\r\n", "Forms", "const X = 1;\r\n"},
  };
  for (const Row& row : rows) {
    const std::string text = Replaced(kUnit, "uses Classes, Forms;\r\n", row.implementationClause);
    host::TextDocument& document = Open(text);
    User.Answers = {vcl::IDYES};
    EXPECT_EQ(Add(row.unit, upInterface), "") << row.name;
    // The inserted name is the one typed, so the "forms" row expects lower case in the interface
    // although the removed entry was written Forms.
    const std::string expected = Replaced(Replaced(text, "SysUtils;", "SysUtils, " + row.unit + ";"),
                                          row.implementationClause, row.left);
    EXPECT_EQ(document.Text(), expected) << row.name;
  }
}

TEST_F(Editing, NoInTheMoveQuestionSkipsTheUnitAndCancelEndsTheCommand) {
  host::TextDocument& document = Open(kUnit);
  User.Answers = {vcl::IDNO};
  EXPECT_EQ(Add("Classes", upInterface), "");
  EXPECT_EQ(document.Text(), kUnit);

  User.Answers = {vcl::IDCANCEL};
  // Calls the helper directly because Add drops the outcome, and the outcome is what marks a
  // cancelled command.
  EXPECT_EQ(TAddUnitHelper().AddUnit("Classes", upInterface).outcome, TAddOutcome::Cancelled);
  EXPECT_EQ(document.Text(), kUnit);
  EXPECT_FALSE(document.CanUndo());
}

TEST_F(Editing, ClauseErrorsOfferTheClipboardAndChangeNothing) {
  struct Row {
    const char* name;
    std::string text;
    std::string file;
    TUsesPart part;
  };
  // The binary row passes its length because the text holds zero bytes, at which a plain literal
  // would end: 4 + 3 + 2 + 4 + 2 + 1 = 16. Its first literal is split so that the E is not read as
  // another hex digit of \x7f. The Index row is used again in
  // AMoveWhoseInsertionFailsKeepsTheRemoval.
  const Row rows[] = {
      {"no implementation keyword", "unit Inc;\r\ninterface\r\nuses A;\r\n", "Inc.pas", upInterface},
      {"no implementation keyword either part", "unit Inc;\r\ninterface\r\n", "Inc.pas", upImplementation},
      {"list not ended by a semicolon", Replaced(kUnit, "SysUtils;", "SysUtils begin"), "Unit1.pas", upInterface},
      {"entry named like a keyword", Replaced(kUnit, "SysUtils;", "SysUtils, Index;"), "Unit1.pas", upInterface},
      {"program without program keyword", "package P;\r\nrequires rtl;\r\nend.", "P.dpr", upProgram},
      {"program heading without semicolon", "program P\r\nbegin end.", "P.dpr", upProgram},
      {"a unit asked for a program's clause, a library hint in it",
       "unit U;\r\ninterface\r\nuses A;\r\nprocedure P; library;\r\nimplementation\r\nend.", "U.pas", upProgram},
      {"empty file", "", "Empty.pas", upInterface},
      {"binary file", std::string("\x7f" "ELF\x02\x01\x01\0\0uses\xff\xfe{", 16), "Bin.pas", upInterface},
      {"unterminated comment", "unit U; interface uses A { open; implementation end.", "U.pas", upInterface},
  };
  for (const Row& row : rows) {
    User.Asked.clear();
    User.Answers = {vcl::IDYES};
    host::TextDocument& document = Open(row.text, row.file);
    // No reason comes back although nothing was added: the clipboard question has already told the
    // user.
    EXPECT_EQ(Add("Tools", row.part), "") << row.name;
    EXPECT_EQ(document.Text(), row.text) << row.name;
    EXPECT_FALSE(document.CanUndo()) << row.name;
    ASSERT_EQ(User.Asked.size(), 1u) << row.name;
    EXPECT_EQ(User.Asked[0].Text, kM1);
    EXPECT_EQ(User.Asked[0].Caption, "Add Unit");
    EXPECT_EQ(User.Asked[0].Flags, vcl::MB_YESNO | vcl::MB_ICONQUESTION);
    EXPECT_EQ(vcl::Clipboard().AsText(), "Tools") << row.name;
    // Without this the next row could pass on the name copied by the row before.
    vcl::Clipboard().SetAsText("");
  }
  // No leaves the clipboard alone.
  User.Answers = {vcl::IDNO};
  Open("unit Inc;\r\ninterface\r\n", "Inc.pas");
  Add("Tools", upInterface);
  EXPECT_EQ(vcl::Clipboard().AsText(), "");
}

// A move serves every branch of the conditional compilation or is not made: the unit
// must not stay in the implementation list in another branch (it would be used twice
// there), nor go to an interface list that only some branches compile.
TEST_F(Editing, AMoveThatWouldFailABranchIsRefused) {
  struct Row {
    const char* name;
    std::string interfaceClause;
    std::string implementationClause;
    // False means that the text stays untouched and the clipboard offer follows the move question.
    bool moved;
  };
  const Row rows[] = {
      {"named in both branches", "uses SysUtils;\r\n",
       "uses\r\n{$IFDEF A} Classes, {$ELSE} Classes, Math, {$ENDIF} Types;\r\n", false},
      {"named twice", "uses SysUtils;\r\n", "uses Classes, Types, Classes;\r\n", false},
      {"interface list compiled in one branch", "{$IFDEF A}\r\nuses SysUtils;\r\n{$ENDIF}\r\n",
       "uses Classes, Types;\r\n", false},
      {"interface list in the else branch", "{$IFDEF A}\r\nconst X = 1;\r\n{$ELSE}\r\nuses Math;\r\n{$ENDIF}\r\n",
       "uses Classes, Types;\r\n", false},
      {"a plain list next to a block", "uses SysUtils {$IFDEF A}, Math{$ENDIF};\r\n", "uses Classes, Types;\r\n",
       true},
      // Every branch would use the unit then, also where it does not exist (Windows under
      // {$IFDEF MSWINDOWS}).
      {"out of a block into a plain list", "uses SysUtils;\r\n", "uses {$IFDEF A} Classes, {$ENDIF} Types;\r\n",
       false},
      {"a plain entry into a plain list", "uses SysUtils;\r\n", "uses Classes, Types;\r\n", true},
  };
  for (const Row& row : rows) {
    const std::string text = "unit Unit1;\r\n\r\ninterface\r\n\r\n" + row.interfaceClause +
                             "\r\nimplementation\r\n\r\n" + row.implementationClause + "\r\nend.\r\n";
    host::TextDocument& document = Open(text);
    User.Asked.clear();
    // Yes accepts the move, No declines the clipboard offer that follows a refusal. A row that
    // moves needs only the first answer, and the assignment drops what an earlier row left over.
    User.Answers = {vcl::IDYES, vcl::IDNO};
    EXPECT_EQ(Add("Classes", upInterface), "") << row.name;
    if (row.moved) {
      EXPECT_EQ(document.UndoCount(), 2u) << row.name << "\n" << document.Text();
      continue;
    }
    // A refused move must not leave even the removal behind, so the branches have to be checked
    // before the first edit.
    EXPECT_EQ(document.Text(), text) << row.name;
    EXPECT_FALSE(document.CanUndo()) << row.name;
    ASSERT_EQ(User.Asked.size(), 2u) << row.name;
    EXPECT_EQ(User.Asked[1].Text, kM1) << row.name;
  }
}

// An interface part with a uses clause in each branch of a conditional block: its second
// clause is no implementation clause. Nothing may go there for the implementation part,
// and a unit that the implementation uses may not be added to the interface as well.
TEST_F(Editing, AnInterfaceWithAClausePerBranchTakesNoUnit) {
  const std::string text =
      "unit Unit1;\r\ninterface\r\n{$IFDEF A}\r\nuses SysUtils;\r\n{$ELSE}\r\nuses Math;\r\n{$ENDIF}\r\n"
      "implementation\r\nuses Classes;\r\nend.\r\n";
  struct Row {
    const char* unit;
    TUsesPart part;
    std::string error; // "" where the clipboard is offered
  };
  const Row rows[] = {
      {"Classes", upInterface, ""},
      {"StrUtils", upImplementation, ""},
      {"StrUtils", upInterface, ""},
      {"Math", upInterface, "Math is already used in this unit"},
      {"Math", upImplementation, "Math is already used in this unit"},
  };
  for (const Row& row : rows) {
    host::TextDocument& document = Open(text);
    User.Asked.clear();
    User.Answers = {vcl::IDYES, vcl::IDNO};
    EXPECT_EQ(Add(row.unit, row.part), row.error) << row.unit;
    EXPECT_EQ(document.Text(), text) << row.unit;
    EXPECT_FALSE(document.CanUndo()) << row.unit;
    if (row.error.empty()) {
      // Exactly one question also shows that Classes, though used in the implementation, goes
      // straight to the clipboard offer without a move question.
      ASSERT_EQ(User.Asked.size(), 1u) << row.unit;
      EXPECT_EQ(User.Asked[0].Text, kM1) << row.unit;
    }
  }
}

TEST_F(Editing, AMoveWhoseInsertionFailsKeepsTheRemoval) {
  // The implementation list can be edited but the interface list cannot, because of the entry
  // Index. The removal therefore succeeds and the insertion that follows it fails.
  const std::string text = Replaced(kUnit, "SysUtils;", "SysUtils, Index;");
  host::TextDocument& document = Open(text);
  User.Answers = {vcl::IDYES, vcl::IDYES};
  EXPECT_EQ(Add("Classes", upInterface), "");
  EXPECT_EQ(document.Text(), Replaced(text, "Classes, Forms;", "Forms;"));
  // The removal stays as one undo step, so the user can still take it back.
  EXPECT_EQ(document.UndoCount(), 1u);
  ASSERT_EQ(User.Asked.size(), 2u);
  EXPECT_EQ(User.Asked[1].Text, kM1);
}

TEST_F(Editing, EachOfTwoUnitsIsItsOwnStepAgainstTheTextBefore) {
  host::TextDocument& document = Open(kUnit);
  EXPECT_EQ(Add("Math", upInterface), "");
  // Refused because of the Math added just before: each call works on the current text, not on the
  // text as opened. The refusal adds no undo step, which is why the count below is 2.
  EXPECT_EQ(Add("math", upInterface), "math is already used in this unit");
  EXPECT_EQ(Add("Types", upInterface), "");
  EXPECT_EQ(document.Text(), Replaced(kUnit, "SysUtils;", "SysUtils, Math, Types;"));
  EXPECT_EQ(document.UndoCount(), 2u);
}

TEST_F(Editing, DottedNamesDifferBetweenTheBuilds) {
  const std::string text = Replaced(kUnit, "uses Classes, Forms;", "uses Alpha.Beta;");
  {
    host::TextDocument& document = Open(text);
    User.Answers = {vcl::IDYES};
    // Beside Alpha.Beta, Beta is another unit for the newer IDE; the older IDE cannot
    // even walk a list that holds a dot.
    EXPECT_EQ(Add("Beta", upImplementation), kNewer ? "" : "Beta is already used in this unit");
    if (kNewer) {
      EXPECT_EQ(document.Text(), Replaced(text, "Alpha.Beta;", "Alpha.Beta, Beta;"));
    }
  }
  if (kNewer) {
    host::TextDocument& document = Open(text);
    // The whole dotted name is compared, ignoring letter case. The refusal changes nothing, so the
    // same document serves for the move below.
    EXPECT_EQ(Add("alpha.beta", upImplementation), "alpha.beta is already used in this unit");
    User.Answers = {vcl::IDYES};
    EXPECT_EQ(Add("Alpha.Beta", upInterface), "");
    // Alpha.Beta was the only entry, so its clause disappears together with its line.
    EXPECT_EQ(document.Text(),
              Replaced(Replaced(text, "SysUtils;", "SysUtils, Alpha.Beta;"), "\r\nuses Alpha.Beta;\r\n", "\r\n"));
  } else {
    host::TextDocument& document = Open(text);
    User.Answers = {vcl::IDYES};
    EXPECT_EQ(Add("Gamma", upImplementation), "");
    EXPECT_EQ(document.Text(), text);
    // Must stop the test when no question was asked, as back() on an empty container is undefined.
    ASSERT_FALSE(User.Asked.empty());
    EXPECT_EQ(User.Asked.back().Text, kM1);
  }
}

TEST_F(Editing, TheCursorPicksThePart) {
  struct Row {
    int line, column;
    TUsesPart part;
  };
  // Positions in kUnit. The lines above the interface keyword count as interface, as does the
  // blank line behind its clause. The implementation part begins at the first column of its
  // keyword and reaches to the closing end.
  const Row rows[] = {{1, 1, upInterface}, {5, 3, upInterface}, {6, 1, upInterface},
                      {7, 1, upImplementation}, {9, 2, upImplementation}, {11, 1, upImplementation}};
  Open(kUnit);
  for (const Row& row : rows) {
    PlaceCursor(row.line, row.column);
    EXPECT_EQ(TAddUnitHelper().GetCursorPart(), row.part) << row.line << ":" << row.column;
  }
  // No cursor is placed for this text or the library below: the heading alone is expected to give
  // upProgram. The library also has a directive ahead of its heading, which must be passed over.
  Open(kProgram, "Project1.DPR");
  EXPECT_EQ(TAddUnitHelper().GetCursorPart(), upProgram);
  // The heading decides, whatever the file is called.
  Open("{$MODE objfpc}\r\nlibrary Lib;\r\n\r\nbegin\r\nend.\r\n", "Lib.pas");
  EXPECT_EQ(TAddUnitHelper().GetCursorPart(), upProgram);
  // The reverse case: a unit under a project's file extension is still divided by the cursor.
  Open(kUnit, "Unit1.dpr");
  PlaceCursor(9, 2);
  EXPECT_EQ(TAddUnitHelper().GetCursorPart(), upImplementation);
}

TEST_F(Editing, ConsistencyChecksNameTheirLine) {
  {
    // A host with no file opened has no editor in front, so the constructor must throw. The block
    // ends this host before Open starts the fixture's own.
    host::Ide ide(kDialect);
    try {
      TAddUnitHelper helper;
      FAIL() << "made without a source editor";
    } catch (const rtl::EAssertionFailed& e) {
      EXPECT_EQ(e.Message(), "Assertion failure (uAddUnitHelper, line 50)");
    }
  }
  Open(kUnit);
  try {
    // A bad part is reported by an exception, not by a reason in the result. FAIL is reached only
    // if nothing was thrown.
    TAddUnitHelper().AddUnit("Math", static_cast<TUsesPart>(7));
    FAIL() << "a part that does not exist";
  } catch (const rtl::EAssertionFailed& e) {
    // The whole message is compared, including the number in it, so that number is part of what
    // the helper must deliver.
    EXPECT_EQ(e.Message(), "Assertion failure (uAddUnitHelper, line 102)");
  }
}

} // namespace
} // namespace vantor
