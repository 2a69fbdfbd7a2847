#include "BuildCommands.h"

#include "NameSuggestion.h"
#include "host/EnvironmentOptions.h"

#include <iostream>

namespace vantor::inline VANTOR_BUILD_NS {
namespace {

using host::EnvironmentOptions;
using tolvane::ParsedArgs;
using tolvane::Report;
using tolvane::UsageError;
using tolvane::WithEscapedLineBreaks;

// The option the user named, case ignored; a usage error that names the known ones
// otherwise.
const host::EnvironmentOptionInfo& NamedOption(const std::string& typed) {
  if (const host::EnvironmentOptionInfo* option = EnvironmentOptions::Find(typed)) return *option;
  std::vector<std::string> names;
  std::string known;
  // One pass fills both forms: the separate names to compare with, and the comma-separated text
  // for the message.
  for (const host::EnvironmentOptionInfo& option : EnvironmentOptions::Known()) {
    names.push_back(option.Name);
    known += (known.empty() ? "" : ", ") + option.Name;
  }
  const std::string message = "the IDE has no environment option '" + typed + "' (it has " + known + ")";
  // Typing "rightmargn" is one edit from "rightmargin" in small letters, so the message ends in ";
  // did you mean 'RightMargin'?". The suggestion brings its own separator and is appended as it
  // is.
  const std::string suggestion = tolvane::DidYouMeanAnyCase(typed, names);
  if (suggestion.empty()) throw UsageError(message);
  throw tolvane::SuggestedFixError(message + suggestion);
}

// " (default)" for a fixed default, " (default: WHERE IT CAME FROM)" for the compiler's.
std::string DefaultMark(const host::EnvironmentValue& value) {
  if (value.Stored) return {};
  return value.Origin.empty() ? " (default)" : " (default: " + WithEscapedLineBreaks(value.Origin) + ")";
}

// Tells what stood in the way of a value; false when something did that the user must mend.
bool TellProblems(const host::EnvironmentValue& value) {
  for (const std::string& leftOut : value.LeftOut)
    Report(leftOut + "; left out of the " + value.Option->Name + " default");
  if (!value.Ignored.empty()) {
    Report(value.Ignored + "; the IDE takes the default");
    return false;
  }
  if (!value.OriginProblem.empty()) {
    Report(value.OriginProblem + "; the " + value.Option->Name + " default is empty");
    return false;
  }
  return true;
}

// Each option as the IDE takes it, in the host's order; those not stored with their
// defaults, marked as such with where a default from the compiler came from. A stored
// value that is passed over, and a compiler's configuration that cannot be read, are told.
int RunEnvList(const ParsedArgs&, std::ostream& out) {
  const EnvironmentOptions options = EnvironmentOptions::Read();
  if (!options.Unreadable().empty()) return Report(options.Unreadable());
  bool allTaken = true;
  for (const host::EnvironmentValue& value : options.Values()) {
    out << value.Option->Name << '=' << WithEscapedLineBreaks(value.Text) << DefaultMark(value) << '\n';
    if (!TellProblems(value)) allTaken = false;
  }
  return allTaken ? 0 : 1;
}

// The value the IDE takes; a default is told as such on standard error, so that standard
// output holds the value alone.
int RunEnvGet(const ParsedArgs& args, std::ostream& out) {
  const host::EnvironmentOptionInfo& option = NamedOption(args.Operands()[1]);
  const EnvironmentOptions options = EnvironmentOptions::Read();
  if (!options.Unreadable().empty()) return Report(options.Unreadable());
  const host::EnvironmentValue& value = options.Value(option.Name);
  out << WithEscapedLineBreaks(value.Text) << '\n';
  if (!TellProblems(value)) return 1;
  if (!value.Stored)
    std::cerr << "tolvane: " << option.Name << " is not set; this is its default"
              << (value.Origin.empty() ? "" : ", " + WithEscapedLineBreaks(value.Origin)) << '\n';
  return 0;
}

int RunEnvSet(const ParsedArgs& args, std::ostream&) {
  const host::EnvironmentOptionInfo& option = NamedOption(args.Operands()[1]);
  const std::string& value = args.Operands()[2];
  // A listing shows NAME=VALUE a line each.
  if (value.find_first_of("\r\n") != std::string::npos) throw UsageError("VALUE must be one line");
  if (const std::string why = EnvironmentOptions::CheckValue(option, value); !why.empty()) throw UsageError(why);
  EnvironmentOptions::Store(option.Name, value);
  return 0;
}

} // namespace

tolvane::CommandTable EnvCommands() {
  return {
    {"env", "show or change the IDE's environment options",
     {},
     "The environment options of the IDE that runs the commands (and that the add-in reads)\n"
     "are kept per user as the values of the registry key \\Software\\Tolvane\\IDE\\Environment,\n"
     "in $XDG_CONFIG_HOME/tolvane/registry.json (see 'tolvane config --help'):\n"
     "\n"
     "  LibraryPath    the library path, folders separated by ';' (default: the unit path\n"
     "                 of the fpc.cfg that fpc on PATH, or $FPC, reads, the -Fu folders in\n"
     "                 the order fpc searches them; empty without fpc)\n"
     "  BrowsingPath   the browsing path, folders separated by ';' (default: the folders of\n"
     "                 fpc's sources in /usr/share/fpcsrc/VERSION that hold the units of the\n"
     "                 unit path, those for fpc's target first; empty without them)\n"
     "  RightMargin    the editor's right margin, a whole number from 1 to 1024 (default\n"
     "                 80); add-unit's --margin takes its place for one run\n"
     "\n"
     "NAME is found without regard to case.\n"
     "\n"
     "  list    every option as NAME=VALUE; one that is not stored shows the default the\n"
     "          IDE takes, marked \" (default)\", or \" (default: WHERE)\" for one from fpc\n"
     "  get     one option's value; for one that is not stored, its default (told on\n"
     "          standard error)\n"
     "  set     stores one option, creating the key\n",
     {},
     nullptr,
     "A stored value the IDE cannot take (a RightMargin of 0, a path stored as a number) is\n"
     "passed over for the default, and list and get tell so; so they tell an fpc.cfg that\n"
     "cannot be read (its file and line), whose LibraryPath default is then empty, and each\n"
     "folder of it left out for a macro without a value.\n"
     "\n"
     "Exit status 1 when the options cannot be read or written, a stored value is passed over\n"
     "or fpc.cfg cannot be read, 2 for a usage error.\n",
     {{"list", "", RunEnvList}, {"get", "NAME", RunEnvGet}, {"set", "NAME VALUE", RunEnvSet}}},
  };
}

} // namespace vantor::inline VANTOR_BUILD_NS
