/*
 * Checks the fast folder scan and the breadth-first descent against slow, plain versions built on
 * FindFirst and realpath, on real folders made under a temporary root. The entry-making class
 * fills a folder; the same folder then goes through both versions, whose results hold the names in
 * the order found and whether a stop ended the scan, so that one comparison covers both. The
 * descent tests compare the order of the folders visited in the same manner. Folder paths end with
 * '/' wherever a name or mask is appended, as it is joined on without a separator.
 */
#include "unitsearch/DirectoryScan.h"

#include "ChildProcess.h"
#include "TempFolder.h"

#include "rtl/FileSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <grp.h>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace vantor {
namespace {

using Names = std::vector<std::string>;

// Every attribute the unit search asks FindFirst for, the volume label's bit included.
constexpr int kSearchAttributes =
    rtl::faReadOnly | rtl::faHidden | rtl::faSysFile | rtl::faDirectory | rtl::faArchive | 0x08;

// Takes a copy, so the caller's list keeps its order for later checks of that order. Needed
// wherever the order comes from the directory, which promises none.
Names Sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Entries of every kind a folder can hold, made under a root that ends with '/'.
class Entries {
public:
  // Does not make the root. Unless it is there already, the caller makes it first, with mkdir or
  // with Folder("").
  explicit Entries(std::string root) : FRoot(std::move(root)) {}
  const std::string& Root() const { return FRoot; }

  // Throws when the entry cannot be made, as its siblings do, so that a failed set-up is not taken
  // for a folder in which both scans rightly find nothing.
  void File(const std::string& name) const {
    std::FILE* file = std::fopen((FRoot + name).c_str(), "w");
    // The result of fclose counts too: the text is buffered, and a failed write may show only when
    // it is flushed there.
    if (file == nullptr || std::fputs("unit;\n", file) < 0 || std::fclose(file) != 0)
      throw std::runtime_error("cannot write " + name);
  }
  // Makes one level only, so a parent has to be made before what it holds. An empty name makes the
  // root itself.
  void Folder(const std::string& name) const { Check(::mkdir((FRoot + name).c_str(), 0755), "mkdir", name); }
  // The target is stored as given and not looked up, so a link may lead nowhere. A relative target
  // counts from the folder that holds the link, not from the root: "../target" in root/l1 leads to
  // the target folder beside root.
  void Link(const std::string& target, const std::string& name) const {
    Check(::symlink(target.c_str(), (FRoot + name).c_str()), "symlink", name);
  }
  void Fifo(const std::string& name) const { Check(::mkfifo((FRoot + name).c_str(), 0644), "mkfifo", name); }
  // Binding a Unix socket to a path is what makes the entry in the folder; nothing ever listens on
  // it.
  void Socket(const std::string& name) const {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = FRoot + name;
    // A path that just fills sun_path is refused as well, since one byte must stay for the final
    // NUL. The copy below writes none and relies on the address having been zeroed.
    if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + path);
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Without a descriptor bind is not tried, and the -1 lets Check report the failure.
    const int bound = fd < 0 ? -1 : ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // Closing comes before the check, so the descriptor is released even when bind failed. The
    // entry outlives it: a bound path stays in the folder until it is unlinked.
    if (fd >= 0) ::close(fd);
    Check(bound, "bind", name);
  }

private:
  // For calls that return 0 on success; any other result becomes an exception that names the call
  // and the entry.
  static void Check(int result, const char* what, const std::string& name) {
    if (result != 0) throw std::runtime_error(std::string(what) + " failed for " + name);
  }

  std::string FRoot;
};

// Equality compares the names position by position as well as the flag, so two scans agree only if
// they list the same names in the same order and ended the same way.
struct ScanResult {
  Names names;
  bool stopped = false;
  bool operator==(const ScanResult&) const = default;
};

// Lets gtest print a result when a comparison fails, for example: stopped: "a.inc" "b.pas". The
// quotes make blanks in a name visible.
std::ostream& operator<<(std::ostream& out, const ScanResult& result) {
  out << (result.stopped ? "stopped:" : "whole:");
  for (const std::string& name : result.names) out << " \"" << name << '"';
  return out;
}

