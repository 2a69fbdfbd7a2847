#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tolvane {

// A mistake in how the program was called: reported with the usage hint, exit status 2.
class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A usage error whose message names the likely fix ("did you mean '--dry-run'?"); no
// pointer to the help follows it.
class SuggestedFixError : public UsageError {
public:
  using UsageError::UsageError;
};

struct OptionDef {
  std::string name; // "--raw"
  bool takesValue = false;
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

struct Command {
  const char* name;
  const char* summary;
  const char* usage; // the whole help text, from the "Usage:" line on
  std::vector<OptionDef> options;
  int (*run)(const ParsedArgs& args, std::ostream& out);
};

using CommandTable = std::vector<Command>;

// The commands of each build of the add-in's logic.
const CommandTable& CommandsOfBuild90();
const CommandTable& CommandsOfBuild60();

} // namespace tolvane
