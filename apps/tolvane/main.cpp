#include "CommandLine.h"

#include "rtl/Exceptions.h"
#include "rtl/FileWriter.h"

#include <iostream>

namespace {

constexpr const char* kUsage =
    "Usage: tolvane [--build 90|60] COMMAND [ARGS]\n"
    "\n"
    "Tolvane's uses-clause and unit tools on the command line. --build chooses the IDE\n"
    "whose add-in behaviour to follow (default 90). 'tolvane COMMAND --help' tells more.\n"
    "\n"
    "Exit status: 0 done; 1 done, with a problem reported; 2 usage error or a file that\n"
    "cannot be read; 3 a file that cannot be written (it is left as it was).\n"
    "\n"
    "Commands:\n";

void PrintUsage(std::ostream& out, const tolvane::CommandTable& commands) {
  out << kUsage;
  for (const auto& command : commands) {
    std::string name = command.name;
    name.resize(12, ' ');
    out << "  " << name << command.summary << '\n';
  }
}

// Exit statuses beside 0 (done), 1 (done, with a problem reported) and 2 (usage error, or a
// file that cannot be read): a file that cannot be written, left as it was.
constexpr int kWriteFailed = 3;

int Fail(const std::string& message, int status) {
  std::cerr << "tolvane: " << message << '\n';
  return status;
}

} // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string build = "90";
  std::size_t next = 0;
  while (next < args.size() && args[next].rfind("--build", 0) == 0) {
    const std::string& arg = args[next];
    if (arg == "--build" && next + 1 < args.size()) {
      build = args[next + 1];
      next += 2;
    } else if (arg.rfind("--build=", 0) == 0) {
      build = arg.substr(8);
      next += 1;
    } else {
      return Fail("option '--build' needs a value (90 or 60)", 2);
    }
  }
  if (build != "90" && build != "60") return Fail("--build must be 90 or 60, not '" + build + "'", 2);
  const tolvane::CommandTable& commands = build == "90" ? tolvane::CommandsOfBuild90() : tolvane::CommandsOfBuild60();

  if (next == args.size()) {
    PrintUsage(std::cerr, commands);
    return 2;
  }
  if (args[next] == "--help" || args[next] == "-h" || args[next] == "help") {
    PrintUsage(std::cout, commands);
    return 0;
  }

  const tolvane::Command* command = nullptr;
  for (const auto& c : commands)
    if (args[next] == c.name) command = &c;
  if (command == nullptr) return Fail("unknown command '" + args[next] + "'; see 'tolvane --help'", 2);

  try {
    const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(next) + 1, args.end());
    const tolvane::ParsedArgs parsed = tolvane::ParseArgs(rest, command->options);
    if (parsed.WantsHelp()) {
      std::cout << command->usage;
      return 0;
    }
    const int status = command->run(parsed, std::cout);
    std::cout.flush();
    if (!std::cout) return Fail("cannot write the output", 2);
    return status;
  } catch (const tolvane::UsageError& e) {
    return Fail(std::string(e.what()) + "; see 'tolvane " + command->name + " --help'", 2);
  } catch (const rtl::EFileWriteError& e) {
    return Fail(e.Message(), kWriteFailed);
  } catch (const rtl::Exception& e) {
    return Fail(e.Message(), 2);
  } catch (const std::exception& e) {
    return Fail(e.what(), 1);
  }
}
