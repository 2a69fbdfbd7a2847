/*
 * Runs the tool's add-unit command on Pascal sources written to temporary files, then compares the
 * exit status, the messages and the whole file. Expected texts are mostly built from the input
 * with Replaced, so a stray change elsewhere in the file fails too. Status 0 stands for an edit, 1
 * for a file or part that cannot take it, and 2 for an argument that is refused; after a 1 or a 2
 * the file must be byte for byte what it was.
 */
#include "TextFixtures.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// SysUtils ends the interface list and Forms the implementation list, so replacing "SysUtils;" or
// "Forms;" touches one list alone. Classes stands in the implementation list, which makes adding
// it to the interface a move.
const std::string kUnit =
    "unit Unit1;\n\ninterface\n\nuses Windows, SysUtils;\n\nimplementation\n\nuses Classes, Forms;\n\nend.\n";

// A new project as the Lazarus template writes it.
const std::string kLazarusProgram =
    "program project1;\n\n{$mode objfpc}{$H+}\n\nuses\n  {$IFDEF UNIX}\n  cthreads,\n  {$ENDIF}\n"
    "  Classes\n  { you can add units after this };\n\nbegin\nend.\n";

// The heading decides where the clause goes: neither the file extension nor a --part that does not
// fit, such as interface for a program, changes the result.
TEST(FreePascalCli, AProgramIsKnownByItsHeadingWhateverItsName) {
  struct Row {
    const char* file;
    std::string text;
    std::vector<std::string> extra;
    // The whole file expected after the edit, not just the clause.
    std::string after;
  };
  // A directive stands before the heading, so the heading has to be found past it. There is no
  // uses clause, so one has to be made.
  const std::string plain = "{$mode objfpc}{$H+}\nprogram Hello;\n\nbegin\nend.\n";
  // With a clause present, the comma goes behind the comment that follows the last unit: "this };"
  // becomes "this }," and SysUtils gets a line of its own. Without one, a blank line and a new
  // clause go in right after the heading; the blank line before begin in the "plain" rows comes
  // from the input.
  const Row rows[] = {
      {"project1.lpr", kLazarusProgram, {},
       Replaced(kLazarusProgram, "this };", "this },\n  SysUtils;")},
      {"hello.pp", plain, {}, Replaced(plain, "Hello;\n", "Hello;\n\nuses\n  SysUtils;\n")},
      {"lib.pas", "library Lib;\nbegin\nend.\n", {}, "library Lib;\n\nuses\n  SysUtils;\nbegin\nend.\n"},
      {"asked.pas", plain, {"--part", "prog"}, Replaced(plain, "Hello;\n", "Hello;\n\nuses\n  SysUtils;\n")},
      {"parts.lpr", plain, {"--part", "interface"}, Replaced(plain, "Hello;\n", "Hello;\n\nuses\n  SysUtils;\n")},
  };
  for (const Row& row : rows) {
    const std::string file = WriteTempFile(row.file, row.text);
    std::vector<std::string> args = {"add-unit", file, "SysUtils"};
    args.insert(args.end(), row.extra.begin(), row.extra.end());
    const ToolResult r = RunTool(args);
    EXPECT_EQ(r.status, 0) << row.file << ": " << r.err;
    EXPECT_EQ(ReadFileText(file), row.after) << row.file;
  }
  // A unit file asked to be a program has no program heading to take a clause.
  const std::string unit = WriteTempFile("NotAProgram.pas", kUnit);
  // Status 1 and not 2: the arguments are well formed, and it is the file that cannot take the
  // edit.
  EXPECT_EQ(RunTool({"add-unit", unit, "Math", "--part", "program"}).status, 1);
  EXPECT_EQ(ReadFileText(unit), kUnit);
}

TEST(FreePascalCli, UnitOperandsAreUnitNamesOrTheirFiles) {
  struct Row {
    std::vector<std::string> units;
    std::string added; // what the interface list ends with
  };
  // A path is cut down to its base name, and .pas or .dcu is dropped in any letter case while the
  // name keeps its own. The dot in System.SysUtils belongs to the name, and the result counts as a
  // different unit from the SysUtils already listed, so it is added.
  const Row rows[] = {
      {{"Math"}, "SysUtils, Math;"},
      {{"/src/lib/StrUtils.PAS"}, "SysUtils, StrUtils;"},
      {{"compiled/Types.dcu"}, "SysUtils, Types;"},
      {{"System.SysUtils"}, "SysUtils, System.SysUtils;"},
      {{"_private1"}, "SysUtils, _private1;"},
  };
  for (const Row& row : rows) {
    const std::string file = WriteTempFile("Operand.pas", kUnit);
    std::vector<std::string> args = {"add-unit", file};
    args.insert(args.end(), row.units.begin(), row.units.end());
    const ToolResult r = RunTool(args);
    EXPECT_EQ(r.status, 0) << row.units[0] << ": " << r.err;
    EXPECT_EQ(ReadFileText(file), Replaced(kUnit, "SysUtils;", row.added)) << row.units[0];
  }
}

