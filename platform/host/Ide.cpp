#include "host/Ide.h"

#include "host/AddinLibrary.h"
#include "host/CodeLeftovers.h"
#include "host/IdeServices.h"
#include "rtl/TextCase.h"
#include "vcl/ActionList.h"
#include "vcl/Actions.h"
#include "vcl/Application.h"
#include "vcl/ImageList.h"
#include "vcl/MainMenu.h"
#include "vcl/MenuItem.h"

namespace host {
namespace {

// Depth first: an item is tested before its subitems, and the first match wins. The parent itself
// is not tested, so a search from the menu's root never returns the root.
vcl::TMenuItem* FindItem(vcl::TMenuItem* parent, const std::string& name) {
  for (int i = 0; i < parent->Count(); ++i) {
    vcl::TMenuItem* item = parent->Items(i);
    if (rtl::SameText(item->Name(), name)) return item;
    if (vcl::TMenuItem* found = FindItem(item, name)) return found;
  }
  return nullptr;
}

// A margin the caller set stays: 100 remains 100 whatever is stored. The constructor dereferences
// the result for FModules, so this must run before that.
IdeOptions WithStoredMargin(IdeOptions options, const EnvironmentOptions& stored) {
  if (!options.RightMargin) options.RightMargin = stored.RightMargin();
  return options;
}

} // namespace

Ide::Ide(pascal::TDialect dialect, IdeOptions options)
    : FStoredEnvironment(EnvironmentOptions::Read()),
      FOptions(WithStoredMargin(std::move(options), FStoredEnvironment)), FDialect(dialect),
      FApplication(std::make_unique<vcl::TApplication>()),
      FActionList(std::make_unique<vcl::TActionList>(nullptr)), FImageList(std::make_unique<vcl::TImageList>(nullptr)),
      FMainMenu(std::make_unique<vcl::TMainMenu>(nullptr)), FServices(new TIdeServices(this)),
      FToolServices(FOptions.ToolServices ? new TToolServices(this) : nullptr),
      FKeys(FCommands, [this](const std::string& name) { return FindMenuItem(name); }),
      FModules(this, *FOptions.RightMargin),
      FAddins(FServices.Get(), FWizards, FCommands, [this](const AddinLibrary& library) {
        return SweepCodeOf(library, {FWizards, FKeys, *FActionList, *FMainMenu->Items()});
      }) {
  // The main window's stand-in: what add-ins give the main form lives as long as the IDE.
  auto* mainForm = new vcl::TComponent(FApplication.get());
  mainForm->SetName("AppBuilder");
  FApplication->SetMainForm(mainForm);
  FActionList->SetName("ActionList");
  FImageList->SetName("ImageList");
  FMainMenu->SetName("MainMenu");
  BuildMainMenu();
  FGlobals.Publish(FServices.Get(), FToolServices.Get(), FApplication.get());
}

// Add-ins go first, while the IDE is whole; then what might still call back into it.
Ide::~Ide() {
  FObserver = nullptr;
  FAddins.UnloadAll();
  FWizards.Clear();
  FKeys.Clear();
  FGlobals.Withdraw();
  FServices->DetachFromIde();
  if (FToolServices) FToolServices->DetachFromIde();
  FModules.CloseAll();
}

// Each item is in the menu before it is named: a name refused frees it with the menu.
void Ide::BuildMainMenu() {
  auto* fileMenu = new vcl::TMenuItem(nullptr);
  FMainMenu->Items()->Add(fileMenu);
  fileMenu->SetName("FileMenu");
  fileMenu->SetCaption("&File");
  for (const MenuItemDef& entry : FOptions.FileMenuItems) {
    auto* item = new vcl::TMenuItem(nullptr);
    fileMenu->Add(item);
    item->SetName(entry.Name);
    item->SetCaption(entry.Caption);
  }
}

ota::IBorlandIDEServices* Ide::Services() const { return FServices.Get(); }

// ModuleFiles::Save takes no value, and an empty name too, as a cancelled save.
std::optional<std::string> Ide::AskSaveAs(const std::string& fileName) const {
  if (!FSaveAsPrompt) return std::nullopt;
  return FSaveAsPrompt(fileName);
}

void Ide::AddToolMessage(ToolMessage message) {
  FMessages.push_back(std::move(message));
  if (FObserver != nullptr) FObserver->MessageAdded(FMessages.back());
}

void Ide::SetEnvironmentOption(const std::string& name, const std::string& value) {
  FEnvironment.SetOptionValue(name, value);
  FEnvironmentSet.insert(rtl::LowerCase(name));
}

// A path that is not set for this IDE is the stored one or its default; the defaults from
// the compiler are asked for only here, when an add-in or a command looks at them.
std::string Ide::EnvironmentOption(const std::string& name) const {
  if (FEnvironmentSet.count(rtl::LowerCase(name)) == 0)
    if (const EnvironmentOptionInfo* option = EnvironmentOptions::Find(name); option && !option->Integer)
      return FStoredEnvironment.Value(option->Name).Text;
  return FEnvironment.GetOptionValue(name);
}

vcl::TMenuItem* Ide::FindMenuItem(const std::string& name) const { return FindItem(FMainMenu->Items(), name); }

void Ide::UpdateActions() {
  for (int i = 0; i < FActionList->Count(); ++i) {
    vcl::TContainedAction* action = FActionList->Actions(i);
    // One command per action: an update handler that throws does not keep the later actions from
    // updating.
    FCommands.RunCommand([&] { action->Update(); });
  }
}

std::string Ide::CurrentFileName() const {
  // A name set to the empty string counts as set and is returned, without asking the top buffer.
  if (FCurrentFileName) return *FCurrentFileName;
  if (const auto buffer = FModules.TopBuffer()) return buffer->GetFileName();
  return {};
}

} // namespace host
