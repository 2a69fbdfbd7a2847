#include "BuildCommands.h"
#include "CommandLineUser.h"
#include "CommandSession.h"
#include "CommonOptions.h"
#include "ExitStatus.h"
#include "ProjectNotices.h"
#include "SettingsCheck.h"
#include "SignalDeferral.h"

#include "host/EditBuffer.h"
#include "host/Ide.h"
#include "host/TextDocument.h"
#include "ide/OTAQuery.h"
#include "pascal/PascalFiles.h"
#include "pascal/PascalNames.h"
#include "rename/uRenameUnitHelper.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSearch.h"
#include "rtl/FileAttributes.h"
#include "rtl/FileLock.h"
#include "rtl/FileWriter.h"
#include "rtl/Paths.h"
#include "rtl/TextCase.h"
#include "vcl/Dialogs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <iostream>
#include <optional>
#include <vector>

namespace vantor::inline VANTOR_BUILD_NS {
namespace {

using tolvane::ParsedArgs;
using tolvane::UsageError;

constexpr const char* kAloneHint = "name one with --project, or rename the unit alone with --no-references";

// The one project (tolvane::kProjectFileKinds) of the file's folder. Without one, or with more than
// one to choose from, the references could not be corrected: a usage error, unless the user
// asked for the rename alone.
std::optional<std::string> ProjectOfFolder(const std::string& fileName, bool referencesWanted) {
  const std::string folder = rtl::IncludeTrailingPathDelimiter(rtl::ExtractFileDir(rtl::ExpandFileName(fileName)));
  std::vector<std::string> projects;
  rtl::TSearchRec found;
  for (int result = rtl::FindFirst(folder + "*", 0, found); result == 0; result = rtl::FindNext(found))
    if (tolvane::IsProjectFile(found.Name)) projects.push_back(found.Name);
  rtl::FindClose(found);
  if (projects.size() == 1) return folder + projects.front();
  if (!referencesWanted) return std::nullopt;
  if (projects.empty())
    throw UsageError(folder + " holds no project (" + tolvane::kProjectFileKinds +
                     ") whose references to the unit could be corrected; " + kAloneHint);
  std::string names;
  for (const std::string& name : projects) names += (names.empty() ? "" : ", ") + name;
  throw UsageError(folder + " holds " + std::to_string(projects.size()) + " projects (" + names +
                   "); nothing is renamed: " + kAloneHint);
}

// The rename's check of FILE and NEWFILE, made before anything is opened, its refusal told as
// a usage error with the operands as they were typed.
void CheckOperands(const ParsedArgs& args, const std::string& fileName, const std::string& newFileName) {
  try {
    TRenameUnitHelper::CheckNames(fileName, newFileName);
  } catch (const ERenameRefused& e) {
    const std::string& file = args.Operands()[0];
    const std::string& newFile = args.Operands()[1];
    using enum ERenameRefused::TReason;
    switch (e.Reason()) {
    case NotAUnitSource:
      throw UsageError(std::string("FILE must be a unit (") + pascal::kUnitSourceExtensionsText + "), not '" + file + "'");
    case NewFileNotAUnitSource:
      throw UsageError(std::string("NEWFILE must be a unit source file (") + pascal::kUnitSourceExtensionsText +
                       "), not '" + newFile + "'");
    case NewNameReadAsKeyword:
      throw UsageError("NEWFILE must be named after a unit that Tolvane can keep track of, not '" + newFile +
                       "': " + e.Why() + " (like index, name, read or Int64)");
    case NewNameNotAUnitName:
      throw UsageError("NEWFILE must be named after a unit, not '" + newFile + "': " + e.Why());
    default:
      throw;
    }
  }
}

// Every file the rename reads in order to write it or delete it, with the project (when
// given) and FILE opened: the project's file and source (one file but for a Lazarus
// project, whose .lpi names the units its .lpr uses) and those of its group, every module
// they name, and FILE with its form file.
std::vector<std::string> OpenRenamedFiles(host::Ide& ide, const std::optional<std::string>& project,
                                          const std::string& fileName) {
  if (project) ide.OpenFile(*project, false);
  ide.OpenFile(fileName);
  std::vector<std::string> files;
  for (std::int32_t i = 0; i < ide.ModuleCount(); ++i) {
    const ota::IntfPtr<ota::IOTAModule> module = ide.Module(i);
    for (std::int32_t j = 0; j < module->GetModuleFileCount(); ++j)
      files.push_back(module->GetModuleFileEditor(j)->GetFileName());
    if (const auto opened = QueryTest<ota::IOTAProject>(module)) {
      if (std::find(files.begin(), files.end(), opened->GetFileName()) == files.end())
        files.push_back(opened->GetFileName());
      for (std::int32_t k = 0; k < opened->GetModuleCount(); ++k)
        if (std::string name = opened->GetModule(k)->GetFileName(); !name.empty()) files.push_back(std::move(name));
    }
  }
  return files;
}

// Locks the files of the rename, then reads them: each file is locked from its read to its
// write or deletion. A project that changed before its lock was taken (another rename) may
// name other files; they are looked for again until the locks cover what was read.
std::unique_ptr<rtl::TFileLocks> LockAndOpen(host::Ide& ide, const std::optional<std::string>& project,
                                             const std::string& fileName) {
  const auto tellWait = [](const std::string& path) {
    std::cerr << "tolvane: waiting for another tolvane to finish with " << path << '\n';
  };
  for (;;) {
    const std::vector<std::string> wanted = OpenRenamedFiles(ide, project, fileName);
    ide.Modules().CloseAll();
    auto locks = std::make_unique<rtl::TFileLocks>(wanted, tellWait, tolvane::TSignalDeferral::SignalCame);
    const std::vector<std::string> read = OpenRenamedFiles(ide, project, fileName);
    if (std::all_of(read.begin(), read.end(), [&](const std::string& file) { return locks->Covers(file); }))
      return locks;
    ide.Modules().CloseAll();
  }
}

// A file the rename makes, and the file it is a copy of (the form file's; none for NEWFILE,
// which holds the unit's text as the rename saved it).
struct TMadeFile {
  std::string Name;
  std::string CopyOf;
};

// The files the rename makes: NEWFILE and the new form file, where they are not there yet.
std::vector<TMadeFile> FilesToBeMade(host::Ide& ide, const std::string& fileName, const std::string& newFileName) {
  std::vector<TMadeFile> files = {{newFileName, {}}};
  const ota::IntfPtr<ota::IOTAModule> module = ide.FindModule(fileName);
  for (std::int32_t j = 0; module && j < module->GetModuleFileCount(); ++j) {
    const std::string file = module->GetModuleFileEditor(j)->GetFileName();
    if (!rtl::SameText(file, fileName)) files.push_back({rtl::ChangeFileExt(newFileName, rtl::ExtractFileExt(file)), file});
  }
  std::erase_if(files, [](const TMadeFile& file) { return rtl::FileIdOf(file.Name).has_value(); });
  return files;
}

// Whether a file the rename made holds what the rename wrote there. One that another command
// or program wrote since (add-unit, which no lock keeps from a file that was not there when
// the rename began) holds their work.
bool HoldsWhatTheRenameWrote(host::Ide& ide, const TMadeFile& made, const std::string& newFileName) {
  if (!made.CopyOf.empty()) {
    try {
      return rtl::ReadFileBytes(made.Name) == rtl::ReadFileBytes(made.CopyOf);
    } catch (const rtl::Exception&) {
      return false;
    }
  }
  // The renamed module's buffer holds what was saved as NEWFILE.
  return ide.FindModule(newFileName) && ide.Buffer(newFileName).Document().FileUnchanged();
}

struct TTakenBack {
  std::vector<std::string> Standing; // what could not be taken back, and why
  std::vector<std::string> StillCorrected; // files that keep the rename's corrections
};

// Puts every file back as it was before the rename: each buffer the rename changed is undone
// and, where its corrections were saved, written again; the new files go, unless a file that
// could not be written back still names them or another program changed them. Nothing was
// deleted yet, so FILE is there as it was.
TTakenBack TakeBack(host::Ide& ide, const std::string& newFileName, const std::vector<TMadeFile>& made) {
  TTakenBack result;
  for (host::TEditBuffer* buffer : ide.Modules().SourceBuffers()) {
    host::TextDocument& document = buffer->Document();
    if (rtl::SameText(document.FileName(), newFileName)) continue;
    bool changed = false;
    while (document.Undo()) changed = true;
    if (!changed) continue;
    try {
      document.Save();
    } catch (const rtl::EFileWriteError& e) {
      result.Standing.push_back(e.Message());
      result.StillCorrected.push_back(document.FileName());
    }
  }
  for (const TMadeFile& file : made) {
    if (!rtl::FileIdOf(file.Name)) continue;
    if (!result.StillCorrected.empty())
      result.Standing.push_back(file.Name + " is kept: the files above still name its unit");
    else if (!HoldsWhatTheRenameWrote(ide, file, newFileName))
      result.Standing.push_back(file.Name + " is kept: another command or program wrote it meanwhile");
    else if (!rtl::DeleteFile(file.Name) && rtl::FileIdOf(file.Name))
      result.Standing.push_back(file.Name + " is not removed: " + std::strerror(errno));
  }
  return result;
}

void PrintMessages(const host::Ide& ide, std::ostream& out, const std::vector<std::string>* onlyFiles) {
  for (const host::ToolMessage& message : ide.Messages()) {
    if (IsProjectNotice(message)) continue;
    if (onlyFiles != nullptr &&
        std::find(onlyFiles->begin(), onlyFiles->end(), message.FileName) == onlyFiles->end())
      continue;
    out << message.FileName << ':' << message.Line << ':' << message.Column << ": " << message.Prefix << ": "
        << message.Text << '\n';
  }
  out.flush();
}

int RunRenameUnit(const ParsedArgs& args, std::ostream& out) {
  if (args.Operands().size() != 2) throw UsageError("expected FILE and NEWFILE");
  const std::string fileName = rtl::ExpandFileName(args.Operands()[0]);
  const std::string newFileName = rtl::ExpandFileName(args.Operands()[1]);
  CheckOperands(args, fileName, newFileName);
  std::deque<int> answers = tolvane::AnswerOptions(args);
  const bool correctReferences = !args.Has("--no-references");
  std::optional<std::string> project = tolvane::ProjectOption(args);
  if (!project) project = ProjectOfFolder(fileName, correctReferences);

  // From here a signal is held until the files agree again: the rename either completes or
  // is taken back, and the process then ends by the signal, saying which it was.
  const tolvane::TSignalDeferral deferral;
  host::Ide ide(kDialect);
  const bool unreadableSettings = TellUnreadableSettings("the rename runs without it");
  std::unique_ptr<rtl::TFileLocks> locks;
  try {
    locks = LockAndOpen(ide, project, fileName);
  } catch (const rtl::EAbort&) {
  }
  if (tolvane::TSignalDeferral::SignalCame()) {
    std::cerr << "tolvane: interrupted before anything was changed\n";
    return 1;
  }
  TellProjectNotices(ide, std::cerr);
  TRenameUnitHelper::CheckNewNameFree(fileName, newFileName);
  ide.SetSaveAsPrompt([&newFileName](const std::string&) { return std::optional<std::string>(newFileName); });
  const std::vector<TMadeFile> made = FilesToBeMade(ide, fileName, newFileName);
  // The question whether to correct the references is the first one the rename asks.
  if (!correctReferences && project) answers.push_front(vcl::IDNO);

  tolvane::CommandLineUser user(std::move(answers), args.Has("--yes"));
  const tolvane::TCommandSession session(user, &out);
  bool cancelled = false;
  std::optional<std::string> failure;
  int failureStatus = tolvane::kExitProblem;
  std::optional<TTakenBack> back;
  {
    // A rename writes every unit of a project, mostly in a few folders: each folder is
    // flushed once, when every file is written or taken back.
    const rtl::TFolderSyncBatch folderSyncs;
    try {
      ExecuteRenameUnit();
    } catch (const ERenameRefused& e) {
      // Refused before anything was saved or asked: there is nothing to take back. A project
      // that cannot be written is a write failure.
      if (e.Reason() == ERenameRefused::TReason::ReadOnlyProject) throw rtl::EFileWriteError(e.Message());
      throw;
    } catch (const rtl::EAbort&) {
      cancelled = true;
    } catch (const rtl::Exception& e) {
      failure = e.Message();
      failureStatus = tolvane::ExitStatusOf(e);
    } catch (const std::bad_alloc&) {
      // Part way through the corrections: taken back like a write that failed.
      failure = "out of memory";
    }
    const auto buffers = ide.Modules().SourceBuffers();
    const bool unsaved = std::any_of(buffers.begin(), buffers.end(),
                                     [](host::TEditBuffer* buffer) { return buffer->Document().Modified(); });
    if (failure || (cancelled && unsaved)) back = TakeBack(ide, newFileName, made);
  }
  // A signal is looked for only once the messages are out: one that comes while they are
  // printed (to a slow reader) is told as well.
  if (back) {
    PrintMessages(ide, out, &back->StillCorrected);
    if (failure) std::cerr << "tolvane: " << *failure << '\n';
    const bool interrupted = tolvane::TSignalDeferral::SignalCame();
    if (back->Standing.empty()) {
      std::cerr << "tolvane: " << (interrupted ? "interrupted: " : "") << "the rename is taken back: " << fileName
                << " keeps its name and no file is changed\n";
    } else {
      std::cerr << "tolvane: the rename could not be taken back entirely:\n";
      for (const std::string& why : back->Standing) std::cerr << "tolvane:   " << why << '\n';
    }
    return failure ? failureStatus : 1;
  }
  PrintMessages(ide, out, nullptr);
  bool allCorrected = true;
  // Every line but a correction tells of something left: a module that could not be
  // corrected, a reference that may mean something else, an old file that stays.
  for (const host::ToolMessage& message : ide.Messages())
    if (!IsProjectNotice(message) && message.Text.rfind("Replaced ", 0) != 0) allCorrected = false;
  const bool interrupted = tolvane::TSignalDeferral::SignalCame();
  if (cancelled)
    std::cerr << "tolvane: the rename was " << (interrupted ? "interrupted" : "cancelled") << " after " << newFileName
              << " and every correction were saved; the old files left are still there\n";
  else if (interrupted)
    std::cerr << "tolvane: interrupted: the rename was completed first\n";
  else {
    // A signal from here on ends the process as the deferral goes: what was printed is out
    // first, and the signal told as one that came before.
    out.flush();
    tolvane::TSignalDeferral::TellIfSignalComesLate("tolvane: interrupted: the rename was completed first\n");
  }
  return cancelled || !allCorrected || unreadableSettings ? 1 : 0;
}

} // namespace

tolvane::CommandTable RenameCommands() {
  return {
      {"rename-unit", "rename a unit and correct the references to it across its project",
       {"FILE NEWFILE"},
       "Runs the Rename Unit command in the headless IDE: FILE (a .pas or .pp unit) is saved\n"
       "as NEWFILE (a .pas or .pp file named after a unit that a uses clause can hold; it may\n"
       "take the other extension, and the project then names it so), with its form files\n"
       "(.dfm, .lfm); the old name is corrected in the first two uses clauses of the project\n"
       "source (a package's contains clause; a Lazarus project's .lpr, while its .lpi's entry\n"
       "takes NEWFILE and its unit name) and of each of the project's units, and so in every\n"
       "other project of a group that names FILE; the projects and every corrected unit are\n"
       "saved; only then FILE's old files and the compiled units of the old unit and of the\n"
       "corrected ones are deleted: each .dcu or .ppu (with the .o, .rsj and .rst that fpc\n"
       "writes beside a .ppu) beside its unit and in the project's unit output folder\n"
       "(UnitOutputDir). The project is --project, or the one project (.dpr, .dpk, .bpg, .lpi,\n"
       ".lpk or .lpg) of FILE's folder; without one, or with several there, nothing is renamed\n"
       "unless --no-references asks for the rename alone. Every file the rename reads to write\n"
       "or delete is locked until then, so other tolvane commands on those files take turns\n"
       "with it, and a file that another program changed meanwhile is neither overwritten nor\n"
       "deleted. A write that fails takes the rename back. The questions (a read-only old\n"
       "file, whether to correct the references) take the --answer values in order, then yes\n"
       "with --yes, then the terminal, else no. Every changed file is written back in its own\n"
       "line breaks, and each saved correction is printed as FILE:LINE:COLUMN: PREFIX: TEXT.\n"
       "SIGINT, SIGTERM and SIGHUP wait until the files agree again (the rename completed,\n"
       "or taken back), which is told.\n",
       {{"--project", true, "FILE", "the project whose files are corrected (.dpr, .dpk, .bpg, .lpi, .lpk\n"
                                    "or .lpg)"},
        {"--no-references", false, "", "rename the unit alone: correct no references (the project's\n"
                                        "entry for FILE still names NEWFILE)"},
        {"--answer", true, "yes|no|cancel", "the answer to the next question (any case)", true},
        {"--yes", false, "", "yes to every question left"}},
       RunRenameUnit,
       "Exit status: 0 when renamed and corrected, 1 when cancelled, taken back or when a\n"
       "file could not be corrected or an old file not deleted (its line says why), 2 for a\n"
       "usage error or a file that cannot be read (nothing is changed), 3 when a file cannot\n"
       "be written or changed meanwhile (the rename is taken back).\n"},
  };
}

} // namespace vantor::inline VANTOR_BUILD_NS
