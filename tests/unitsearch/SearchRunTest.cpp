/*
 * Runs real searches over folder trees built in a temporary directory and checks what reaches the
 * sink, in what order, and how a run ends. A test fills a TSearchPlan, hands it to RunSearch with
 * a sink and a stop question, and compares the calls that the sink noted or the names that a
 * TFoundFiles kept. The recording sink drops nothing, so it shows order and repeats, while
 * TFoundFiles shows which file of a name wins. Later tests put the same run on its own thread or
 * give it several reading threads, where the one-thread result, or an unstopped run, is the
 * measure. The last one repeats a threaded walk in child processes with little address space.
 */
#include "unitsearch/FolderReadAhead.h"
#include "unitsearch/FoundFiles.h"
#include "unitsearch/SearchRun.h"
#include "unitsearch/SearchThread.h"

#include "TempFolder.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vantor {
namespace {

namespace fs = std::filesystem;

// Every call a run makes, in order: "file NAME in FOLDER", "project FILE".
class TRecordingSink : public TSearchSink {
public:
  // Keeps repeats and arrival order, unlike TFoundFiles, so a file reported twice shows up as two
  // entries.
  void AddFile(const std::string& fileName, const std::string& folder) override {
    Calls.push_back(fileName + " in " + folder);
  }
  void FolderUnreadable(const std::string& folder, int) override { Calls.push_back("unreadable " + folder); }
  // The marker goes in before the base class acts, so a test can tell that the last step was
  // reached even if it adds nothing. When the base does list the project's file, it comes back
  // through AddFile above and is recorded right after the marker.
  void AddProjectFile(const TSearchPlan& plan) override {
    Calls.push_back("last step");
    TSearchSink::AddProjectFile(plan);
  }
  std::vector<std::string> Calls;
};

// GoogleTest builds a new fixture for each test, so no test sees the files of another.
class SearchRunTest : public ::testing::Test {
protected:
  // name under the root, with its folders; its folder, ending with '/'.
  std::string Touch(const std::string& name) const {
    // The parents are made first because an ofstream creates a file but no folders. The stream is
    // a temporary, closed at the end of its statement, so the file is complete on disk before a
    // run starts.
    const fs::path path = fs::path(root.Path()) / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "unit x;\n";
    // The trailing slash matters: plans take folders in this form, and the expected strings
    // compare against it byte for byte.
    return path.parent_path().string() + "/";
  }
  std::string Folder(const std::string& name) const {
    fs::create_directories(fs::path(root.Path()) / name);
    return root.Path() + "/" + name + "/";
  }