// The obvious path: one FindFirst listing per extension, ended after the stopAfter-th match.
ScanResult SlowScan(const std::string& folder, const Names& extensions, std::size_t stopAfter = SIZE_MAX) {
  ScanResult result;
  for (const std::string& extension : extensions) {
    rtl::TSearchRec searchRec;
    for (int found = rtl::FindFirst(folder + "*" + extension, kSearchAttributes, searchRec); found == 0;
         found = rtl::FindNext(searchRec)) {
      result.names.push_back(searchRec.Name);
      // Tested after the name is added, so the match that reaches the limit is part of the result.
      // A limit equal to the number of matches still counts as stopped, though nothing was left to
      // find.
      if (result.names.size() >= stopAfter) {
        result.stopped = true;
        // Leaves both loops: the extensions that remain are not listed at all.
        return result;
      }
    }
  }
  return result;
}

// Takes the scanner from the caller, so that a test can use one for many folders and notice
// anything carried over from an earlier scan.
ScanResult FastScan(TFolderScanner& scanner, const std::string& folder, const Names& extensions,
                    std::size_t stopAfter = SIZE_MAX) {
  ScanResult result;
  // The stop reads the list that the match callback fills, so it turns true as soon as the
  // stopAfter-th name is in. With the default limit it stays false and the scan runs to its end.
  result.stopped = scanner.Scan(
      folder, extensions, [&] { return result.names.size() >= stopAfter; },
      [&](const std::string& name) { result.names.push_back(name); });
  return result;
}

// Each case is checked twice: against SlowScan, order included, and against names written out by
// hand, which would also show a mistake that both scans share.
TEST(FolderScan, FindsWhatFindFirstListsForEachExtension) {
  using Make = void (*)(const Entries&);
  const struct {
    const char* name;
    Make make;
    Names extensions;
    std::vector<Names> expected; // per extension, in any order
  } cases[] = {
      {"extensions match in any letter case",
       [](const Entries& e) {
         // "g.pass" and "h.pas.bak" hold an extension without ending in it, and "pas" lacks the
         // dot, so none of them may be found.
         for (const char* name : {"a.pas", "B.PAS", "c.Pas", "d.pP", "e.INC", "f.txt", "g.pass", "pas", "h.pas.bak",
                                  "\xC3\x89.PAS"})
           e.File(name);
       },
       {".inc", ".pas", ".pp"},
       {{"e.INC"}, {"a.pas", "B.PAS", "c.Pas", "\xC3\x89.PAS"}, {"d.pP"}}},
      {"a folder whose name matches is found, and not what it holds",
       [](const Entries& e) {
         // The folder's own name matches, and inner.pas would match too if the scan went down into
         // it.
         e.Folder("x.pas");
         e.File("x.pas/inner.pas");
         e.File("y.pp");
       },
       {".pas", ".pp"},
       {{"x.pas"}, {"y.pp"}}},
      {"hidden names are found",
       [](const Entries& e) {
         // ".pas" is nothing but the extension: the "*" in front may stand for no characters at
         // all.
         e.File(".hidden.pas");
         e.File(".pas");
         e.Folder(".git");
       },
       {".pas"},
       {{".hidden.pas", ".pas"}}},
      {"links are found, those that lead nowhere too",
       [](const Entries& e) {
         // The names of the links decide, not their targets: a.txt and sub do not match, while the
         // links to them do.
         e.File("a.txt");
         e.Folder("sub");
         e.Link("a.txt", "link.pas");
         e.Link("missing.pas", "dangling.pas");
         e.Link("sub", "folder.pas");
       },
       {".pas"},
       {{"link.pas", "dangling.pas", "folder.pas"}}},
      {"FIFOs and sockets are found",
       [](const Entries& e) {
         e.Fifo("fifo.pas");
         e.Socket("socket.pas");
       },
       {".pas"},
       {{"fifo.pas", "socket.pas"}}},
      {"a name that ends with two of the extensions is found for each",
       [](const Entries& e) {
         // x.tar.gz is expected in both groups, three names in all from two files, so a scan that
         // reported each entry once would fail here.
         e.File("x.tar.gz");
         e.File("y.gz");
       },
       {".gz", ".tar.gz"},
       {{"x.tar.gz", "y.gz"}, {"x.tar.gz"}}},
      {"mask characters in an extension work as FindFirst's, \"*.*\" taking every name",
       [](const Entries& e) {
         // ".*" becomes the mask "*.*", which takes even "c", a name without a dot. In "*.p?" the
         // "?" stands for one character, so a.pp matches and b.pas does not.
         e.File("a.pp");
         e.File("b.pas");
         e.File("c");
       },
       {".*", ".p?"},
       {{"a.pp", "b.pas", "c"}, {"a.pp"}}},
      {"an empty folder, or no extensions, give nothing",
       [](const Entries&) {},
       {".pas"},
       {{}}},
  };
  TempFolder temp;
  TFolderScanner scanner;
  int n = 0;
  for (const auto& c : cases) {
    // A numbered folder for each case keeps the entries of one case out of the next.
    const Entries entries(temp.Path() + "/" + std::to_string(n++) + "/");
    ASSERT_EQ(::mkdir(entries.Root().c_str(), 0755), 0);
    c.make(entries);
    const ScanResult fast = FastScan(scanner, entries.Root(), c.extensions);
    EXPECT_EQ(fast, SlowScan(entries.Root(), c.extensions)) << c.name;
    EXPECT_FALSE(fast.stopped);
    // Extension by extension: the first group's names first, and so on.
    ASSERT_EQ(c.expected.size(), c.extensions.size()) << c.name;
    // Marks where the current extension's names begin. With groups of 1, 4 and 1 names, as in the
    // first case, the slices are 0 to 1, 1 to 5 and 5 to 6.
    std::size_t start = 0;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      // Cut off at the number of names found: when the scan gives too few, the slice comes out
      // short and the comparison fails, instead of the iterators running past the end.
      const std::size_t end = std::min(fast.names.size(), start + c.expected[i].size());
      // Sorted on both sides, because the order within one extension is the directory's.
      EXPECT_EQ(Sorted(Names(fast.names.begin() + start, fast.names.begin() + end)), Sorted(c.expected[i]))
          << c.name << ", extension " << c.extensions[i];
      start = end;
    }
    // The loop looks only at as many names as are expected, so surplus ones at the end would go
    // unnoticed without this.
    EXPECT_EQ(fast.names.size(), start) << c.name << ": more names than expected";
    // Without extensions even a filled folder gives nothing, and the scan does not count as
    // stopped.
    EXPECT_EQ(FastScan(scanner, entries.Root(), {}), ScanResult{}) << c.name;
  }
}

