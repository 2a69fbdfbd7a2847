// The Find Project search (the newer build's, which descends breadth first) over a tree of
// some 100,000 folders built in a temporary folder: FANOUT folders in each folder, DEPTH
// levels deep, a project file in every 100th folder. It prints
// - the time of a whole search, from its start to its end (thread, store, refresh, caption),
//   best and median of ROUNDS;
// - the largest growth of the resident memory over one search (sampled while it runs,
//   against the figure before it starts, the heap trimmed first), beside the number of
//   folders and the most folders the breadth-first queue can hold at once (the widest level
//   and the one before it), so that the bytes per folder can be read off;
// - the delay of StopSearch (Terminate, the wait for the thread, its freeing) over STOPS
//   stops at random moments of a search, the worst and the median;
// - the walk alone (RunSearch of the dialog's plan into a store), on one thread and on the
//   machine's (or --threads N): best and median, folders a second, and the largest growth
//   of the resident memory, bytes a folder.
// Usage: project_search_bench [--rounds N] [--stops N] [--fanout N] [--depth N] [--seed N]
//                             [--threads N]

#include "TempConfigHome.h"
#include "TempFolder.h"
#include "host/Ide.h"
#include "projectsearch/ProjectSearch.h"
#include "projectsearch/uProjectFinder.h"
#include "unitsearch/FoundFiles.h"
#include "unitsearch/SearchRun.h"

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The resident set of this process, in KiB, from /proc.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

struct Tree {
  long folders = 0;
  long projects = 0;
  long widestQueue = 0;
};

// FANOUT sub-folders per folder, DEPTH levels below root; every 100th folder holds a project.
Tree MakeTree(const std::string& root, int fanout, int depth) {
  Tree tree;
  std::vector<std::string> level = {root};
  long previousLevel = 1;
  for (int d = 0; d < depth; ++d) {
    std::vector<std::string> next;
    next.reserve(level.size() * static_cast<std::size_t>(fanout));
    for (const std::string& parent : level) {
      for (int i = 0; i < fanout; ++i) {
        std::string folder = parent + "/d" + std::to_string(i);
        if (::mkdir(folder.c_str(), 0755) != 0) {
          std::perror(folder.c_str());
          std::exit(2);
        }
        if (++tree.folders % 100 == 0) {
          std::ofstream(folder + "/P" + std::to_string(tree.folders) + ".dpr") << "program P;\nbegin\nend.\n";
          ++tree.projects;
        }
        next.push_back(std::move(folder));
      }
    }
    // While the last folder of one level is read, the queue holds the rest of it and the
    // next level made so far: at most the two levels together.
    tree.widestQueue = std::max(tree.widestQueue, previousLevel + static_cast<long>(next.size()));
    previousLevel = static_cast<long>(next.size());
    level = std::move(next);
  }
  return tree;
}

// A search started and run to its end, the resident memory sampled as it runs; its time.
double SearchToTheEnd(vantor::TFrmProjectFinder& finder, long& peakKiB) {
  const auto start = Clock::now();
  finder.StartSearch();
  int polls = 0;
  while (finder.Searching()) {
    QCoreApplication::processEvents();
    if (++polls % 64 == 0) peakKiB = std::max(peakKiB, ResidentKiB());
  }
  QCoreApplication::processEvents();
  return MillisecondsSince(start);
}

// The Find Project dialog whose folders the benchmark sets once the dialog is open, so that
// the memory of the dialog itself is not counted with the search's.
class TBenchFinder : public vantor::TFrmProjectFinder {
public:
  TBenchFinder() : TFrmProjectFinder(nullptr) {}
  void SetFolders(const std::string& folders) { FProjectSearchPath = folders; }
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int IntOption(int argc, char** argv, const char* name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
  return fallback;
}

} // namespace