// Each call puts the valid Math ahead of the bad name. A tool that added units one at a time as it
// read them would leave Math in the file, which the comparison at the end would show.
TEST(FreePascalCli, WhatIsNoUnitNameIsRefusedBeforeTheFileIsTouched) {
  const std::string file = WriteTempFile("Refused.pas", kUnit);
  struct Row {
    std::string unit;
    std::string message;
  };
  // The path is stripped before the name is judged, so Units/End.pas is reported as 'End', and
  // reserved words match in any case. The suffix .inc is not dropped like .pas, so 'Unit.inc' is
  // reported whole.
  const Row rows[] = {
      {"", "'' is not a unit name: it is empty"},
      {"Math;", "'Math;' is not a unit name"},
      {"foo bar", "'foo bar' is not a unit name"},
      {"1abc", "'1abc' is not a unit name"},
      {"begin", "'begin' is a reserved word"},
      {"Units/End.pas", "'End' is a reserved word"},
      {"Alpha..Beta", "'Alpha..Beta' is not a unit name"},
      {"Unit.inc", "'Unit.inc' is not a unit name"},
  };
  for (const Row& row : rows) {
    const ToolResult r = RunTool({"add-unit", file, "Math", row.unit});
    EXPECT_EQ(r.status, 2) << row.unit << ": " << r.err;
    EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
  }
  // The older IDE knows no dotted names.
  const ToolResult r = RunTool({"--build", "60", "add-unit", file, "System.SysUtils"});
  EXPECT_EQ(r.status, 2) << r.err;
  // Every run above used this same file, so one comparison covers them all.
  EXPECT_EQ(ReadFileText(file), kUnit);
}

