#include "shell/uMain.h"

#include "ide/OTAQuery.h"
#include "ide/uIDEHelpers.h"
#include "ota/WizardEntry.h"
#include "projectsearch/uProjectFinder.h"
#include "rtl/Exceptions.h"
#include "rtl/NamedMutex.h"
#include "rtl/Paths.h"
#include "rtl/TextCase.h"
#include "rename/uRenameUnitHelper.h"
#include "shell/uConfigureCommand.h"
#include "shell/uMainResources.h"
#include "shell/uVantorKeyb.h"
#include "unitsearch/uUnitAdder.h"
#include "unitsearch/uUnitFinder.h"
#include "vcl/Actions.h"
#include "vcl/ActionList.h"
#include "vcl/Application.h"
#include "vcl/Bitmap.h"
#include "vcl/ImageList.h"
#include "vcl/MainMenu.h"
#include "vcl/MenuItem.h"

#include <algorithm>
#include <memory>

namespace vantor::inline VANTOR_BUILD_NS {

using namespace ota;

namespace {

constexpr const char* kCategory = "Tolvane";
constexpr const char* kMenuAnchor = "FileClosedFilesItem";

constexpr TCommand kCommands[kCommandCount] = {TCommand::FindUnit, TCommand::AddUnit, TCommand::FindProject,
                                               TCommand::RenameUnit, TCommand::Configure};
// The order the user sees differs from the order the commands are made in.
constexpr TCommand kMenuOrder[kCommandCount] = {TCommand::FindUnit, TCommand::FindProject, TCommand::AddUnit,
                                                TCommand::RenameUnit, TCommand::Configure};

struct TCommandImage {
  TCommand command;
  const char* resource;
  const char* ident;
};
constexpr TCommandImage kImages[] = {
    {TCommand::FindUnit, "VANTOR", "VANTORIMAGE"},
    {TCommand::AddUnit, "ADDUNIT", "ADDUNITIMAGE"},
};

// The index the wizard services gave the wizard; the terminate procedure removes it.
std::int32_t gWizardIndex = -1;

void Check(bool condition, int line) {
  if (!condition) throw rtl::EAssertionFailed("uMain", line);
}

// Removing the wizard releases the IDE's reference to the expert, whose destructor takes
// away what it put into the IDE.
void TerminateWizard() { IDEService<IOTAWizardServices>()->RemoveWizard(std::exchange(gWizardIndex, -1)); }

} // namespace

const char* CommandCaption(TCommand command) {
  switch (command) {
  case TCommand::FindUnit: return "Find U&nit...";
  case TCommand::AddUnit: return "&Add Unit...";
  case TCommand::FindProject: return "Find &Project...";
  case TCommand::RenameUnit: return "&Rename Unit...";
  case TCommand::Configure: return "&Configure Tolvane...";
  }
  return "";
}

std::string CommandName(TCommand command) {
  std::string name;
  for (const char* c = CommandCaption(command); *c != '\0'; ++c)
    if (*c != '&' && *c != ' ' && *c != '.') name += *c;
  return name;
}

// Each part is noted as soon as it is in the IDE, so that a failure further on takes away
// all that was put in before it.
TExpert::TExpert() {
  try {
    CreateActions();
    AddImages();
    InstallMenu();
    FKeyBinding = IntfPtr<TVantorKeyb>(new TVantorKeyb());
  } catch (...) {
    Uninstall();
    throw;
  }
}

TExpert::~TExpert() { Uninstall(); }

rtl::TNotifyEvent TExpert::Handler(void (TExpert::*handler)(rtl::TObject*)) {
  return [this, handler](rtl::TObject* sender) { (this->*handler)(sender); };
}

rtl::TNotifyEvent TExpert::ExecuteHandler(TCommand command) {
  switch (command) {
  case TCommand::FindUnit: return Handler(&TExpert::FindUnitExecute);
  case TCommand::AddUnit: return Handler(&TExpert::AddUnitExecute);
  case TCommand::FindProject: return Handler(&TExpert::FindProjectExecute);
  case TCommand::RenameUnit: return Handler(&TExpert::RenameUnitExecute);
  case TCommand::Configure: return Handler(&TExpert::ConfigureExecute);
  }
  return nullptr;
}

// The commands without an update handler are always enabled.
rtl::TNotifyEvent TExpert::UpdateHandler(TCommand command) {
  switch (command) {
  case TCommand::AddUnit: return Handler(&TExpert::AddUnitUpdate);
  case TCommand::RenameUnit: return Handler(&TExpert::RenameUnitUpdate);
  case TCommand::FindUnit:
  case TCommand::FindProject:
  case TCommand::Configure: break;
  }
  return nullptr;
}

void TExpert::CreateActions() {
  vcl::TComponent* mainForm = vcl::Application != nullptr ? vcl::Application->MainForm() : nullptr;
  vcl::TCustomActionList* actionList = IDEService<INTAServices>()->GetActionList();
  for (const TCommand command : kCommands) {
    auto* action = new vcl::TAction(mainForm);
    FActions[static_cast<std::size_t>(command)] = action;
    action->SetActionList(actionList);
    action->SetCategory(kCategory);
    action->SetCaption(CommandCaption(command));
    action->SetName(CommandName(command));
    action->SetOnExecute(ExecuteHandler(command));
    if (rtl::TNotifyEvent onUpdate = UpdateHandler(command)) action->SetOnUpdate(std::move(onUpdate));
  }
}

void TExpert::AddImages() {
  const IntfPtr<INTAServices> services = IDEService<INTAServices>();
  vcl::TBitmap bitmap;
  for (const TCommandImage& image : kImages) {
    bitmap.LoadFromResourceName(HInstance, image.resource);
    const int index = services->AddMasked(&bitmap, bitmap.Pixels(0, 0), image.ident);
    FImageIndexes.push_back(index);
    Action(image.command)->SetImageIndex(index);
  }
}

void TExpert::InstallMenu() {
  // Held until the File menu takes it: when installing fails, the sub-menu and its items go.
  auto subMenu = std::make_unique<vcl::TMenuItem>(nullptr);
  subMenu->SetCaption("Tolvane");
  for (const TCommand command : kMenuOrder) {
    auto* item = new vcl::TMenuItem(vcl::Application);
    subMenu->Add(item);
    item->SetAction(Action(command));
    item->SetName(Action(command)->Name());
  }

  vcl::TMainMenu* mainMenu = IDEService<INTAServices>()->GetMainMenu();
  Check(mainMenu != nullptr, __LINE__);
  vcl::TMenuItem* fileMenu = mainMenu->Items()->Count() > 0 ? mainMenu->Items()->Items(0) : nullptr;
  Check(fileMenu != nullptr, __LINE__);
  int anchor = -1;
  for (int i = 0; i < fileMenu->Count() && anchor < 0; ++i)
    if (rtl::SameText(fileMenu->Items(i)->Name(), kMenuAnchor)) anchor = i;
  Check(anchor >= 0, __LINE__);
  fileMenu->Insert(anchor + 1, subMenu.get());
  FMenu = subMenu.release();
}

// The reverse of the making: the keys, the menu (its items leave the actions), the images,
// the actions.
void TExpert::Uninstall() noexcept {
  if (FKeyBinding) {
    FKeyBinding->Unregister();
    FKeyBinding.Reset();
  }
  delete std::exchange(FMenu, nullptr);
  RemoveImages();
  for (vcl::TAction*& action : FActions) delete std::exchange(action, nullptr);
}

// An image list entry cannot go from the middle of the list: the entries after it would
// move, and the actions of others that show them keep their indexes. So the images go
// only while they are the last of the list; otherwise they stay, unused.
void TExpert::RemoveImages() noexcept {
  std::vector<int> indexes = std::exchange(FImageIndexes, {});
  if (indexes.empty()) return;
  try {
    vcl::TCustomImageList* images = IDEService<INTAServices>()->GetImageList();
    std::sort(indexes.rbegin(), indexes.rend());
    for (const int index : indexes) {
      if (index != images->Count() - 1) break;
      images->Delete(index);
    }
  } catch (...) {
    // Without the IDE's services there is no image list left to clean.
  }
}

std::string TExpert::GetIDString() { return "CV.Tolvane"; }
std::string TExpert::GetName() { return "Tolvane"; }
TWizardState TExpert::GetState() { return 0; }
void TExpert::Execute() {}

// The commands come with their dialogs; until then they do nothing.
void TExpert::FindUnitExecute(rtl::TObject*) { ExecuteFindUnit(); }
void TExpert::AddUnitExecute(rtl::TObject*) { ExecuteAddUnit(); }
void TExpert::FindProjectExecute(rtl::TObject*) { ExecuteFindProject(); }
void TExpert::RenameUnitExecute(rtl::TObject*) { ExecuteRenameUnit(); }
void TExpert::ConfigureExecute(rtl::TObject*) { ExecuteConfigure(); }

void TExpert::AddUnitUpdate(rtl::TObject*) {
  const IntfPtr<IOTAEditor> editor = GetCurrentEditor();
  Action(TCommand::AddUnit)
      ->SetEnabled(editor && (rtl::HasFileExt(editor->GetFileName(), ".pas") ||
                              rtl::HasFileExt(editor->GetFileName(), ".dpr")));
}

void TExpert::RenameUnitUpdate(rtl::TObject*) {
  const IntfPtr<IOTAModule> module = IDEService<IOTAModuleServices>()->CurrentModule();
  Action(TCommand::RenameUnit)->SetEnabled(module && rtl::HasFileExt(module->GetFileName(), ".pas"));
}

// A wizard that cannot be registered goes with its reference here; one registered before
// a later step fails is removed again.
bool InitWizard(IBorlandIDEServices* services, TWizardTerminateProc* terminate) {
  IntfPtr<IOTAWizard> wizard(new TExpert());
  const IntfPtr<IOTAWizardServices> wizards = QueryCast<IOTAWizardServices>(services);
  const std::int32_t index = wizards->AddWizard(wizard.Get());
  try {
    rtl::CreateMutex(kBuild.mutexName); // kept by nobody and never waited on
  } catch (...) {
    wizards->RemoveWizard(index);
    throw;
  }
  gWizardIndex = index;
  *terminate = &TerminateWizard;
  return true;
}

} // namespace vantor::inline VANTOR_BUILD_NS