  const TempFolder root;
};

// The stop question of a run that is to go to its end: RunSearch stops once the answer is true.
const auto kNever = [] { return false; };

// Main.pas is expected twice, first as a module and again from its folder, since the recording
// sink does not merge names. Within lib, Beta.inc comes before Alpha.pas because the extensions
// are taken in plan order, .inc and then .pas. The notes.txt file matches neither and is left out.
TEST_F(SearchRunTest, ModulesThenTheFoldersExtensionByExtensionThenTheProjectsFile) {
  const std::string lib = Touch("lib/Alpha.pas");
  Touch("lib/Beta.inc");
  Touch("lib/notes.txt");
  const std::string app = Touch("app/Main.pas");
  TSearchPlan plan;
  plan.Folders = {lib, app, root.Path() + "/missing/"};
  plan.Extensions = {".inc", ".pas"};
  // Listed whether or not on disk; a module of another extension is not.
  plan.ModuleFiles = {app + "Main.pas", app + "Gone.inc", app + "Form.dfm"};
  // App.dpr is not created on disk, yet it is expected as the last call: the project's file is
  // listed from the plan, not found in a folder.
  plan.ProjectFile = app + "App.dpr";

  TRecordingSink sink;
  EXPECT_TRUE(RunSearch(plan, sink, kNever));
  const std::vector<std::string> expected = {"Main.pas in " + app, "Gone.inc in " + app, "Beta.inc in " + lib,
                                             "Alpha.pas in " + lib, "Main.pas in " + app, "last step",
                                             "App.dpr in " + app};
  EXPECT_EQ(sink.Calls, expected) << "a folder that does not exist is passed over in silence";

  plan.ListsProjectFile = false;
  // Without this the last entry could be one left from the first run.
  sink.Calls.clear();
  RunSearch(plan, sink, kNever);
  EXPECT_EQ(sink.Calls.back(), "last step") << "a plan that lists no project file";
}

TEST_F(SearchRunTest, TheFirstFileOfANameWinsAndNamesMayLoseTheirExtension) {
  const std::string first = Touch("first/Shared.pas");
  const std::string second = Touch("second/SHARED.pas");
  Touch("second/Shared.dcu");
  Touch("second/Other.pas");
  TSearchPlan plan;
  plan.Folders = {first, second};
  plan.Extensions = {".dcu", ".pas"};

  struct Row {
    bool keepExtension;
    std::vector<std::pair<std::string, std::string>> found;
  };
  const Row rows[] = {
      {true, {{"Other.pas", second + "Other.pas"}, {"Shared.dcu", second + "Shared.dcu"},
              {"Shared.pas", first + "Shared.pas"}}},
      {false, {{"Other", second + "Other.pas"}, {"Shared", first + "Shared.pas"}}},
  };
  for (const Row& row : rows) {
    plan.KeepExtension = row.keepExtension;
    TFoundFiles found;
    // The sink is told here whether names keep their extension, and it must be told before the run
    // adds files. The value is the plan's own, so that the two agree.
    found.Clear(plan.KeepExtension);
    RunSearch(plan, found, kNever);
    std::vector<std::pair<std::string, std::string>> listed;
    for (int i = 0; i < found.Count(); ++i) listed.emplace_back(found.Name(i), found.Path(i));
    EXPECT_EQ(listed, row.found) << "keep extension " << row.keepExtension;
  }
}

// The plan holds two modules, ten files and a project file, more than any row lets through, so a
// run that ignored the stop would show in the count of calls.
TEST_F(SearchRunTest, AStopEndsTheRunWhereItIsAskedAndSkipsTheLastStep) {
  const std::string lib = Folder("lib");
  for (int i = 0; i < 10; ++i) Touch("lib/U" + std::to_string(i) + ".pas");
  TSearchPlan plan;
  plan.Folders = {lib, lib};
  plan.Extensions = {".pas"};
  plan.ModuleFiles = {lib + "M1.pas", lib + "M2.pas"};
  plan.ProjectFile = lib + "App.dpr";

  struct Row {
    const char* name;
    int questionsAnswered; // the stop is asked for from the question after these
    std::size_t calls;
  };
  const Row rows[] = {
      {"before the modules: nothing is added", 0, 0},
      {"after a module: the first folder's first file, after which the stop is asked", 1, 2},
      {"after both modules and three files of the first folder", 5, 5},
  };
  for (const Row& row : rows) {
    int asked = 0;
    TRecordingSink sink;
    // The counter is raised after the comparison, so questionsAnswered is the number of false
    // answers: with 1, the first question compares 0 >= 1 and goes on, the second compares 1 >= 1
    // and stops. From then on the answer stays true.
    EXPECT_FALSE(RunSearch(plan, sink, [&] { return asked++ >= row.questionsAnswered; })) << row.name;
    EXPECT_EQ(sink.Calls.size(), row.calls) << row.name;
  }
}

// TFoundFiles lists by name, not by arrival, and the letters A to D follow the levels: top, then
// one and two, then deeper. H.dpr lies in a hidden folder and must be missing from both lists.
TEST_F(SearchRunTest, TheSubFoldersLevelByLevelEachOnceOnlyWhereThePlanDescends) {
  Touch("top/A.dpr");
  Touch("top/one/B.dpr");
  Touch("top/one/deeper/D.dpr");
  Touch("top/two/C.dpr");
  Touch("top/.hidden/H.dpr");
  fs::create_directory_symlink(root.Path() + "/top", root.Path() + "/top/two/back");
  TSearchPlan plan;
  plan.Folders = {Folder("top")};
  plan.Extensions = {".dpr"};

  for (const bool descend : {true, false}) {
    plan.SubFolders = descend;
    TFoundFiles found;
    found.Clear(true);
    RunSearch(plan, found, kNever);
    std::vector<std::string> paths;
    // Cutting off the root leaves paths that do not depend on where the temporary folder was made.
    for (int i = 0; i < found.Count(); ++i) paths.push_back(found.Path(i).substr(root.Path().size()));
    const std::vector<std::string> expected =
        descend ? std::vector<std::string>{"/top/A.dpr", "/top/one/B.dpr", "/top/two/C.dpr", "/top/one/deeper/D.dpr"}
                : std::vector<std::string>{"/top/A.dpr"};
    EXPECT_EQ(paths, expected) << "descend " << descend;
  }
}

TEST_F(SearchRunTest, AFolderTooDeepForAPathIsToldNotPassedOver) {
  // Thirty levels of 200-byte names: the lower ones lie beyond the longest path the system
  // opens, made here through descriptors of their parents.
  const std::string name(200, 'd');
  // Each level adds 201 bytes with its slash, so thirty levels make more than 6,000, while
  // PATH_MAX on Linux is 4,096. mkdirat and openat take only the short name relative to the
  // parent's descriptor, so the full path is never passed to the system.
  int fd = ::open(Folder("deep").c_str(), O_RDONLY | O_DIRECTORY);
  for (int level = 0; level < 30; ++level) {
    ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
    const int inner = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    // The parent is closed before the inner descriptor takes its place, so only one level stays
    // open from one round to the next.
    fd = inner;
    ASSERT_GE(fd, 0);
  }
  ::close(::openat(fd, "Bottom.pas", O_WRONLY | O_CREAT, 0644));
  ::close(fd);
  Touch("deep/Top.pas");
  for (const int threads : {1, 8}) {
    TSearchPlan plan;
    plan.Folders = {root.Path() + "/deep/**"};
    plan.Extensions = {".pas"};
    plan.Threads = threads;
    TRecordingSink sink;
    // A folder that cannot be opened does not make the run fail: it is expected to return true and
    // to report the folder through the sink, with one thread as with eight.
    EXPECT_TRUE(RunSearch(plan, sink, kNever));
    ASSERT_FALSE(sink.Calls.empty());
    EXPECT_EQ(sink.Calls.front(), "Top.pas in " + root.Path() + "/deep/");
    const auto told = std::find_if(sink.Calls.begin(), sink.Calls.end(),
                                   [](const std::string& call) { return call.rfind("unreadable ", 0) == 0; });
    // Checked with ASSERT because the next line reads through the iterator, which must not be the
    // end.
    ASSERT_NE(told, sink.Calls.end()) << threads << " threads: the files below it are missed without a word";
    EXPECT_GT(told->size(), std::size_t{PATH_MAX});
  }
}

// The failure must come out before any work is done, so the sink has to be empty afterwards,
// without even the last step's marker.
TEST_F(SearchRunTest, APlanThatCouldNotBeMadeRaisesItsFailure) {
  TSearchPlan plan;
  plan.Failure = "Invalid data type for 'FindExtensions'";
  TRecordingSink sink;
  try {
    RunSearch(plan, sink, kNever);
    FAIL() << "no exception";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), plan.Failure);
  }
  EXPECT_TRUE(sink.Calls.empty());
}

