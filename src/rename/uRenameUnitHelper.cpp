#include "rename/uRenameUnitHelper.h"

#include "ide/OTAQuery.h"
#include "ide/uIDEHelpers.h"
#include "pascal/PascalFiles.h"
#include "pascal/PascalNames.h"
#include "pascal/UnitReferences.h"
#include "pascal/uPasParser.h"
#include "pascal/uUsesParser.h"
#include "rtl/Exceptions.h"
#include "rtl/FileAttributes.h"
#include "rtl/FileText.h"
#include "rtl/FileWriter.h"
#include "rtl/LineBreaks.h"
#include "rtl/Paths.h"
#include "rtl/StringList.h"
#include "rtl/TextCase.h"
#include "vcl/Application.h"
#include "vcl/Dialogs.h"
#include "vcl/Screen.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <set>
#include <utility>

namespace vantor::inline VANTOR_BUILD_NS {

using namespace pascal;

namespace {

using ota::IntfPtr;

constexpr const char* kCaption = "Rename Unit";
// The line of the check in the command, as the IDE's assertion failures name it.
constexpr int kNoCurrentModuleCheckLine = 250;

std::vector<std::string> ModuleFileNames(ota::IOTAModule* module) {
  rtl::TStringList names;
  GetModuleFileNames(module, names);
  std::vector<std::string> list;
  for (int i = 0; i < names.Count(); ++i) list.push_back(names[i]);
  return list;
}

// The lines (from 1) and columns (from 0) of offsets in an editor's text, whose line breaks
// are CR LF, asked for in the order of the offsets: the text is read once for all of them.
class TCharPosWalk {
public:
  explicit TCharPosWalk(const std::string& text) : FText(text) {}

