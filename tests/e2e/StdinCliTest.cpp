/*
 * Checks that "-" makes the tool read standard input with the same results as a file of the same
 * text. The first test compares the two routes directly; the others cover the ends of the range:
 * no input, input arriving in pieces, and input at and just over the size limit.
 */
#include "TempFolder.h"
#include "ToolRunner.h"

#include "rtl/FileText.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Mixes CR LF, LF and a lone CR and has no final line break, so any change to the breaks on one
// route would shift the reported positions.
const std::string kUnit = "unit A;\r\ninterface\nuses B, C.D;\rimplementation\nend.";

TEST(StdinCli, DashReadsStandardInputAsAFileIsRead) {
  const std::string file = WriteTempFile("Stdin.pas", kUnit);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"tokens"}, {"tokens", "--raw", "--json"},
                                               {"uses"}, {"uses", "--lines", "--unit", "C.D"}}) {
    std::vector<std::string> fromFile = args, fromInput = args;
    fromFile.push_back(file);
    fromInput.push_back("-");
    const ToolResult expected = RunTool(fromFile);
    const ToolResult r = RunTool(fromInput, kUnit);
    EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
    EXPECT_EQ(r.out, expected.out) << args[0];
    // Two empty outputs would also be equal, so the comparison counts only when there is something
    // to compare.
    ASSERT_NE(expected.out, "");
  }
}

TEST(StdinCli, AnEmptyInputIsAnEmptyText) {
  const ToolResult r = RunTool({"tokens", "-"}, "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "0\t0\ttkEndOfText\n");
}

TEST(StdinCli, AnInputFromAPipeIsReadToItsEnd) {
  // More than one read's worth, so the input arrives in pieces.
  const ToolResult r = RunProgram(
      {"bash", "-c", "{ printf 'unit A; interface uses '; head -c 200000 /dev/zero | tr '\\0' ' '; printf 'Last; implementation end.'; } | \"$0\" uses --lines -",
       TOLVANE_TOOL});
  EXPECT_EQ(r.status, 0) << r.err;
  // "unit A; interface uses " is 23 characters long and 200000 spaces follow, so Last begins at
  // column 200024. A lost or repeated piece would move it.
  EXPECT_NE(r.out.find("{\"name\":\"Last\",\"at\":\"1:200024\"}"), std::string::npos) << r.out.substr(0, 400);
}

TEST(StdinCli, InputIsHeldToTheSizeLimitOfFiles) {
  const std::string limit = std::to_string(rtl::kMaxTextFileSize);
  const std::string tooLong = std::to_string(rtl::kMaxTextFileSize + 1);
  TempFolder folder;
  const std::string sparse = folder.Write("Large.pas", "");
  // Extends the empty file to one byte over the limit without writing that much data; the added
  // part reads as zero bytes.
  std::filesystem::resize_file(sparse, static_cast<std::uintmax_t>(rtl::kMaxTextFileSize + 1));
  const std::string message =
      "tolvane: Cannot read standard input: it is longer than the " + limit + " bytes that are read as text\n";
  struct Row {
    std::string script; // $0 is the tool, $1 the file one byte over the limit
    int status;
    std::string err;
  };
  // Both refusals must give the same message, whether the size is known beforehand or found while
  // reading a pipe.
  const Row rows[] = {
      {"\"$0\" tokens - < \"$1\"", 2, message},                                  // known from its size
      {"head -c " + tooLong + " /dev/zero | \"$0\" tokens --raw -", 2, message}, // known once read
      {"head -c " + limit + " /dev/zero | \"$0\" tokens --raw -", 0, ""},        // the limit itself is read
  };
  for (const Row& row : rows) {
    const ToolResult r = RunProgram({"bash", "-c", row.script, TOLVANE_TOOL, sparse});
    EXPECT_EQ(r.status, row.status) << row.script << ": " << r.err;
    EXPECT_EQ(r.err, row.err) << row.script;
    // Input made of zero bytes gives the end token at position 0, just as empty input does, so the
    // output stays one line even at the limit.
    EXPECT_EQ(r.out, row.status == 0 ? "0\t0\ttkEndOfText\n" : "") << row.script;
  }
}

} // namespace
