// The unit search's reading of folders over a whole source tree, beside two yardsticks over
// the same tree: a bare opendir/readdir walk of the same folders that only counts the names
// that end with an extension (the floor for any reading of them), and fdfind, a fast file
// finder, run as a whole process (its start and its threads included) with its output to
// /dev/null, and once more on one thread for reference. The folders are found once by a walk
// that is not timed. After one pass each to warm the caches, the passes run ROUNDS times,
// the walk and the scanner in turn; the best and the median are printed with the ratios and
// the number of matches each found, which must agree. Last comes the whole search as the Find
// Unit dialog runs it, every folder in its library path: its thread, the store, the refresh
// and the caption at the end, from the search's start to its end (the dialog is made once,
// as it opens before its search matters).
// Usage: unit_search_bench [--rounds N] [ROOT]    (ROOT: /usr/share/fpcsrc, Debian's fpc-source)

#include "TempConfigHome.h"
#include "host/Ide.h"
#include "unitsearch/DirectoryScan.h"
#include "unitsearch/FoundFiles.h"
#include "unitsearch/SearchRun.h"
#include "unitsearch/uUnitFinder.h"

#include <QApplication>
#include <QEventLoop>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// As the search hands them to the scanner: lower-cased and sorted.
const std::vector<std::string> kExtensions = {".inc", ".pas", ".pp"};

struct Figures {
  double best = 0;
  double median = 0;
};

template <class Pass> double Milliseconds(Pass pass) {
  const auto start = std::chrono::steady_clock::now();
  pass();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

Figures Summary(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2]};
}

// The passes in turn, round after round, so that a machine that drifts slows them alike.
template <class... Pass> std::vector<Figures> Time(int rounds, Pass... passes) {
  (passes(), ...);
  std::vector<std::vector<double>> times(sizeof...(passes));
  for (int r = 0; r < rounds; ++r) {
    std::size_t i = 0;
    ((times[i++].push_back(Milliseconds(passes))), ...);
  }
  std::vector<Figures> figures;
  for (const std::vector<double>& t : times) figures.push_back(Summary(t));
  return figures;
}

// Every folder of the tree, the root first, each ending with '/'; links are not followed.
std::vector<std::string> AllFolders(const std::string& root) {
  namespace fs = std::filesystem;
  std::vector<std::string> folders = {root.back() == '/' ? root : root + "/"};
  for (const auto& entry : fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied)) {
    if (entry.is_directory() && !entry.is_symlink()) folders.push_back(entry.path().string() + "/");
  }
  return folders;
}

std::size_t BareWalk(const std::vector<std::string>& folders) {
  std::size_t count = 0;
  for (const std::string& folder : folders) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) continue;
    while (const dirent* entry = ::readdir(listing)) {
      const std::size_t length = std::strlen(entry->d_name);
      for (const std::string& extension : kExtensions) {
        if (length >= extension.size() &&
            ::strcasecmp(entry->d_name + length - extension.size(), extension.c_str()) == 0) {
          ++count;
          break;
        }
      }
    }
    ::closedir(listing);
  }
  return count;
}

// The search's work for each file found; the store takes the folder and the name here.
struct TMatches {
  std::size_t count = 0;
  void Add(const std::string& /*folder*/, const std::string& /*name*/) { ++count; }
};

std::size_t OurScan(vantor::TFolderScanner& scanner, const std::vector<std::string>& folders) {
  std::atomic<bool> stop{false}; // the search thread's stop request, as it asks it
  TMatches matches;
  for (const std::string& folder : folders) {
    scanner.Scan(
        folder, kExtensions, [&] { return stop.load(std::memory_order_relaxed); },
        [&](const std::string& name) { matches.Add(folder, name); });
  }
  return matches.count;
}

