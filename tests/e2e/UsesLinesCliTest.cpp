/*
 * Checks the line and column positions that the uses command reports and accepts. The texts are
 * written once with LF breaks, and WithBreaks() rewrites them with CR LF or CR, so one set of
 * expected positions serves all three kinds of file. Expected reports are compared as text, so
 * their layout and the order of their fields count too.
 */
#include "ToolRunner.h"

#include <gtest/gtest.h>

namespace {

std::string WithBreaks(std::string text, const std::string& lineBreak) {
  std::string result;
  for (char c : text) result += c == '\n' ? lineBreak : std::string(1, c);
  return result;
}

// Line 4 holds a two-byte character before Classes: columns count bytes.
const std::string kUnit = "unit Shapes;\ninterface\nuses\n  SysUtils, {\xc3\xa9} Classes;\nimplementation\nuses Math;\nend.\n";

const std::string kUnitReport =
    "{\n"
    "  \"interfaceEnd\":\"2:10\",\n"
    "  \"interfaceUses\":\"3:1\",\n"
    "  \"implementationEnd\":\"5:15\",\n"
    "  \"implementationUses\":\"6:1\",\n"
    "  \"headingEnd\":null,\n"
    "  \"projectUses\":null,\n"
    "  \"interfaceListEnd\":{\"ok\":true,\"pos\":\"4:25\",\"units\":[\n"
    "    {\"name\":\"SysUtils\",\"at\":\"4:3\"},\n"
    "    {\"name\":\"Classes\",\"at\":\"4:18\"}\n"
    "  ]},\n"
    "  \"implementationListEnd\":{\"ok\":true,\"pos\":\"6:10\",\"units\":[\n"
    "    {\"name\":\"Math\",\"at\":\"6:6\"}\n"
    "  ]},\n"
    "  \"projectListEnd\":null,\n"
    "  \"inInterface\":true,\n"
    "  \"unit\":{\"pos\":\"4:18\",\"clause\":0,\"entryEnd\":\"4:25\"}\n"
    "}\n";

TEST(UsesLinesCli, PositionsAreTheFilesOwnLinesAndColumnsWhateverItsLineBreaks) {
  // The scanned text has CR LF breaks, or the file's own with --raw: either way the places
  // are those of the file.
  for (const char* lineBreak : {"\n", "\r\n", "\r"})
    for (bool raw : {false, true}) {
      const std::string file = WriteTempFile("Shapes.pas", WithBreaks(kUnit, lineBreak));
      // The unit is asked for as "classes" and reported at the place of Classes, so case does not
      // matter.
      std::vector<std::string> args = {"uses", "--lines", "--at", "4:18", "--unit", "classes", file};
      // Goes in after the subcommand, as an option of uses.
      if (raw) args.insert(args.begin() + 1, "--raw");
      const ToolResult r = RunTool(args);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, kUnitReport) << "breaks " << (lineBreak[0] == '\r' ? lineBreak[1] ? "CR LF" : "CR" : "LF")
                                    << (raw ? " with --raw" : "");
    }
}

TEST(UsesLinesCli, DottedNamesAreOneUnitForTheNewerIdeOnly) {
  // The spaces around the full stop and the comment after Forms must not end up in the name: "Vcl
  // . Forms" is reported as Vcl.Forms. The list ends at the semicolon in column 47, after the file
  // name of Data.
  const std::string file = WriteTempFile(
      "Dotted.dpr", "program P;\nuses System.SysUtils,\n  Vcl . Forms { one name }, Data in 'Data.pas';\nbegin end.\n");
  const ToolResult v90 = RunTool({"uses", "--lines", file});
  EXPECT_NE(v90.out.find("  \"projectListEnd\":{\"ok\":true,\"pos\":\"3:47\",\"units\":[\n"
                         "    {\"name\":\"System.SysUtils\",\"at\":\"2:6\"},\n"
                         "    {\"name\":\"Vcl.Forms\",\"at\":\"3:3\"},\n"
                         "    {\"name\":\"Data\",\"at\":\"3:29\"}\n"
                         "  ]}\n"),
            std::string::npos)
      << v90.out;
  // For the older IDE the full stop ends the list.
  const ToolResult v60 = RunTool({"--build", "60", "uses", "--lines", file});
  EXPECT_NE(v60.out.find("  \"projectListEnd\":{\"ok\":false,\"pos\":\"2:12\",\"units\":[\n"
                         "    {\"name\":\"System\",\"at\":\"2:6\"}\n"
                         "  ]}\n"),
            std::string::npos)
      << v60.out;
}

TEST(UsesLinesCli, AClauseWithoutNamesHasAnEmptyList) {
  // The semicolon in column 17 ends the clause at once, which still counts as a well-formed list.
  const ToolResult r = RunTool({"uses", "--lines", WriteTempFile("Empty.dpr", "program P; uses ; begin end.")});
  EXPECT_NE(r.out.find("\"projectListEnd\":{\"ok\":true,\"pos\":\"1:17\",\"units\":[]}"), std::string::npos) << r.out;
}

TEST(UsesLinesCli, AtTakesLineAndColumnOfTheFile) {
  struct Row {
    std::string at;
    int status;
    std::string expected; // in the output, or the message
  };
  const Row rows[] = {
      {"4:18", 0, "\"inInterface\":true"},
      {"5:1", 0, "\"inInterface\":false"}, // the implementation keyword itself
      {"4:26", 0, "\"inInterface\":true"}, // the line break ending line 4
      {"8:1", 0, "\"inInterface\":false"}, // the empty line after the last break
      {"4:27", 2, "tolvane: --at 4:27: line 4 has no column 27"},
      {"9:1", 2, "tolvane: --at 9:1: the file has no line 9"},
      {"0:1", 2, "tolvane: --at needs LINE:COL with a line and a column from 1, not '0:1'"},
      {"4:", 2, "tolvane: --at needs LINE:COL"},
      {"4:x", 2, "tolvane: --at needs LINE:COL"},
  };
  for (const char* lineBreak : {"\n", "\r\n", "\r"}) {
    const std::string file = WriteTempFile("At.pas", WithBreaks(kUnit, lineBreak));
    for (const Row& row : rows) {
      const ToolResult r = RunTool({"uses", "--at", row.at, file});
      EXPECT_EQ(r.status, row.status) << row.at << ": " << r.err;
      // A refused position is explained on standard error, so the stream to search depends on the
      // expected status.
      EXPECT_NE((row.status == 0 ? r.out : r.err).find(row.expected), std::string::npos) << row.at << ": " << r.out << r.err;
      if (row.status != 0) {
        // A refusal must not leave a partial report on standard output.
        EXPECT_EQ(r.out, "") << row.at;
      }
    }
  }
}

} // namespace
