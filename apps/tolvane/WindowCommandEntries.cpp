/*
 * Builds the table of the configure, find-unit, find-project and projects-path commands for one
 * build, with their help texts, their options and the functions that run them. The two searches
 * point straight at functions declared in SearchCommands.h and need no window. Configure and the
 * three projects-path sub-commands go through small forwarders to tolvane::RunWindowCommand, which
 * takes the build number, a command name, the parsed arguments and the output stream into the
 * window module. A forwarder returns that call's status unchanged, so the checks on arguments and
 * the choice of exit status lie in the module.
 */
#include "BuildCommands.h"
#include "SearchCommands.h"
#include "WindowCommands.h"

#include "VantorBuild.h"

namespace vantor::inline VANTOR_BUILD_NS {
namespace {

// The module accepts no operands here and throws a UsageError when --extensions is absent, while
// an empty TEXT passes that check. It also refuses text that does not survive the conversion from
// UTF-8 and back, or that exceeds 32767 UTF-16 units, where a character outside the basic plane
// counts as two. These checks come before the dialog opens, so a refused call stores nothing.
int RunConfigure(const tolvane::ParsedArgs& args, std::ostream& out) {
  // WindowCommandOfBuild compares the whole name, so the spelling here and there must stay the
  // same; a name it does not know gives a null function. The build number is passed because each
  // build has its own set of these functions.
  return tolvane::RunWindowCommand(kVantorBuild, "configure", args, out);
}

// Only reads: the module prints the stored list without opening a dialog, taking the lock or
// looking at the operands. It goes through the module all the same, because the code that splits
// and prints the list stands there, shared with add and remove.
int RunProjectsPathList(const tolvane::ParsedArgs& args, std::ostream& out) {
  return tolvane::RunWindowCommand(kVantorBuild, "projects-path list", args, out);
}

// The arguments must go over unchanged: the module takes DIR from Operands()[1], after the
// sub-command's own word. For "projects-path add /src" the operands are add and /src. An empty DIR
// is a usage error, and so is --sub-dirs in a build where kOffersSubDirs is false.
int RunProjectsPathAdd(const tolvane::ParsedArgs& args, std::ostream& out) {
  return tolvane::RunWindowCommand(kVantorBuild, "projects-path add", args, out);
}

// DIR must equal a stored entry exactly: with /src/ stored, removing /src reports that it is not
// there and leaves the list alone. The module checks this before it opens the dialog, under the
// lock that also covers the write. Duplicates go together: in /src,/lib,/src, removing /src
// selects indices 0 and 2, and /lib stays.
int RunProjectsPathRemove(const tolvane::ParsedArgs& args, std::ostream& out) {
  return tolvane::RunWindowCommand(kVantorBuild, "projects-path remove", args, out);
}

} // namespace

// The projects-path entry has a null run function, as its three sub-commands carry their own; code
// that runs an entry has to choose the sub-command first. Its option is described once on the
// entry, and add names it in its own list, which ties --sub-dirs to add. The help texts state exit
// statuses and output formats that other code produces, so a change there needs the same change
// here.
tolvane::CommandTable WindowCommands() {
  // The fields are given by position: name, summary, operand forms, description, options, run
  // function, exit status text, then sub-commands. Trailing fields may be left off, as configure
  // does with sub-commands, but one in the middle must keep its place, as the null function does
  // in projects-path.
  return {
    {"configure", "set FindExtensions as the Configure dialog does",
     {""},
     "Runs the add-in's Configure command: its dialog opens on an offscreen screen, TEXT is\n"
     "typed into it and OK is pressed. TEXT lists extensions as the dialog shows them\n"
     "(pas,pp,inc,int); the command stores each with one full stop (.pas,.pp,.inc,.int), also one\n"
     "typed with its full stop, without the blanks around it; empty entries are dropped,\n"
     "and a TEXT without any stores the default. It prints the stored FindExtensions=VALUE.\n",
     {{"--extensions", true, "TEXT", "what the user types into the dialog (may be empty)", false, true}},
     RunConfigure,
     "Exit status 1 when the settings cannot be read (nothing is typed then) or the setting\n"
     "cannot be saved.\n"},
    {"find-unit", "list the units the Find Unit dialog finds, as QUERY is typed into it",
     {"[QUERY]"},
     "Runs the Find Unit dialog's search to its end, without the dialog, over the IDE's\n"
     "configuration: the environment options LibraryPath and BrowsingPath (see tolvane env),\n"
     "the IDE's own library key in the newer build, the active project opened from --project\n"
     "(its folder, its UnitDir and its modules) and the setting FindExtensions. Then it types\n"
     "QUERY as a user types it into the dialog and prints what its list shows, one a line:\n"
     "'*' or a blank (the entry the dialog selects), a blank, the name, a tab, the full path;\n"
     "a line break or tab in a name or path is written as \\n, \\r or \\t, and a backslash\n"
     "in it then as \\\\. Without QUERY it prints every file found, in the dialog's order.\n"
     "Of the files of one name, the unit's source (.pas, .pp) is selected before the others.\n"
     "Relative folders of the paths are taken from the current folder. A folder of a path\n"
     "that ends with /* stands for the folders in it (not itself), one that ends with /**\n"
     "for itself and every folder below it: they are searched at their place in the path,\n"
     "level by level, in the byte order of their names, passing over folders whose names\n"
     "begin with '.'; each folder is searched once, at its first place, and the first file\n"
     "found under a name is the one listed. A folder that cannot be read is told on standard\n"
     "error, a line each (cannot read folder DIR: REASON); one that does not exist is passed\n"
     "over. With nothing to search (no folder and no project) it says so and how to set a\n"
     "library path.\n",
     {{"--project", true, "FILE", "the active project: a .dpr, .dpk, .bpg, .lpi, .lpk or\n"
                                  ".lpg file"},
      {"--library-path", true, "PATH", "in place of the environment's LibraryPath (folders separated by ';');\n"
                                       "@FILE reads them from FILE, separated by ';' or line breaks (a\n"
                                       "folder whose name begins with '@' is given as ./@NAME)"},
      {"--browsing-path", true, "PATH", "in place of the environment's BrowsingPath; @FILE as for --library-path"},
      {"--extensions", true, "LIST", "in place of FindExtensions: a comma list such as .pas,.inc"},
      {"--threads", true, "N", "how many threads the search reads folders on, 1 or more, in place of\n"
                               "the setting SearchThreads (0 there: as many as the machine has processors)"},
      {"--all", false, "", "every file found under each name, in the order found: the one listed first,\n"
                           "then each later one with a third field 'later' (\"first\":false in JSON)"},
      {"--json", false, "", "a JSON array of {\"name\",\"path\",\"selected\"}; bytes of a name that are not\n"
                            "UTF-8 show as U+FFFD there"}},
     RunFindUnit,
     "Exit status 1 when the search failed (the dialog's error box is told on standard error),\n"
     "when a folder could not be read, or when the stored settings cannot be read (the search\n"
     "then runs without them); what was found is printed. 1 as well when there is nothing to\n"
     "search. 2 for a project or an @FILE that cannot be read.\n"},
    {"find-project", "list the projects the Find Project dialog finds, as QUERY is typed into it",
     {"[QUERY]"},
     "Runs the Find Project dialog's search to its end, without the dialog, over the\n"
     "setting ProjectSearchPath (a comma list of folders; see tolvane config) or the folders\n"
     "of --paths, for .bpg, .dpk and .dpr files, then Lazarus's .lpi, .lpk and .lpg (unless\n"
     "the setting FindLazarusProjects is 0); the newer build also searches every folder\n"
     "below them, level by level, passing over folders whose names begin with '.' and\n"
     "entering a folder reached again through a link only once. Then it types QUERY into\n"
     "the dialog and prints what the list shows, as find-unit does; without QUERY every file\n"
     "found, in the dialog's order, each with its full path: relative folders are taken from\n"
     "the current folder. Folders that do not exist are passed over; one that cannot be read\n"
     "is told on standard error, a line each (cannot read folder DIR: REASON).\n",
     {{"--paths", true, "COMMALIST", "in place of ProjectSearchPath: folders as a comma list, such as\n"
                                     "/src,\"/home/me/my projects\""},
      {"--threads", true, "N", "how many threads the search reads folders on, as for find-unit"},
      {"--json", false, "", "a JSON array of {\"name\",\"path\",\"selected\"}, as for find-unit"}},
     RunFindProject,
     "Exit status 1 when ProjectSearchPath cannot be read (nothing is searched then), when a\n"
     "folder could not be read (what was found is printed) or the search failed (told on\n"
     "standard error), and when there is no folder to search (told, with how to add one).\n"},
    {"projects-path", "show or change the directories Find Project searches",
     {},
     "The directories Find Project searches are the setting ProjectSearchPath, a comma list.\n"
     "add and remove change it through the add-in's Projects Paths dialog, on an offscreen\n"
     "screen, as a user would, and store the list when OK is pressed.\n"
     "\n"
     "  list    the directories, one a line (a line break or tab in one written as \\n, \\r\n"
     "          or \\t, a backslash then as \\\\)\n"
     "  add     presses New, types DIR into the Select Directory dialog and presses OK: DIR\n"
     "          is appended as given, also when it is listed already (a relative DIR is\n"
     "          taken from the folder Find Project runs in)\n"
     "  remove  selects every entry spelled exactly as DIR and presses Delete\n"
     "\n"
     "add and remove print the stored list as list does. Changes made at once take turns\n"
     "from the read of the list to its write (a waiting tolvane says so).\n",
     {{"--sub-dirs", false, "", "with add: also add every sub-directory of DIR, at every depth, as the\n"
                                "dialog's \"Include sub directories\" does; only in the builds whose\n"
                                "Find Project does not search sub-directories itself (60)"}},
     nullptr,
     "Exit status 1 for a DIR that remove does not find (nothing changes), or when the setting\n"
     "cannot be read or written; 2 for a usage error.\n",
     {{"list", "", RunProjectsPathList},
      {"add", "DIR", RunProjectsPathAdd, {"--sub-dirs"}},
      {"remove", "DIR", RunProjectsPathRemove}}},
  };
}

} // namespace vantor::inline VANTOR_BUILD_NS
