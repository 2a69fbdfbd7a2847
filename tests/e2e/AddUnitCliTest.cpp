/*
 * Runs the command-line tool's add-unit command on temporary Pascal files and checks its exit
 * status, its two output streams and the file it leaves. Most expectations are built by applying
 * Replaced to the input text, so a comparison of the whole file also shows that nothing else
 * moved. Status 0 means that everything asked for was done, 1 that a unit was not added, and 2
 * that the command line or the file name was wrong. Questions and messages are looked for on
 * standard error, while diffs and offered unit names come on standard output.
 */
#include "TextFixtures.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const std::string kUnitLf =
    "unit Unit1;\n\ninterface\n\nuses Windows, SysUtils;\n\nimplementation\n\nuses Classes, Forms;\n\nend.\n";

// Expects lone line feeds; a text that already has CR LF would get a second CR.
std::string WithCrLf(std::string text) {
  std::string out;
  // Both branches have to be std::string, since a char and a string literal have no common type to
  // append.
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

TEST(AddUnitCli, KeepsTheFilesOwnLineBreaksAndChangesOnlyTheTouchedLine) {
  struct Row {
    const char* name;
    std::string text;
  };
  // The third row mixes styles: the first 12 characters, "unit Unit1;" and its line feed, are
  // swapped for the same line with CR LF, and the rest keeps LF. A tool that settled on one style
  // for the whole file would fail it. The last row drops the final line feed, which must not be
  // added back.
  const Row rows[] = {
      {"lf", kUnitLf},
      {"crlf", WithCrLf(kUnitLf)},
      {"first line differs", "unit Unit1;\r\n" + kUnitLf.substr(12)},
      {"no final break", kUnitLf.substr(0, kUnitLf.size() - 1)},
  };
  for (const Row& row : rows) {
    const std::string file = WriteTempFile(std::string("Style_") + row.name + ".pas", row.text);
    const ToolResult r = RunTool({"add-unit", file, "Math"});
    EXPECT_EQ(r.status, 0) << row.name << ": " << r.err;
    EXPECT_EQ(ReadFileText(file), Replaced(row.text, "SysUtils;", "SysUtils, Math;")) << row.name;
  }
}

// Without a clause to extend, the tool writes one after the keyword: a blank line, "uses", then
// the unit indented by two spaces, with the LF breaks of the file.
TEST(AddUnitCli, ANewClauseTakesTheFilesStyle) {
  const std::string text = "unit U;\ninterface\nimplementation\nend.\n";
  const std::string file = WriteTempFile("NewClause.pas", text);
  const ToolResult r = RunTool({"add-unit", file, "Math", "--part", "implementation"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFileText(file), "unit U;\ninterface\nimplementation\n\nuses\n  Math;\nend.\n");
}

// The file has no CR at all. A scanner that ended a line comment at CR alone would take the rest
// of the file as comment and miss the clause.
TEST(AddUnitCli, ALineCommentBeforeTheClauseDoesNotHideItInAnLfFile) {
  const std::string text = "unit U;\ninterface\n// the units we need\nuses A;\nimplementation\nend.\n";
  const std::string file = WriteTempFile("Comment.pas", text);
  const ToolResult r = RunTool({"add-unit", file, "B"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFileText(file), Replaced(text, "uses A;", "uses A, B;"));
}

TEST(AddUnitCli, TheCursorChoosesThePartAndTheMoveIsAnswered) {
  const std::string file = WriteTempFile("Cursor.pas", kUnitLf);
  ToolResult r = RunTool({"add-unit", file, "Dialogs", "--cursor", "9:1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFileText(file), Replaced(kUnitLf, "Forms;", "Forms, Dialogs;"));

  // Without a cursor the unit goes to the interface. Classes already stands in the implementation,
  // so the tool asks whether to move it, and --answer supplies the yes.
  r = RunTool({"add-unit", file, "Classes", "--answer", "yes", "--diff"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Unit Classes is already used in the implementation part."), std::string::npos) << r.err;
  const std::string withDialogs = Replaced(kUnitLf, "Forms;", "Forms, Dialogs;");
  // The inner replacement adds Classes to the interface, where a semicolon follows it, so
  // "Classes, Forms" still matches in the implementation alone.
  EXPECT_EQ(ReadFileText(file), Replaced(Replaced(withDialogs, "SysUtils;", "SysUtils, Classes;"), "Classes, Forms", "Forms"));
  EXPECT_NE(r.out.find("-uses Classes, Forms, Dialogs;\n+uses Forms, Dialogs;\n"), std::string::npos) << r.out;
  // Searching backwards from position 0 can match only at the very start, so standard output must
  // begin with the diff header and the question must not be mixed in.
  EXPECT_EQ(r.out.rfind("--- a/", 0), 0u) << r.out;
}

TEST(AddUnitCli, AnAlreadyUsedUnitDoesNotStopTheOthers) {
  const std::string file = WriteTempFile("Three.pas", kUnitLf);
  // The lower-case sysutils matches SysUtils, as Pascal names ignore case. It is reported and
  // makes the status 1, yet the units before and after it are added in the order given.
  const ToolResult r = RunTool({"add-unit", file, "Math", "sysutils", "Types"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("tolvane: sysutils is already used in this unit"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFileText(file), Replaced(kUnitLf, "SysUtils;", "SysUtils, Math, Types;"));
}

// Cancel drops the whole command: Math needs no question of its own but is not added either.
// Nothing is reported as already used, unlike in the test above.
TEST(AddUnitCli, CancelInTheMoveQuestionAddsNothing) {
  const std::string file = WriteTempFile("Cancel.pas", kUnitLf);
  const ToolResult r = RunTool({"add-unit", file, "Classes", "Math", "--answer", "cancel"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(ReadFileText(file), kUnitLf);
  EXPECT_EQ(r.err.find("already used in this unit"), std::string::npos) << r.err;
}

TEST(AddUnitCli, ClauseErrorsLeaveTheFileAndOfferTheNameOnStandardOutput) {
  struct Row {
    const char* name;
    std::string text;
  };
  // The binary row splits its literal after \x7f because a hex escape takes in all hex digits that
  // follow, and the E of ELF is one. Its length is given because the data holds NUL bytes.
  const Row rows[] = {
      {"no keywords", "this is no unit at all\n"},
      {"empty", ""},
      {"unterminated comment", "unit U; interface uses A { open\nimplementation end.\n"},
      {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\xff\xfe{\r\x80", 15)},
  };
  for (const Row& row : rows) {
    const std::string file = WriteTempFile(std::string("Bad_") + row.name + ".pas", row.text);
    // The keyword struct is needed, since stat also names the function called next.
    struct stat before {};
    stat(file.c_str(), &before);
    const ToolResult r = RunTool({"add-unit", file, "Tools", "--answer", "yes"});
    EXPECT_EQ(r.status, 1) << row.name;
    // With the answer yes, standard output carries the bare unit name and nothing else, so it can
    // be piped on.
    EXPECT_EQ(r.out, "Tools\n") << row.name;
    EXPECT_NE(r.err.find("errors in the uses clause"), std::string::npos) << row.name << ": " << r.err;
    EXPECT_EQ(ReadFileText(file), row.text) << row.name;
    struct stat after {};
    stat(file.c_str(), &after);
    // Equal bytes alone would not show that the file was left untouched. Writing in place would
    // change the modification time, and writing a new file and renaming it would change the inode.
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << row.name << ": rewritten";
    EXPECT_EQ(after.st_ino, before.st_ino) << row.name << ": rewritten";
  }
}

// The interface has no implementation after it, which is a clause error as above. With no one to
// answer, the tool takes no, echoes it on standard error and offers no name.
TEST(AddUnitCli, WithoutAnswersOrATerminalTheAnswerIsNo) {
  const std::string file = WriteTempFile("NoAnswer.pas", "unit U;\ninterface\n");
  const ToolResult r = RunTool({"add-unit", file, "Tools"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "") << "no is no clipboard";
  EXPECT_NE(r.err.find(" no\n"), std::string::npos) << r.err;
}

TEST(AddUnitCli, DryRunShowsTheDiffAndLeavesTheFile) {
  const std::string file = WriteTempFile("Dry.pas", kUnitLf);
  const ToolResult r = RunTool({"add-unit", file, "Math", "--dry-run", "--diff"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFileText(file), kUnitLf);
  EXPECT_NE(r.out.find("-uses Windows, SysUtils;\n+uses Windows, SysUtils, Math;\n"), std::string::npos) << r.out;
}

// A path is cut down to its unit name, Tools, without folder or extension. A program has a single
// clause, so asking for the interface part still lands there, and the new unit gets a line of its
// own like Forms.
TEST(AddUnitCli, ProgramsAndUnitNamesFromFileNames) {
  const std::string text = "program P;\n\nuses\n  Forms;\n\nbegin\nend.\n";
  const std::string file = WriteTempFile("P.dpr", text);
  const ToolResult r = RunTool({"add-unit", file, "/some/where/Tools.pas", "--part", "interface"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFileText(file), Replaced(text, "Forms;", "Forms,\n  Tools;"));
}

TEST(AddUnitCli, TheMarginAndTheBuilds) {
  const std::string file = WriteTempFile("Margin.pas", kUnitLf);
  // The existing line is 23 characters long, already past a margin of 20. It is not wrapped again;
  // just the new unit goes to the next line.
  ToolResult r = RunTool({"add-unit", file, "Graphics", "--margin", "20"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFileText(file), Replaced(kUnitLf, "SysUtils;", "SysUtils,\n  Graphics;"));

  // The same dotted name is valid for build 90 and an error for build 60, which must leave the
  // file as it was.
  const std::string dotted = "unit U;\ninterface\nuses Alpha.Beta;\nimplementation\nend.\n";
  const std::string v90 = WriteTempFile("Dotted90.pas", dotted), v60 = WriteTempFile("Dotted60.pas", dotted);
  EXPECT_EQ(RunTool({"--build", "90", "add-unit", v90, "Gamma"}).status, 0);
  EXPECT_EQ(ReadFileText(v90), Replaced(dotted, "Beta;", "Beta, Gamma;"));
  r = RunTool({"--build", "60", "add-unit", v60, "Gamma"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(ReadFileText(v60), dotted);
}

TEST(AddUnitCli, MistakesGiveStatusTwo) {
  const std::string file = WriteTempFile("Usage.pas", kUnitLf);
  struct Row {
    std::vector<std::string> args;
    std::string message;
  };
  // Near misses are refused rather than guessed: "i" is no short form of interface, a cursor needs
  // both numbers, and both count from 1. A file that cannot be found also gives 2, not the 1 of a
  // unit that was not added.
  const Row rows[] = {
      {{"add-unit", file}, "expected FILE and at least one UNIT"},
      {{"add-unit", file, "A", "--part", "middle"}, "--part takes interface, implementation or program"},
      {{"add-unit", file, "A", "--part", "i"}, "--part takes interface, implementation or program"},
      {{"add-unit", file, "A", "--cursor", "3"}, "--cursor needs LINE:COL"},
      {{"add-unit", file, "A", "--cursor", "0:1"}, "--cursor needs a line and a column from 1"},
      {{"add-unit", file, "A", "--answer", "maybe"}, "--answer takes yes, no or cancel"},
      {{"add-unit", file, "A", "--margin", "0"}, "--margin needs a whole number"},
      {{"add-unit", file, "A", "--threads", "2"}, "--threads goes with --find"},
      {{"add-unit", file, "A", "--find", "--threads", "0"}, "--threads needs a whole number from 1"},
      {{"add-unit", "/nonexistent/U.pas", "A"}, "/nonexistent/U.pas"},
  };
  for (const Row& row : rows) {
    const ToolResult r = RunTool(row.args);
    EXPECT_EQ(r.status, 2) << row.message;
    EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
  }
  // All rows but the last name this file, so one check at the end covers them.
  EXPECT_EQ(ReadFileText(file), kUnitLf);
}

} // namespace