  ota::TOTACharPos At(std::int32_t offset) {
    const std::size_t end = std::min(static_cast<std::size_t>(offset), FText.size());
    for (; FAt < end; ++FAt)
      if (FText[FAt] == '\n' && FText[FAt - 1] == '\r') {
        ++FLine;
        FLineStart = FAt + 1;
      }
    return {static_cast<std::int32_t>(end - FLineStart), FLine};
  }

private:
  const std::string& FText;
  std::size_t FAt = 1;
  std::size_t FLineStart = 0;
  std::int32_t FLine = 1;
};

// The two names lead to the same file on disk, or are spelled alike.
bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const auto idA = rtl::FileIdOf(a), idB = rtl::FileIdOf(b);
  return idA && idB && *idA == *idB;
}

// Whether the project's module list names the file, as the IDE finds the entries that a save
// under a new name changes: the same file, or where the entry's is not there, the same name
// in any letter case.
bool NamesFile(ota::IOTAProject* project, const std::string& fileName) {
  for (int32_t i = 0; i < project->GetModuleCount(); ++i) {
    const IntfPtr<ota::IOTAModuleInfo> info = project->GetModule(i);
    const std::string entry = info ? info->GetFileName() : std::string();
    if (!entry.empty() && (SameFile(entry, fileName) || (!rtl::FileIdOf(entry) && rtl::SameText(entry, fileName))))
      return true;
  }
  return false;
}

using TReason = ERenameRefused::TReason;

// Why the unit cannot take newFileName: the file must be a unit source file, named after a
// unit that a uses clause can hold, as Add Unit takes it; under any other name the unit's
// heading would no longer match its file, or no uses clause could name it.
struct TNewFileRefusal {
  TReason reason;
  std::string text; // what the name is not, for a message
  std::string why;  // WhyNotAUnitName, for the name's reasons
};

std::optional<TNewFileRefusal> NewFileRefusal(const std::string& newFileName) {
  if (!IsUnitSourceFile(newFileName))
    return TNewFileRefusal{TReason::NewFileNotAUnitSource,
                           std::string("it is no unit source file (") + kUnitSourceExtensionsText + ")", {}};
  const std::string name = TRenameUnitHelper::UnitNameOf(newFileName);
  std::string why = WhyNotAUnitName(kDialect, name);
  if (why.empty()) return std::nullopt;
  // A name the scanner reads as a keyword of its own could never be found in a uses list.
  if (IsUnitName(kDialect, name))
    return TNewFileRefusal{TReason::NewNameReadAsKeyword,
                           name + " is no unit name Tolvane can keep track of (" + why + ")", why};
  return TNewFileRefusal{TReason::NewNameNotAUnitName, name + " is no unit name (" + why + ")", why};
}

// The unit source, other than the old and the new file, that has the new file's unit name
// already: an open project's module, or a file in the new file's folder; or the program of
// an open project (a program's name is an identifier of its own units as well); empty for none.
std::string UnitTakingNameOf(const std::string& oldFile, const std::string& newFile) {
  const std::string newName = TRenameUnitHelper::UnitNameOf(newFile);
  const auto named = [&](const std::string& file) {
    return rtl::SameText(TRenameUnitHelper::UnitNameOf(file), newName) && !SameFile(file, oldFile) &&
           !SameFile(file, newFile);
  };
  const auto takes = [&](const std::string& file) { return IsUnitSourceFile(file) && named(file); };
  const IntfPtr<ota::IOTAModuleServices> services = IDEService<ota::IOTAModuleServices>();
  for (int32_t i = 0; i < services->GetModuleCount(); ++i) {
    const IntfPtr<ota::IOTAProject> project = QueryTest<ota::IOTAProject>(services->GetModule(i));
    if (!project) continue;
    IntfPtr<ota::IOTASourceEditor> source;
    if (GetModuleSourceEditor(project.Get(), source) && IsProgramFile(source->GetFileName()) &&
        named(source->GetFileName()))
      return source->GetFileName();
    for (int32_t j = 0; j < project->GetModuleCount(); ++j) {
      const IntfPtr<ota::IOTAModuleInfo> info = project->GetModule(j);
      const std::string entry = info ? info->GetFileName() : std::string();
      if (!entry.empty() && takes(entry)) return entry;
    }
  }
  const std::string folder = rtl::ExtractFilePath(newFile);
  std::string taken;
  rtl::TSearchRec found;
  for (int result = rtl::FindFirst(folder + "*", 0, found); result == 0 && taken.empty();
       result = rtl::FindNext(found))
    if (takes(folder + found.Name)) taken = folder + found.Name;
  rtl::FindClose(found);
  return taken;
}

void CheckUnitSource(const std::string& fileName) {
  if (!IsUnitSourceFile(fileName))
    throw ERenameRefused(TReason::NotAUnitSource, "Cannot rename " + fileName + ": it is no unit source file (" +
                                                      kUnitSourceExtensionsText + "); nothing is renamed");
}

std::string CannotRename(const std::string& fileName, const std::string& newFileName, const std::string& text) {
  return "Cannot rename " + fileName + " as " + newFileName + ": " + text;
}

} // namespace

// Each folder is listed once, when it is first asked for: the units a rename corrected are
// mostly in a few folders, and a folder of thousands of units read once for each would cost
// more than the rename.
const std::vector<std::string>& TFolderFileNames::NamedAfter(const std::string& folder, const std::string& unitName) {
  auto listed = FFolders.find(folder);
  if (listed == FFolders.end()) {
    listed = FFolders.emplace(folder, std::map<std::string, std::vector<std::string>>()).first;
    rtl::TSearchRec found;
    for (int result = rtl::FindFirst(folder + "*", 0, found); result == 0; result = rtl::FindNext(found))
      listed->second[rtl::LowerCase(rtl::ChangeFileExt(found.Name, ""))].push_back(found.Name);
    rtl::FindClose(found);
  }
  static const std::vector<std::string> none;
  const auto named = listed->second.find(rtl::LowerCase(unitName));
  return named != listed->second.end() ? named->second : none;
}

