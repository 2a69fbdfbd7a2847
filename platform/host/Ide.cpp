#include "host/Ide.h"

#include "host/AddinLibrary.h"
#include "host/EditBuffer.h"
#include "host/HostPaths.h"
#include "host/IdeServices.h"
#include "host/Modules.h"
#include "host/ProjectFile.h"
#include "host/ProjectGroupFile.h"
#include "ota/IDEServices.h"
#include "rtl/Exceptions.h"
#include "rtl/Paths.h"
#include "rtl/TextCase.h"
#include "vcl/ActionList.h"
#include "vcl/Application.h"
#include "vcl/ImageList.h"
#include "vcl/MainMenu.h"
#include "vcl/MenuItem.h"

#include <algorithm>
#include <filesystem>

namespace host {
namespace {

using ota::IntfPtr;

// The form file of a unit: beside it, the same name with the extension .dfm in any case.
std::string FormFileOf(const std::string& unitFileName) {
  const std::string wanted = rtl::ChangeFileExt(rtl::ExtractFileName(unitFileName), ".dfm");
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(FolderOfFile(unitFileName), error)) {
    const std::string name = entry.path().filename().string();
    if (rtl::SameText(name, wanted) && entry.is_regular_file(error)) return entry.path().string();
  }
  return {};
}

vcl::TMenuItem* FindItem(vcl::TMenuItem* parent, const std::string& name) {
  for (int i = 0; i < parent->Count(); ++i) {
    vcl::TMenuItem* item = parent->Items(i);
    if (rtl::SameText(item->Name(), name)) return item;
    if (vcl::TMenuItem* found = FindItem(item, name)) return found;
  }
  return nullptr;
}

template <class Handler>
bool HandlerIn(const Handler& handler, const AddinLibrary& library) {
  return handler && library.Contains(&handler.target_type());
}

// Frees the items whose class the library defines and drops the click handlers it made.
void ForgetMenuCodeOf(vcl::TMenuItem* parent, const AddinLibrary& library) {
  for (int i = parent->Count() - 1; i >= 0; --i) {
    vcl::TMenuItem* item = parent->Items(i);
    if (library.DefinesClassOf(item)) {
      delete item;
      continue;
    }
    if (HandlerIn(item->OnClick(), library)) item->SetOnClick(nullptr);
    ForgetMenuCodeOf(item, library);
  }
}

// Whether a binding made with these flags fires for the key pressed.
bool KeyMatches(ota::TShortCut bound, uint32_t flags, ota::TShortCut pressed) {
  if (bound == pressed) return true;
  return (flags & ota::kfImplicitShift) != 0 && (pressed & ~vcl::scShift) == bound;
}

// The registration procedure handed to an entry point: it has no context argument, so it
// reaches the IDE that is loading an add-in at the moment.
Ide* LoadingIde = nullptr;

bool RegisterWizard(ota::IOTAWizard* wizard) {
  if (LoadingIde == nullptr || wizard == nullptr) return false;
  LoadingIde->AddWizard(wizard);
  return true;
}

} // namespace

Ide::Ide(IdeOptions options)
    : FOptions(std::move(options)), FApplication(std::make_unique<vcl::TApplication>()), FActionList(std::make_unique<vcl::TActionList>(nullptr)),
      FImageList(std::make_unique<vcl::TImageList>(nullptr)), FMainMenu(std::make_unique<vcl::TMainMenu>(nullptr)) {
  // The main window's stand-in: what add-ins give the main form lives as long as the IDE.
  auto* mainForm = new vcl::TComponent(FApplication.get());
  mainForm->SetName("AppBuilder");
  FApplication->SetMainForm(mainForm);
  vcl::Application = FApplication.get();
  FActionList->SetName("ActionList");
  FImageList->SetName("ImageList");
  FMainMenu->SetName("MainMenu");
  BuildMainMenu();
  FServices = IntfPtr<TIdeServices>(new TIdeServices(this));
  ota::BorlandIDEServices = FServices;
  if (FOptions.ToolServices) {
    FToolServices = IntfPtr<TToolServices>(new TToolServices(this));
    ota::ToolServices = FToolServices;
  }
}