// The search on its own thread, as the dialogs run it: what it tells its owner.
class TWatchedSearch : public TSearchThread {
public:
  using TSearchThread::TSearchThread;
  // Atomic because it may be set on another thread than the one that reads it. Failure is a plain
  // string, so a test has to call WaitFor before it looks at it.
  std::atomic<bool> Completed{false};
  std::string Failure; // read once the thread has ended

protected:
  // Reports a run that went to its end. A run cut short by Stop must leave Completed false, as
  // must one whose plan failed.
  void SearchCompleted() override { Completed = true; }
  void SearchFailed(const std::string& message) override { Failure = message; }
};

TEST_F(SearchRunTest, AThreadTellsItsRunsEndOrItsFailure) {
  const std::string lib = Touch("lib/Alpha.pas");
  TSearchPlan plan;
  plan.Folders = {lib};
  plan.Extensions = {".pas"};
  TFoundFiles found;
  found.Clear(true);
  {
    // The search works on found while the test holds it too, so found is not read until WaitFor
    // has returned.
    const auto search = rtl::NewThread<TWatchedSearch>(plan, found);
    search->WaitFor();
    EXPECT_TRUE(search->Completed);
    EXPECT_EQ(search->Failure, "");
  }
  EXPECT_EQ(found.Count(), 1);

  plan.Failure = "the plan failed";
  const auto failed = rtl::NewThread<TWatchedSearch>(plan, found);
  failed->WaitFor();
  EXPECT_FALSE(failed->Completed);
  EXPECT_EQ(failed->Failure, "the plan failed");
}