namespace {

// The files in folder that a compiler made of the unit: its compiled unit in any letter case
// (fpc names it after the source file, the IDE after the unit), and beside a .ppu the object
// code and resource string tables that fpc writes with it, and in a unit output folder the
// copies of the form files that fpc puts there for {$R *.lfm} (formCopies). Those go only
// with a .ppu: an .o of the unit's name alone may be another program's, linked with {$L}.
// A form file beside a unit source of the name is that unit's own, no copy: an output
// folder may be another project's source folder.
struct TCompiledUnitFiles {
  std::vector<std::string> units;      // .dcu, .ppu
  std::vector<std::string> companions; // beside a .ppu
};

TCompiledUnitFiles CompiledUnitFilesIn(TFolderFileNames& names, const std::string& folder, const std::string& unitName,
                                       bool formCopies) {
  std::vector<std::string> units, companions, forms;
  bool ppuFound = false;
  bool sourceFound = false;
  for (const std::string& name : names.NamedAfter(folder, unitName)) {
    const std::string extension = rtl::ExtractFileExt(name);
    if (IsCompiledUnitFile(extension)) {
      units.push_back(folder + name);
      ppuFound = ppuFound || rtl::SameText(extension, ".ppu");
    } else if (std::any_of(kPpuCompanionExtensions.begin(), kPpuCompanionExtensions.end(),
                           [&](std::string_view companion) { return rtl::SameText(extension, companion); })) {
      companions.push_back(folder + name);
    } else if (formCopies && IsFormFile(extension)) {
      forms.push_back(folder + name);
    } else if (IsUnitSourceFile(extension)) {
      sourceFound = true;
    }
  }
  if (!sourceFound) companions.insert(companions.end(), forms.begin(), forms.end());
  std::sort(units.begin(), units.end());
  std::sort(companions.begin(), companions.end());
  if (!ppuFound) companions.clear();
  return {std::move(units), std::move(companions)};
}

bool IsFileReadOnly(const std::string& fileName) {
  const int attributes = rtl::FileGetAttr(fileName);
  return attributes >= 0 && (attributes & rtl::faReadOnly) != 0;
}

} // namespace

ERenameRefused::ERenameRefused(TReason reason, const std::string& message, std::string why)
    : rtl::EArgumentException(message), FReason(reason), FWhy(std::move(why)) {}

ERenameRefused::~ERenameRefused() = default;

TRenameUnitHelper::TRenameUnitHelper(IntfPtr<ota::IOTAModule> module) : FModule(std::move(module)) {}

TRenameUnitHelper::~TRenameUnitHelper() = default;

std::string TRenameUnitHelper::UnitNameOf(const std::string& fileName) {
  return rtl::ChangeFileExt(rtl::ExtractFileName(fileName), "");
}

void TRenameUnitHelper::CheckNames(const std::string& fileName, const std::string& newFileName) {
  CheckUnitSource(fileName);
  if (const std::optional<TNewFileRefusal> refusal = NewFileRefusal(newFileName))
    throw ERenameRefused(refusal->reason, CannotRename(fileName, newFileName, refusal->text) + "; nothing is renamed",
                         refusal->why);
}

void TRenameUnitHelper::CheckNewNameFree(const std::string& fileName, const std::string& newFileName) {
  const std::string taken = UnitTakingNameOf(fileName, newFileName);
  if (!taken.empty())
    throw ERenameRefused(TReason::NewNameTaken,
                         CannotRename(fileName, newFileName,
                                      UnitNameOf(taken) + " of " + taken + " has that name already") +
                             "; nothing is renamed");
}

