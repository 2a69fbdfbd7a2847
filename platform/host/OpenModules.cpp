#include "host/OpenModules.h"

#include "host/EditBuffer.h"
#include "host/HostPaths.h"
#include "host/Ide.h"
#include "host/IdeObserver.h"
#include "host/Modules.h"
#include "host/ProjectFile.h"
#include "host/ProjectGroupFile.h"
#include "pascal/PascalFiles.h"
#include "rtl/Exceptions.h"
#include "rtl/FileWriter.h"
#include "rtl/Paths.h"
#include "rtl/TextCase.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <vector>

namespace host {
namespace {

using ota::IntfPtr;

// The names in a folder, read again only when the folder changed: a project opens its units
// one after another from a few folders, and reading a folder of 2,000 units for each was
// most of the time it took. They are kept by their ASCII lower case, so that looking for
// one is no walk through them all.
class TFolderListings {
public:
  // The folder's names that are the name in any ASCII letter case.
  const std::vector<std::string>& NamesLike(const std::string& folder, const std::string& name) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
      FListings.erase(folder);
      return FNone;
    }
    TListing& listing = FListings[folder];
    if (!listing.Read || listing.Changed.tv_sec != info.st_mtim.tv_sec ||
        listing.Changed.tv_nsec != info.st_mtim.tv_nsec || ChangedJustNow(info.st_mtim)) {
      listing = {true, info.st_mtim, {}};
      std::error_code error;
      for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string found = entry.path().filename().string();
        listing.ByLowerCase[rtl::LowerCase(found)].push_back(std::move(found));
      }
    }
    const auto named = listing.ByLowerCase.find(rtl::LowerCase(name));
    return named != listing.ByLowerCase.end() ? named->second : FNone;
  }

private:
  struct TListing {
    bool Read = false;
    timespec Changed{};
    std::map<std::string, std::vector<std::string>> ByLowerCase;
  };
  // A folder changed a moment ago may change again within the clock's same tick, unseen.
  static bool ChangedJustNow(const timespec& changed) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The nanosecond difference may be negative: changed at 10.98 s and asked at 11.01 s gives 1 -
    // 0.97 = 0.03 s, still just now. A change time in the future gives a negative age and counts
    // as just now too.
    const double age = static_cast<double>(now.tv_sec - changed.tv_sec) + (now.tv_nsec - changed.tv_nsec) / 1e9;
    return age < 0.05;
  }
  std::map<std::string, TListing> FListings;
  const std::vector<std::string> FNone;
};

