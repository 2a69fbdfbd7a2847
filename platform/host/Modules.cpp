#include "host/Modules.h"

#include "host/HostPaths.h"
#include "host/Ide.h"
#include "host/LazarusFiles.h"
#include "host/ProjectFile.h"
#include "host/UndoableWriter.h"
#include "host/UnitHeading.h"
#include "rtl/Exceptions.h"
#include "rtl/FileAttributes.h"
#include "rtl/FileText.h"
#include "rtl/FileWriter.h"
#include "rtl/Paths.h"
#include "rtl/TextCase.h"

#include <algorithm>
#include <utility>

namespace host {
namespace {

[[noreturn]] void IndexError(int32_t index, int32_t count) {
  throw rtl::Exception("Index " + std::to_string(index) + " is out of bounds (0.." + std::to_string(count - 1) + ")");
}

class TModuleInfo : public ota::TInterfacedObject<ota::IOTAModuleInfo> {
public:
  TModuleInfo(Ide* ide, std::string fileName) : FIde(ide), FFileName(std::move(fileName)) {}
  std::string GetFileName() override { return FFileName; }
  // A module whose file cannot be read raises why, as the IDE tells why it opens nothing:
  // a caller that goes through a project's modules can say which one it could not reach.
  ota::IntfPtr<ota::IOTAModule> OpenModule() override {
    if (FIde == nullptr) throw rtl::Exception("The IDE has shut down");
    if (FFileName.empty()) return {};
    return FIde->OpenFile(FFileName, false);
  }

private:
  Ide* FIde;
  std::string FFileName;
};

struct Replacement {
  TextSpan Span;
  std::string Text;
};

// Makes the replacements (in text order, none overlapping) with one writer, so that they
// are one undo step; replacements that change nothing are left out. False when none is left.
bool ReplaceInDocument(TextDocument& document, std::vector<Replacement> replacements) {
  const std::string& text = document.Text();
  std::erase_if(replacements, [&](const Replacement& r) {
    return text.compare(static_cast<std::size_t>(r.Span.Offset), static_cast<std::size_t>(r.Span.Length), r.Text) == 0;
  });
  if (replacements.empty()) return false;
  const std::unique_ptr<UndoableWriter> writer = document.CreateUndoableWriter();
  for (const Replacement& r : replacements) {
    writer->CopyTo(r.Span.Offset);
    writer->DeleteTo(r.Span.End());
    writer->Insert(r.Text);
  }
  return true;
}

// The unit's heading made to name the unit of newFileName; false when there is nothing to
// change: no heading, the same name already, or a file name that is no unit name of the
// dialect, where a heading made from it would not compile.
bool RenameUnitHeading(TextDocument& document, const std::string& newFileName, pascal::TDialect dialect) {
  const std::string unitName = UnitNameOfFile(dialect, newFileName);
  if (unitName.empty()) return false;
  const std::optional<TextSpan> heading = LocateUnitHeadingName(document.Text());
  if (!heading) return false;
  return ReplaceInDocument(document, {{*heading, unitName}});
}

// Save As never replaces a file that is there already: a unit of the same project saved over
// is lost, and the project then lists one unit twice. The one file it may name is the
// module's own one, spelled otherwise (through `..` or in another letter case on a file
// system that ignores case), as long as the unit's name stays: a link to the file under
// another unit's name would give the one file a heading that fits only one of its names.
void CheckSaveAsTarget(const std::string& newName, const std::string& currentName) {
  const std::optional<rtl::TFileId> target = rtl::FileIdOf(newName);
  if (!target) return;
  const std::optional<rtl::TFileId> current = rtl::FileIdOf(currentName);
  if (!current || *current != *target)
    throw rtl::EArgumentException("Cannot save as \"" + newName + "\": that file exists already and is not replaced");
  if (!rtl::SameText(rtl::ChangeFileExt(rtl::ExtractFileName(newName), ""),
                     rtl::ChangeFileExt(rtl::ExtractFileName(currentName), "")))
    throw rtl::EArgumentException("Cannot save as \"" + newName + "\": it is \"" + currentName +
                                  "\" under another name, and one file cannot hold two units");
}

} // namespace

ModuleFiles::ModuleFiles(Ide* ide, std::string fileName, ota::IntfPtr<TEditBuffer> source,
                         std::vector<ota::IntfPtr<TFormEditor>> forms)
    : FIde(ide), FFileName(std::move(fileName)), FSource(std::move(source)), FForms(std::move(forms)) {}

int32_t ModuleFiles::Count() const { return (FSource ? 1 : 0) + static_cast<int32_t>(FForms.size()); }

ota::IntfPtr<ota::IOTAEditor> ModuleFiles::Editor(int32_t index) const {
  if (index < 0 || index >= Count()) IndexError(index, Count());
  if (FSource) {
    if (index == 0) return FSource;
    --index;
  }
  return FForms[static_cast<std::size_t>(index)];
}

bool ModuleFiles::HasForm(const ota::IOTAEditor* editor) const {
  return std::any_of(FForms.begin(), FForms.end(),
                     [editor](const ota::IntfPtr<TFormEditor>& form) { return form.Get() == editor; });
}

// Save As names the new unit in the source's heading (an edit of the buffer, so that it is
// saved with it), writes the source under the new name and copies each form file beside it
// under the new name with its own extension; nothing in a form file names the unit (its
// object is named after the form's class), so the copies are byte for byte;
// the old files stay on disk, as the IDE leaves them. The open projects that hold the old
// file then name the new one.
bool ModuleFiles::Save(bool changeName, bool forceSave) {
  if (!FSource) return false;
  TextDocument& document = FSource->Document();
  if (!changeName) {
    if (forceSave) document.SaveAs(document.FileName());
    else document.Save();
    return true;
  }
  if (FIde == nullptr) throw rtl::Exception("The IDE has shut down");
  const std::optional<std::string> answer = FIde->AskSaveAs(FFileName);
  if (!answer || answer->empty()) return false;
  const std::string newName = ResolveFileName(FolderOfFile(FFileName), *answer);
  const ota::IntfPtr<ota::IOTAModule> other = FIde->FindModule(newName);
  if (other && !rtl::SameText(newName, FFileName))
    throw rtl::Exception("Cannot save as \"" + newName + "\": that file is open in another module");
  CheckSaveAsTarget(newName, FFileName);
  std::vector<std::string> newFormNames, formBytes;
  for (const ota::IntfPtr<TFormEditor>& form : FForms) {
    newFormNames.push_back(rtl::ChangeFileExt(newName, rtl::ExtractFileExt(form->GetFileName())));
    CheckSaveAsTarget(newFormNames.back(), form->GetFileName());
    formBytes.push_back(rtl::ReadFileBytes(form->GetFileName()));
  }
  const bool renamedHeading = RenameUnitHeading(document, newName, FIde->Dialect());
  try {
    document.SaveAs(newName);
  } catch (...) {
    // Nothing was saved: the buffer goes back to the text it had.
    if (renamedHeading) document.Undo();
    throw;
  }
  const std::string oldName = std::exchange(FFileName, newName);
  for (std::size_t i = 0; i < FForms.size(); ++i) {
    rtl::WriteFileAtomically(newFormNames[i], formBytes[i]);
    FForms[i]->SetFileName(newFormNames[i]);
  }
  FIde->Modules().RenameModuleFile(oldName, newName);
  return true;
}

void ModuleFiles::DetachFromIde() {
  FIde = nullptr;
  if (FSource) FSource->DetachFromIde();
  for (const ota::IntfPtr<TFormEditor>& form : FForms) form->DetachFromIde();
}

TProjectModule::TProjectModule(ModuleFiles files, Ide* ide, std::vector<std::string> moduleFileNames,
                               ProjectOptions options, ota::IntfPtr<TEditBuffer> projectFile)
    : TModuleObject(std::move(files)), FIde(ide), FModuleFileNames(std::move(moduleFileNames)),
      FOptions(std::move(options)), FProjectFile(std::move(projectFile)) {}

bool TProjectModule::Save(bool changeName, bool forceSave) {
  if (FProjectFile && !changeName) {
    TextDocument& document = FProjectFile->Document();
    if (forceSave) document.SaveAs(document.FileName());
    else document.Save();
  }
  return TModuleObject::Save(changeName, forceSave) || (FProjectFile && !changeName);
}

ota::IntfPtr<ota::IOTAModuleInfo> TProjectModule::GetModule(int32_t index) {
  if (index < 0 || index >= GetModuleCount()) IndexError(index, GetModuleCount());
  return ota::IntfPtr<ota::IOTAModuleInfo>(new TModuleInfo(FIde, FModuleFileNames[static_cast<std::size_t>(index)]));
}

ota::IntfPtr<ota::IOTAOptions> TProjectModule::GetProjectOptions() {
  return ota::IntfPtr<ota::IOTAOptions>(new TOptionsObject(
      [self = ota::IntfPtr<TProjectModule>(this)](const std::string& name) { return self->FOptions.GetOptionValue(name); }));
}

bool TProjectModule::RenameModuleFile(const std::string& oldFileName, const std::string& newFileName) {
  const TFileNamed oldFile(oldFileName);
  bool holds = false;
  for (std::string& module : FModuleFileNames)
    if (oldFile.Is(module)) {
      module = newFileName;
      holds = true;
    }
  if (!holds) return false;
  if (TEditBuffer* source = SourceBuffer()) {
    TextDocument& document = source->Document();
    const std::string folder = FolderOfFile(FileName());
    std::vector<Replacement> replacements;
    for (const ProjectModuleEntry& entry :
         LocateModuleEntriesOfProjectSource(document.Text(), rtl::HasFileExt(FileName(), ".dpk")))
      if (oldFile.Is(ResolveFileName(folder, entry.FileName)))
        replacements.push_back({entry.Literal, RenamedModuleEntryLiteral(entry.FileName, oldFileName, newFileName, folder)});
    ReplaceInDocument(document, std::move(replacements));
  }
  if (FProjectFile) RenameUnitEntry(oldFileName, newFileName);
  return true;
}

void TProjectModule::RenameUnitEntry(const std::string& oldFileName, const std::string& newFileName) {
  const TFileNamed oldFile(oldFileName);
  TextDocument& document = FProjectFile->Document();
  const std::string folder = FolderOfFile(FileName());
  const std::string unitName = FIde != nullptr ? UnitNameOfFile(FIde->Dialect(), newFileName) : std::string();
  std::vector<Replacement> replacements;
  for (const LazarusUnitEntry& entry : LocateLazarusUnitEntries(document.Text(), document.FileName())) {
    if (entry.FileNameValue.Length < 0 || !oldFile.Is(ResolveFileName(folder, entry.FileName))) continue;
    replacements.push_back(
        {entry.FileNameValue, XmlAttributeText(RenamedModuleEntryName(entry.FileName, oldFileName, newFileName, folder))});
    if (entry.UnitNameValue.Length >= 0 && !unitName.empty())
      replacements.push_back({entry.UnitNameValue, XmlAttributeText(unitName)});
  }
  std::sort(replacements.begin(), replacements.end(),
            [](const Replacement& a, const Replacement& b) { return a.Span.Offset < b.Span.Offset; });
  ReplaceInDocument(document, std::move(replacements));
}

void TProjectModule::DetachFromIde() {
  FIde = nullptr;
  if (FProjectFile) FProjectFile->DetachFromIde();
  TModuleObject::DetachFromIde();
}

TProjectGroupModule::TProjectGroupModule(ModuleFiles files, std::vector<ota::IntfPtr<TProjectModule>> projects,
                                         int activeIndex)
    : TModuleObject(std::move(files)), FProjects(std::move(projects)), FActiveIndex(activeIndex) {}

ota::IntfPtr<ota::IOTAProject> TProjectGroupModule::GetActiveProject() {
  if (FActiveIndex < 0 || FActiveIndex >= static_cast<int>(FProjects.size())) return {};
  return FProjects[static_cast<std::size_t>(FActiveIndex)];
}

void TProjectGroupModule::AddProject(ota::IntfPtr<TProjectModule> project, bool makeActive) {
  FProjects.push_back(std::move(project));
  if (makeActive || FActiveIndex < 0) FActiveIndex = static_cast<int>(FProjects.size()) - 1;
}

} // namespace host