void TRenameUnitHelper::RenameUnit() {
  const std::vector<std::string> oldNames = ModuleFileNames(FModule.Get());
  const std::string oldFile = FModule->GetFileName();
  CheckUnitSource(oldFile);
  CheckProjectsWritable(oldFile);
  CheckHeadingInFile(oldFile);
  std::vector<rtl::TFileStamp> oldStamps;
  for (const std::string& name : oldNames) oldStamps.push_back(rtl::FileStampOf(name));
  if (!FModule->Save(true, true)) return;
  const std::string newFile = FModule->GetFileName();
  // Compared as files: on a file system that tells case apart, Unit1.pas saved as
  // UNIT1.pas is a new file, and the old one goes as any old file does.
  if (SameFile(newFile, oldFile)) return;
  // The IDE asked for the name and saved under it at once: a name that cannot hold the unit
  // is refused before anything else, while the old files are the unit that compiles.
  if (const std::optional<TNewFileRefusal> refusal = NewFileRefusal(newFile))
    throw rtl::Exception(CannotRename(oldFile, newFile, refusal->text) + "; the unit is saved as " + newFile +
                         ", its old files stay and no reference is corrected");
  if (const std::string taken = UnitTakingNameOf(oldFile, newFile); !taken.empty())
    throw rtl::Exception(CannotRename(oldFile, newFile,
                                      UnitNameOf(taken) + " of " + taken + " has that name already") +
                         "; the unit is saved as " + newFile + ", its old files stay and no reference is corrected");

  FNewFiles = ModuleFileNames(FModule.Get());
  FNewFiles.push_back(newFile);
  FNewFileIds.clear();
  for (const std::string& name : FNewFiles)
    if (const auto id = rtl::FileIdOf(name)) FNewFileIds.push_back(*id);

  const vcl::THourGlass hourGlass;
  // The old files go last, once every file that named them names the new ones on disk: a
  // correction that cannot be saved stops the rename while everything it named is there.
  // The corrections are staged and flushed together, then put in place projects first;
  // one that cannot be written leaves every file as it was.
  {
    rtl::TStagedWrites corrections;
    CorrectReferences(oldFile, newFile);
    SaveCorrections();
    corrections.Commit();
  }
  CheckOldFilesUnchanged(oldNames, oldStamps, newFile);
  CheckNewFilesThere();
  DeleteOldFiles(oldNames);
  DeleteOldCompiledUnits(oldFile, newFile);
}

// A project that names the unit's file takes the new name with the save; one that cannot be
// written would stop the rename only once the unit is saved under its new name. The
// project's file and its source may be two files (a .lpi and its .lpr): both are written.
void TRenameUnitHelper::CheckProjectsWritable(const std::string& fileName) {
  const IntfPtr<ota::IOTAModuleServices> services = IDEService<ota::IOTAModuleServices>();
  for (int32_t i = 0; i < services->GetModuleCount(); ++i) {
    const IntfPtr<ota::IOTAProject> project = QueryTest<ota::IOTAProject>(services->GetModule(i));
    if (!project || !NamesFile(project.Get(), fileName)) continue;
    std::vector<std::string> files = {project->GetFileName()};
    IntfPtr<ota::IOTASourceEditor> source;
    if (GetModuleSourceEditor(project.Get(), source)) files.push_back(source->GetFileName());
    for (const std::string& file : files)
      if (IsFileReadOnly(file))
        throw ERenameRefused(TReason::ReadOnlyProject, "Cannot rename " + fileName + ": the project " +
                                                           (file == project->GetFileName() ? file : "source " + file) +
                                                           " that names it is read-only; nothing is renamed");
  }
}

// The IDE renames the heading of the unit's file; a unit whose heading an include file holds
// would keep its old name, which then is no longer its file's, and no compiler takes it.
void TRenameUnitHelper::CheckHeadingInFile(const std::string& fileName) {
  IntfPtr<ota::IOTASourceEditor> editor;
  if (!GetModuleSourceEditor(FModule.Get(), editor)) return;
  std::string text;
  {
    const IntfPtr<ota::IOTAEditReader> reader = editor->CreateReader();
    ReadEditorText(reader.Get(), text);
  }
  const TSourceKind kind = SourceHeadingOf(text).kind;
  if (kind == TSourceKind::Unit) return;
  const char* const what = kind == TSourceKind::Program   ? "a program"
                           : kind == TSourceKind::Library ? "a library"
                           : kind == TSourceKind::Package ? "a package"
                                                          : nullptr;
  throw ERenameRefused(TReason::NoUnitHeading,
                       "Cannot rename " + fileName + ": " +
                           (what ? std::string("its heading makes it ") + what + ", not a unit"
                                 : std::string("it holds no unit heading of its own (an include file may hold it) to "
                                               "take the new name")) +
                           "; nothing is renamed");
}