// The form file of a unit of one kind: beside it, the same name with that extension in any
// case.
std::string FormFileOf(const std::string& unitFileName, std::string_view extension) {
  const std::string wanted = rtl::ChangeFileExt(rtl::ExtractFileName(unitFileName), extension);
  const std::string folder = FolderOfFile(unitFileName);
  // The usual spelling is found without reading the folder.
  const std::string usual = rtl::IncludeTrailingPathDelimiter(folder) + wanted;
  struct stat info {};
  if (::stat(usual.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return usual;
  static TFolderListings listings;
  for (const std::string& name : listings.NamesLike(folder, wanted)) {
    const std::string path = rtl::IncludeTrailingPathDelimiter(folder) + name;
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return path;
  }
  return {};
}

// The form files of a unit, one of each kind there is (.dfm, .lfm).
std::vector<IntfPtr<TFormEditor>> FindFormFiles(Ide* ide, const std::string& unitFileName) {
  std::vector<IntfPtr<TFormEditor>> forms;
  for (const std::string_view extension : pascal::kFormFileExtensions)
    if (const std::string formName = FormFileOf(unitFileName, extension); !formName.empty())
      forms.emplace_back(new TFormEditor(ide, formName));
  return forms;
}

} // namespace

OpenModules::OpenModules(Ide* ide, int32_t rightMargin) : FIde(ide), FRightMargin(rightMargin) {}

OpenModules::~OpenModules() { CloseAll(); }

namespace {

// SameText, asked first of the names after the last delimiter: the paths of one project
// differ mostly there, and a rename that opens its units one by one asks of each unit
// whether it is open among the thousands that are.
bool SamePath(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const std::size_t name = a.rfind(rtl::PathDelim) + 1;
  return rtl::SameText(a.substr(name), b.substr(name)) && rtl::SameText(a.substr(0, name), b.substr(0, name));
}

// Names that differ only in case are one file unless both name files of their own, as
// A.pas and a.pas in one folder do here: the file system tells, asked only then.
bool SameModuleFile(const std::string& open, const std::string& wanted) {
  return open == wanted || SameFile(open, wanted);
}

} // namespace

HostModule* OpenModules::FindHostModule(const std::string& fileName) const {
  const std::string wanted = ResolveFileName(".", fileName);
  // The name as it is spelled first: a module of another case would be taken for it once
  // its own file is gone.
  for (const OpenModule& module : FModules)
    if (module.Host->FileName() == wanted) return module.Host;
  for (const OpenModule& module : FModules)
    if (SamePath(module.Host->FileName(), wanted) && SameModuleFile(module.Host->FileName(), wanted))
      return module.Host;
  // A Lazarus project's source (.lpr) is the project's, as a .dpr is.
  for (const OpenModule& module : FModules)
    if (module.Host->ProjectFileBuffer() != nullptr && module.Host->SourceBuffer() != nullptr &&
        rtl::SameText(module.Host->SourceBuffer()->GetFileName(), wanted) &&
        SameModuleFile(module.Host->SourceBuffer()->GetFileName(), wanted))
      return module.Host;
  return nullptr;
}

IntfPtr<ota::IOTAModule> OpenModules::FindModule(const std::string& fileName) const {
  if (fileName.empty()) return {};
  HostModule* module = FindHostModule(fileName);
  return module != nullptr ? IntfPtr<ota::IOTAModule>(module->AsModule()) : IntfPtr<ota::IOTAModule>();
}

IntfPtr<ota::IOTAModule> OpenModules::Module(int32_t index) const {
  if (index < 0 || index >= Count()) throw rtl::Exception("Module index " + std::to_string(index) + " is out of bounds");
  return FModules[static_cast<std::size_t>(index)].Intf;
}

void OpenModules::Add(IntfPtr<ota::IOTAModule> intf, HostModule* host) { FModules.push_back({std::move(intf), host}); }

void OpenModules::Remove(HostModule* module) {
  const auto found = std::find_if(FModules.begin(), FModules.end(), [&](const OpenModule& m) { return m.Host == module; });
  if (found == FModules.end()) return;
  if (FCurrentModule.Get() == found->Intf.Get()) FCurrentModule.Reset();
  if (module->SourceBuffer() != nullptr && FTopBuffer.Get() == module->SourceBuffer()) FTopBuffer.Reset();
  module->DetachFromIde();
  const IntfPtr<ota::IOTAModule> closed = found->Intf; // told of after it left the list
  FModules.erase(found);
  if (IdeObserver* observer = Observer()) observer->ModuleClosed(module->SourceBuffer(), module->FileName());
}

IdeObserver* OpenModules::Observer() const { return FIde != nullptr ? FIde->Observer() : nullptr; }

bool OpenModules::CloseUnit(const std::string& fileName) {
  HostModule* module = FindHostModule(fileName);
  if (module == nullptr || dynamic_cast<TUnitModule*>(module) == nullptr) return false;
  Remove(module);
  return true;
}

void OpenModules::SetRightMargin(int32_t rightMargin) {
  FRightMargin = rightMargin;
  for (TEditBuffer* buffer : SourceBuffers()) buffer->Options().SetRightMargin(rightMargin);
}

void OpenModules::CloseAll() {
  FTopBuffer.Reset();
  FCurrentModule.Reset();
  // Every module is detached while the list still holds it; one that is also referenced elsewhere
  // lives on after the clear.
  for (OpenModule& module : FModules) module.Host->DetachFromIde();
  FModules.clear();
}

IntfPtr<ota::IOTAModule> OpenModules::OpenFile(const std::string& fileName, bool show) {
  const std::string name = ResolveFileName(".", fileName);
  if (IsProjectFileName(name)) {
    IntfPtr<ota::IOTAModule> project;
    if (HostModule* open = FindHostModule(name)) project = IntfPtr<ota::IOTAModule>(open->AsModule());
    else project = OpenProject(name, true);
    // Opened as a file, a project shows its source in the editor.
    if (show) {
      if (HostModule* open = FindHostModule(name); open != nullptr && open->SourceBuffer() != nullptr)
        ShowEditor(open->SourceBuffer());
    }
    return project;
  }
  if (IsProjectGroupFileName(name)) return OpenProjectGroup(name);
  if (HostModule* open = FindHostModule(name)) {
    if (show && open->SourceBuffer() != nullptr) ShowEditor(open->SourceBuffer());
    return IntfPtr<ota::IOTAModule>(open->AsModule());
  }
  IntfPtr<TEditBuffer> source = ReadBuffer(name);
  IntfPtr<TUnitModule> unit(new TUnitModule(ModuleFiles(FIde, name, source, FindFormFiles(FIde, name))));
  Add(unit, unit.Get());
  if (show) ShowEditor(source.Get());
  return unit;
}

IntfPtr<TEditBuffer> OpenModules::ReadBuffer(const std::string& fileName) {
  IntfPtr<TEditBuffer> buffer(new TEditBuffer(FIde, fileName));
  buffer->Options().SetRightMargin(FRightMargin);
  return buffer;
}

IntfPtr<TProjectModule> OpenModules::ReadProject(const std::string& fileName) {
  ProjectFile file = ProjectFile::Read(fileName);
  IntfPtr<TEditBuffer> source;
  if (!file.SourceFileName().empty()) source = ReadBuffer(file.SourceFileName());
  IntfPtr<TEditBuffer> projectFile;
  if (file.SourceFileName() != file.FileName()) projectFile = ReadBuffer(file.FileName());
  TellNotices(file.Notices());
  return IntfPtr<TProjectModule>(new TProjectModule(ModuleFiles(FIde, file.FileName(), source, {}), FIde,
                                                    file.ModuleFileNames(), file.Options(), projectFile));
}

// In the message view, once: a project read again (the rename reads its files twice, around
// its locks) tells nothing new.
void OpenModules::TellNotices(const std::vector<ProjectNotice>& notices) {
  if (FIde == nullptr) return;
  for (const ProjectNotice& notice : notices) {
    const std::vector<ToolMessage>& told = FIde->Messages();
    if (std::none_of(told.begin(), told.end(), [&](const ToolMessage& message) {
          return message.Prefix == kProjectNoticePrefix && message.FileName == notice.FileName &&
                 message.Line == notice.Line && message.Text == notice.Text;
        }))
      FIde->AddToolMessage({notice.FileName, notice.Text, kProjectNoticePrefix, notice.Line, 0});
  }
}

// At most one group is in the list, because both places that add one call CloseProjectGroup first.
TProjectGroupModule* OpenModules::ProjectGroup() const {
  for (const OpenModule& module : FModules)
    if (auto* group = dynamic_cast<TProjectGroupModule*>(module.Host)) return group;
  return nullptr;
}

// Closing a group closes its projects; the units stay open.
void OpenModules::CloseProjectGroup() {
  TProjectGroupModule* group = ProjectGroup();
  if (group == nullptr) return;
  IntfPtr<TProjectGroupModule> keep(group);
  // Remove changes the list of open modules but not the group's own project list, so this walk
  // stays valid.
  for (const IntfPtr<TProjectModule>& project : group->Projects()) Remove(project.Get());
  Remove(group);
}

IntfPtr<ota::IOTAProject> OpenModules::OpenProject(const std::string& fileName, bool newGroup) {
  const std::string name = ResolveFileName(".", fileName);
  TProjectGroupModule* group = ProjectGroup();
  if (!newGroup && group != nullptr) {
    for (const IntfPtr<TProjectModule>& project : group->Projects())
      if (rtl::SameText(project->FileName(), name)) {
        group->AddProject(project, true);
        if (IdeObserver* observer = Observer()) observer->ProjectsChanged();
        return project;
      }
  }
  IntfPtr<TProjectModule> project = ReadProject(name);
  if (newGroup || group == nullptr) {
    CloseProjectGroup();
    // The IDE's own group for a project opened alone: it has no file until it is saved.
    const std::string groupName = FolderOfFile(name) + rtl::PathDelim + "ProjectGroup1.bpg";
    IntfPtr<TProjectGroupModule> implicit(
        new TProjectGroupModule(ModuleFiles(FIde, groupName, nullptr, {}), {project}, 0));
    Add(implicit, implicit.Get());
  } else {
    group->AddProject(project, true);
  }
  Add(project, project.Get());
  if (IdeObserver* observer = Observer()) observer->ProjectsChanged();
  return project;
}

IntfPtr<ota::IOTAModule> OpenModules::OpenProjectGroup(const std::string& fileName) {
  if (HostModule* open = FindHostModule(fileName)) return IntfPtr<ota::IOTAModule>(open->AsModule());
  ProjectGroupFile file = ProjectGroupFile::Read(fileName);
  // A project that the group names twice, by any path, is one project: two modules of one
  // file would each write it.
  std::vector<IntfPtr<TProjectModule>> projects;
  std::vector<TFileNamed> read;
  int activeIndex = -1;
  const std::vector<std::string>& names = file.ProjectFileNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto same = std::find_if(read.begin(), read.end(), [&](const TFileNamed& r) { return r.Is(names[i]); });
    const int index = static_cast<int>(same - read.begin());
    if (same == read.end()) {
      read.emplace_back(names[i]);
      projects.push_back(ReadProject(names[i]));
    }
    if (static_cast<int>(i) == file.ActiveIndex()) activeIndex = index;
  }
  IntfPtr<TEditBuffer> source(new TEditBuffer(FIde, file.FileName()));
  CloseProjectGroup();
  IntfPtr<TProjectGroupModule> group(
      new TProjectGroupModule(ModuleFiles(FIde, file.FileName(), source, {}), projects, activeIndex));
  Add(group, group.Get());
  for (IntfPtr<TProjectModule>& project : projects) Add(project, project.Get());
  if (IdeObserver* observer = Observer()) observer->ProjectsChanged();
  return group;
}