// A missing folder, a file given as a folder, and a path that leads through a file all end in an
// empty, unstopped result and not in an exception.
TEST(FolderScan, AFolderThatIsNotThereOrIsNoFolderGivesNothing) {
  TempFolder temp;
  const std::string file = temp.Write("Unit1.pas", "unit Unit1;\n");
  TFolderScanner scanner;
  for (const std::string& folder : {temp.Path() + "/missing/", file + "/", temp.Path() + "/Unit1.pas/x/"}) {
    EXPECT_EQ(FastScan(scanner, folder, {".pas"}), ScanResult{}) << folder;
  }
}

TEST(FolderScan, StopsRightAfterTheMatchAtWhichTheStopIsAsked) {
  TempFolder temp;
  const Entries entries(temp.Path() + "/");
  for (const char* name : {"a.inc", "b.inc", "a.pas", "b.pas", "c.pas", "d.pas", "a.pp", "b.pp", "readme.txt"})
    entries.File(name);
  const Names extensions = {".inc", ".pas", ".pp"};
  TFolderScanner scanner;
  const ScanResult whole = FastScan(scanner, entries.Root(), extensions);
  // Nine files, of which readme.txt does not match.
  ASSERT_EQ(whole.names.size(), 8u);
  // Runs one past the number of matches: at 8 the stop comes with the very last match and is still
  // reported, at 9 it never comes and the scan ends as whole.
  for (std::size_t stopAfter = 1; stopAfter <= whole.names.size() + 1; ++stopAfter) {
    int asked = 0;
    ScanResult result;
    result.stopped = scanner.Scan(
        entries.Root(), extensions,
        [&] {
          ++asked;
          return result.names.size() >= stopAfter;
        },
        [&](const std::string& name) { result.names.push_back(name); });
    const std::size_t expected = std::min(stopAfter, whole.names.size());
    EXPECT_EQ(result.names, Names(whole.names.begin(), whole.names.begin() + expected)) << stopAfter;
    EXPECT_EQ(result.stopped, stopAfter <= whole.names.size()) << stopAfter;
    // With stopAfter 3 the answers are no, no, yes: three questions. With 9 there are eight, one
    // for each match. The exact count holds because the folder is small; in a large one the stop
    // is also asked between names.
    EXPECT_EQ(asked, static_cast<int>(expected)) << "the stop is asked once after each match";
    EXPECT_EQ(result, SlowScan(entries.Root(), extensions, stopAfter)) << stopAfter;
  }
}