// The open projects first (the save under the new name changed their entries for the
// unit), then every module in which a reference was corrected.
void TRenameUnitHelper::SaveCorrections() {
  const IntfPtr<ota::IOTAModuleServices> services = IDEService<ota::IOTAModuleServices>();
  for (int32_t i = 0; i < services->GetModuleCount(); ++i)
    if (const IntfPtr<ota::IOTAProject> project = QueryTest<ota::IOTAProject>(services->GetModule(i)))
      project->Save(false, false);
  for (const IntfPtr<ota::IOTAModule>& module : FCorrectedModules) module->Save(false, false);
}

// An old file that another program changed while the rename ran holds work that no new
// file has: it stays, and so do the others, which belong with it.
void TRenameUnitHelper::CheckOldFilesUnchanged(const std::vector<std::string>& oldNames,
                                               const std::vector<rtl::TFileStamp>& stamps, const std::string& newFile) {
  for (std::size_t i = 0; i < oldNames.size(); ++i)
    if (!IsNewFile(oldNames[i]) && stamps[i].exists && rtl::FileStampOf(oldNames[i]) != stamps[i])
      throw rtl::EFileWriteError(oldNames[i] + " changed while the unit was renamed: it is not deleted, nor are the "
                                 "other old files; the project names " + newFile);
}

// A new file that another program removed while the rename ran leaves the old one the
// unit's only copy: it stays, and so do the others.
void TRenameUnitHelper::CheckNewFilesThere() const {
  for (const std::string& name : FNewFiles)
    if (!rtl::FileIdOf(name))
      throw rtl::EFileWriteError(name + " is gone: another program removed it while the unit was renamed; the old "
                                 "files are not deleted");
}

void TRenameUnitHelper::DeleteOldFiles(const std::vector<std::string>& oldNames) {
  for (const std::string& name : oldNames) DeleteFileAsk(name);
}

// A compiled unit of the old name would be taken by the next build of a unit that still
// uses the old name, whose source is gone: it goes from beside the unit and from the unit
// output folders of the active project and of every open project that names the unit. So do
// those of the units corrected here, compiled against the old name: fpc loads the units a
// compiled unit uses before it sees that its source is newer, and stops at the old one.
void TRenameUnitHelper::DeleteOldCompiledUnits(const std::string& oldFile, const std::string& newFile) {
  const std::vector<std::string> outputFolders = UnitOutputFolders(newFile);
  TFolderFileNames names;
  DeleteCompiledUnit(names, oldFile, outputFolders, true);
  for (const IntfPtr<ota::IOTAModule>& module : FCorrectedModules)
    if (module.Get() != FModule.Get() && IsUnitSourceFile(module->GetFileName()))
      DeleteCompiledUnit(names, module->GetFileName(), outputFolders, false);
}

void TRenameUnitHelper::DeleteCompiledUnit(TFolderFileNames& names, const std::string& sourceFile,
                                           const std::vector<std::string>& outputFolders, bool formCopies) {
  std::vector<std::string> folders = {rtl::ExtractFilePath(sourceFile)};
  std::vector<rtl::TFileId> folderIds;
  if (const auto id = rtl::FolderIdOf(folders.front())) folderIds.push_back(*id);
  for (const std::string& folder : outputFolders) {
    const auto id = rtl::FolderIdOf(folder);
    if (!id || std::find(folderIds.begin(), folderIds.end(), *id) != folderIds.end()) continue;
    folderIds.push_back(*id);
    folders.push_back(folder);
  }
  const std::string unitName = UnitNameOf(sourceFile);
  for (std::size_t i = 0; i < folders.size(); ++i) {
    const TCompiledUnitFiles files = CompiledUnitFilesIn(names, folders[i], unitName, formCopies && i > 0);
    for (const std::string& file : files.units) DeleteFileAsk(file);
    // A .ppu the user kept keeps the object code it needs.
    if (std::any_of(files.units.begin(), files.units.end(), [](const std::string& file) {
          return rtl::SameText(rtl::ExtractFileExt(file), ".ppu") && rtl::FileIdOf(file).has_value();
        }))
      continue;
    for (const std::string& file : files.companions) DeleteFileAsk(file);
  }
}

