#include "BuildCommands.h"
#include "CommandLineUser.h"
#include "CommandSession.h"
#include "SignalDeferral.h"

#include "host/Ide.h"
#include "rename/uRenameUnitHelper.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSearch.h"
#include "rtl/FileAttributes.h"
#include "rtl/FileLock.h"
#include "rtl/FileWriter.h"
#include "rtl/Paths.h"

#include <deque>
#include <iostream>
#include <optional>
#include <vector>

namespace vantor::inline VANTOR_BUILD_NS {
namespace {

using tolvane::ParsedArgs;
using tolvane::UsageError;

bool IsProjectFile(const std::string& fileName) {
  return rtl::HasFileExt(fileName, ".dpr") || rtl::HasFileExt(fileName, ".dpk") || rtl::HasFileExt(fileName, ".bpg");
}

// The one project (.dpr, .dpk or .bpg) of the file's folder; none when there is none, or
// more than one to choose from (told).
std::optional<std::string> ProjectOfFolder(const std::string& fileName) {
  const std::string folder = rtl::IncludeTrailingPathDelimiter(rtl::ExtractFileDir(rtl::ExpandFileName(fileName)));
  std::vector<std::string> projects;
  rtl::TSearchRec found;
  for (int result = rtl::FindFirst(folder + "*", 0, found); result == 0; result = rtl::FindNext(found))
    if (IsProjectFile(found.Name)) projects.push_back(folder + found.Name);
  rtl::FindClose(found);
  if (projects.size() == 1) return projects.front();
  if (projects.size() > 1)
    std::cerr << "tolvane: " << folder << " holds " << projects.size()
              << " projects; no references are corrected unless --project names one\n";
  return std::nullopt;
}

int RunRenameUnit(const ParsedArgs& args, std::ostream& out) {
  if (args.Operands().size() != 2) throw UsageError("expected FILE and NEWFILE");
  const std::string fileName = rtl::ExpandFileName(args.Operands()[0]);
  const std::string newFileName = rtl::ExpandFileName(args.Operands()[1]);
  if (!rtl::HasFileExt(fileName, ".pas")) throw UsageError("FILE must be a unit (.pas), not '" + args.Operands()[0] + "'");
  // A compiler finds a unit by its name: a unit in a file that no unit can be named after
  // compiles in no project, and nothing is saved under such a name.
  if (!TRenameUnitHelper::CanNameUnit(TRenameUnitHelper::UnitNameOf(newFileName)))
    throw UsageError("NEWFILE must be named after a unit (an identifier, or identifiers joined by dots), not '" +
                     args.Operands()[1] + "'");
  std::deque<int> answers;
  for (const std::string& word : args.Values("--answer")) {
    if (tolvane::AnswerOf(word) == 0) throw UsageError("--answer takes yes, no or cancel, not '" + word + "'");
    answers.push_back(tolvane::AnswerOf(word));
  }
  std::optional<std::string> project = args.Value("--project");
  if (project && !IsProjectFile(*project))
    throw UsageError("--project takes a .dpr, .dpk or .bpg file, not '" + *project + "'");
  if (!project) project = ProjectOfFolder(fileName);

  // Two renames in one project take turns from the first read to the last write: the second
  // then finds the project as the first left it, or FILE gone, before it deletes anything.
  const std::string lockedFile = project.value_or(fileName);
  const rtl::TFileLock lock(lockedFile, false, [&lockedFile] {
    std::cerr << "tolvane: waiting for another tolvane to finish with " << lockedFile << '\n';
  });
  // From here the rename runs to its end: an interruption would leave the old unit deleted
  // and the project naming it. A signal asks nothing more and ends the process once the
  // files are saved.
  const tolvane::TSignalDeferral deferral;
  host::Ide ide;
  if (project) ide.OpenFile(*project, false);
  ide.OpenFile(fileName);
  // A project that names FILE gets its new name with the save; one that cannot be written
  // would be left naming a deleted file.
  for (const std::string& holder : ide.ProjectsHolding(fileName)) {
    const int attributes = rtl::FileGetAttr(holder);
    if (attributes >= 0 && (attributes & rtl::faReadOnly) != 0)
      throw rtl::EFileWriteError("Cannot rename " + fileName + ": the project " + holder +
                                 " that names it is read-only; nothing is renamed");
  }
  ide.SetSaveAsPrompt([&newFileName](const std::string&) { return std::optional<std::string>(newFileName); });

  tolvane::CommandLineUser user(std::move(answers), args.Has("--yes"));
  const tolvane::TCommandSession session(user, &out);
  bool cancelled = false;
  try {
    ExecuteRenameUnit();
  } catch (const rtl::EAbort&) {
    cancelled = true;
  }
  // What the rename saved and deleted stays so; the corrections are written in each file's
  // own line breaks, each file that can be, whichever cannot.
  std::optional<rtl::EFileWriteError> unsaved;
  try {
    ide.SaveAll();
  } catch (const rtl::EFileWriteError& e) {
    unsaved = e;
  }
  bool allCorrected = true;
  for (const host::ToolMessage& message : ide.Messages()) {
    out << message.FileName << ':' << message.Line << ':' << message.Column << ": " << message.Prefix << ": "
        << message.Text << '\n';
    if (message.Line == 0) allCorrected = false;
  }
  out.flush();
  if (unsaved) throw *unsaved;
  if (cancelled) std::cerr << "tolvane: the rename was cancelled; " << newFileName << " is saved\n";
  return cancelled || !allCorrected ? 1 : 0;
}

} // namespace

tolvane::CommandTable RenameCommands() {
  return {
      {"rename-unit", "rename a unit and correct the references to it across its project",
       {"FILE NEWFILE"},
       "Runs the Rename Unit command in the headless IDE: FILE is saved as NEWFILE (with its\n"
       "form file), FILE's old files and its old compiled unit (.dcu) are deleted, and the\n"
       "old name is corrected in the first two uses clauses of the project source (a package's\n"
       "contains clause) and of each of the project's units. The project is --project, or the\n"
       "one project (.dpr, .dpk or .bpg) of FILE's folder; renames in one project take turns.\n"
       "The questions (a read-only old file, whether to correct the\n"
       "references) take the --answer values in order, then yes with --yes, then the\n"
       "terminal, else no. Every changed file is written back in its own line breaks, and each\n"
       "correction is printed as FILE:LINE:COLUMN: PREFIX: TEXT.\n",
       {{"--project", true, "FILE", "the project whose files are corrected (.dpr, .dpk or .bpg)"},
        {"--answer", true, "yes|no|cancel", "the answer to the next question (any case)", true},
        {"--yes", false, "", "yes to every question left"}},
       RunRenameUnit,
       "Exit status: 0 when renamed and corrected, 1 when cancelled or when a project file could\n"
       "not be corrected (its line says why), 2 for a usage error or a file that cannot be read,\n"
       "3 when a file cannot be written.\n"},
  };
}

} // namespace vantor::inline VANTOR_BUILD_NS
