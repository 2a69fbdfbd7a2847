#pragma once

#include "CommandLine.h"

#include "VantorBuild.h"
#include "unitsearch/FoundFiles.h"
#include "unitsearch/SearchRun.h"
#include "vcl/Dialogs.h"

#include <optional>
#include <ostream>
#include <set>
#include <string>

namespace host {
class Ide;
}

// The search dialogs' searches on the command line, without a window: the cores the dialogs
// use, run to their end, and the query typed as a user types it into the dialog.
namespace vantor::inline VANTOR_BUILD_NS {

// Nobody sits at the dialog: a message box is told on standard error, and counts as a
// problem of the command; a form is cancelled.
class TReportingUser : public vcl::TUserResponder {
public:
  int AnswerMessageBox(const vcl::TMessageBoxRequest& request) override;

  bool Reported = false;
};

// The plan run to its end into found, on this thread: the command has nothing else to do
// meanwhile. A failure is told as the dialogs tell it, in their error box, which the
// command's user answers; what was found until then stays.
void SearchToItsEnd(const TSearchPlan& plan, TFoundFiles& found, bool keepLaterFiles = false);
// --threads, where given, in place of the setting SearchThreads.
TSearchPlan WithThreads(TSearchPlan plan, std::optional<int> threads);
// Readies the IDE of a command that searches its folders: tells the stored settings when
// they cannot be read (true then: the search runs without them), takes --library-path and
// --browsing-path, opens the project, if any, and tells what its reader left out.
bool PrepareSearchIde(host::Ide& ide, const tolvane::ParsedArgs& args, const std::optional<std::string>& project);
// A plan without a folder or a project would find nothing and say nothing.
bool NothingToSearch(const TSearchPlan& plan);
// What the searches of the IDE's folders tell when they have nothing to search.
extern const char* const kNoLibraryPath;
// Tells each folder the ended search could not read, once over the calls that share told,
// a line each (its name written as the listing writes it); true when the search could not
// read one.
bool TellUnreadableFolders(const TFoundFiles& found, std::set<std::string>& told);

int RunFindUnit(const tolvane::ParsedArgs& args, std::ostream& out);
int RunFindProject(const tolvane::ParsedArgs& args, std::ostream& out);
// add-unit --find: one Add Unit search, each UNIT completed from it.
int RunAddUnitFind(const tolvane::ParsedArgs& args, std::ostream& out);

} // namespace vantor::inline VANTOR_BUILD_NS