std::vector<std::string> TRenameUnitHelper::UnitOutputFolders(const std::string& newFile) {
  IntfPtr<ota::IOTAProject> active;
  FindActiveProject(active);
  std::vector<std::string> folders;
  const IntfPtr<ota::IOTAModuleServices> services = IDEService<ota::IOTAModuleServices>();
  for (int32_t i = 0; i < services->GetModuleCount(); ++i) {
    const IntfPtr<ota::IOTAProject> project = QueryTest<ota::IOTAProject>(services->GetModule(i));
    if (!project || (project.Get() != active.Get() && !NamesFile(project.Get(), newFile))) continue;
    const IntfPtr<ota::IOTAOptions> options = project->GetProjectOptions();
    const std::string path = options ? options->GetOptionValue("UnitOutputDir") : std::string();
    for (const std::string& folder : rtl::SplitPathList(path))
      folders.push_back(rtl::IncludeTrailingPathDelimiter(folder));
  }
  return folders;
}

void TRenameUnitHelper::DeleteFileAsk(const std::string& fileName) {
  if (IsNewFile(fileName)) return;
  // Here the folder decides whether a file can be deleted, not the file: the question comes
  // before the deletion, for a file its owner keeps from being written.
  if (!IsFileReadOnly(fileName)) {
    if (!rtl::DeleteFile(fileName)) ReportUndeleted(fileName, errno);
    return;
  }
  const int answer = vcl::MessageBox("File " + fileName + " is read only. Delete anyway?", kCaption,
                                     vcl::MB_YESNOCANCEL | vcl::MB_ICONQUESTION);
  if (answer == vcl::IDCANCEL) throw rtl::EAbort();
  if (answer != vcl::IDYES) return;
  const int attributes = rtl::FileGetAttr(fileName);
  ClearReadOnly(fileName);
  if (!rtl::DeleteFile(fileName)) {
    const int error = errno;
    if (attributes >= 0) rtl::FileSetAttr(fileName, attributes);
    ReportUndeleted(fileName, error);
  }
}

// An old file that is gone already is no news; one that stays, beside the new unit, is.
void TRenameUnitHelper::ReportUndeleted(const std::string& fileName, int error) {
  if (!rtl::FileIdOf(fileName)) return;
  AddMessageToView(fileName, "Cannot delete " + fileName + ": " + std::strerror(error), kCaption, 0, 0);
}

// A file just saved is never an old file, whatever path leads to it.
bool TRenameUnitHelper::IsNewFile(const std::string& fileName) const {
  if (std::find(FNewFiles.begin(), FNewFiles.end(), fileName) != FNewFiles.end()) return true;
  const auto id = rtl::FileIdOf(fileName);
  return id && std::find(FNewFileIds.begin(), FNewFileIds.end(), *id) != FNewFileIds.end();
}

void TRenameUnitHelper::ClearReadOnly(const std::string& fileName) {
  const int attributes = rtl::FileGetAttr(fileName);
  if (attributes >= 0) rtl::FileSetAttr(fileName, attributes & ~rtl::faReadOnly);
}