int main(int argc, char** argv) {
  const int rounds = std::max(1, IntOption(argc, argv, "--rounds", 5));
  const int stops = std::max(1, IntOption(argc, argv, "--stops", 20));
  const int fanout = std::max(1, IntOption(argc, argv, "--fanout", 10));
  const int depth = std::max(1, IntOption(argc, argv, "--depth", 5));
  const unsigned seed = static_cast<unsigned>(IntOption(argc, argv, "--seed", 14));

  const TempFolder folder;
  const auto made = Clock::now();
  const Tree tree = MakeTree(folder.Path(), fanout, depth);
  std::printf("tree                %ld folders (%d levels of %d), %ld projects, made in %.0f ms\n", tree.folders,
              depth, fanout, tree.projects, MillisecondsSince(made));

  // The dialog reads the settings: a home of its own keeps the user's out of the figures.
  const TempConfigHome home;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  host::Ide ide(vantor::kDialect);
  const auto finder = vantor::NewFinder<TBenchFinder>();
  while (finder->Searching()) QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  finder->SetFolders(folder.Path());

  // Each round from a heap given back to the system, so that its growth is its own.
  std::vector<double> times;
  long growth = 0;
  for (int r = 0; r < rounds; ++r) {
    finder->StopSearch();
    finder->StartSearch();
    finder->StopSearch();
    ::malloc_trim(0);
    const long before = ResidentKiB();
    long peak = before;
    times.push_back(SearchToTheEnd(*finder, peak));
    growth = std::max(growth, peak - before);
  }
  const int found = finder->FoundCount();
  std::printf("search              best %8.2f ms  median %8.2f ms  found %d of %ld\n",
              *std::min_element(times.begin(), times.end()), Median(times), found, tree.projects);
  std::printf("resident growth     %ld KiB at most over a search (%.1f bytes a folder; the queue holds at most %ld "
              "folders, %.1f bytes each)\n",
              growth, 1024.0 * static_cast<double>(growth) / static_cast<double>(tree.folders), tree.widestQueue,
              1024.0 * static_cast<double>(growth) / static_cast<double>(tree.widestQueue));

  // Stops at random moments of a search's run.
  const double whole = Median(times);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> moment(0.0, whole);
  std::vector<double> delays;
  for (int s = 0; s < stops; ++s) {
    finder->StartSearch();
    const auto started = Clock::now();
    const double at = moment(random);
    while (MillisecondsSince(started) < at && finder->Searching()) QCoreApplication::processEvents();
    const auto stop = Clock::now();
    finder->StopSearch();
    delays.push_back(MillisecondsSince(stop));
  }
  std::printf("StopSearch delay    worst %8.3f ms  median %8.3f ms  over %d stops at random moments\n",
              *std::max_element(delays.begin(), delays.end()), Median(delays), stops);

  // The walk alone, as find-project runs it, on one thread and on many.
  const int threads = IntOption(argc, argv, "--threads", 0);
  vantor::TSearchPlan plan = vantor::ProjectSearchPlan({folder.Path() + "/"});
  for (const int walkThreads : {1, threads}) {
    plan.Threads = walkThreads;
    std::vector<double> walks;
    long walkGrowth = 0;
    for (int r = 0; r < rounds; ++r) {
      vantor::TFoundFiles walked;
      walked.Clear(true);
      ::malloc_trim(0);
      const long before = ResidentKiB();
      std::atomic<long> peak = before;
      std::atomic<bool> done = false;
      std::thread sampler([&] {
        while (!done) {
          peak = std::max(peak.load(), ResidentKiB());
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
      });
      const auto start = Clock::now();
      vantor::RunSearch(plan, walked, [] { return false; });
      walks.push_back(MillisecondsSince(start));
      done = true;
      sampler.join();
      walkGrowth = std::max(walkGrowth, peak - before);
    }
    const double best = *std::min_element(walks.begin(), walks.end());
    const std::string label = walkThreads == 0 ? "all threads" : std::to_string(walkThreads) + " thread(s)";
    std::printf("walk, %-13s best %8.2f ms  median %8.2f ms  %.0f folders a second, resident growth %ld KiB "
                "(%.1f bytes a folder)\n",
                label.c_str(), best, Median(walks), 1000.0 * static_cast<double>(tree.folders) / best, walkGrowth,
                1024.0 * static_cast<double>(walkGrowth) / static_cast<double>(tree.folders));
  }
  return 0;
}