// The Find Unit dialog with the benchmark's extensions in place of the setting's. The end
// of its search (the title it then shows) ends the event loop the benchmark runs.
class TBenchFinder : public vantor::TFrmUnitFinder {
public:
  TBenchFinder() : TFrmUnitFinder(nullptr) {}
  void GetExtensions(rtl::TStringList& list) override { list.SetCommaText(".pas,.pp,.inc"); }
  std::string GetTitle() override {
    if (SearchEnd != nullptr) SearchEnd->quit();
    return TFrmUnitFinder::GetTitle();
  }
  QEventLoop* SearchEnd = nullptr;
};

// The dialog's search started again and run to its end; the number of names in its store.
// The event loop sleeps until the search's end wakes it, as the dialog's own does: a loop
// that polled would take a processor and the kernel's time from the search.
int DialogSearch(TBenchFinder& finder) {
  QEventLoop loop;
  finder.SearchEnd = &loop;
  finder.StartSearch();
  loop.exec();
  finder.SearchEnd = nullptr;
  return finder.FoundCount();
}

// fdfind (or fd, as some systems name it) on PATH, or "".
std::string FindFd() {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (const char* program : {"fdfind", "fd"}) {
    std::size_t start = 0;
    while (start <= dirs.size()) {
      std::size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      const std::string candidate = dirs.substr(start, end - start) + "/" + program;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
      start = end + 1;
    }
  }
  return "";
}