// A buffer that is not the host's own becomes the top buffer without a view being opened, and null
// clears the top buffer. The current module is not touched.
void OpenModules::SetTopBuffer(IntfPtr<ota::IOTAEditBuffer> buffer) {
  if (auto* own = dynamic_cast<TEditBuffer*>(buffer.Get())) own->OpenView();
  FTopBuffer = std::move(buffer);
}

void OpenModules::ShowEditor(ota::IOTAEditor* editor) {
  for (const OpenModule& module : FModules) {
    if (module.Host->SourceBuffer() == editor) {
      module.Host->SourceBuffer()->OpenView();
      FTopBuffer = IntfPtr<ota::IOTAEditBuffer>(module.Host->SourceBuffer());
      FCurrentModule = module.Intf;
      if (IdeObserver* observer = Observer()) observer->EditorShown(*module.Host->SourceBuffer());
      return;
    }
    // The form designer in front: its module is current, the top buffer stays.
    if (module.Host->HasFormEditor(editor)) {
      FCurrentModule = module.Intf;
      return;
    }
  }
}

// A module that is not open and one without source end in the same exception. The reference is
// good only while the module keeps its buffer.
TEditBuffer& OpenModules::Buffer(const std::string& fileName) const {
  HostModule* module = FindHostModule(fileName);
  if (module == nullptr || module->SourceBuffer() == nullptr)
    throw rtl::Exception("No buffer is open for \"" + fileName + "\"");
  return *module->SourceBuffer();
}