Ide::~Ide() {
  while (!FAddins.empty()) UnloadAddin(*FAddins.back());
  FWizards.clear();
  FKeyBindings.clear();
  FKeyboardBindings.clear();
  if (ota::BorlandIDEServices.Get() == FServices.Get()) ota::BorlandIDEServices.Reset();
  if (FToolServices && ota::ToolServices.Get() == FToolServices.Get()) ota::ToolServices.Reset();
  FServices->DetachFromIde();
  if (FToolServices) FToolServices->DetachFromIde();
  FTopBuffer.Reset();
  FCurrentModule.Reset();
  for (OpenModule& module : FModules) module.Host->DetachFromIde();
  FModules.clear();
  if (vcl::Application == FApplication.get()) vcl::Application = nullptr;
}

void Ide::BuildMainMenu() {
  auto* fileMenu = new vcl::TMenuItem(nullptr);
  fileMenu->SetName("FileMenu");
  fileMenu->SetCaption("&File");
  FMainMenu->Items()->Add(fileMenu);
  for (const MenuItemDef& entry : FOptions.FileMenuItems) {
    auto* item = new vcl::TMenuItem(nullptr);
    item->SetName(entry.Name);
    item->SetCaption(entry.Caption);
    fileMenu->Add(item);
  }
}

ota::IBorlandIDEServices* Ide::Services() const { return FServices.Get(); }

HostModule* Ide::FindHostModule(const std::string& fileName) const {
  const std::string wanted = ResolveFileName(".", fileName);
  for (const OpenModule& module : FModules)
    if (rtl::SameText(module.Host->FileName(), wanted)) return module.Host;
  return nullptr;
}

IntfPtr<ota::IOTAModule> Ide::FindModule(const std::string& fileName) const {
  if (fileName.empty()) return {};
  HostModule* module = FindHostModule(fileName);
  return module != nullptr ? IntfPtr<ota::IOTAModule>(module->AsModule()) : IntfPtr<ota::IOTAModule>();
}

IntfPtr<ota::IOTAModule> Ide::Module(int32_t index) const {
  if (index < 0 || index >= ModuleCount())
    throw rtl::Exception("Module index " + std::to_string(index) + " is out of bounds");
  return FModules[static_cast<std::size_t>(index)].Intf;
}

void Ide::AddModule(IntfPtr<ota::IOTAModule> intf, HostModule* host) { FModules.push_back({std::move(intf), host}); }

void Ide::RemoveModule(HostModule* module) {
  const auto found = std::find_if(FModules.begin(), FModules.end(), [&](const OpenModule& m) { return m.Host == module; });
  if (found == FModules.end()) return;
  if (FCurrentModule.Get() == found->Intf.Get()) FCurrentModule.Reset();
  if (module->SourceBuffer() != nullptr && FTopBuffer.Get() == module->SourceBuffer()) FTopBuffer.Reset();
  module->DetachFromIde();
  FModules.erase(found);
}