// A sink that is slow to take each file, so that the run is still going when it is stopped.
class TSlowSink : public TFoundFiles {
public:
  // Reached is set before the pause and the file is added after it. A Stop that arrives during the
  // pause therefore still finds this file added, which is why the test can expect a count above
  // zero.
  void AddFile(const std::string& fileName, const std::string& folder) override {
    Reached = true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    TFoundFiles::AddFile(fileName, folder);
  }
  std::atomic<bool> Reached{false};
};

// At 200 microseconds or more a file, 2,000 files take at least 0.4 seconds, which leaves the run
// far from its end when Stop is called right after the first file.
TEST_F(SearchRunTest, StopEndsARunningSearchAndWaitsForIt) {
  const std::string lib = Folder("lib");
  constexpr int kFiles = 2000;
  for (int i = 0; i < kFiles; ++i) std::ofstream(lib + "U" + std::to_string(i) + ".pas");
  TSearchPlan plan;
  plan.Folders = {lib};
  plan.Extensions = {".pas"};
  plan.ProjectFile = lib + "App.dpr";
  TSlowSink sink;
  sink.Clear(true);
  const auto search = rtl::NewThread<TWatchedSearch>(plan, sink);
  while (!sink.Reached) std::this_thread::yield();
  search->Stop();
  EXPECT_TRUE(search->Finished()) << "Stop returns once the run has ended";
  EXPECT_FALSE(search->Completed);
  // Noted between the two stops, so that the later comparison shows that no file was added after
  // the first Stop returned.
  const int count = sink.Count();
  EXPECT_GT(count, 0);
  EXPECT_LT(count, kFiles) << "the run stopped at its next question";
  search->Stop();
  EXPECT_EQ(sink.Count(), count) << "a second stop finds the run ended";
}