void TRenameUnitHelper::CorrectReferences(const std::string& oldFile, const std::string& newFile) {
  const std::string oldName = UnitNameOf(oldFile);
  const std::string newName = UnitNameOf(newFile);
  IntfPtr<ota::IOTAProject> project;
  if (!FindActiveProject(project)) return;
  const std::string question = "Unit " + oldName + " was successfully renamed to " + newName + ".\r" +
                               "Would you like to scan " + UnitNameOf(project->GetFileName()) +
                               " files and correct all " + oldName + " references to " + newName + "?";
  if (vcl::MessageBox(question, kCaption, vcl::MB_YESNO | vcl::MB_ICONQUESTION) != vcl::IDYES) return;

  std::set<std::string> visited;
  CorrectProject(project.Get(), oldName, newName, visited);
  // The save moved the entry of every open project that names the unit: the group's other
  // projects would name the new file under the old name, and their units the old unit.
  const IntfPtr<ota::IOTAModuleServices> services = IDEService<ota::IOTAModuleServices>();
  for (int32_t i = 0; i < services->GetModuleCount(); ++i) {
    const IntfPtr<ota::IOTAProject> other = QueryTest<ota::IOTAProject>(services->GetModule(i));
    if (other && other.Get() != project.Get() && NamesFile(other.Get(), newFile))
      CorrectProject(other.Get(), oldName, newName, visited);
  }
}

// The project's source and each of its modules not visited yet.
void TRenameUnitHelper::CorrectProject(ota::IOTAProject* project, const std::string& oldName,
                                       const std::string& newName, std::set<std::string>& visited) {
  IntfPtr<ota::IOTASourceEditor> editor;
  if (GetModuleSourceEditor(project, editor))
    ReplaceReference(editor.Get(), oldName, newName, TTextOf::AnotherModule);

  for (int32_t i = 0; i < project->GetModuleCount(); ++i) {
    const IntfPtr<ota::IOTAModuleInfo> info = project->GetModule(i);
    const std::string fileName = info ? info->GetFileName() : std::string();
    if (fileName.empty() || !visited.insert(fileName).second) continue;
    try {
      const IntfPtr<ota::IOTAModule> module = info->OpenModule();
      IntfPtr<ota::IOTASourceEditor> source;
      // The unit's own text refers to it by the name it had.
      const TTextOf whose = module && module.Get() == FModule.Get() ? TTextOf::TheUnit : TTextOf::AnotherModule;
      if (module && GetModuleSourceEditor(module.Get(), source) &&
          ReplaceReference(source.Get(), oldName, newName, whose))
        FCorrectedModules.push_back(module);
    } catch (const std::bad_alloc&) {
      // No fault of the module's: skipped, it would be left naming a unit that is gone.
      throw;
    } catch (const std::exception& e) {
      AddMessageToView(fileName, e.what(), kCaption, 0, 0);
    }
  }
}

