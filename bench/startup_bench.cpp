// The whole-process time of `tolvane tokens` on a small file and of `tolvane find-unit` over
// an empty library folder, beside /bin/true: what a user waits for when an editor or a
// script calls the tool once per file or per name. Each program is started in turn, RUNS
// times, and the medians are printed, with the number of shared libraries the loader maps
// before main (as ldd counts them). The tool runs with a configuration home of its own,
// empty, so that no stored setting adds folders to the search.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

double RunOnce(const std::vector<std::string>& argv, char** env) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env) != 0) {
    std::perror(args[0]);
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", args[0]);
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

int SharedLibraries(const std::string& program) {
  const std::string command = "LD_TRACE_LOADED_OBJECTS=1 '" + program + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  int count = 0;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr)
    if (std::string(line).find("linux-vdso") == std::string::npos) ++count;
  pclose(pipe);
  return count;
}

// The environment with XDG_CONFIG_HOME at home; the strings live as long as the process.
std::vector<char*> EnvironmentWith(const std::string& home) {
  std::vector<char*> env;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (std::strncmp(*entry, "XDG_CONFIG_HOME=", 16) != 0) env.push_back(*entry);
  env.push_back(strdup(("XDG_CONFIG_HOME=" + home).c_str()));
  env.push_back(nullptr);
  return env;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: startup_bench TOLVANE [RUNS]\n");
    return 2;
  }
  const std::string tool = argv[1];
  const int runs = argc > 2 ? std::atoi(argv[2]) : 50;
  char pattern[] = "/tmp/tolvane-startup-XXXXXX.pas";
  const int fd = mkstemps(pattern, 4);
  const std::string unit = "unit A;\ninterface\nuses SysUtils;\nimplementation\nend.\n";
  if (fd < 0 || write(fd, unit.data(), unit.size()) != static_cast<ssize_t>(unit.size())) return 1;
  close(fd);
  char home[] = "/tmp/tolvane-startup-home-XXXXXX";
  char library[] = "/tmp/tolvane-startup-lib-XXXXXX";
  if (mkdtemp(home) == nullptr || mkdtemp(library) == nullptr) return 1;
  std::vector<char*> env = EnvironmentWith(home);

  struct Case {
    const char* label;
    std::vector<std::string> argv;
    std::vector<double> times;
  };
  std::vector<Case> cases = {
      {"tolvane tokens (small file):           ", {tool, "tokens", pattern}, {}},
      {"tolvane find-unit (empty library path):",
       {tool, "find-unit", "--library-path", library, "--browsing-path", "", "x"}, {}},
      {"/bin/true:                             ", {"/bin/true"}, {}},
  };
  for (Case& c : cases) RunOnce(c.argv, env.data()); // warm the page cache
  for (int i = 0; i < runs; ++i)
    for (Case& c : cases) c.times.push_back(RunOnce(c.argv, env.data()));
  unlink(pattern);
  rmdir(library);
  std::remove((std::string(home) + "/tolvane").c_str());
  rmdir(home);
  for (const Case& c : cases)
    std::printf("%s median %.2f ms over %d runs, %d shared libraries\n", c.label, Median(c.times), runs,
                SharedLibraries(c.argv[0]));
  return 0;
}
