/*
 * Finds the units on the search paths whose interface declares a given identifier. RunDeclares
 * checks the arguments, sets up the session and the IDE, and lets a search collect source and
 * include files. SplitSearched sorts these into units and includes, IndexOfSearched builds the
 * index over them with the help of a cache on disk, and PrintSites writes what the look-up
 * returns. Files and folders that cannot be read do not stop the run: the sites found are still
 * printed, and the exit status becomes 1.
 */
#include "DeclarationCommands.h"
#include "BuildCommands.h"
#include "CommandSession.h"
#include "CommonOptions.h"
#include "ListingFields.h"
#include "SearchCommands.h"

#include "declarations/DeclarationCache.h"
#include "declarations/DeclarationIndex.h"
#include "host/Ide.h"
#include "rtl/FileWriter.h"
#include "rtl/Paths.h"
#include "rtl/TextCase.h"
#include "unitsearch/SearchPlans.h"

#include <iostream>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace vantor::inline VANTOR_BUILD_NS {
namespace {

// The text form has four fields a line. Only the JSON form adds unitFile, which tells the unit's
// own file apart from an include file that holds the declaration.
void PrintSites(const std::vector<declarations::TDeclarationSite>& sites, bool json, std::ostream& out) {
  if (!json) {
    for (const declarations::TDeclarationSite& site : sites)
      out << tolvane::LineField(site.Unit) << '\t' << tolvane::LineField(site.File) << '\t' << site.Line << '\t'
          << declarations::DeclarationKindName(site.Kind) << '\n';
    return;
  }
  out << '[';
  for (std::size_t i = 0; i < sites.size(); ++i) {
    const declarations::TDeclarationSite& site = sites[i];
    // The comma goes before each element but the first, so that none is left over after the last.
    out << (i > 0 ? "," : "") << "\n  {\"unit\":" << tolvane::JsonString(site.Unit)
        << ",\"file\":" << tolvane::JsonString(site.File) << ",\"line\":" << site.Line
        << ",\"kind\":" << tolvane::JsonString(declarations::DeclarationKindName(site.Kind))
        << ",\"unitFile\":" << tolvane::JsonString(site.UnitFile) << '}';
  }
  // No sites give "[]" on one line; otherwise the closing bracket gets a line of its own.
  out << (sites.empty() ? "]\n" : "\n]\n");
}

int RunDeclares(const tolvane::ParsedArgs& args, std::ostream& out) {
  if (args.Operands().size() != 1)
    throw tolvane::UsageError(args.Operands().empty() ? "missing IDENT"
                                                      : "unexpected operand '" + args.Operands()[1] + "'");
  const std::string identifier = args.Operands()[0];
  // The options are read before the session and the IDE are set up, so a usage error ends the
  // command before any searching.
  const auto project = tolvane::ProjectOption(args);
  const auto threads = tolvane::ThreadsOption(args);

  // Kept by name because its Reported flag is read at the end, when it counts towards the exit
  // status.
  TReportingUser user;
  const tolvane::TCommandSession session(user);
  host::Ide ide(kDialect);
  const bool unreadable = PrepareSearchIde(ide, args, project);

  const TSearchPlan plan = WithThreads(IdeSearchPlan(kDeclarationSearch), threads);
  if (NothingToSearch(plan))
    return tolvane::Report(kNoLibraryPath);
  TFoundFiles found;
  SearchToItsEnd(plan, found);
  std::set<std::string> told;
  const bool unreadableFolders = TellUnreadableFolders(found, told);

  // Passing the identifier limits the index to look-ups of this one name, so the Lookup below must
  // ask for the same one.
  const declarations::TDeclarationIndex index = IndexOfSearched(SplitSearched(found), threads, identifier);
  for (const declarations::TUnreadableUnit& unit : index.UnreadableUnits())
    tolvane::Report(unit.Reason);
  const std::vector<declarations::TDeclarationSite> sites = index.Lookup(identifier);
  PrintSites(sites, args.Has("--json"), out);
  if (sites.empty())
    tolvane::Report("no unit on the search paths declares '" + identifier + "'");
  // Evaluated after the look-up, once every step that can report a problem has run. Sites found
  // together with one unreadable folder therefore still give 1.
  const bool problems = user.Reported || unreadable || unreadableFolders || !index.UnreadableUnits().empty();
  return sites.empty() || problems ? 1 : 0;
}

} // namespace

