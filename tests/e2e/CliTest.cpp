/*
 * Runs the tool on small inputs and compares its exit status, output and error text with literal
 * expectations. Where a case needs a file, WriteTempFile makes it and its path goes to RunTool,
 * whose ToolResult holds all that is checked. Expected positions are zero-based offsets into the
 * text the command scans, which is longer than the file when LF breaks are widened to CR LF.
 * Success is status 0; a mistake in the arguments or an unreadable file is status 2.
 */
#include "ToolRunner.h"

#include <gtest/gtest.h>

namespace {

TEST(Cli, TokensListsEveryTokenOfTheEditBufferText) {
  const std::string file = WriteTempFile("ab.pas", "a\nb");
  const ToolResult r = RunTool({"tokens", file});
  EXPECT_EQ(r.status, 0) << r.err;
  // The LF is scanned as CR LF, so the break is one token of length 2 and b moves from offset 1 +
  // 1 = 2 to 1 + 2 = 3. The end token has length 0 and stands at the text's length, 4.
  EXPECT_EQ(r.out, "0\t1\ttkIdentifier\n1\t2\ttkLineEnd\n3\t1\ttkIdentifier\n4\t0\ttkEndOfText\n");
}

TEST(Cli, TokensRawScansTheBytesAsTheyAre) {
  const std::string file = WriteTempFile("raw.pas", "a\nb");
  const ToolResult r = RunTool({"tokens", "--raw", file});
  // With --raw the LF stays one byte, so b is at 2 and the end at 3, and the lone LF gets no line
  // of its own.
  EXPECT_EQ(r.out, "0\t1\ttkIdentifier\n2\t1\ttkIdentifier\n3\t0\ttkEndOfText\n");
}

TEST(Cli, TokensJsonGivesOneObjectPerLine) {
  const std::string file = WriteTempFile("json.pas", "uses");
  const ToolResult r = RunTool({"tokens", "--json", file});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "{\"pos\":0,\"len\":4,\"kind\":\"tkUses\",\"ordinal\":130}\n"
            "{\"pos\":4,\"len\":0,\"kind\":\"tkEndOfText\",\"ordinal\":78}\n");
}

TEST(Cli, UsesReportsEveryLocatorResult) {
  // With LF breaks in the file the positions are those of the CR LF text.
  const std::string file =
      WriteTempFile("u.pas", "unit U;\ninterface\nuses A, B;\nimplementation\nuses C;\nend.\n");
  // --at adds the inInterface field and --unit the unit field. The lower-case c has to find the
  // unit written C, so names are compared without regard to case.
  const ToolResult r = RunTool({"uses", "--at", "0", "--unit", "c", file});
  EXPECT_EQ(r.status, 0) << r.err;
  // The first break fills 7 and 8, so interface covers 9 to 17 and ends at 18. Its list ends at
  // the semicolon at 29, and C at 53 has its entry end at the semicolon at 54. A position that
  // does not exist is -1, a list that does not exist is null.
  EXPECT_EQ(r.out,
            "{\"interfaceEnd\":18,\"interfaceUses\":20,\"implementationEnd\":46,\"implementationUses\":48,"
            "\"headingEnd\":-1,\"projectUses\":-1,"
            "\"interfaceListEnd\":{\"ok\":true,\"pos\":29},\"implementationListEnd\":{\"ok\":true,\"pos\":54},"
            "\"projectListEnd\":null,\"inInterface\":true,"
            "\"unit\":{\"pos\":53,\"clause\":1,\"entryEnd\":54}}\n");
}

TEST(Cli, UsesOfAProgramWithoutClauses) {
  const std::string file = WriteTempFile("p.dpr", "program P;\r\nbegin\r\nend.\r\n");
  const ToolResult r = RunTool({"uses", "--unit", "X", file});
  EXPECT_EQ(r.status, 0);
  // Only the heading is found: the word program fills 0 to 6, so headingEnd is 7. Without --at
  // there is no inInterface field, and a unit not found has both positions at -1.
  EXPECT_EQ(r.out,
            "{\"interfaceEnd\":-1,\"interfaceUses\":-1,\"implementationEnd\":-1,\"implementationUses\":-1,"
            "\"headingEnd\":7,\"projectUses\":-1,\"interfaceListEnd\":null,\"implementationListEnd\":null,"
            "\"projectListEnd\":null,\"unit\":{\"pos\":-1,\"clause\":0,\"entryEnd\":-1}}\n");
}