// A pass that matches nothing can take long (a mask that tries every position of each long
// name, or many extensions), and a stop asked for meanwhile must not wait for its end: the
// stop is asked between the names as well, and ends the scan there.
TEST(FolderScan, AStopIsAskedWithinPassesThatMatchNothing) {
  TempFolder temp;
  const Entries entries(temp.Path() + "/");
  // The long runs of 'a' make the mask case below costly: its 100 letters fit at many positions of
  // each name, and only the 'b' after them, which no name holds, rules each position out.
  for (int i = 0; i < 300; ++i) entries.File(std::string(200, 'a') + std::to_string(i) + ".txt");
  Names many;
  for (int i = 0; i < 1000; ++i) many.push_back(".e" + std::to_string(i));
  const struct {
    const char* name;
    Names extensions;
  } cases[] = {
      {"a plain extension", {".pas"}},
      {"a mask that matches late or never", {"*" + std::string(100, 'a') + "b"}},
      {"many extensions", many},
  };
  TFolderScanner scanner;
  for (const auto& c : cases) {
    int asked = 0;
    Names found;
    // Answers yes at the first question. As nothing matches, that question can only come from
    // between the names, and after the yes there must be no second one.
    const bool stopped = scanner.Scan(
        entries.Root(), c.extensions,
        [&] {
          ++asked;
          return true;
        },
        [&](const std::string& name) { found.push_back(name); });
    EXPECT_TRUE(stopped) << c.name;
    EXPECT_EQ(asked, 1) << c.name;
    EXPECT_TRUE(found.empty()) << c.name;
    asked = 0;
    // The comma expression counts the question and then answers no, so the scan has to reach its
    // end.
    EXPECT_FALSE(scanner.Scan(entries.Root(), c.extensions, [&] { return ++asked, false; }, [](const std::string&) {}))
        << c.name;
    // Only a lower bound, so that how often the scan asks can change without breaking the test.
    EXPECT_GT(asked, 1) << c.name << ": asked along the way, and the scan went on";
  }
}

TEST(FolderScan, EntriesThatGoDuringTheScanCostNothingThatStays) {
  TempFolder temp;
  const Entries entries(temp.Path() + "/");
  for (const char* name : {"a.inc", "b.pas", "c.pas", "d.pp", "e.pp"}) entries.File(name);
  const Names extensions = {".inc", ".pas", ".pp"};
  const Names gone = {"c.pas", "d.pp"};
  TFolderScanner scanner;
  Names names;
  // The files go while the first match is being reported. As ".inc" is the first extension, the
  // ".pas" and ".pp" passes, to which the removed files belong, are still to come.
  const bool stopped = scanner.Scan(
      entries.Root(), extensions, [] { return false; },
      [&](const std::string& name) {
        names.push_back(name);
        if (name == "a.inc") {
          for (const std::string& g : gone) ASSERT_EQ(::unlink((entries.Root() + g).c_str()), 0);
        }
      });
  EXPECT_FALSE(stopped);
  Names staying;
  // Whether a removed file is still reported depends on when the scan read its name, so these
  // names are set aside and only those of the files that stay are compared.
  for (const std::string& name : names) {
    if (std::find(gone.begin(), gone.end(), name) == gone.end()) staying.push_back(name);
  }
  // One staying file for each extension, so the order is certain whatever order the directory
  // gives.
  EXPECT_EQ(staying, Names({"a.inc", "b.pas", "e.pp"}));
  // Missing or listed once are both right; listed twice is not.
  for (const std::string& g : gone) EXPECT_LE(std::count(names.begin(), names.end(), g), 1) << g;
  // The scanner is the one used before the files went, so names kept from that scan would show
  // here.
  EXPECT_EQ(FastScan(scanner, entries.Root(), extensions), SlowScan(entries.Root(), extensions))
      << "the next scan sees the folder as it is now";
}