void OpenModules::RenameModuleFile(const std::string& oldFileName, const std::string& newFileName) {
  for (const OpenModule& module : FModules)
    if (auto* project = dynamic_cast<TProjectModule*>(module.Host)) project->RenameModuleFile(oldFileName, newFileName);
  if (IdeObserver* observer = Observer()) {
    observer->ModuleFileRenamed(oldFileName, newFileName);
    observer->ProjectsChanged();
  }
}

std::vector<TEditBuffer*> OpenModules::SourceBuffers() const {
  std::vector<TEditBuffer*> buffers;
  for (const OpenModule& module : FModules) {
    if (TEditBuffer* buffer = module.Host->ProjectFileBuffer()) buffers.push_back(buffer);
    if (TEditBuffer* buffer = module.Host->SourceBuffer()) buffers.push_back(buffer);
  }
  return buffers;
}

std::vector<std::string> OpenModules::SaveAll() {
  std::vector<std::string> written;
  std::string failures;
  for (TEditBuffer* buffer : SourceBuffers()) {
    try {
      if (buffer->Document().Save()) written.push_back(buffer->Document().FileName());
    } catch (const rtl::EFileWriteError& e) {
      failures += (failures.empty() ? "" : "; ") + e.Message();
    }
  }
  if (!failures.empty()) throw rtl::EFileWriteError(failures);
  return written;
}

} // namespace host
