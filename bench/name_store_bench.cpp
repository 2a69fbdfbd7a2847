// Fills the unit search's name store as the search thread does, with unit-like names in
// random order from a few hundred folders, then filters it as keystrokes do. The figures are
// the time and the resident memory the fill takes, a bare memchr over the names' bytes (the
// floor), and for each text the first and the best filter. When fzf is installed,
// `fzf --filter TEXT` runs over the same names (from a file on its standard input) and its
// time is set beside ours; it reads and matches the whole list each time, as a process
// must, and its matching is fuzzy where ours is a substring. Last, the same names go into a
// Find Unit dialog's store (offscreen) and a text is typed into its edit box key by key: each
// keystroke is timed from the key to the list ready to paint (the filter, the list's rows,
// the selection, the completion and the path shown), and then the paint.
// Usage: name_store_bench [--fill-only] [--names-file FILE] [--repeat N] [NAMES]  (20 filter
// passes, 1000000 names unless given; --fill-only prints the fill's line alone; --names-file
// writes the names, a line each, to FILE and leaves it, so that another program can be timed
// over the same names)
#include "SourceFiles.h"

#include "TempConfigHome.h"
#include "host/Ide.h"
#include "unitsearch/NameStore.h"
#include "unitsearch/uUnitFinder.h"

#include "rtl/TextCase.h"

#include <QApplication>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

extern char** environ;