IntfPtr<ota::IOTAModule> Ide::OpenFile(const std::string& fileName, bool show) {
  const std::string name = ResolveFileName(".", fileName);
  if (rtl::HasFileExt(name, ".dpr") || rtl::HasFileExt(name, ".dpk")) {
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
  if (rtl::HasFileExt(name, ".bpg")) return OpenProjectGroup(name);
  if (HostModule* open = FindHostModule(name)) {
    if (show && open->SourceBuffer() != nullptr) ShowEditor(open->SourceBuffer());
    return IntfPtr<ota::IOTAModule>(open->AsModule());
  }
  IntfPtr<TEditBuffer> source(new TEditBuffer(this, name));
  source->Options().SetRightMargin(FOptions.RightMargin);
  IntfPtr<TFormEditor> form;
  if (const std::string formName = FormFileOf(name); !formName.empty()) form = IntfPtr<TFormEditor>(new TFormEditor(this, formName));
  IntfPtr<TUnitModule> unit(new TUnitModule(ModuleFiles(this, name, source, form)));
  AddModule(unit, unit.Get());
  if (show) ShowEditor(source.Get());
  return unit;
}

IntfPtr<TProjectModule> Ide::ReadProject(const std::string& fileName) {
  ProjectFile file = ProjectFile::Read(fileName);
  IntfPtr<TEditBuffer> source(new TEditBuffer(this, file.FileName()));
  source->Options().SetRightMargin(FOptions.RightMargin);
  return IntfPtr<TProjectModule>(new TProjectModule(ModuleFiles(this, file.FileName(), source, nullptr), this,
                                                    file.ModuleFileNames(), file.Options()));
}

TProjectGroupModule* Ide::ProjectGroup() const {
  for (const OpenModule& module : FModules)
    if (auto* group = dynamic_cast<TProjectGroupModule*>(module.Host)) return group;
  return nullptr;
}

// Closing a group closes its projects; the units stay open.
void Ide::CloseProjectGroup() {
  TProjectGroupModule* group = ProjectGroup();
  if (group == nullptr) return;
  IntfPtr<TProjectGroupModule> keep(group);
  for (const IntfPtr<TProjectModule>& project : group->Projects()) RemoveModule(project.Get());
  RemoveModule(group);
}

IntfPtr<ota::IOTAProject> Ide::OpenProject(const std::string& fileName, bool newGroup) {
  const std::string name = ResolveFileName(".", fileName);
  TProjectGroupModule* group = ProjectGroup();
  if (!newGroup && group != nullptr) {
    for (const IntfPtr<TProjectModule>& project : group->Projects())
      if (rtl::SameText(project->FileName(), name)) {
        group->AddProject(project, true);
        return project;
      }
  }
  IntfPtr<TProjectModule> project = ReadProject(name);
  if (newGroup || group == nullptr) {
    CloseProjectGroup();
    // The IDE's own group for a project opened alone: it has no file until it is saved.
    const std::string groupName = FolderOfFile(name) + rtl::PathDelim + "ProjectGroup1.bpg";
    IntfPtr<TProjectGroupModule> implicit(
        new TProjectGroupModule(ModuleFiles(this, groupName, nullptr, nullptr), {project}, 0));
    AddModule(implicit, implicit.Get());
  } else {
    group->AddProject(project, true);
  }
  AddModule(project, project.Get());
  return project;
}

IntfPtr<ota::IOTAModule> Ide::OpenProjectGroup(const std::string& fileName) {
  if (HostModule* open = FindHostModule(fileName)) return IntfPtr<ota::IOTAModule>(open->AsModule());
  ProjectGroupFile file = ProjectGroupFile::Read(fileName);
  std::vector<IntfPtr<TProjectModule>> projects;
  for (const std::string& projectName : file.ProjectFileNames()) projects.push_back(ReadProject(projectName));
  IntfPtr<TEditBuffer> source(new TEditBuffer(this, file.FileName()));
  CloseProjectGroup();
  IntfPtr<TProjectGroupModule> group(
      new TProjectGroupModule(ModuleFiles(this, file.FileName(), source, nullptr), projects, file.ActiveIndex()));
  AddModule(group, group.Get());
  for (IntfPtr<TProjectModule>& project : projects) AddModule(project, project.Get());
  return group;
}

IntfPtr<ota::IOTAModule> Ide::CurrentModule() const { return FCurrentModule; }

void Ide::SetCurrentModule(IntfPtr<ota::IOTAModule> module) { FCurrentModule = std::move(module); }

IntfPtr<ota::IOTAEditBuffer> Ide::TopBuffer() const { return FTopBuffer; }

void Ide::SetTopBuffer(IntfPtr<ota::IOTAEditBuffer> buffer) {
  if (auto* own = dynamic_cast<TEditBuffer*>(buffer.Get())) own->OpenView();
  FTopBuffer = std::move(buffer);
}

void Ide::ShowEditor(ota::IOTAEditor* editor) {
  for (const OpenModule& module : FModules) {
    if (module.Host->SourceBuffer() == editor) {
      module.Host->SourceBuffer()->OpenView();
      FTopBuffer = IntfPtr<ota::IOTAEditBuffer>(module.Host->SourceBuffer());
      FCurrentModule = module.Intf;
      return;
    }
    // The form designer in front: its module is current, the top buffer stays.
    if (module.Host->FormEditor() == editor) {
      FCurrentModule = module.Intf;
      return;
    }
  }
}

TEditBuffer& Ide::Buffer(const std::string& fileName) const {
  HostModule* module = FindHostModule(fileName);
  if (module == nullptr || module->SourceBuffer() == nullptr)
    throw rtl::Exception("No buffer is open for \"" + fileName + "\"");
  return *module->SourceBuffer();
}

std::vector<std::string> Ide::SaveAll() {
  std::vector<std::string> written;
  for (const OpenModule& module : FModules)
    if (TEditBuffer* buffer = module.Host->SourceBuffer(); buffer != nullptr && buffer->Document().Save())
      written.push_back(buffer->Document().FileName());
  return written;
}

std::optional<std::string> Ide::AskSaveAs(const std::string& fileName) const {
  if (!FSaveAsPrompt) return std::nullopt;
  return FSaveAsPrompt(fileName);
}

void Ide::SetEnvironmentOption(const std::string& name, const std::string& value) {
  FEnvironment.SetOptionValue(name, value);
}

std::string Ide::EnvironmentOption(const std::string& name) const { return FEnvironment.GetOptionValue(name); }

vcl::TMenuItem* Ide::FindMenuItem(const std::string& name) const { return FindItem(FMainMenu->Items(), name); }

void Ide::ReportError(const std::string& message) {
  FErrors.push_back(message);
  if (FOnError) FOnError(message);
}

bool Ide::RunCommand(const std::function<void()>& command) {
  try {
    command();
    return true;
  } catch (const rtl::EAbort&) {
    return false;
  } catch (const std::exception& e) {
    ReportError(e.what());
  } catch (...) {
    ReportError("The command failed with an exception of unknown type");
  }
  return false;
}

bool Ide::Execute(vcl::TBasicAction& action) {
  return RunCommand([&] { action.Execute(); });
}

bool Ide::Click(vcl::TMenuItem& item) {
  return RunCommand([&] { item.Click(); });
}

void Ide::UpdateActions() {
  for (int i = 0; i < FActionList->Count(); ++i) {
    vcl::TContainedAction* action = FActionList->Actions(i);
    RunCommand([&] { action->Update(); });
  }
}

int32_t Ide::AddWizard(ota::IOTAWizard* wizard) {
  if (wizard == nullptr) throw rtl::Exception("AddWizard needs a wizard");
  FWizards.emplace_back(wizard);
  return static_cast<int32_t>(FWizards.size()) - 1;
}

void Ide::RemoveWizard(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(FWizards.size()))
    throw rtl::Exception("Wizard index " + std::to_string(index) + " is out of bounds");
  // Reset empties the slot before it releases: the wizard's destructor may call back.
  FWizards[static_cast<std::size_t>(index)].Reset();
}

