#include "shell/uMain.h"

#include "ide/OTAQuery.h"
#include "ota/WizardEntry.h"
#include "rtl/Exceptions.h"
#include "rtl/NamedMutex.h"
#include "rtl/TextCase.h"
#include "shell/uMainResources.h"
#include "shell/uVantorKeyb.h"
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

// The index the wizard services gave the wizard; the terminate procedure removes it.
std::int32_t gWizardIndex = -1;

void Check(bool condition, int line) {
  if (!condition) throw rtl::EAssertionFailed("uMain", line);
}

// Removing the wizard releases the IDE's reference to the expert, whose destructor takes
// away what it put into the IDE.
void TerminateWizard() { IDEService<IOTAWizardServices>()->RemoveWizard(std::exchange(gWizardIndex, -1)); }

} // namespace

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

void TExpert::CreateActions() {
  vcl::TComponent* mainForm = vcl::Application != nullptr ? vcl::Application->MainForm() : nullptr;
  vcl::TCustomActionList* actionList = IDEService<INTAServices>()->GetActionList();
  for (const TCommandRow& row : CommandTable()) {
    auto* action = new vcl::TAction(mainForm);
    FActions[static_cast<std::size_t>(row.id)] = action;
    action->SetActionList(actionList);
    action->SetCategory(kCategory);
    action->SetCaption(row.caption);
    action->SetName(CommandName(row.id));
    action->SetOnExecute([execute = row.execute](rtl::TObject*) { execute(); });
    if (row.enabled != nullptr)
      action->SetOnUpdate([action, enabled = row.enabled](rtl::TObject*) { action->SetEnabled(enabled()); });
  }
}

void TExpert::AddImages() {
  const IntfPtr<INTAServices> services = IDEService<INTAServices>();
  vcl::TBitmap bitmap;
  for (const TCommandRow& row : CommandTable()) {
    if (row.image.resource == nullptr) continue;
    bitmap.LoadFromResourceName(HInstance, row.image.resource);
    const int index = services->AddMasked(&bitmap, bitmap.Pixels(0, 0), row.image.ident);
    FImageIndexes.push_back(index);
    Action(row.id)->SetImageIndex(index);
  }
}

void TExpert::InstallMenu() {
  // Held until the File menu takes it: when installing fails, the sub-menu and its items go.
  auto subMenu = std::make_unique<vcl::TMenuItem>(nullptr);
  subMenu->SetCaption("Tolvane");
  for (const TCommand command : MenuOrder()) {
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