TSearchedUnits SplitSearched(const TFoundFiles& found) {
  TSearchedUnits searched;
  // Holds the unit names seen so far, in lower case and without extension. With /a/Foo.pas before
  // /b/foo.pp, both give "foo", the second insert fails and only /a/Foo.pas is kept. The loop must
  // follow the search order, or another file would win.
  std::unordered_set<std::string> names;
  for (int i = 0; i < found.Count(); ++i) {
    // Entry ids count the files in the order they were added.
    const std::string path = found.PathOf(static_cast<TNameStore::TEntryId>(i));
    const std::string name = rtl::ExtractFileName(path);
    // Include files skip the name test: Foo.inc does not hide Foo.pas, and several include files
    // of one name are all passed on.
    if (rtl::HasFileExt(name, ".inc")) {
      searched.Includes.Add(path);
    } else if (names.insert(rtl::LowerCase(rtl::ChangeFileExt(name, ""))).second) {
      searched.Units.push_back(path);
    }
  }
  return searched;
}

declarations::TDeclarationIndex IndexOfSearched(const TSearchedUnits& searched, std::optional<int> threads,
                                                std::string_view identifier) {
  declarations::TDeclarationIndex index;
  // An empty name means that there is no cache: nothing is loaded, Build gets a null pointer and
  // nothing is saved.
  const std::string cacheFile = declarations::DefaultDeclarationCacheFile();
  declarations::TDeclarationCache cache;
  if (!cacheFile.empty())
    cache.Load(cacheFile, identifier);
  // 0 passes on that no number of threads was chosen; ThreadsOption itself accepts nothing below
  // 1.
  index.Build(searched.Units, &searched.Includes, cacheFile.empty() ? nullptr : &cache, threads.value_or(0));
  // When no file had to be read, the cache on disk has nothing new to gain and is not written
  // again.
  if (!cacheFile.empty() && index.FilesRead() > 0) {
    try {
      // Has to happen before the function returns, since the cache is a local object. A write
      // error is caught because the index is complete without the file.
      cache.Save(cacheFile);
    } catch (const rtl::EFileWriteError& e) {
      tolvane::Report("cannot keep the declarations for the next run: " + e.Message());
    }
  }
  return index;
}

// RunDeclares does not read the two path options itself; it hands the arguments on to
// PrepareSearchIde.
tolvane::CommandTable DeclarationCommands() {
  return {
      {"declares",
       "list the units whose interface declares IDENT",
       {"IDENT"},
       "Reads every unit source (.pas, .pp) in the folders that find-unit searches (the\n"
       "environment options LibraryPath and BrowsingPath, the active project opened from\n"
       "--project), the first file of each unit name, as the Add Unit dialog lists it, and\n"
       "prints each unit whose interface part declares IDENT at its top level (a type, a\n"
       "constant, a variable, a resource string, a procedure or function; ASCII case\n"
       "ignored), one a line: the unit's name, a tab, the file that declares it (the unit's\n"
       "or an include file's), a tab, the line, a tab, the kind. The units come in the order\n"
       "of the search: the one that a uses clause finds first comes first. Members of classes\n"
       "and records and the implementation part are not read; every branch of {$IFDEF} and\n"
       "the like is; include files ({$I NAME}) are taken from beside the unit, else from the\n"
       "folders searched. What was read is kept in $XDG_CACHE_HOME/tolvane (~/.cache/tolvane\n"
       "by default): a file of the same size and modification time is not read again.\n",
       {{"--project", true, "FILE", "the active project, as for find-unit"},
        {"--library-path", true, "PATH", "in place of the environment's LibraryPath, as for find-unit"},
        {"--browsing-path", true, "PATH", "in place of the environment's BrowsingPath, as for find-unit"},
        {"--threads", true, "N", "how many threads read folders and files, 1 or more, as for find-unit"},
        {"--json", false, "", "a JSON array of {\"unit\",\"file\",\"line\",\"kind\",\"unitFile\"}"}},
       RunDeclares,
       "Exit status 0 when a unit declares IDENT; 1 when none does (told on standard error),\n"
       "when there is nothing to search, when a folder or a unit could not be read or the\n"
       "stored settings cannot be read (what was found is printed all the same); 2 for a\n"
       "usage error or a project that cannot be read.\n"},
  };
}

} // namespace vantor::inline VANTOR_BUILD_NS