std::vector<IntfPtr<ota::IOTAWizard>> Ide::Wizards() const {
  std::vector<IntfPtr<ota::IOTAWizard>> live;
  for (const auto& wizard : FWizards)
    if (wizard) live.push_back(wizard);
  return live;
}

int32_t Ide::AddKeyboardBinding(ota::IOTAKeyboardBinding* binding) {
  if (binding == nullptr) throw rtl::Exception("AddKeyboardBinding needs a binding");
  FKeyboardBindings.emplace_back(binding);
  const auto index = static_cast<int32_t>(FKeyboardBindings.size()) - 1;
  Bind(index);
  return index;
}

void Ide::RemoveKeyboardBinding(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(FKeyboardBindings.size()))
    throw rtl::Exception("Keyboard binding index " + std::to_string(index) + " is out of bounds");
  std::erase_if(FKeyBindings, [&](const KeyBindingRecord& record) { return record.BindingIndex == index; });
  FKeyboardBindings[static_cast<std::size_t>(index)].Reset();
}

void Ide::Bind(int32_t index) {
  const IntfPtr<ota::IOTAKeyboardBinding> binding = FKeyboardBindings[static_cast<std::size_t>(index)];
  if (!binding) return;
  IntfPtr<TKeyBindingRecorder> recorder(new TKeyBindingRecorder(FKeyBindings, index));
  binding->BindKeyboard(recorder.Get());
}

