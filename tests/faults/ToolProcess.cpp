/*
 * Runs the command-line tool in a child process under chosen faults and brings back its exit
 * status and output. The constructor prepares the arguments and forks; the child redirects its
 * streams, applies the limits and the user change, and then becomes the tool. Both output streams
 * go to files in the temporary folder, which Wait reads and removes once the child has ended.
 * RunToolWith does both steps in one call.
 */
#include "ToolProcess.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

ToolProcess::ToolProcess(std::vector<std::string> args, ToolFaults faults) {
  static std::atomic<int> runs = 0; // tests start tools from several threads at once
  FOutPath = (std::filesystem::temp_directory_path() /
              ("tolvane-faults-" + std::to_string(::getpid()) + "-" + std::to_string(++runs)))
                 .string();
  args.insert(args.begin(), TOLVANE_TOOL);
  std::vector<char *> argv;
  // The pointers refer into the strings of args, so args must not change after this loop.
  for (std::string &arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  FPid = ::fork();
  if (FPid != 0)
    return;
  const int in = ::open("/dev/null", O_RDONLY);
  const int out = ::open(FOutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  const int err = ::open((FOutPath + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  // The exit statuses tell the stages apart: 125 for the redirection, 126 for a limit or the user
  // change, 127 when the tool could not be executed.
  if (in < 0 || out < 0 || err < 0)
    ::_exit(125);
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::dup2(err, 2);
  if (faults.FileSizeLimit) {
    // A write past the limit then fails with EFBIG, as on a full disk, instead
    // of ending the process; an ignored signal stays ignored across exec.
    ::signal(SIGXFSZ, faults.FileSizeSignal ? SIG_DFL : SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(*faults.FileSizeLimit), static_cast<rlim_t>(*faults.FileSizeLimit)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
      ::_exit(126);
  }
  if (faults.AddressSpaceLimit) {
    const rlimit limit{static_cast<rlim_t>(*faults.AddressSpaceLimit), static_cast<rlim_t>(*faults.AddressSpaceLimit)};
    if (::setrlimit(RLIMIT_AS, &limit) != 0)
      ::_exit(126);
  }
  // The groups go first and the user last, because a process that has given up root may no longer
  // change its groups.
  if (faults.AsOtherUser && ::geteuid() == 0 &&
      (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0))
    ::_exit(126);
  // An alarm that is due stays due across exec.
  ::alarm(faults.TimeLimit);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

ToolProcess::~ToolProcess() {
  if (FPid > 0 && !FOutcome)
    Wait();
}

void ToolProcess::Signal(int signal) const { ::kill(FPid, signal); }

ToolOutcome ToolProcess::Wait() {
  // The child can be reaped only once and its files are gone afterwards, so later calls return the
  // kept outcome.
  if (FOutcome)
    return *FOutcome;
  int status = 0;
  while (::waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
  }
  ToolOutcome outcome;
  // A tool ended by SIGALRM, signal 14 on Linux, gives 128 + 14 = 142.
  outcome.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.Out = ReadAll(FOutPath);
  outcome.Err = ReadAll(FOutPath + ".err");
  std::filesystem::remove(FOutPath);
  std::filesystem::remove(FOutPath + ".err");
  FOutcome = outcome;
  return outcome;
}

ToolOutcome RunToolWith(std::vector<std::string> args, ToolFaults faults) {
  ToolProcess tool(std::move(args), faults);
  return tool.Wait();
}