// A tree large enough that the run reads ahead on workers: lib holds 6 folders of 6 of 6
// (258 folders, a unit each), a hidden folder, a link back up (a cycle), a link across to a
// sibling, a dangling link, a folder none may read, and a file named like a folder; other/
// is a second root.
class ThreadedWalk : public ::testing::Test {
protected:
  ThreadedWalk() {
    for (int a = 0; a < 6; ++a)
      for (int b = 0; b < 6; ++b)
        for (int c = 0; c < 6; ++c) {
          const std::string path =
              root.Path() + "/lib/a" + std::to_string(a) + "/b" + std::to_string(b) + "/c" + std::to_string(c);
          fs::create_directories(path);
          // The file is named after its innermost folder only, so U3.pas exists once under each
          // pair of a and b, 36 times in lib. A count of that name shows whether a folder was
          // visited twice.
          std::ofstream(path + "/U" + std::to_string(c) + ".pas");
          if (c == 0) std::ofstream(path + "/../B" + std::to_string(b) + ".pas");
        }
    for (const char* folder : {"lib/.hidden", "other/x", "other/y", "locked/inner"})
      fs::create_directories(root.Path() + "/" + folder);
    std::ofstream(root.Path() + "/lib/.hidden/H.pas");
    std::ofstream(root.Path() + "/other/x/X.pas");
    std::ofstream(root.Path() + "/lib/a2/b2/File.pas");
    std::ofstream(root.Path() + "/locked/inner/L.pas");
    // This link closes a cycle: c1/up leads back to lib, which holds c1. A walk that did not
    // recognise folders it had entered would go round through it.
    fs::create_directory_symlink(root.Path() + "/lib", root.Path() + "/lib/a1/b1/c1/up");
    fs::create_directory_symlink(root.Path() + "/lib/a4", root.Path() + "/lib/a0/across");
    fs::create_directory_symlink(root.Path() + "/other", root.Path() + "/lib/a3/b0/other");
    fs::create_symlink(root.Path() + "/gone", root.Path() + "/lib/a5/dangling");
    // The link and the contents of locked are made first and the mode is cleared last, since an
    // ordinary user can create nothing in a folder of mode 0.
    fs::create_directory_symlink(root.Path() + "/locked", root.Path() + "/lib/a5/locked");
    ::chmod((root.Path() + "/locked").c_str(), 0);
  }
  // The destructor's body runs before the member root is destroyed, so locked can be opened again
  // by the time the temporary tree is dealt with.
  ~ThreadedWalk() override { ::chmod((root.Path() + "/locked").c_str(), 0755); }

  TSearchPlan PlanOf(const std::vector<std::string>& entries, bool subFolders, int threads) const {
    TSearchPlan plan;
    for (const std::string& entry : entries) plan.Folders.push_back(root.Path() + "/" + entry);
    plan.SubFolders = subFolders;
    plan.Extensions = {".inc", ".pas"};
    plan.Threads = threads;
    return plan;
  }

  const TempFolder root;
};

TEST_F(ThreadedWalk, ManyThreadsFindWhatOneFindsInTheSameOrder) {
  struct Row {
    std::vector<std::string> entries;
    bool subFolders;
  };
  const Row rows[] = {
      {{"lib/**"}, false},
      {{"lib/*", "lib/**"}, false},
      {{"lib/a1/b1/", "lib/**", "lib/a0/"}, false},
      {{"lib/a2/*", "lib/a3/**", "other/**", "lib/**"}, false},
      {{"lib/.hidden/", "lib/a0/across/**", "lib/**", "locked/", "lib/a5/locked/*"}, false},
      // Find Project's descent, level by level through its folders taken together.
      {{"other/", "lib/", "lib/a4/", "missing/"}, true},
      {{"lib/a2/b2/File.pas/**", "lib/a1/b1/c1/up/**"}, false},
  };
  for (const Row& row : rows) {
    TRecordingSink one;
    EXPECT_TRUE(RunSearch(PlanOf(row.entries, row.subFolders, 1), one, kNever));
    // The last step's marker is recorded even when no file is found, so two equal but nearly empty
    // recordings would prove little.
    EXPECT_GT(one.Calls.size(), 2u) << ::testing::PrintToString(row.entries);
    for (const int threads : {2, 8}) {
      TRecordingSink many;
      EXPECT_TRUE(RunSearch(PlanOf(row.entries, row.subFolders, threads), many, kNever));
      // Whole sequences are compared, including the unreadable folders and the last step, so
      // threads may change neither what is reported nor its order.
      EXPECT_EQ(many.Calls, one.Calls) << threads << " threads, " << ::testing::PrintToString(row.entries);
    }
  }
  TRecordingSink all;
  RunSearch(PlanOf({"lib/**"}, false, 8), all, kNever);
  const auto has = [&all](const std::string& call) {
    return std::find(all.Calls.begin(), all.Calls.end(), call) != all.Calls.end();
  };
  EXPECT_EQ(std::count_if(all.Calls.begin(), all.Calls.end(),
                          [](const std::string& call) { return call.rfind("U3.pas in ", 0) == 0; }),
            6 * 6) << "each folder once: the cycle and the link across add none";
  EXPECT_FALSE(has("H.pas in " + root.Path() + "/lib/.hidden/"));
  // A folder reached by a link is reported under the path through the link, not under the path it
  // leads to.
  EXPECT_TRUE(has("X.pas in " + root.Path() + "/lib/a3/b0/other/x/"));
  // The superuser is not held back by permission bits, so for root the folder of mode 0 can be
  // read and no such call is expected.
  if (::geteuid() != 0) {
    EXPECT_TRUE(has("unreadable " + root.Path() + "/lib/a5/locked/")) << "root may read it";
  }
}

