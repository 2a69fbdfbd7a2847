/*
 * Runs a program in a child process with its standard streams tied to files, waits for it, and
 * hands back its exit status and what it wrote. Both RunTool forms put the tool's path in front of
 * the arguments and, like RunProgram, end in Run. Input, output and error files share one
 * temporary folder, made on first use, and counters keep the names of different runs apart.
 */
#include "ToolRunner.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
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
    // mkdtemp writes the chosen letters over the X's, so pattern holds the folder's real name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] { std::filesystem::remove_all(TempFolder()); });
    return std::filesystem::path(pattern);
  }();
  return folder;
}

} // namespace

// A second call with the same name replaces the file's bytes.
std::string WriteTempFile(const std::string& name, const std::string& bytes) {
  const auto path = TempFolder() / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

namespace {

ToolResult Run(std::vector<std::string> argv, const std::string& inputPath) {
  static std::atomic<int> runs = 0; // tests run the tool from several threads at once
  const std::string outPath = (TempFolder() / ("out" + std::to_string(++runs))).string();
  const std::string errPath = outPath + ".err";

  // The pointers lead into argv's own strings, so argv must not change before the spawn; the null
  // ends the list.
  std::vector<char*> cargs;
  for (auto& a : argv) cargs.push_back(a.data());
  cargs.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inputPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  ToolResult result;
  // When the spawn fails, status keeps its -1, which no exit code can be.
  if (posix_spawnp(&pid, cargs[0], &actions, nullptr, cargs.data(), environ) == 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by signal 9 gives 137, as a shell reports it.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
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

ToolResult RunProgram(const std::vector<std::string>& argv) { return Run(argv, "/dev/null"); }