TEST(FreePascalCli, AnswersAndPartsTakePrefixesAndAnyCase) {
  const std::string file = WriteTempFile("Answers.pas", kUnit);
  // Classes is already in the implementation list, so adding it to the interface asks whether to
  // move it, and YES agrees. Dialogs is new and is simply added.
  const ToolResult r = RunTool({"add-unit", file, "Classes", "Dialogs", "--answer", "YES", "--part", "int"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The second replacement finds only the implementation list: in the edited interface list
  // Classes is followed by Dialogs, not Forms. The moved unit takes its comma with it.
  EXPECT_EQ(ReadFileText(file), Replaced(Replaced(kUnit, "SysUtils;", "SysUtils, Classes, Dialogs;"),
                                         "Classes, Forms", "Forms"));
  const std::string other = WriteTempFile("Impl.pas", kUnit);
  EXPECT_EQ(RunTool({"add-unit", other, "Dialogs", "--part", "IMPL"}).status, 0);
  EXPECT_EQ(ReadFileText(other), Replaced(kUnit, "Forms;", "Forms, Dialogs;"));
}

TEST(FreePascalCli, ConditionalBlocksAreTold) {
  // Two kinds of block: one encloses the whole interface clause, the other a single entry within
  // the implementation list.
  const std::string text =
      "unit U;\ninterface\n{$IFDEF UNIX}\nuses BaseUnix;\n{$ENDIF}\nimplementation\n"
      "uses Classes, {$IFDEF UNIX} Unix, {$ENDIF} StrUtils;\nend.\n";
  const std::string file = WriteTempFile("Blocks.pas", text);
  ToolResult r = RunTool({"add-unit", file, "Math"});
  // The addition succeeds all the same; the condition is only reported on standard error.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Math was added inside the conditional block {$IFDEF UNIX} of line 3: it will not be used "
                       "when the condition is false"),
            std::string::npos)
      << r.err;

  // A unit used only under a condition is not moved where every branch would use it.
  const std::string unconditional = Replaced(Replaced(text, "{$IFDEF UNIX}\nuses", "uses"), "BaseUnix;\n{$ENDIF}", "BaseUnix;");
  const std::string moved = WriteTempFile("Moved.pas", unconditional);
  // The first answer agrees to the move, so the refusal comes from the block and not from the
  // user.
  r = RunTool({"add-unit", moved, "Unix", "--answer", "yes", "--answer", "no"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Unix was not moved: it is used only inside the conditional block {$IFDEF UNIX} of line 5; in "
                       "the interface list it would be used whatever the condition"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(ReadFileText(moved), unconditional);
}

// The edited programs are still Pascal: Free Pascal compiles them.
TEST(FreePascalCli, EditedProgramsCompileWithFreePascal) {
  if (std::system("command -v fpc >/dev/null 2>&1") != 0) GTEST_SKIP() << "fpc is not installed";
  // The marker file serves only to learn which folder WriteTempFile uses; the sources are then
  // written below it in fpc.
  const std::string folder = std::filesystem::path(WriteTempFile("fpc-marker", "")).parent_path().string() + "/fpc";
  std::filesystem::create_directories(folder);
  struct Row {
    const char* file;
    std::string text;
  };
  const Row rows[] = {
      {"project1.lpr", kLazarusProgram},
      {"hello.pp", "{$mode objfpc}{$H+}\nprogram Hello;\n\nbegin\n  WriteLn(Pi:0:2);\nend.\n"},
  };
  for (const Row& row : rows) {
    const std::string file = folder + "/" + row.file;
    // Removes what an earlier run may have left under this name before the source is written
    // afresh.
    std::filesystem::remove(file);
    WriteTempFile(std::string("fpc/") + row.file, row.text);
    const ToolResult r = RunTool({"add-unit", file, "SysUtils", "Math"});
    // An ASSERT, since compiling a program that was not edited would prove nothing.
    ASSERT_EQ(r.status, 0) << row.file << ": " << r.err;
    // The compiler's products go to the test folder, and its output goes to a log beside the
    // source, which is printed if the compilation fails.
    const std::string command = "cd '" + folder + "' && fpc -v0 -FE'" + folder + "' '" + file + "' >'" + file +
                                ".log' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << row.file << ":\n" << ReadFileText(file) << "\n"
                                               << ReadFileText(file + ".log");
  }
}

} // namespace

namespace {

// These are ordinary identifiers elsewhere, unlike begin or end, yet they are refused as unit
// names. The check ignores letter case and looks at the parts of a dotted name too, as
// System.Index shows.
TEST(FreePascalCli, NamesTheScannerReadsAsKeywordsAreRefused) {
  const std::string file = WriteTempFile("Keywordish.pas", kUnit);
  for (const char* unit : {"Name", "index", "Read", "Int64", "System.Index"}) {
    const ToolResult r = RunTool({"add-unit", file, unit});
    EXPECT_EQ(r.status, 2) << unit;
    EXPECT_NE(r.err.find("is read as a keyword of its own in a uses list"), std::string::npos) << r.err;
  }
  EXPECT_EQ(ReadFileText(file), kUnit);
}

TEST(FreePascalCli, AByteOrderMarkStandsBeforeTheHeading) {
  // The three escaped bytes are the UTF-8 byte order mark. The last escape ends before "program"
  // because p is not a hexadecimal digit.
  const std::string text = "\xEF\xBB\xBFprogram P;\nuses Classes;\nbegin\nend.\n";
  const std::string file = WriteTempFile("Bom.lpr", text);
  const ToolResult r = RunTool({"add-unit", file, "SysUtils"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFileText(file), Replaced(text, "Classes;", "Classes,\n  SysUtils;"));
}

TEST(FreePascalCli, ARefusedMoveSaysWhy) {
  // StrUtils is outside the block, but the comma before it is inside. Without StrUtils the list
  // would read "SysUtils, Unix, ;" with UNIX defined and "SysUtils, ;" without it, so neither
  // branch would be valid.
  const std::string text =
      "unit U;\ninterface\nuses Classes;\nimplementation\nuses SysUtils, {$IFDEF UNIX} Unix, {$ENDIF} StrUtils;\nend.\n";
  const std::string file = WriteTempFile("Refused.pas", text);
  const ToolResult r = RunTool({"add-unit", file, "StrUtils", "--answer", "yes", "--answer", "no"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("StrUtils was not moved: taking it out of the implementation list would leave a branch"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(ReadFileText(file), text);
}

TEST(FreePascalCli, ARefusedMoveOutOfAnElseBranchNamesTheBranch) {
  const std::string text = "unit U;\ninterface\nuses Classes;\nimplementation\nuses\n  {$IFDEF UNIX}\n  BaseUnix,\n"
                           "  {$ELSE}\n  Dos,\n  {$ENDIF}\n  Math;\nend.\n";
  const std::string file = WriteTempFile("Else.pas", text);
  const ToolResult r = RunTool({"add-unit", file, "Dos", "--answer", "yes", "--answer", "no"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Dos was not moved: it is used only inside the {$ELSE} branch (line 8) of the conditional "
                       "block {$IFDEF UNIX} of line 6"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(ReadFileText(file), text);
}

} // namespace
