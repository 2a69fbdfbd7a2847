#include "host/Modules.h"

#include "host/HostPaths.h"
#include "host/Ide.h"
#include "rtl/Exceptions.h"
#include "rtl/FileText.h"
#include "rtl/FileWriter.h"
#include "rtl/Paths.h"
#include "rtl/TextCase.h"

namespace host {
namespace {

[[noreturn]] void IndexError(int32_t index, int32_t count) {
  throw rtl::Exception("Index " + std::to_string(index) + " is out of bounds (0.." + std::to_string(count - 1) + ")");
}

class TModuleInfo : public ota::TInterfacedObject<ota::IOTAModuleInfo> {
public:
  TModuleInfo(Ide* ide, std::string fileName) : FIde(ide), FFileName(std::move(fileName)) {}
  std::string GetFileName() override { return FFileName; }
  // A module whose file cannot be read gives none, as the IDE opens nothing then.
  ota::IntfPtr<ota::IOTAModule> OpenModule() override {
    if (FIde == nullptr) throw rtl::Exception("The IDE has shut down");
    if (FFileName.empty()) return {};
    try {
      return FIde->OpenFile(FFileName, false);
    } catch (const rtl::Exception&) {
      return {};
    }
  }

private:
  Ide* FIde;
  std::string FFileName;
};

} // namespace

ModuleFiles::ModuleFiles(Ide* ide, std::string fileName, ota::IntfPtr<TEditBuffer> source,
                         ota::IntfPtr<TFormEditor> form)
    : FIde(ide), FFileName(std::move(fileName)), FSource(std::move(source)), FForm(std::move(form)) {}

int32_t ModuleFiles::Count() const { return (FSource ? 1 : 0) + (FForm ? 1 : 0); }

ota::IntfPtr<ota::IOTAEditor> ModuleFiles::Editor(int32_t index) const {
  if (index < 0 || index >= Count()) IndexError(index, Count());
  if (index == 0 && FSource) return FSource;
  return FForm;
}

// Save As writes the source under the new name and copies the form file beside it; the old
// files stay on disk, as the IDE leaves them.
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
  std::string newFormName;
  std::string formBytes;
  if (FForm) {
    newFormName = rtl::ChangeFileExt(newName, rtl::ExtractFileExt(FForm->GetFileName()));
    formBytes = rtl::ReadFileBytes(FForm->GetFileName());
  }
  document.SaveAs(newName);
  FFileName = newName;
  if (FForm) {
    rtl::WriteFileAtomically(newFormName, formBytes);
    FForm->SetFileName(newFormName);
  }
  return true;
}

void ModuleFiles::DetachFromIde() {
  FIde = nullptr;
  if (FSource) FSource->DetachFromIde();
  if (FForm) FForm->DetachFromIde();
}

TProjectModule::TProjectModule(ModuleFiles files, Ide* ide, std::vector<std::string> moduleFileNames,
                               ProjectOptions options)
    : TModuleObject(std::move(files)), FIde(ide), FModuleFileNames(std::move(moduleFileNames)),
      FOptions(std::move(options)) {}

ota::IntfPtr<ota::IOTAModuleInfo> TProjectModule::GetModule(int32_t index) {
  if (index < 0 || index >= GetModuleCount()) IndexError(index, GetModuleCount());
  return ota::IntfPtr<ota::IOTAModuleInfo>(new TModuleInfo(FIde, FModuleFileNames[static_cast<std::size_t>(index)]));
}

ota::IntfPtr<ota::IOTAOptions> TProjectModule::GetProjectOptions() {
  return ota::IntfPtr<ota::IOTAOptions>(new TOptionsObject(
      [self = ota::IntfPtr<TProjectModule>(this)](const std::string& name) { return self->FOptions.GetOptionValue(name); }));
}

void TProjectModule::DetachFromIde() {
  FIde = nullptr;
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