namespace {

using vantor::TNameStore;

const char* const kWords[] = {
    "Utils",  "Form",   "Main",    "Data",   "Module", "Grid",    "Edit",   "Dialog", "Report", "Helper",
    "Types",  "Consts", "Db",      "Sql",    "Xml",    "Json",    "Http",   "Net",    "Client", "Server",
    "Config", "Log",    "Strings", "Files",  "Image",  "Print",   "Export", "Import", "Tree",   "List",
    "View",   "Frame",  "Action",  "Menu",   "Tool",   "Options", "Setup",  "Parser", "Lexer",  "Token",
    "Stream", "Buffer", "Cache",   "Thread", "Sync",   "Queue",   "Timer",  "Event",  "Style",  "Theme",
    "Font",   "Color",  "Graph",   "Chart",  "Math",   "Date",    "Time",   "Zip",    "Crypt",  "Hash"};
const char* const kPrefixes[] = {"", "", "", "", "u", "Vcl.", "System.", "Data.", "Fmx.", "Frm", "T", "Jcl", "Jv"};
const char kTail[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";

struct Input {
  std::string name, fileName;
  int folder;
};

// Distinct names (without ASCII case) of 4 to 30 characters, a prefix, one to three
// words and a tail of letters, digits and underscores. The caller keeps seen, the folded
// names, until the figures are taken: freeing millions of small strings leaves the allocator
// work that its next large request would do, and the fill would be timed with it.
std::vector<Input> MakeNames(std::size_t count, std::size_t folders, std::mt19937& random,
                             std::unordered_set<std::string>& seen) {
  auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::vector<Input> inputs;
  inputs.reserve(count);
  seen.reserve(count * 2);
  while (inputs.size() < count) {
    std::string name = kPrefixes[pick(std::size(kPrefixes))];
    for (std::size_t n = 1 + pick(3); n > 0; --n) name += kWords[pick(std::size(kWords))];
    for (std::size_t n = pick(6); n > 0; --n) name += kTail[pick(sizeof kTail - 1)];
    if (name.size() < 4) continue;
    if (name.size() > 30) name.resize(30);
    if (name.back() == '.') continue;
    if (!seen.insert(rtl::LowerCase(name)).second) continue;
    const std::string fileName = name + (pick(10) == 0 ? ".inc" : ".pas");
    inputs.push_back({std::move(name), fileName, static_cast<int>(pick(folders))});
  }
  return inputs;
}

std::vector<std::string> MakeFolders(std::size_t count, std::mt19937& random) {
  std::vector<std::string> folders;
  for (std::size_t i = 0; i < count; ++i) {
    std::string folder = "/home/developer/projects/";
    const std::size_t length = 30 + random() % 31;
    while (folder.size() + 1 < length) folder += kTail[random() % 26];
    folders.push_back(folder.substr(0, length - 1) + "/");
  }
  return folders;
}

std::size_t ResidentBytes() {
  long pages = 0, resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<std::size_t>(resident) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Wall time of `fzf --filter text < list > /dev/null`, or a negative value when fzf cannot
// be started.
double FzfSeconds(const std::string& list, const std::string& text) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, list.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>("fzf"), const_cast<char*>("--filter"), const_cast<char*>(text.c_str()), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, "fzf", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return -1;
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  return seconds.count();
}

} // namespace

int main(int argc, char** argv) {
  const bool fillOnly = argc > 1 && std::strcmp(argv[1], "--fill-only") == 0;
  if (fillOnly) {
    --argc;
    ++argv;
  }
  std::string namesFile;
  if (argc > 2 && std::strcmp(argv[1], "--names-file") == 0) {
    namesFile = argv[2];
    argc -= 2;
    argv += 2;
  }
  const int given = argc;
  int repeat = bench::TakeRepeat(argc, argv);
  if (argc == given) repeat = 20;
  const std::size_t count = argc > 1 ? static_cast<std::size_t>(std::max(1, std::atoi(argv[1]))) : 1000000;

  std::mt19937 random(2024);
  const std::vector<std::string> folders = MakeFolders(300, random);
  std::unordered_set<std::string> seen;
  const std::vector<Input> inputs = MakeNames(count, folders.size(), random, seen);

  TNameStore store;
  const std::size_t residentBefore = ResidentBytes();
  const auto start = std::chrono::steady_clock::now();
  for (const Input& input : inputs)
    store.Add(input.name, input.fileName, folders[static_cast<std::size_t>(input.folder)]);
  const auto added = std::chrono::steady_clock::now();
  store.PrepareFilter(); // as the search does at its end
  const auto prepared = std::chrono::steady_clock::now();
  const std::chrono::duration<double> fill = prepared - start, prepare = prepared - added;
  const std::size_t residentAfter = ResidentBytes();
  std::printf("%d names from %zu folders: filled in %.0f ms (%.2f us a name, %.1f ms of it readying the filter), "
              "resident memory grew by %.1f MB (%.0f bytes a name)\n",
              store.Count(), folders.size(), fill.count() * 1e3, fill.count() * 1e6 / static_cast<double>(count),
              prepare.count() * 1e3, static_cast<double>(residentAfter - std::min(residentAfter, residentBefore)) / 1e6,
              static_cast<double>(residentAfter - std::min(residentAfter, residentBefore)) / static_cast<double>(count));
  const auto writeNames = [&inputs](const std::string& fileName) {
    std::ofstream out(fileName, std::ios::binary);
    for (const Input& input : inputs) out << input.name << '\n';
    return static_cast<bool>(out.flush());
  };
  if (!namesFile.empty() && !writeNames(namesFile)) {
    std::fprintf(stderr, "name_store_bench: cannot write %s\n", namesFile.c_str());
    return 1;
  }
  if (fillOnly) return store.Count() == static_cast<int>(count) ? 0 : 1;

  std::string list = (std::filesystem::temp_directory_path() / "name-store-bench-XXXXXX").string();
  const int listFile = ::mkstemp(list.data());
  if (listFile >= 0) {
    ::close(listFile);
    writeNames(list);
  }
  const bool haveFzf = listFile >= 0 && FzfSeconds(list, "a") >= 0;

  // The floor for any filter: one pass over as many contiguous bytes as the folded names
  // and their separators take, looking for a byte that is not there.
  std::string joined;
  for (const Input& input : inputs) joined.append(rtl::LowerCase(input.name)).push_back('\0');
  const void* volatile none = nullptr;
  const double floor = bench::BestSeconds(repeat, [&] { none = std::memchr(joined.data(), 0x01, joined.size()); });
  std::printf("floor: memchr over %.1f MB of joined names in %.2f ms at best\n",
              static_cast<double>(joined.size()) / 1e6, floor * 1e3);

  std::vector<TNameStore::TEntryId> matches;
  // A letter; two letters common apart and together, rare together, rare apart; longer texts.
  for (const char* text : {"e", "ut", "ea", "db", "zq", "utils", "sys", "qqxzq"}) {
    double first = -1;
    int firstPrefix = -1;
    const double best = bench::BestSeconds(repeat, [&] {
      const auto begin = std::chrono::steady_clock::now();
      firstPrefix = store.Filter(text, matches);
      const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - begin;
      if (first < 0) first = seconds.count();
    });
    std::printf("filter \"%s\": %zu matches (first prefix at %d) in %.2f ms first, %.2f ms at best (of %d)", text,
                matches.size(), firstPrefix, first * 1e3, best * 1e3, repeat);
    if (haveFzf) {
      const double fzf = FzfSeconds(list, text);
      std::printf("; fzf --filter %.0f ms, %.0f times ours", fzf * 1e3, best > 0 ? fzf / best : 0.0);
    }
    std::printf("\n");
  }
  if (!haveFzf) std::printf("fzf not run (not installed, or no list file): its comparison skipped\n");
  if (listFile >= 0) std::filesystem::remove(list);

  const TempConfigHome home;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  host::Ide ide(vantor::kDialect);
  const auto finder = vantor::NewFinder<vantor::TFrmUnitFinder>(nullptr);
  while (finder->Searching()) QCoreApplication::processEvents();
  for (const Input& input : inputs) finder->AddFile(input.fileName, folders[static_cast<std::size_t>(input.folder)]);
  finder->FilesAdded();
  finder->Show();
  QCoreApplication::processEvents();
  for (const char* typed : {"utils", "sys", "e"}) {
    finder->edUnitName->SetText("");
    std::printf("typing \"%s\" into the Find Unit dialog over %d names:", typed, finder->FoundCount());
    for (std::size_t length = 1; typed[length - 1] != '\0'; ++length) {
      std::uint16_t key = 'A';
      const auto begin = std::chrono::steady_clock::now();
      finder->edUnitNameKeyDown(finder->edUnitName, key, 0);
      const std::string text = finder->edUnitName->Text();
      finder->edUnitName->SetText(text.substr(0, static_cast<std::size_t>(finder->edUnitName->SelStart())) +
                                  typed[length - 1]);
      const auto ready = std::chrono::steady_clock::now();
      QCoreApplication::processEvents();
      const auto painted = std::chrono::steady_clock::now();
      std::printf(" %.2f ms (+%.2f ms paint, %d rows)",
                  std::chrono::duration<double, std::milli>(ready - begin).count(),
                  std::chrono::duration<double, std::milli>(painted - ready).count(), finder->lbUnits->Count());
    }
    std::printf("\n");
  }
  return store.Count() == static_cast<int>(count) ? 0 : 1;
}