// Gives "" when Scan and FindFirst agree that none of the folders gives a name, and Scan
// tells that it could not read them (EACCES), else what differs.
std::string UnreadableFoldersGiveNothing(const std::vector<std::string>& folders, const std::string& missing) {
  // The outcome is a string and not a gtest expectation, because this also runs in a child
  // process, which can hand back only an exit code and what it prints.
  TFolderScanner scanner;
  for (const std::string& folder : folders) {
    const ScanResult fast = FastScan(scanner, folder, {".pas"});
    const ScanResult slow = SlowScan(folder, {".pas"});
    if (!fast.names.empty() || !slow.names.empty())
      return folder + ": " + std::to_string(fast.names.size()) + " names, FindFirst " +
             std::to_string(slow.names.size());
    if (scanner.ReadError() != EACCES) return folder + ": read error " + std::to_string(scanner.ReadError());
  }
  // Only the read error matters here. It must be this scan's own ENOENT and not the EACCES that
  // the closed folders left behind.
  FastScan(scanner, missing, {".pas"});
  if (scanner.ReadError() != ENOENT) return "a missing folder: read error " + std::to_string(scanner.ReadError());
  return "";
}

// A folder that may not be read, or may be read but not searched (so that FindFirst can look
// none of its entries up), gives nothing. Root reads every folder, so as root the scan runs
// as the user nobody (65534).
TEST(FolderScan, AFolderTheUserMayNotReadOrSearchGivesNothing) {
  TempFolder temp;
  // Lets another user pass through the temporary folder; otherwise the folders below would be out
  // of reach whatever their own mode.
  ASSERT_EQ(::chmod(temp.Path().c_str(), 0755), 0);
  std::vector<std::string> closed;
  // No rights at all, read without search, search without read, and write and search without read.
  for (const mode_t mode : {0000, 0444, 0111, 0333}) {
    char name[16];
    std::snprintf(name, sizeof name, "mode%03o/", static_cast<unsigned>(mode));
    const Entries entries(temp.Path() + "/" + name);
    // The folder is made and filled while still open and closed last, as a user without root's
    // rights could not make the file in it afterwards.
    entries.Folder("");
    entries.File("Unit1.pas");
    ASSERT_EQ(::chmod(entries.Root().c_str(), mode), 0);
    closed.push_back(entries.Root());
  }
  // Opened again at the end, so that the temporary folder can go when the test ran as a user.
  struct Reopen {
    // Refers to the list, which is declared earlier and so outlives this object. The temporary
    // folder is declared earlier as well, so it is removed only after the modes are back.
    const std::vector<std::string>& folders;
    ~Reopen() {
      for (const std::string& folder : folders) ::chmod(folder.c_str(), 0755);
    }
  } reopen{closed};
  // The counter-check for the run as another user: if this folder gave nothing either, the empty
  // results of the closed ones would prove nothing.
  const Entries open(temp.Path() + "/open/");
  open.Folder("");
  open.File("Unit1.pas");
  if (::geteuid() != 0) {
    EXPECT_EQ(UnreadableFoldersGiveNothing(closed, temp.Path() + "/gone/"), "");
  } else {
    // Giving up root cannot be undone, so it happens in a child and the tests that follow keep
    // their rights.
    const std::string ended = RunInChild([&] {
      // The user id goes last: once it is changed, the process may no longer change its groups.
      // The supplementary groups are dropped so that none of them opens a folder.
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) return 3;
      const std::string differs = UnreadableFoldersGiveNothing(closed, temp.Path() + "/gone/");
      if (!differs.empty()) {
        std::fprintf(stderr, "%s\n", differs.c_str());
        return 1;
      }
      TFolderScanner scanner;
      return FastScan(scanner, open.Root(), {".pas"}).names == Names{"Unit1.pas"} && scanner.ReadError() == 0 ? 0 : 2;
    });
    EXPECT_EQ(ended, "exit 0") << "exit 1: a closed folder gave names, exit 2: the open one did not, "
                                  "exit 3: no other user";
  }
}

