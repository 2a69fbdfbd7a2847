#include "CommandLine.h"
#include "Completion.h"
#include "ExitStatus.h"
#include "NameSuggestion.h"

#include "rtl/Exceptions.h"

#include <algorithm>
#include <csignal>
#include <iostream>

namespace {

std::string UsageHead() {
  return "Usage: tolvane [--build " + tolvane::BuildNumbers("|") + "] COMMAND [ARGS]\n"
    "       tolvane help [COMMAND]\n"
    "       tolvane --version\n"
    "\n"
    "Tolvane's uses-clause and unit tools on the command line. 'tolvane help COMMAND' or\n"
         "'tolvane COMMAND --help' tells more about a command.\n"
         "\n";
}

constexpr const char* kUsageTail =
    "\n"
    "Exit status: 0 done; 1 done, with a problem reported, or another failure; 2 usage\n"
    "error or a file that cannot be read; 3 a file that cannot be written (it is left as\n"
    "it was).\n"
    "\n"
    "Commands:\n";

const tolvane::GlobalOptions kGlobalOptions = {
    {{"--build", true, tolvane::BuildNumbers("|"),
      "which of the two add-ins to behave as (default 90), before or after\n"
      "COMMAND. 90 is the add-in for the newer IDE: a dotted unit name such\n"
      "as System.SysUtils is one name. 60 is the add-in for the older IDE,\n"
      "which knows no dotted unit names: there a full stop ends a uses list."}},
    {{"--version", false, "", "print the version"}, {"--help", false, "", "print this help"}}};

// Said below every command's help: the program's options are taken there too.
std::string CommandHelpEnd() {
  return "\nAlso: --build " + tolvane::BuildNumbers("|") + ", which add-in to behave as (see 'tolvane --help').\n";
}

void PrintUsage(std::ostream& out, const tolvane::CommandTable& commands) {
  std::vector<tolvane::OptionDef> options = kGlobalOptions.anywhere;
  options.insert(options.end(), kGlobalOptions.beforeCommand.begin(), kGlobalOptions.beforeCommand.end());
  out << UsageHead() << tolvane::OptionList(options) << kUsageTail;
  // The summaries in one column, a blank after the longest name, never cutting one short.
  std::size_t column = std::string("help").size() + 1;
  for (const auto& command : commands) column = std::max(column, std::string(command.name).size() + 1);
  const auto line = [&](std::string name, const char* summary) {
    name.resize(std::max(column, std::size_t{12}), ' ');
    out << "  " << name << summary << '\n';
  };
  for (const auto& command : commands) line(command.name, command.summary);
  line("help", "show the help of a command");
}

// The commands of the build of that number; null for a number that is no build.
const tolvane::CommandTable* CommandsOfBuild(const std::string& build) {
#define TOLVANE_COMMANDS_IF(number) \
  if (build == #number) return &tolvane::CommandsOfBuild##number();
  VANTOR_FOR_EACH_BUILD(TOLVANE_COMMANDS_IF)
#undef TOLVANE_COMMANDS_IF
  return nullptr;
}

const tolvane::CommandTable& CommandsOf(const std::string& build) {
  return *CommandsOfBuild(build);
}

const tolvane::Command* FindCommand(const std::string& name, const tolvane::CommandTable& commands) {
  for (const auto& command : commands)
    if (name == command.name) return &command;
  return nullptr;
}

std::vector<std::string> Names(const tolvane::CommandTable& commands) {
  std::vector<std::string> names;
  for (const auto& command : commands) names.push_back(command.name);
  names.push_back("help");
  return names;
}

[[noreturn]] void UnknownCommand(const std::string& name, const tolvane::CommandTable& commands) {
  const std::string suggestion = tolvane::DidYouMean(name, Names(commands));
  if (suggestion.empty()) throw tolvane::UsageError("unknown command '" + name + "'");
  throw tolvane::SuggestedFixError("unknown command '" + name + "'" + suggestion);
}

void PrintCommandHelp(const tolvane::Command& command) { std::cout << tolvane::UsageText(command) << CommandHelpEnd(); }

// The hidden 'tolvane --complete WORD... CURRENT' that the bash completion asks: a first
// line "files" when file names fit, else "words", then the words that fit, one a line.
int PrintCompletion(const std::vector<std::string>& args) {
  std::vector<std::string> before(args.begin() + 1, args.end());
  std::string current;
  if (!before.empty()) {
    current = before.back();
    before.pop_back();
  }
  const tolvane::Completion completion =
      tolvane::Complete(*CommandsOfBuild(tolvane::DefaultBuild()), kGlobalOptions, before, current);
  std::cout << (completion.files ? "files" : "words") << '\n';
  for (const std::string& word : completion.words) std::cout << word << '\n';
  return 0;
}

bool IsValidBuild(const std::string& build) { return CommandsOfBuild(build) != nullptr; }

void CheckBuild(const std::string& build) {
  if (!IsValidBuild(build))
    throw tolvane::SuggestedFixError("--build must be " + tolvane::BuildNumbers(" or ") + ", not '" + build + "'");
}

int RunCommand(const tolvane::Command& named, std::string build, const std::vector<std::string>& rest) {
  std::vector<tolvane::OptionDef> options = named.options;
  options.insert(options.end(), kGlobalOptions.anywhere.begin(), kGlobalOptions.anywhere.end());
  tolvane::ParsedArgs parsed = tolvane::ParseArgs(rest, options);
  if (parsed.WantsHelp()) {
    PrintCommandHelp(named);
    return tolvane::kExitDone;
  }
  if (const auto chosen = parsed.Value("--build")) build = *chosen;
  CheckBuild(build);
  // The builds' tables differ in what their commands do, not in their options.
  const tolvane::Command& command = *FindCommand(named.name, CommandsOf(build));
  const int status = command.Run(parsed, std::cout);
  std::cout.flush();
  // The command's work is done by now (a file is saved before its diff is printed).
  if (!std::cout) throw rtl::Exception("cannot write the output");
  return status;
}

// 'tolvane help [COMMAND]'.
int RunHelp(const std::vector<std::string>& topics, const tolvane::CommandTable& commands) {
  if (topics.empty() || topics[0] == "help") {
    PrintUsage(std::cout, commands);
    return tolvane::kExitDone;
  }
  if (topics.size() > 1) throw tolvane::UsageError("'help' takes one COMMAND");
  const tolvane::Command* command = FindCommand(topics[0], commands);
  if (command == nullptr) UnknownCommand(topics[0], commands);
  PrintCommandHelp(*command);
  return tolvane::kExitDone;
}

// The program's options, the command and its arguments; commandName is the command's name
// once it is known.
int Run(const std::vector<std::string>& args, std::string& commandName) {
  // The program's options before the command; --build is taken after it too.
  std::string build = tolvane::DefaultBuild();
  std::size_t next = 0;
  for (; next < args.size() && args[next].size() > 1 && args[next][0] == '-'; ++next) {
    const std::string& arg = args[next];
    if (arg == "--") {
      ++next;
      break;
    }
    if (arg == "--build" && next + 1 < args.size()) {
      build = args[++next];
    } else if (arg.rfind("--build=", 0) == 0) {
      build = arg.substr(8);
    } else if (arg == "--build") {
      throw tolvane::SuggestedFixError("option '--build' needs a value (" + tolvane::BuildNumbers(" or ") + ")");
    } else if (arg == "--help" || arg == "-h") {
      PrintUsage(std::cout, CommandsOf(tolvane::DefaultBuild()));
      return tolvane::kExitDone;
    } else if (arg == "--version") {
      std::cout << "tolvane " TOLVANE_VERSION "\n";
      return tolvane::kExitDone;
    } else {
      std::vector<std::string> names;
      for (const auto* group : {&kGlobalOptions.anywhere, &kGlobalOptions.beforeCommand})
        for (const auto& option : *group) names.push_back(option.name);
      const std::string option = arg.substr(0, arg.find('='));
      const std::string suggestion = tolvane::DidYouMean(option, names);
      if (suggestion.empty()) throw tolvane::UsageError("unknown option '" + option + "'");
      throw tolvane::SuggestedFixError("unknown option '" + option + "'" + suggestion);
    }
  }
  // The builds' tables differ in what their commands do, not in their names or options; a
  // --build after the command may still correct one given before it.
  const tolvane::CommandTable& commands = CommandsOf(tolvane::DefaultBuild());

  if (next == args.size()) {
    CheckBuild(build);
    PrintUsage(std::cerr, commands);
    return tolvane::kExitUsage;
  }
  const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(next) + 1, args.end());
  if (args[next] == "help") return RunHelp(rest, commands);
  const tolvane::Command* command = FindCommand(args[next], commands);
  if (command == nullptr) UnknownCommand(args[next], commands);
  commandName = command->name;
  return RunCommand(*command, build, rest);
}

} // namespace

int main(int argc, char** argv) {
  // A reader that goes away (| head) makes the output fail, not the program die half-way.
  std::signal(SIGPIPE, SIG_IGN);
  // A write past a file-size limit (ulimit -f) then fails as on a full disk, and the careful
  // writer puts the file back, where the signal would end the program in the middle of it.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--complete") return PrintCompletion(args);
  // Every failure that ends the program is told here, and its exit status decided.
  std::string commandName;
  try {
    return Run(args, commandName);
  } catch (const std::exception& failure) {
    const tolvane::TFailureOutcome outcome = tolvane::OutcomeOf(failure, commandName);
    if (!outcome.message.empty()) std::cerr << "tolvane: " << outcome.message << '\n';
    return outcome.status;
  }
}
