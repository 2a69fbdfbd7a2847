// What the index of the units' declarations costs over a tree of sources (the Free Pascal
// sources by default): its build from the files with no cache, on every processor, and with
// a warm cache in the process; then the whole-process time of `tolvane declares` over the
// tree as library path with a warm cache, as an editor that asks once per identifier waits
// for it. The medians are printed; the bench never fails on time.

#include "declarations/DeclarationCache.h"
#include "declarations/DeclarationIndex.h"

#include "rtl/TextCase.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

double MillisecondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The exit status; standard output goes nowhere.
int Spawn(const std::vector<std::string>& argv, char** env) {
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env) != 0) {
    std::perror(args[0]);
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

std::vector<char*> EnvironmentWith(const std::string& configHome, const std::string& cacheHome) {
  std::vector<char*> env;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (std::strncmp(*entry, "XDG_CONFIG_HOME=", 16) != 0 && std::strncmp(*entry, "XDG_CACHE_HOME=", 15) != 0)
      env.push_back(*entry);
  env.push_back(strdup(("XDG_CONFIG_HOME=" + configHome).c_str()));
  env.push_back(strdup(("XDG_CACHE_HOME=" + cacheHome).c_str()));
  env.push_back(nullptr);
  return env;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: declarations_bench TOLVANE [ROOT] [RUNS]\n");
    return 2;
  }
  const std::string tool = argv[1];
  const std::string root = argc > 2 ? argv[2] : "/usr/share/fpcsrc";
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;
  if (!std::filesystem::is_directory(root)) {
    std::fprintf(stderr, "no sources at %s\n", root.c_str());
    return 77;
  }

  // The units, the first of each name, and the include files, in the order of their paths.
  std::vector<std::string> all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      all.push_back(entry.path().string());
  std::sort(all.begin(), all.end());
  std::vector<std::string> units;
  declarations::TIncludeFiles includes;
  std::set<std::string> names;
  for (const std::string& file : all) {
    const std::filesystem::path path(file);
    const std::string extension = rtl::LowerCase(path.extension().string());
    if (extension == ".inc")
      includes.Add(file);
    if ((extension == ".pas" || extension == ".pp") && names.insert(rtl::LowerCase(path.stem().string())).second)
      units.push_back(file);
  }

  declarations::TDeclarationIndex index;
  std::vector<double> cold;
  for (int i = 0; i < std::min(runs, 5); ++i)
    cold.push_back(MillisecondsOf([&] { index.Build(units, &includes); }));
  std::size_t declarationCount = 0;
  index.ForEachDeclaration([&](const declarations::TDeclarationSite&) { ++declarationCount; });
  std::printf("index build, no cache:          median %8.1f ms  (%zu units, %zu declarations; target < 1000 ms)\n",
              Median(cold), units.size(), declarationCount);

  declarations::TDeclarationCache filled;
  index.Build(units, &includes, &filled);
  const std::string bytes = filled.Encode();
  std::vector<double> warm;
  for (int i = 0; i < std::min(runs, 5); ++i)
    warm.push_back(MillisecondsOf([&] {
      declarations::TDeclarationCache cache;
      cache.Decode(bytes);
      index.Build(units, &includes, &cache);
    }));
  std::printf("index build, warm cache:        median %8.1f ms  (a cache of %.1f MB)\n", Median(warm),
              static_cast<double>(bytes.size()) / 1e6);

  char configHome[] = "/tmp/tolvane-declarations-config-XXXXXX";
  char cacheHome[] = "/tmp/tolvane-declarations-cache-XXXXXX";
  if (mkdtemp(configHome) == nullptr || mkdtemp(cacheHome) == nullptr)
    return 1;
  std::vector<char*> env = EnvironmentWith(configHome, cacheHome);
  const std::vector<std::string> command{
      tool, "declares", "TStringList", "--library-path", root + "/**", "--browsing-path", ""};
  const double first = MillisecondsOf([&] { Spawn(command, env.data()); }); // fills the cache
  std::vector<double> process;
  int status = 0;
  for (int i = 0; i < runs; ++i)
    process.push_back(MillisecondsOf([&] { status = Spawn(command, env.data()); }));
  std::printf("tolvane declares, first run:           %8.1f ms\n", first);
  std::printf("tolvane declares, warm cache:   median %8.1f ms  over %d runs, exit status %d (target < 50 ms)\n",
              Median(process), runs, status);
  std::filesystem::remove_all(configHome);
  std::filesystem::remove_all(cacheHome);
  return 0;
}