// Random folders of random entries against one FindFirst listing per extension: the same
// names in the same order, and the same prefix wherever the stop comes.
TEST(FolderScan, AgreesWithAListingPerExtensionOnRandomFolders) {
  // The dot stands in the list twice, which makes it twice as likely as any other piece and names
  // with an extension more common.
  const Names pieces = {"a", "B", "x", ".", ".", "pas", "PAS", "pP", "inc", "Inc", "p", "gz", "tar", "\xC3\xA9", "~"};
  const Names pool = {".pas", ".pp", ".inc", ".p", ".gz", ".tar.gz", "pas", "", ".*", ".p?", "\xC3\xA9"};
  // A fixed seed gives the same folders and extensions in each run, so a failure can be repeated.
  std::mt19937 random(20240917);
  TempFolder temp;
  TFolderScanner scanner; // one for every folder, as a search keeps it
  std::size_t matches = 0, stops = 0;
  for (int round = 0; round < 300; ++round) {
    const Entries entries(temp.Path() + "/r" + std::to_string(round) + "/");
    entries.Folder("");
    // Made before the random entries, as some of them are links to it.
    entries.File("file.txt");
    // Every third round may have up to 59 entries, the others up to 11.
    const int count = round % 3 == 0 ? static_cast<int>(random() % 60) : static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) {
      std::string name;
      for (int k = 1 + random() % 4; k > 0; --k) name += pieces[random() % pieces.size()];
      struct stat info {};
      // Skips the two names that each folder has already and names drawn before, for which mkdir,
      // symlink and mkfifo would fail. lstat does not follow links, so a dangling link counts as
      // taken; stat would report it as missing.
      if (name == "." || name == ".." || ::lstat((entries.Root() + name).c_str(), &info) == 0) continue;
      // Files take the three numbers left over, so about three entries in eight are plain files.
      switch (random() % 8) {
      case 0: entries.Folder(name); break;
      case 1: entries.Link("a.txt", name); break; // dangling unless a.txt is made later
      // A link to the folder that holds it: it must be listed like any other name and not
      // followed.
      case 2: entries.Link(".", name); break;
      case 3: entries.Link("file.txt", name); break;
      case 4: entries.Fifo(name); break;
      default: entries.File(name); break;
      }
    }
    Names extensions;
    for (const std::string& extension : pool) {
      if (random() % 4 == 0) extensions.push_back(extension);
    }
    // Puts the picked extensions in ascending order, as they stand in the fixed cases of the first
    // scan test. The order matters to the result, since the names come group by group.
    std::sort(extensions.begin(), extensions.end());

    const ScanResult slow = SlowScan(entries.Root(), extensions);
    ASSERT_EQ(FastScan(scanner, entries.Root(), extensions), slow) << entries.Root();
    matches += slow.names.size();
    if (!slow.names.empty()) {
      // Between 1 and the number of matches, so the stop is certain to be reached, which the next
      // assertion relies on.
      const std::size_t stopAfter = 1 + random() % slow.names.size();
      const ScanResult stopped = SlowScan(entries.Root(), extensions, stopAfter);
      ASSERT_TRUE(stopped.stopped);
      ASSERT_EQ(FastScan(scanner, entries.Root(), extensions, stopAfter), stopped)
          << entries.Root() << " stopped after " << stopAfter;
      ++stops;
    }
  }
  // Two empty results agree as well, so the test also demands that enough rounds had something to
  // find and to stop at.
  EXPECT_GT(matches, 1000u) << "the random folders hardly ever match; they prove little";
  EXPECT_GT(stops, 100u);
}

// The descent as the search runs it: the roots entered and queued, then breadth first.
Names Descend(const Names& roots) {
  TVisitedFolders visited;
  std::deque<std::string> queue;
  for (const std::string& root : roots) {
    // A root that leads to a folder already entered is left out, so it is not read a second time.
    if (visited.Enter(root)) queue.push_back(root);
  }
  Names order;
  while (!queue.empty()) {
    // The folder leaves the queue before its sub-folders are appended to that same queue. Its name
    // lives on in the list, which does not change during the call below.
    order.push_back(std::move(queue.front()));
    queue.pop_front();
    AppendSubFolders(order.back(), visited, queue);
  }
  // Each folder entered must have been queued and then read: an entry without a visit, or a visit
  // without an entry, makes the two counts differ.
  EXPECT_EQ(visited.Count(), order.size()) << "one entry per folder read";
  return order;
}

