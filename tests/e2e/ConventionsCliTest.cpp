/*
 * Runs the built tool with argument lists and checks what its commands have in common: version
 * text, help, the place of --build and the answers to misspelled names. RunTool gives back the
 * exit status, standard output and standard error, and the tests compare these with exact texts or
 * parts of them. The help test takes its command names from the tool's own help text, so a newly
 * listed command is checked without a change here.
 */
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The command names that 'tolvane --help' lists.
std::vector<std::string> ListedCommands() {
  std::istringstream help(RunTool({"--help"}).out);
  std::vector<std::string> names;
  bool listing = false;
  for (std::string line; std::getline(help, line);) {
    // Rows count once the heading has been seen. A name starts after two blanks and ends at the
    // next one, so "  uses  text" gives "uses". A row without a further blank works too: npos - 2
    // is longer than the line and substr stops at its end. A third leading blank would give an
    // empty name.
    if (line == "Commands:") listing = true;
    else if (listing && line.rfind("  ", 0) == 0) names.push_back(line.substr(2, line.find(' ', 2) - 2));
  }
  return names;
}

TEST(ConventionsCli, VersionIsTheProjectVersion) {
  const ToolResult r = RunTool({"--version"});
  EXPECT_EQ(r.status, 0);
  // The macro must expand to a string literal, as the compiler joins it with its neighbours.
  EXPECT_EQ(r.out, "tolvane " TOLVANE_VERSION "\n");
  EXPECT_EQ(r.err, "");
}

TEST(ConventionsCli, HelpCommandIsTheCommandsHelp) {
  const std::vector<std::string> commands = ListedCommands();
  // Without this floor a changed heading would give an empty list, and the loop below would pass
  // with nothing checked.
  ASSERT_GE(commands.size(), 5u);
  for (const std::string& command : commands) {
    const ToolResult help = RunTool({"help", command});
    // "help help" is held against the general help, not against "help --help".
    const ToolResult own = command == "help" ? RunTool({"--help"}) : RunTool({command, "--help"});
    EXPECT_EQ(help.status, 0) << command << ": " << help.err;
    EXPECT_EQ(help.out, own.out) << command;
    EXPECT_NE(help.out, "") << command;
  }
  const ToolResult alone = RunTool({"help"});
  EXPECT_EQ(alone.status, 0);
  EXPECT_EQ(alone.out, RunTool({"--help"}).out);
}

TEST(ConventionsCli, BuildIsTakenAfterTheCommandToo) {
  // The builds tell this file apart: for the older IDE the dot ends the list.
  const std::string file = WriteTempFile("Dotted.dpr", "program P; uses Alpha.Beta; begin end.");
  const std::string v90 = RunTool({"uses", file}).out;
  const std::string v60 = RunTool({"--build", "60", "uses", file}).out;
  // Were the two outputs equal, the rows below would pass whichever build the tool took.
  ASSERT_NE(v90, v60);
  const std::vector<std::string> rows[] = {
      {"uses", "--build", "60", file}, {"uses", "--build=60", file}, {"uses", file, "--build", "60"},
      {"--build", "90", "uses", "--build", "60", file}, // the last one counts
  };
  for (const auto& args : rows) {
    const ToolResult r = RunTool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, v60) << args[1] << " " << args[2];
  }
  EXPECT_EQ(RunTool({"--build", "60", "uses", "--build", "90", file}).out, v90);

  // After "--" it is an operand; a wrong value is refused wherever it stands.
  const ToolResult operand = RunTool({"tokens", "--", "--build"});
  EXPECT_EQ(operand.status, 2);
  EXPECT_NE(operand.err.find("Cannot read file \"--build\""), std::string::npos) << operand.err;
  const ToolResult wrong = RunTool({"tokens", "--build", "70", file});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.err, "tolvane: --build must be 90 or 60, not '70'\n");
  const ToolResult missing = RunTool({"tokens", file, "--build"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("option '--build' needs a value"), std::string::npos) << missing.err;
}

TEST(ConventionsCli, UnknownNamesSuggestTheNearestKnownOnes) {
  const std::string file = WriteTempFile("Near.pas", "unit Near; interface implementation end.");
  struct Row {
    std::vector<std::string> args;
    std::string err;
  };
  // The texts stand without the "tolvane: " prefix and the line end, which the loop adds before it
  // compares the whole of standard error. A name near two known ones, such as 'con', gets both;
  // one near none gets a pointer to the help. An unknown option after a command points to that
  // command's help, one before it to the general help.
  const Row rows[] = {
      {{"add-unti"}, "unknown command 'add-unti'; did you mean 'add-unit'?"},
      {{"tokns", file}, "unknown command 'tokns'; did you mean 'tokens'?"},
      {{"use", file}, "unknown command 'use'; did you mean 'uses'?"},
      {{"con"}, "unknown command 'con'; did you mean 'config' or 'configure'?"},
      {{"help", "uzes"}, "unknown command 'uzes'; did you mean 'uses'?"},
      {{"frobnicate"}, "unknown command 'frobnicate'; see 'tolvane --help'"},
      {{"add-unit", file, "Math", "--dry"}, "unknown option '--dry'; did you mean '--dry-run'?"},
      {{"tokens", "--jsno", file}, "unknown option '--jsno'; did you mean '--json'?"},
      {{"uses", "--line", file}, "unknown option '--line'; did you mean '--lines'?"},
      {{"uses", "--buidl=60", file}, "unknown option '--buidl'; did you mean '--build'?"},
      {{"tokens", "--frobnicate", file}, "unknown option '--frobnicate' (an operand that starts with '-' goes after '--'); see 'tolvane tokens --help'"},
      {{"tokens", "-x", file}, "unknown option '-x' (an operand that starts with '-' goes after '--'); see 'tolvane tokens --help'"},
      {{"--verison"}, "unknown option '--verison'; did you mean '--version'?"},
      {{"--frobnicate", "tokens"}, "unknown option '--frobnicate'; see 'tolvane --help'"},
  };
  for (const Row& row : rows) {
    const ToolResult r = RunTool(row.args);
    EXPECT_EQ(r.status, 2) << row.err;
    EXPECT_EQ(r.err, "tolvane: " + row.err + "\n");
    EXPECT_EQ(r.out, "") << row.err;
  }
}

} // namespace