// Next must hand the folders back in the order they were queued, whether they were read by workers
// or not.
TEST_F(ThreadedWalk, ReadingAheadStartsWorkersOnlyForManyFolders) {
  struct Row {
    int folders;
    bool workers;
  };
  for (const Row row : {Row{5, false}, Row{300, true}}) {
    TFolderReadAhead reader(8);
    // The names go round a0 to a5, so 300 requests ask for each of six folders 50 times. The
    // reader is expected to answer each request and not to merge equal ones.
    for (int i = 0; i < row.folders; ++i) reader.Queue(root.Path() + "/lib/", "a" + std::to_string(i % 6), 0, true);
    std::vector<std::string> read;
    while (!reader.Empty()) {
      const TFolderReadAhead::TRead next = reader.Next();
      EXPECT_EQ(next.Error, 0);
      // The folder is copied into a string of its own so that it outlasts next. The count after
      // the colon is cut off again below, at the first colon, so the root's path must not contain
      // one.
      read.push_back(std::string(next.Folder) + ":" + std::to_string(next.Names.Count()));
    }
    EXPECT_EQ(reader.Workers() > 0, row.workers) << row.folders;
    ASSERT_EQ(read.size(), static_cast<std::size_t>(row.folders));
    for (int i = 0; i < row.folders; ++i)
      EXPECT_EQ(read[i].substr(0, read[i].find(':')), root.Path() + "/lib/a" + std::to_string(i % 6) + "/");
  }
}

// A stop answered part way through a walk of thousands of folders on eight threads ends it
// at once, and what reached the sink is the start of what the whole walk gives.
TEST(ThreadedWalkStop, AStopEndsALargeThreadedWalkAtOnceWithAPrefixOfTheWholeResult) {
  const TempFolder root;
  for (int a = 0; a < 12; ++a)
    for (int b = 0; b < 12; ++b)
      for (int c = 0; c < 12; ++c) {
        const std::string path =
            root.Path() + "/t/a" + std::to_string(a) + "/b" + std::to_string(b) + "/c" + std::to_string(c);
        fs::create_directories(path);
        std::ofstream(path + "/U.pas");
      }
  TSearchPlan plan;
  plan.Folders = {root.Path() + "/t/**"};
  plan.Extensions = {".pas"};
  plan.Threads = 8;
  TRecordingSink whole;
  ASSERT_TRUE(RunSearch(plan, whole, kNever));
  // 12 x 12 x 12 gives 1,728 folders with a unit each, and the one call more is the last step's
  // marker. The plan names no project file, so nothing follows it.
  ASSERT_EQ(whole.Calls.size(), 12u * 12 * 12 + 1);

  // The points lie at the very start, early on and about half way through the 1,729 calls, below
  // the full length, so the comparison with whole stays within its bounds.
  for (const std::size_t stopAt : {std::size_t{1}, std::size_t{40}, std::size_t{900}}) {
    TRecordingSink part;
    std::chrono::steady_clock::time_point stopped;
    const bool ended = RunSearch(plan, part, [&] {
      if (part.Calls.size() < stopAt) return false;
      // A time point of zero stands for not yet stopped, so only the first true answer sets the
      // clock, however often the question is asked afterwards.
      if (stopped == std::chrono::steady_clock::time_point{}) stopped = std::chrono::steady_clock::now();
      return true;
    });
    // Taken after RunSearch has returned, so it includes the time needed to end the workers.
    const auto took = std::chrono::steady_clock::now() - stopped;
    EXPECT_FALSE(ended);
    EXPECT_LT(took, std::chrono::milliseconds(500)) << "workers told and joined at once";
    // Exactly stopAt calls: no file that was read ahead may reach the sink after the stop, nor may
    // the last step's marker.
    ASSERT_EQ(part.Calls.size(), stopAt);
    EXPECT_TRUE(std::equal(part.Calls.begin(), part.Calls.end(), whole.Calls.begin())) << stopAt;
  }
}