// A folder of many sub-folders looks each up; a stop asked for meanwhile ends the appending
// part way, with what was queued until then.
TEST(FolderDescent, AStopIsAskedAmongManySubFolders) {
  TempFolder temp;
  const Entries entries(temp.Path() + "/");
  for (int i = 0; i < 300; ++i) entries.Folder("sub" + std::to_string(i));
  {
    // Visited folders and queue of its own for the stopped run. Shared with the full run below,
    // the folders already entered would be passed over there and its count would fall short of
    // 300.
    TVisitedFolders visited;
    std::deque<std::string> queue;
    int asked = 0;
    // Yes to the first question, which comes after some sub-folders have been queued and before
    // all 300 have.
    EXPECT_TRUE(AppendSubFolders(entries.Root(), visited, queue, [&] { return ++asked, true; }));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(queue.empty());
    EXPECT_LT(queue.size(), 300u);
    // Every folder entered before the stop is also in the queue; one that was entered but not
    // queued would never be read. The parent was not entered here, so it does not count.
    EXPECT_EQ(visited.Count(), queue.size());
  }
  TVisitedFolders visited;
  std::deque<std::string> queue;
  int asked = 0;
  EXPECT_FALSE(AppendSubFolders(entries.Root(), visited, queue, [&] { return ++asked, false; }));
  EXPECT_GT(asked, 1);
  EXPECT_EQ(queue.size(), 300u);
}

// The obvious descent: FindFirst for the folders, their real paths for having been there.
Names SlowDescend(const Names& roots) {
  // Real paths without links, so that two ways to one folder compare equal.
  std::vector<std::string> seen;
  std::deque<std::string> queue;
  const auto enter = [&](const std::string& folder) {
    char real[PATH_MAX];
    // Fails for a missing folder or a dangling link, which is then not entered and leaves no trace
    // in the list.
    if (::realpath(folder.c_str(), real) == nullptr) return false;
    if (std::find(seen.begin(), seen.end(), real) != seen.end()) return false;
    seen.push_back(real);
    return true;
  };
  for (const std::string& root : roots) {
    if (enter(root)) queue.push_back(root);
  }
  Names order;
  while (!queue.empty()) {
    const std::string folder = queue.front();
    queue.pop_front();
    order.push_back(folder);
    rtl::TSearchRec searchRec;
    // Hidden entries are not asked for, which keeps folders such as ".git" out of the descent
    // below the roots.
    for (int found = rtl::FindFirst(folder + "*.*", rtl::faDirectory, searchRec); found == 0;
         found = rtl::FindNext(searchRec)) {
      const std::string sub = folder + searchRec.Name + "/";
      // The attribute is tested first, so only folders, or links that count as such, are looked up
      // and remembered.
      if ((searchRec.Attr & rtl::faDirectory) != 0 && enter(sub)) queue.push_back(sub);
    }
  }
  return order;
}

// Counts the slashes. As each folder in the descent ends with one, r + "a/" is one deeper than r.
std::size_t Depth(const std::string& folder) { return std::count(folder.begin(), folder.end(), '/'); }

TEST(FolderDescent, GoesBreadthFirstThroughFoldersAndLinksToThem) {
  TempFolder temp;
  const Entries e(temp.Path() + "/");
  // Parents stand before their sub-folders, since each call makes a single level.
  for (const char* folder : {"a", "a/a1", "a/a2", "a/a2/deep", "b", "b/b1", "b/b1/leaf", ".hidden", ".hidden/in"})
    e.Folder(folder);
  e.File("c.pas");
  e.File("a/a1/x.pas");
  e.Fifo("fifo");
  e.Link("missing", "dangling");
  e.Link("c.pas", "filelink");
  // Found one level above b1's own place, so its first visit is through the link.
  e.Link("b/b1", "zlink");
  const std::string r = e.Root();
  const Names order = Descend({r});
  // b/b1/ is missing on purpose: zlink leads to the same folder and is met while the root is read,
  // before b is, so leaf also appears under zlink/. Sorted, as the order among siblings is the
  // directory's.
  EXPECT_EQ(Sorted(order), Sorted({r, r + "a/", r + "b/", r + "zlink/", r + "a/a1/", r + "a/a2/", r + "zlink/leaf/",
                                   r + "a/a2/deep/"}));
  // Compares depths alone: siblings may come in any order, but no folder may follow a deeper one.
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end(),
                             [](const std::string& x, const std::string& y) { return Depth(x) < Depth(y); }))
      << "breadth first";
  // Here the exact order counts, siblings included.
  EXPECT_EQ(order, SlowDescend({r}));
}

