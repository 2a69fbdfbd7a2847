#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantor {

// What one search reads, gathered before it runs (from the IDE and the settings, or from a
// command line), so that the run calls neither into the IDE nor into a window system and
// may run on a thread of its own.
struct TSearchPlan {
  // In search order: a folder ending with '/', or such a folder followed by "*" (the folders
  // in it, not itself) or by "**" (itself and every folder below it), which the run expands.
  std::vector<std::string> Folders;
  // Every folder ending with '/' is searched with every folder below it, those listed one
  // after another in one descent, level by level through them all.
  bool SubFolders = false;
  std::vector<std::string> Extensions;  // lower case, sorted
  std::vector<std::string> ModuleFiles; // the active project's, in its order
  std::string ProjectFile;              // the active project's file; empty without one
  bool ListsProjectFile = true;         // the project's file is listed after the folders
  bool KeepExtension = true;            // a file is listed by its name with its extension
  std::string Failure;                  // why the plan could not be made; the run raises it
  // How many threads may read folders at once, the run's own among them; 0: as many as the
  // machine has processors. The run starts others only once enough folders wait to be read.
  int Threads = 0;
};

// A folder that the search came to, that exists and could not be read, or not to its end.
struct TUnreadableFolder {
  std::string Folder; // as searched, ending with '/'
  int Error;          // why, an errno value
};

// Where a run puts what it finds; called on the thread that runs it.
class TSearchSink {
public:
  virtual ~TSearchSink() = default;
  // A file found: its name without the folder, and the folder, which ends with '/'.
  virtual void AddFile(const std::string& fileName, const std::string& folder) = 0;
  // A folder that exists and could not be read; one that does not exist is not told.
  virtual void FolderUnreadable(const std::string& folder, int error) = 0;
  // The run's last step, once every folder is searched: adds the plan's project file where
  // the plan lists it.
  virtual void AddProjectFile(const TSearchPlan& plan);
};

// Runs plan into sink on the calling thread: the active project's modules that have one of
// the plan's extensions, in the project's order; each folder in order, extension by
// extension; then sink.AddProjectFile. A folder followed by "*" or "**" is expanded at its
// place, level by level, each folder's sub-folders in the byte order of their names, hidden
// ones (a name beginning with '.') passed over and links to folders followed. Each folder is
// searched once, at its first place, and descended into once: an explicit folder listed
// before a "**" that holds it keeps its place, and the descent still goes below it.
// stopRequested is asked before the first folder and after each module, each file found and
// each folder, and while a folder's sub-folders are listed; a stop during the folders ends
// the run there. True when the run came to its last step. A plan that could not be made
// raises its Failure as rtl::Exception.
// Once many folders wait to be read, up to plan.Threads - 1 worker threads read them ahead
// (each folder once); the sink and stopRequested are still called on the calling thread
// alone, in the order above, whatever the number of threads. However the run ends (its last
// step, a stop, an exception), its workers are stopped and joined before it returns.
bool RunSearch(const TSearchPlan& plan, TSearchSink& sink, const std::function<bool()>& stopRequested);

// Runs work, a search and what follows it, and gives the message of the exception that ended
// it (rtl::Exception or std::exception), which the search dialogs show in their error box;
// nothing when none did.
std::optional<std::string> FailureOf(const std::function<void()>& work);

} // namespace vantor