void Ide::BuildKeyMaps() {
  FKeyBindings.clear();
  for (int32_t i = 0; i < static_cast<int32_t>(FKeyboardBindings.size()); ++i)
    RunCommand([&] { Bind(i); });
}

bool Ide::PressKey(ota::TShortCut key) {
  // Copied: a handler may rebuild the key maps.
  const std::vector<KeyBindingRecord> records = FKeyBindings;
  for (auto record = records.rbegin(); record != records.rend(); ++record) {
    if (record->Keys.size() != 1 || !KeyMatches(record->Keys[0], record->Flags, key)) continue;
    if (record->Handler == nullptr) {
      RunCommand([&] {
        vcl::TMenuItem* item = FindMenuItem(record->MenuItemName);
        if (item == nullptr) throw rtl::Exception("The key is bound to a menu item \"" + record->MenuItemName + "\" that does not exist");
        item->Click();
      });
      return true;
    }
    ota::TKeyBindingResult result = ota::krHandled;
    RunCommand([&] { record->Handler(record->Context, key, result); });
    if (result == ota::krHandled) return true;
  }
  return false;
}

std::string Ide::CurrentFileName() const {
  if (FCurrentFileName) return *FCurrentFileName;
  if (FTopBuffer) return FTopBuffer->GetFileName();
  return {};
}

AddinLibrary& Ide::LoadAddin(const std::string& fileName) {
  auto library = std::make_unique<AddinLibrary>(fileName);
  std::string failure;
  bool started = false;
  Ide* const outer = std::exchange(LoadingIde, this);
  // The exception object may be of a class the add-in defines: only its message is kept,
  // and the handler ends before the library goes.
  try {
    started = library->EntryPoint()(FServices.Get(), RegisterWizard, &library->Terminate());
    if (!started) failure = "its entry point " + std::string(ota::kWizardEntryPoint) + " returned false";
  } catch (const rtl::EAbort&) {
    failure = "its entry point was aborted";
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "an exception of unknown type left its entry point";
  }
  LoadingIde = outer;
  if (!failure.empty()) {
    ForgetCodeOf(*library);
    library.reset();
    throw rtl::Exception("The add-in \"" + fileName + "\" did not start: " + failure);
  }
  FAddins.push_back(std::move(library));
  return *FAddins.back();
}

void Ide::UnloadAddin(AddinLibrary& library) {
  const auto found = std::find_if(FAddins.begin(), FAddins.end(), [&](const auto& own) { return own.get() == &library; });
  if (found == FAddins.end()) throw rtl::Exception("The add-in \"" + library.FileName() + "\" is not loaded");
  if (ota::TWizardTerminateProc terminate = library.Terminate()) RunCommand(terminate);
  ForgetCodeOf(library);
  FAddins.erase(found);
}

// Everything the IDE holds that would run the library's code once it is unmapped: wizards
// and keyboard bindings of its classes, key handlers in it, actions and menu items of its
// classes, and event handlers it made.
void Ide::ForgetCodeOf(const AddinLibrary& library) {
  for (auto& wizard : FWizards)
    if (library.DefinesClassOf(wizard.Get())) wizard.Reset();
  std::erase_if(FKeyBindings, [&](const KeyBindingRecord& record) {
    return library.Contains(reinterpret_cast<const void*>(record.Handler)) ||
           library.DefinesClassOf(FKeyboardBindings[static_cast<std::size_t>(record.BindingIndex)].Get());
  });
  for (auto& binding : FKeyboardBindings)
    if (library.DefinesClassOf(binding.Get())) binding.Reset();
  for (int i = FActionList->Count() - 1; i >= 0; --i) {
    vcl::TContainedAction* action = FActionList->Actions(i);
    if (library.DefinesClassOf(action)) {
      FActionList->RemoveAction(action);
      continue;
    }
    if (HandlerIn(action->OnExecute(), library)) action->SetOnExecute(nullptr);
    if (HandlerIn(action->OnUpdate(), library)) action->SetOnUpdate(nullptr);
  }
  ForgetMenuCodeOf(FMainMenu->Items(), library);
}

} // namespace host