// Runs the program, its output counted in lines when lines is given and sent to /dev/null
// when not; false when it could not be started or failed.
bool Run(const std::vector<std::string>& argv, long* lines = nullptr) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  int output[2] = {-1, -1};
  if (lines != nullptr && ::pipe2(output, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (lines != nullptr) {
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (lines != nullptr) {
    ::close(output[1]);
    *lines = 0;
    char buffer[65536];
    for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      *lines += std::count(buffer, buffer + n, '\n');
    }
    ::close(output[0]);
  }
  if (spawned != 0) return false;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv) {
  int rounds = 20;
  std::string root = "/usr/share/fpcsrc";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (argv[i][0] == '-') {
      std::fprintf(stderr, "usage: unit_search_bench [--rounds N] [ROOT]\n");
      return 2;
    } else {
      root = argv[i];
    }
  }
  std::error_code error;
  if (!std::filesystem::is_directory(root, error)) {
    std::fprintf(stderr, "%s is no folder (apt-get install fpc-source gives /usr/share/fpcsrc)\n", root.c_str());
    return 2;
  }
  const std::vector<std::string> folders = AllFolders(root);
  std::printf("%s: %zu folders (found by a walk, not timed), extensions", root.c_str(), folders.size());
  for (const std::string& extension : kExtensions) std::printf(" %s", extension.c_str());
  std::printf(", %d rounds\n", rounds);

  std::size_t bareCount = 0, ourCount = 0;
  vantor::TFolderScanner scanner;
  const std::vector<Figures> walks = Time(
      rounds, [&] { bareCount = BareWalk(folders); }, [&] { ourCount = OurScan(scanner, folders); });
  const Figures bare = walks[0], ours = walks[1];
  std::printf("bare readdir walk   best %8.2f ms  median %8.2f ms  matches %zu\n", bare.best, bare.median, bareCount);
  std::printf("TFolderScanner      best %8.2f ms  median %8.2f ms  matches %zu\n", ours.best, ours.median, ourCount);
  std::printf("ours / bare         best %8.2fx    median %8.2fx\n", ours.best / bare.best, ours.median / bare.median);
  bool agree = bareCount == ourCount;

  const std::string fd = FindFd();
  Figures fdTimes;
  if (fd.empty()) {
    std::printf("fdfind              not found (apt-get install fd-find)\n");
  } else {
    std::vector<std::string> command = {fd, "-u"};
    for (const std::string& extension : kExtensions) {
      command.push_back("-e");
      command.push_back(extension.substr(1));
    }
    command.insert(command.end(), {"--", ".", root});
    bool ran = true;
    fdTimes = Time(rounds, [&] { ran = Run(command) && ran; })[0];
    long fdCount = -1;
    ran = Run(command, &fdCount) && ran;
    std::printf("%-19s best %8.2f ms  median %8.2f ms  matches %ld%s\n", "fdfind (process)", fdTimes.best,
                fdTimes.median, fdCount, ran ? "" : "  (it failed)");
    std::printf("ours / fdfind       best %8.2fx    median %8.2fx\n", ours.best / fdTimes.best,
                ours.median / fdTimes.median);
    // fd reads folders on as many threads as there are processors; on one, as we do:
    command.insert(command.begin() + 1, {"-j", "1"});
    const Figures fdOneThread = Time(rounds, [&] { ran = Run(command) && ran; })[0];
    std::printf("%-19s best %8.2f ms  median %8.2f ms\n", "fdfind -j 1", fdOneThread.best, fdOneThread.median);
    agree = agree && fdCount == static_cast<long>(ourCount) && ran;
  }
  std::printf(agree ? "the counts agree\n" : "THE COUNTS DIFFER\n");

  // The dialog reads the settings: a home of its own keeps the user's out of the figures.
  const TempConfigHome home;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  host::Ide ide(vantor::kDialect);
  std::string libraryPath;
  for (const std::string& folder : folders) libraryPath += folder + ";";
  ide.SetEnvironmentOption("LibraryPath", libraryPath);
  int names = 0;
  const auto finder = vantor::NewFinder<TBenchFinder>();
  const Figures dialog = Time(rounds, [&] { names = DialogSearch(*finder); })[0];
  std::printf("Find Unit's search  best %8.2f ms  median %8.2f ms  names %d (the first file of each name)\n",
              dialog.best, dialog.median, names);
  std::printf("search / bare       best %8.2fx    median %8.2fx\n", dialog.best / bare.best,
              dialog.median / bare.median);
  if (fdTimes.best > 0)
    std::printf("search / fdfind     best %8.2fx    median %8.2fx\n", dialog.best / fdTimes.best,
                dialog.median / fdTimes.median);

  // The same folders as one entry, ROOT/**, which the run expands on its thread.
  ide.SetEnvironmentOption("LibraryPath", root + "/**");
  int expandedNames = 0;
  const Figures expanded = Time(rounds, [&] { expandedNames = DialogSearch(*finder); })[0];
  std::printf("the same, ROOT/**   best %8.2f ms  median %8.2f ms  names %d\n", expanded.best, expanded.median,
              expandedNames);
  std::printf("ROOT/** / listed    best %8.2fx    median %8.2fx\n", expanded.best / dialog.best,
              expanded.median / dialog.median);

  // The run alone, as find-unit makes it, keeping the later files of each name (--all) or not.
  vantor::TSearchPlan plan;
  plan.Folders = {root + "/**"};
  plan.Extensions = kExtensions;
  vantor::TFoundFiles found;
  std::size_t later = 0;
  const std::vector<Figures> runs = Time(
      rounds,
      [&] {
        found.Clear(true, false);
        vantor::RunSearch(plan, found, [] { return false; });
      },
      [&] {
        found.Clear(true, true);
        vantor::RunSearch(plan, found, [] { return false; });
      });
  for (int i = 0; i < found.Count(); ++i) later += found.LaterPathsOf(found.Name(i)).size();
  std::printf("run, first of each  best %8.2f ms  median %8.2f ms\n", runs[0].best, runs[0].median);
  std::printf("run, every file     best %8.2f ms  median %8.2f ms  later files kept %zu\n", runs[1].best,
              runs[1].median, later);

  // The walk on one thread against the machine's: the same names in the same order.
  const std::vector<Figures> threaded = Time(
      rounds,
      [&] {
        plan.Threads = 1;
        found.Clear(true, false);
        vantor::RunSearch(plan, found, [] { return false; });
      },
      [&] {
        plan.Threads = 0;
        found.Clear(true, false);
        vantor::RunSearch(plan, found, [] { return false; });
      });
  std::printf("run, one thread     best %8.2f ms  median %8.2f ms\n", threaded[0].best, threaded[0].median);
  std::printf("run, all threads    best %8.2f ms  median %8.2f ms  (%.2fx)\n", threaded[1].best, threaded[1].median,
              threaded[1].median / threaded[0].median);
  return agree ? 0 : 1;
}
