/*
 * Runs a program as a child process and returns its exit status and everything it printed. Run()
 * gives the child numbered files in a temporary folder as its output and error, waits for it to
 * end and then reads them back; with files instead of pipes, a child that prints much cannot block
 * on a reader. The public functions differ in the argument list, the standard input and the user
 * they choose.
 */
#include "ToolRunner.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::filesystem::path& TempFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvane-e2e-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards. Without
    // a folder no run is possible, hence the abort.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] { std::filesystem::remove_all(TempFolder()); });
    return std::filesystem::path(pattern);
  }();
  return folder;
}

} // namespace

std::string WriteTempFile(const std::string& name, const std::string& bytes) {
  // Writing the same name again replaces the earlier file's contents.
  const auto path = TempFolder() / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

namespace {

// Starts the program with standard input, output and error on those files; as root with
// asNobody, it runs as the user nobody. Gives the child, or -1.
pid_t Start(std::vector<char*>& cargs, const std::string& inputPath, const std::string& outPath,
            const std::string& errPath, bool asNobody) {
  pid_t pid = -1;
  if (!asNobody) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inputPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // posix_spawnp returns an error number rather than -1, so failure is turned into the -1 that
    // Run() expects.
    if (posix_spawnp(&pid, cargs[0], &actions, nullptr, cargs.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  // The files are opened before the user changes, so that they stay the test's own. The
  // child calls only what is safe after a fork of a process with threads.
  pid = fork();
  // The parent leaves here with the child's id, or with -1 if the fork failed.
  if (pid != 0) return pid;
  const int in = open(inputPath.c_str(), O_RDONLY);
  const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // _exit skips the exit handlers copied from the parent, one of which deletes the temporary
  // folder.
  if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
  // The user changes last: after setuid the process would no longer have the right to change its
  // groups.
  if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
  // Unlike posix_spawnp above, this does not search PATH, so cargs[0] must be a path.
  execve(cargs[0], cargs.data(), environ);
  _exit(127);
}

ToolResult Run(std::vector<std::string> argv, const std::string& inputPath, bool asNobody = false) {
  static std::atomic<int> runs = 0; // tests run the tool from several threads at once
  const std::string outPath = (TempFolder() / ("out" + std::to_string(++runs))).string();
  const std::string errPath = outPath + ".err";

  std::vector<char*> cargs;
  // The pointers refer into argv, which must not change until the child has started.
  for (auto& a : argv) cargs.push_back(a.data());
  cargs.push_back(nullptr);

  ToolResult result;
  // If nothing started, the status stays -1.
  if (const pid_t pid = Start(cargs, inputPath, outPath, errPath, asNobody); pid > 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by signal 9 gives 137, as in a shell.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  result.out = ReadAll(outPath);
  result.err = ReadAll(errPath);
  return result;
}

std::vector<std::string> ToolArgv(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {TOLVANE_TOOL};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

} // namespace

ToolResult RunTool(const std::vector<std::string>& args) { return Run(ToolArgv(args), "/dev/null"); }

ToolResult RunTool(const std::vector<std::string>& args, const std::string& input) {
  static std::atomic<int> inputs = 0;
  return Run(ToolArgv(args), WriteTempFile("input" + std::to_string(++inputs), input));
}

ToolResult RunToolUnprivileged(const std::vector<std::string>& args) {
  // Only root can switch to another user.
  return Run(ToolArgv(args), "/dev/null", geteuid() == 0);
}

ToolResult RunProgram(const std::vector<std::string>& argv) { return Run(argv, "/dev/null"); }
