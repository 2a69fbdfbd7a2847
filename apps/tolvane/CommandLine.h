#pragma once

#include "VantorBuildList.h"
#include "rtl/Exceptions.h"

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// A mistake in how the program was called: told with a pointer to the help of the command
// (or of the program, before a command is known), exit status 2 (ExitStatus.h).
class UsageError : public rtl::EArgumentException {
public:
  using rtl::EArgumentException::EArgumentException;
};

// A usage error whose message names the likely fix ("did you mean '--dry-run'?", "--build
// must be 90 or 60"); no pointer to the help follows it.
class SuggestedFixError : public UsageError {
public:
  using UsageError::UsageError;
};

// One option of a command, with what its help says of it.
struct OptionDef {
  std::string name; // "--raw"
  bool takesValue = false;
  std::string value;     // its value in the synopsis: "N", "LINE:COL", "yes|no|cancel" (choices)
  std::string help;      // its entry in the help's list of options; '\n' starts a new line
  bool repeats = false;  // may be given again, each value taken in order
  bool required = false; // the command cannot run without it
};

// The options and operands of one command, after "--help" has been looked for.
class ParsedArgs {
public:
  bool Has(const std::string& option) const { return FOptions.count(option) != 0; }
  // The last value given for the option, if any.
  std::optional<std::string> Value(const std::string& option) const;
  const std::vector<std::string>& Values(const std::string& option) const;
  const std::vector<std::string>& Operands() const { return FOperands; }
  bool WantsHelp() const { return FHelp; }

  // A whole number in [min, max] from the option's value; throws UsageError otherwise.
  std::optional<long long> Integer(const std::string& option, long long min, long long max) const;

private:
  friend ParsedArgs ParseArgs(const std::vector<std::string>&, const std::vector<OptionDef>&);
  std::map<std::string, std::vector<std::string>> FOptions;
  std::vector<std::string> FOperands;
  bool FHelp = false;
};

// Options may come before, between or after operands; "--name=value" and "--name value"
// are alike; everything after "--" is an operand, and so are "-" (standard input) and a
// negative number (-5). An unknown option is refused with the nearest known ones suggested.
ParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<OptionDef>& known);

// Tells a problem on standard error as "tolvane: MESSAGE" and gives the exit status 1 of a
// command that did its work but reports one.
int Report(const std::string& message);

// A stored value on its line: a line break that another program stored is shown as \n
// (a backslash as \\), so that it cannot pass for a line of its own.
std::string WithEscapedLineBreaks(const std::string& value);

// text as a JSON string, quotes included. JSON is UTF-8: a byte that is not part of a UTF-8
// character shows as U+FFFD.
std::string JsonString(std::string_view text);

using CommandRun = int (*)(const ParsedArgs& args, std::ostream& out);

// One sub-command of a command whose first operand names it ("config get NAME").
struct SubCommand {
  const char* name;     // "get"
  std::string operands; // the operands after its name: "NAME VALUE"; "" for none
  CommandRun run;       // its operands begin with the sub-command's name
  // The command's options that go with this sub-command alone ("--force" with config set).
  std::vector<std::string> options = {};
};

// One command; its help is made from its parts (UsageText).
struct Command {
  const char* name;
  const char* summary;
  // The operands of each form of the command ("FILE UNIT..."); a form that names options
  // itself takes none from the table. Empty for a command of sub-commands, whose forms they
  // make.
  std::vector<std::string> forms;
  std::string description; // what the command does, between the usage and the options
  std::vector<OptionDef> options;
  CommandRun run;         // null for a command of sub-commands
  std::string notes = {}; // below the options: exit statuses, examples
  std::vector<SubCommand> subCommands = {};

  // The forms, or for a command of sub-commands one a sub-command ("set NAME VALUE [--force]").
  std::vector<std::string> Forms() const;
  // Runs the command, or the sub-command that its first operand names once the operands and
  // options fit it; a UsageError, made from the sub-commands, for any that do not.
  int Run(const ParsedArgs& args, std::ostream& out) const;
};

// The command's whole help: its usage lines (each form, the options of the table in the
// first), its description, its options with their help, and its notes.
std::string UsageText(const Command& command);
// The list of options with their help, aligned, two blanks in.
std::string OptionList(const std::vector<OptionDef>& options);

using CommandTable = std::vector<Command>;

// The commands of each build of the add-in's logic, CommandsOfBuild90() and so on.
#define TOLVANE_DECLARE_COMMANDS(number) const CommandTable& CommandsOfBuild##number();
VANTOR_FOR_EACH_BUILD(TOLVANE_DECLARE_COMMANDS)
#undef TOLVANE_DECLARE_COMMANDS

// The builds' numbers, joined by the separator ("90|60", "90 or 60").
std::string BuildNumbers(const std::string& separator);
// The build followed without --build: the first of the list.
std::string DefaultBuild();

} // namespace tolvane