#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A walk on many threads whose reads run out of memory, under address spaces from too small
// for a thread's stack to enough for everything, each in a child of its own: the failure is
// thrown to the caller, as on one thread, and never ends the process from a worker.
TEST(ThreadedWalkMemory, AReadThatRunsOutOfMemoryFailsTheWalkButNeverEndsTheProcess) {
  const TempFolder root;
  for (int a = 0; a < 40; ++a)
    for (int b = 0; b < 40; ++b) {
      const std::string folder = root.Path() + "/t/" + std::string(60, 'a') + std::to_string(a) + "/" + std::to_string(b);
      fs::create_directories(folder);
      // 1,600 folders with 12 files each make 19,200 names of 105 or 106 bytes, about 2 MB for the
      // names alone, so reading them needs real memory.
      for (int c = 0; c < 12; ++c) std::ofstream(folder + "/" + std::string(100, 'u') + std::to_string(c) + ".pas");
    }
  TSearchPlan plan;
  plan.Folders = {root.Path() + "/t/**"};
  plan.Extensions = {".pas"};
  plan.Threads = 8;
  std::size_t inUse = 0;
  // The first number in statm is the process's whole address space in pages, and the
  // multiplication below turns it into bytes. It is taken after the tree is built, so that the
  // limit counts from what is already mapped.
  std::ifstream("/proc/self/statm") >> inUse;
  inUse *= static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // Sixty children, with 2 to 120 MiB to spare, so that memory runs out at different points of the
  // walk: a thread's stack, a read, or nowhere.
  for (std::size_t extra = 2; extra <= 120; extra += 2) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Shifting by 20 turns MiB into bytes. The limit is set in the child only, so the parent and
      // the later children do not inherit it.
      const rlimit limit{inUse + (extra << 20), RLIM_INFINITY};
      ::setrlimit(RLIMIT_AS, &limit);
      // One arena: in so small an address space each thread would try for an arena of its
      // own at every allocation, a million failed mmap calls that take seconds and test
      // nothing of the search.
      ::mallopt(M_ARENA_MAX, 1);
      // The exit code carries the result to the parent: 0 for a finished walk, 1 for
      // std::bad_alloc caught here, 3 for any other exception. The child leaves through _exit,
      // which runs no destructors, so its copy of root cannot touch the tree that the parent and
      // later children still use.
      int code = 0;
      try {
        TRecordingSink sink;
        RunSearch(plan, sink, kNever);
      } catch (const std::bad_alloc&) {
        code = 1;
      } catch (...) {
        code = 3;
      }
      ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // An exception that escaped a worker would call std::terminate and end the child by a signal,
    // which shows here as not having exited. Out of memory must arrive as code 1 instead.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << " with " << extra << " MiB to spare";
    EXPECT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1) << "exit " << WEXITSTATUS(status);
  }
}
#endif

} // namespace
} // namespace vantor