// The same file gives different results by build. Alpha starts at 16, its dot is at 21 and the
// semicolon at 26: build 90 reads the dotted name through to 26, build 60 stops at the dot and
// reports failure there. The two calls also cover both spellings of the option, with a space and
// with an equals sign.
TEST(Cli, BuildsDifferInTheDottedNames) {
  const std::string file = WriteTempFile("dotted.dpr", "program P; uses Alpha.Beta; begin end.");
  const ToolResult v90 = RunTool({"--build", "90", "uses", file});
  const ToolResult v60 = RunTool({"--build=60", "uses", file});
  EXPECT_NE(v90.out.find("\"projectListEnd\":{\"ok\":true,\"pos\":26}"), std::string::npos) << v90.out;
  EXPECT_NE(v60.out.find("\"projectListEnd\":{\"ok\":false,\"pos\":21}"), std::string::npos) << v60.out;
}

TEST(Cli, RunsOnTheExampleGroup) {
  const ToolResult r = RunTool({"uses", TOLVANE_EXAMPLES "/Inventory/Inventory.dpr"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"projectListEnd\":{\"ok\":true"), std::string::npos) << r.out;
}

TEST(Cli, MistakesAndUnreadableFilesGiveStatusTwo) {
  struct Row {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string file = WriteTempFile("ok.pas", "unit A;");
  // The rows that are wrong only in their options pass a readable file, so that nothing else can
  // cause the failure. In the row with -1 the word after --at is taken as its value and not as
  // another option.
  const Row rows[] = {
      {{}, "Usage: tolvane"},
      {{"frobnicate"}, "tolvane: unknown command 'frobnicate'"},
      {{"--build", "70", "tokens", file}, "tolvane: --build must be 90 or 60"},
      {{"tokens"}, "tolvane: expected one FILE"},
      {{"tokens", file, file}, "tolvane: expected one FILE"},
      {{"tokens", "--bogus", file}, "tolvane: unknown option '--bogus'"},
      {{"uses", "--at", "x", file}, "tolvane: --at needs a whole number"},
      {{"uses", "--at", "-1", file}, "tolvane: --at needs a whole number"},
      {{"uses", "--at"}, "tolvane: option '--at' needs a value"},
      {{"tokens", "/nonexistent/file.pas"}, "tolvane: Cannot read file \"/nonexistent/file.pas\""},
      {{"tokens", "/"}, "tolvane: Cannot read file \"/\": it is not a regular file (a directory)"},
  };
  for (const Row& row : rows) {
    const ToolResult r = RunTool(row.args);
    EXPECT_EQ(r.status, 2) << row.message;
    EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
    // Nothing may reach standard output on a mistake, so a caller reading it never takes a message
    // for a result.
    EXPECT_EQ(r.out, "") << row.message;
  }
}

TEST(Cli, EveryCommandHasHelp) {
  for (const char* command : {"tokens", "uses"}) {
    const ToolResult r = RunTool({command, "--help"});
    EXPECT_EQ(r.status, 0);
    // Searching backwards from position 0 can match only at 0, so this tests that the output
    // starts with the usage line.
    EXPECT_EQ(r.out.rfind(std::string("Usage: tolvane ") + command, 0), 0u) << r.out;
  }
  const ToolResult r = RunTool({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("tokens"), std::string::npos);
}

TEST(Cli, BinaryInputStillEndsInEndOfText) {
  std::string bytes;
  // Each byte value occurs once, from 255 at index 0 down to 0 at index 255.
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(255 - i); // the NUL comes last
  bytes += "after the nul";
  const ToolResult r = RunTool({"tokens", WriteTempFile("binary.pas", bytes)});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("tkEndOfText\n"), std::string::npos);
  EXPECT_EQ(r.out.find("after"), std::string::npos);
}

} // namespace