bool TRenameUnitHelper::ReplaceReference(ota::IOTASourceEditor* editor, const std::string& oldName,
                                         const std::string& newName, TTextOf whose) {
  std::string text;
  {
    const IntfPtr<ota::IOTAEditReader> reader = editor->CreateReader();
    ReadEditorText(reader.Get(), text);
  }
  std::vector<std::int32_t> positions;
  std::int32_t clauseIndex = -1;
  std::int32_t position = LocateUnitInUses(kDialect, text, oldName, clauseIndex);
  // A package names its units in "contains", beside the file names that the save corrected:
  // left alone, the clause would name a unit that no file holds any more.
  if (position < 0 && rtl::HasFileExt(editor->GetFileName(), ".dpk")) position = LocateUnitInContains(kDialect, text, oldName);
  if (position >= 0) positions.push_back(position);
  // The code's own references to the unit (Unit1.TThing): left as they are, the file would
  // name a unit that no longer exists. Where the name may mean something else, it stays and
  // is listed.
  std::vector<TCodeReference> doubts;
  for (TCodeReference& reference : LocateUnitReferencesInCode(kDialect, text, oldName, whose)) {
    if (reference.Corrected()) positions.push_back(reference.Position);
    else doubts.push_back(std::move(reference));
  }
  std::sort(positions.begin(), positions.end());
  std::vector<ota::TOTACharPos> replacedAt;
  if (!positions.empty()) {
    const IntfPtr<ota::IOTAEditWriter> writer = editor->CreateUndoableWriter();
    for (const std::int32_t at : positions) {
      writer->CopyTo(at);
      replacedAt.push_back(writer->GetCurrentPos());
      writer->DeleteTo(at + static_cast<std::int32_t>(oldName.size()));
      writer->Insert(newName.c_str());
    }
  }
  for (const ota::TOTACharPos& at : replacedAt)
    AddMessageToView(editor->GetFileName(), "Replaced " + oldName + " with " + newName, kCaption, at.Line,
                     at.CharIndex + 1);
  TCharPosWalk places(text);
  for (const TCodeReference& doubt : doubts) {
    const ota::TOTACharPos at = places.At(doubt.Position);
    AddMessageToView(editor->GetFileName(),
                     text.substr(static_cast<std::size_t>(doubt.Position), static_cast<std::size_t>(doubt.Length)) +
                         " not corrected: " + doubt.Reason,
                     kCaption, at.Line, at.CharIndex + 1);
  }
  const bool included = (position >= 0 || whose == TTextOf::TheUnit) &&
                        ReportIncludedReferences(editor->GetFileName(), text, oldName);
  if (vcl::Application != nullptr && !(replacedAt.empty() && doubts.empty() && !included))
    vcl::Application->ProcessMessages();
  return !positions.empty();
}

// An include file is compiled where a file includes it, and other files, which need not use
// the unit, may include it too: the rename changes none, and lists each reference in one. It
// is looked for beside the file that includes it, under its name as written, else, without
// an extension, as the IDE's compiler (.pas) and Free Pascal (.inc) look for it.
bool TRenameUnitHelper::ReportIncludedReferences(const std::string& fileName, const std::string& text,
                                                 const std::string& oldName) {
  bool told = false;
  for (std::string written : IncludedFileNames(text)) {
    std::replace(written.begin(), written.end(), '\\', rtl::PathDelim);
    const std::string named = written.starts_with(rtl::PathDelim) ? written : rtl::ExtractFilePath(fileName) + written;
    std::string included = named;
    if (rtl::ExtractFileExt(written).empty())
      for (const char* extension : {".pas", ".inc"})
        if (!rtl::FileExists(included)) included = named + extension;
    included = rtl::ExpandFileName(included);
    if (!rtl::FileExists(included) ||
        std::find(FIncludeFilesRead.begin(), FIncludeFilesRead.end(), included) != FIncludeFilesRead.end())
      continue;
    FIncludeFilesRead.push_back(included);
    std::string includedText;
    try {
      includedText = rtl::AdjustLineBreaks(rtl::ReadFileBytes(included));
    } catch (const rtl::Exception&) {
      continue;
    }
    TCharPosWalk places(includedText);
    for (const TCodeReference& reference :
         LocateUnitReferencesInCode(kDialect, includedText, oldName, TTextOf::TheUnit)) {
      const ota::TOTACharPos at = places.At(reference.Position);
      AddMessageToView(included,
                       includedText.substr(static_cast<std::size_t>(reference.Position),
                                           static_cast<std::size_t>(reference.Length)) +
                           " not corrected: it stands in an include file of " + fileName +
                           ", which the rename does not change",
                       kCaption, at.Line, at.CharIndex + 1);
      told = true;
    }
    told = ReportIncludedReferences(included, includedText, oldName) || told;
  }
  return told;
}

void ExecuteRenameUnit() {
  const IntfPtr<ota::IOTAModule> module = IDEService<ota::IOTAModuleServices>()->CurrentModule();
  if (!module) throw rtl::EAssertionFailed("uMain", kNoCurrentModuleCheckLine);
  TRenameUnitHelper helper(module);
  helper.RenameUnit();
}

} // namespace vantor::inline VANTOR_BUILD_NS
