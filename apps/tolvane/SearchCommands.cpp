#include "SearchCommands.h"

#include "AddUnits.h"
#include "CommandSession.h"
#include "CommonOptions.h"
#include "ListingFields.h"
#include "ProjectNotices.h"
#include "SettingsCheck.h"

#include "host/Ide.h"
#include "projectsearch/ProjectSearch.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSearch.h"
#include "rtl/Paths.h"
#include "settings/uSettings.h"
#include "unitsearch/FoundFiles.h"
#include "unitsearch/SearchListing.h"
#include "unitsearch/SearchPlans.h"
#include "unitsearch/SearchRun.h"
#include "unitsearch/TypedQuery.h"
#include "vcl/Dialogs.h"

#include <cstring>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace vantor::inline VANTOR_BUILD_NS {

using tolvane::LineField;
using tolvane::ParsedArgs;
using tolvane::Report;
using tolvane::UsageError;

TSearchPlan WithThreads(TSearchPlan plan, std::optional<int> threads) {
  if (threads) plan.Threads = *threads;
  return plan;
}

bool PrepareSearchIde(host::Ide& ide, const ParsedArgs& args, const std::optional<std::string>& project) {
  // The IDE runs without the options it cannot read; the command's output would then be
  // taken for what the stored options give.
  const bool unreadable = TellUnreadableSettings("the search runs without it");
  if (const auto path = tolvane::SearchPathOption(args, "--library-path")) ide.SetEnvironmentOption("LibraryPath", *path);
  if (const auto path = tolvane::SearchPathOption(args, "--browsing-path")) ide.SetEnvironmentOption("BrowsingPath", *path);
  if (project) ide.OpenFile(*project, false);
  TellProjectNotices(ide, std::cerr);
  return unreadable;
}

namespace {

// Prints a listing's entries as they come, a line each or as the elements of a JSON array,
// so that a listing of a million files is never held in memory. With every file of each
// name (allFiles), a line's third field "later", or "first":false, marks a file found under
// the name after the one listed, which the search passes over.
class TEntryPrinter {
public:
  TEntryPrinter(bool json, bool allFiles, std::ostream& out) : FJson(json), FAllFiles(allFiles), FOut(out) {
    if (FJson) FOut << '[';
  }

  void Print(const std::string& name, const std::string& path, bool selected, bool later = false) {
    if (!FJson) {
      FOut << (selected ? '*' : ' ') << ' ' << LineField(name) << '\t' << LineField(path)
           << (later ? "\tlater\n" : "\n");
      return;
    }
    FOut << (FPrinted ? "," : "") << "\n  {\"name\":" << tolvane::JsonString(name)
         << ",\"path\":" << tolvane::JsonString(path) << ",\"selected\":" << (selected ? "true" : "false");
    if (FAllFiles) FOut << ",\"first\":" << (later ? "false" : "true");
    FOut << '}';
    FPrinted = true;
  }

  void Finish() {
    if (FJson) FOut << (FPrinted ? "\n]\n" : "]\n");
  }

private:
  bool FJson;
  bool FAllFiles;
  std::ostream& FOut;
  bool FPrinted = false;
};

// Every file the ended search found, in the dialog's order, or, with a query typed into the
// dialog's edit box, what its list then shows. True when the search could not read a folder
// (told on standard error).
bool PrintSearch(const TFoundFiles& found, const std::string& query, bool json, bool allFiles, std::ostream& out) {
  std::set<std::string> told;
  const bool unreadableFolders = TellUnreadableFolders(found, told);
  TEntryPrinter printer(json, allFiles, out);
  const auto list = [&](const std::string& name, const std::string& path, bool selected) {
    printer.Print(name, path, selected);
    if (allFiles)
      for (const std::string& later : found.LaterPathsOf(name))
        printer.Print(rtl::ExtractFileName(later), later, false, true);
  };
  if (query.empty()) {
    for (int i = 0; i < found.Count(); ++i) list(found.Name(i), found.Path(i), false);
  } else {
    TTypedQuery typed(found, kBuild.selectsInnerMatch);
    typed.Type(query);
    const TListing& listing = typed.Listing();
    for (std::size_t row = 0; row < listing.Rows.size(); ++row)
      list(found.NameOf(listing.Rows[row]), found.PathOf(listing.Rows[row]), static_cast<int>(row) == listing.Selected);
  }
  printer.Finish();
  return unreadableFolders;
}

// What add-unit --find adds for each UNIT: the Add Unit dialog's search, run once, with each
// UNIT typed into its edit box as a user would, and what its OK then gives back. A folder
// the search could not read is told once over every UNIT.
class TUnitCompletion {
public:
  explicit TUnitCompletion(std::optional<int> threads) : FThreads(threads) {}

  TFoundUnits Complete(const std::string& typed) {
    if (!FSearched) {
      const TSearchPlan plan = WithThreads(IdeSearchPlan(kAddUnitSearch), FThreads);
      // Before the first unit is added: every one would be added as typed.
      if (NothingToSearch(plan)) throw rtl::Exception(kNoLibraryPath);
      SearchToItsEnd(plan, FFound);
      FSearched = true;
    }
    TFoundUnits result;
    result.problemTold = TellUnreadableFolders(FFound, FToldFolders);
    TTypedQuery query(FFound, kBuild.selectsInnerMatch);
    query.Type(typed);
    const TListing& listing = query.Listing();
    const bool selected = listing.Selected >= 0;
    if (!CanConfirm(selected, kAddUnitSearch.AcceptTypedName, query.Text())) {
      Report("nothing to add for '" + typed + "': the Add Unit dialog's OK stays disabled");
      return result;
    }
    // With no entry selected, OK gives back what the edit box holds.
    result.asTyped = !selected;
    result.entries.push_back(selected ? FFound.PathOf(listing.Rows[static_cast<std::size_t>(listing.Selected)])
                                      : query.Text());
    return result;
  }

private:
  const std::optional<int> FThreads;
  TFoundFiles FFound;
  bool FSearched = false;
  std::set<std::string> FToldFolders;
};

} // namespace