TEST(FolderDescent, ALinkCycleEndsAndEachFolderIsReadOnce) {
  TempFolder temp;
  const Entries e(temp.Path() + "/");
  e.Folder("a");
  e.Folder("a/b");
  // Counted from a/b, this leads up two levels and down into a again, which closes the cycle.
  e.Link("../../a", "a/b/up");
  e.Link(".", "a/self");
  e.Link(temp.Path() + "/a", "a/b/absolute");
  const std::string r = e.Root();
  EXPECT_EQ(Descend({r}), Names({r, r + "a/", r + "a/b/"}));
  // Started inside the cycle, the link is the way up, once.
  const Names inside = Descend({r + "a/b/"});
  // From b the way goes up to a through one of the two links; the other is refused. In a, both b
  // and the link to itself lead to folders already entered, so the descent ends.
  ASSERT_EQ(inside.size(), 2u);
  EXPECT_EQ(inside[0], r + "a/b/");
  // Which link wins depends on the order in which the directory lists them.
  EXPECT_TRUE(inside[1] == r + "a/b/up/" || inside[1] == r + "a/b/absolute/") << inside[1];
}

TEST(FolderDescent, TwoLinksToOneFolderGiveOneVisit) {
  TempFolder temp;
  const Entries e(temp.Path() + "/");
  e.Folder("target");
  e.Folder("target/t");
  e.Folder("root");
  e.Link("../target", "root/l1");
  e.Link(temp.Path() + "/target", "root/l2");
  const std::string r = e.Root() + "root/";
  const Names order = Descend({r});
  ASSERT_EQ(order.size(), 3u) << "the root, one of the links, and what the target holds";
  // Either link may come first; the other then leads to a folder already entered.
  EXPECT_TRUE(order[1] == r + "l1/" || order[1] == r + "l2/") << order[1];
  // What the target holds keeps the path by which the target was reached, not its real one.
  EXPECT_EQ(order[2], order[1] + "t/");
  EXPECT_EQ(order, SlowDescend({r}));
  // A folder that is a root, and that another root reaches through links, is read once.
  EXPECT_EQ(Descend({r, e.Root() + "target/"}), Names({r, e.Root() + "target/", e.Root() + "target/t/"}));
}

TEST(FolderDescent, PassesOverHiddenFoldersBelowTheRoots) {
  TempFolder temp;
  const Entries e(temp.Path() + "/");
  for (const char* folder : {".git", ".git/objects", "src", "src/.svn"}) e.Folder(folder);
  // Passed over for its own hidden name, although the folder it leads to is not hidden; src is
  // still reached by its own name.
  e.Link("src", ".config");
  const std::string r = e.Root();
  EXPECT_EQ(Descend({r}), Names({r, r + "src/"}));
  EXPECT_EQ(Descend({r + ".git/"}), Names({r + ".git/", r + ".git/objects/"})) << "a hidden root is the caller's";
}

TEST(VisitedFolders, EntersEachFolderOnceWhateverThePath) {
  TempFolder temp;
  const Entries e(temp.Path() + "/");
  e.Folder("src");
  e.File("Unit1.pas");
  e.Link("src", "srclink");
  e.Link("missing", "dangling");
  const std::string r = e.Root();
  TVisitedFolders visited;
  // The steps share one set of visited folders, so their order matters: r + "src/.." is refused
  // only because r, the same folder, was entered two steps before.
  const struct {
    std::string folder;
    bool entered;
  } steps[] = {
      {r + "src/", true},     {r + "src/", false},   {r + "./src/", false},     {r + "srclink/", false},
      {r + "src", false},     {r, true},             {r + "src/..", false},     {r + "Unit1.pas", false},
      {r + "dangling/", false}, {r + "missing/", false},
  };
  for (const auto& step : steps) EXPECT_EQ(visited.Enter(step.folder), step.entered) << step.folder;
  // Only src and the root: neither the repeated paths nor the failed ones may add to the count.
  EXPECT_EQ(visited.Count(), 2u);
  // Both paths were refused above while this folder did not exist. A refusal of that kind must not
  // be remembered, or the folder could not be entered now.
  e.Folder("missing");
  EXPECT_TRUE(visited.Enter(r + "missing/")) << "a folder that was not there is entered once it is";
  EXPECT_FALSE(visited.Enter(r + "dangling/")) << "the link leads to it now";
}

} // namespace
} // namespace vantor