int TReportingUser::AnswerMessageBox(const vcl::TMessageBoxRequest& request) {
  Reported = true;
  Report(request.Caption + ": " + request.Text);
  return vcl::CancellingAnswer(request.Flags);
}

// The plan run to its end into found, on this thread: the command has nothing else to do
// meanwhile. A failure is told as the dialogs tell it, in their error box, which the
// command's user answers; what was found until then stays.
void SearchToItsEnd(const TSearchPlan& plan, TFoundFiles& found, bool keepLaterFiles) {
  found.Clear(plan.KeepExtension, keepLaterFiles);
  if (const auto failure = FailureOf([&] { RunSearch(plan, found, [] { return false; }); }))
    vcl::MessageBox(*failure, kSearchFailedCaption, vcl::MB_OK | vcl::MB_ICONERROR);
}

// A plan without a folder or a project would find nothing and say nothing.
bool NothingToSearch(const TSearchPlan& plan) {
  return plan.Failure.empty() && plan.Folders.empty() && plan.ModuleFiles.empty() && plan.ProjectFile.empty();
}

const char* const kNoLibraryPath =
    "nothing to search: the library path names no folder and there is no project; set it with 'tolvane env set "
    "LibraryPath DIR' or pass --library-path (by default it is fpc's unit path, where fpc is installed)";

// Tells each folder the ended search could not read, once over the calls that share told,
// a line each (its name written as the listing writes it); true when the search could not
// read one.
bool TellUnreadableFolders(const TFoundFiles& found, std::set<std::string>& told) {
  const std::vector<TUnreadableFolder> folders = found.UnreadableFolders();
  for (const TUnreadableFolder& folder : folders) {
    const std::string shown = folder.Folder == "/" ? folder.Folder : rtl::ExcludeTrailingPathDelimiter(folder.Folder);
    if (told.insert(shown).second)
      Report("cannot read folder " + LineField(shown) + ": " + std::strerror(folder.Error));
  }
  return !folders.empty();
}

int RunFindUnit(const ParsedArgs& args, std::ostream& out) {
  if (args.Operands().size() > 1) throw UsageError("unexpected operand '" + args.Operands()[1] + "'");
  const std::string query = args.Operands().empty() ? std::string() : args.Operands()[0];
  const auto project = tolvane::ProjectOption(args);
  const auto threads = tolvane::ThreadsOption(args);

  TReportingUser user;
  const tolvane::TCommandSession session(user);
  host::Ide ide(kDialect);
  const bool unreadable = PrepareSearchIde(ide, args, project);

  const TSearchPlan plan = WithThreads(IdeSearchPlan(kFindUnitSearch, args.Value("--extensions")), threads);
  if (NothingToSearch(plan)) return Report(kNoLibraryPath);
  TFoundFiles found;
  const bool allFiles = args.Has("--all");
  SearchToItsEnd(plan, found, allFiles);
  const bool unreadableFolders = PrintSearch(found, query, args.Has("--json"), allFiles, out);
  return user.Reported || unreadable || unreadableFolders ? 1 : 0;
}

int RunFindProject(const ParsedArgs& args, std::ostream& out) {
  if (args.Operands().size() > 1) throw UsageError("unexpected operand '" + args.Operands()[1] + "'");
  const std::string query = args.Operands().empty() ? std::string() : args.Operands()[0];
  const auto threads = tolvane::ThreadsOption(args);

  TReportingUser user;
  const tolvane::TCommandSession session(user);
  host::Ide ide(kDialect);
  std::string paths;
  if (const auto given = args.Value("--paths")) {
    paths = *given;
  } else {
    try {
      paths = ReadProjectSearchPath();
    } catch (const rtl::ERegistryException& e) {
      return Report(e.Message());
    }
  }
  // The dialog searches a relative folder as it stands; the command takes it from the
  // current folder, as find-unit does, so that each file is printed with its full path.
  std::vector<std::string> folders = ProjectSearchFolders(paths);
  for (std::string& folder : folders) folder = rtl::ExpandFileName(folder);
  if (folders.empty())
    return Report("nothing to search: no project folders are set; add one with 'tolvane projects-path add DIR' or "
                  "pass --paths");

  TFoundFiles found;
  SearchToItsEnd(WithThreads(ProjectSearchPlan(std::move(folders)), threads), found);
  const bool unreadableFolders = PrintSearch(found, query, args.Has("--json"), false, out);
  return user.Reported || unreadableFolders ? 1 : 0;
}

int RunAddUnitFind(const ParsedArgs& args, std::ostream& out) {
  TUnitCompletion completion(tolvane::ThreadsOption(args));
  const TUnitFinding finding{
      [&completion](const std::string& typed, TUsesPart) { return completion.Complete(typed); }};
  return AddUnits(args, out, &finding);
}

} // namespace vantor::inline VANTOR_BUILD_NS
