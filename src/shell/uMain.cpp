#include "shell/uMain.h"

#include "ide/OTAQuery.h"
#include "ide/uIDEHelpers.h"
#include "ota/WizardEntry.h"
#include "rtl/Exceptions.h"
#include "rtl/NamedMutex.h"
#include "rtl/Paths.h"
#include "rtl/TextCase.h"
#include "shell/uConfigureCommand.h"
#include "shell/uMainResources.h"
#include "shell/uVantorKeyb.h"
#include "vcl/Actions.h"
#include "vcl/ActionList.h"
#include "vcl/Application.h"
#include "vcl/Bitmap.h"
#include "vcl/MainMenu.h"
#include "vcl/MenuItem.h"

#include <memory>

namespace vantor::inline VANTOR_BUILD_NS {

using namespace ota;

namespace {

constexpr const char* kCategory = "Tolvane";
constexpr const char* kMenuAnchor = "FileClosedFilesItem";
constexpr const char* kMutexName = kVantorBuild == 90 ? "Vantor70" : "Vantor60";

// The index the wizard services gave the wizard; the terminate procedure removes it.
std::int32_t gWizardIndex = -1;

void Check(bool condition, int line) {
  if (!condition) throw rtl::EAssertionFailed("uMain", line);
}

void TerminateWizard() { IDEService<IOTAWizardServices>()->RemoveWizard(gWizardIndex); }

} // namespace

std::string ComponentNameOfCaption(const std::string& caption) {
  std::string name;
  for (char c : caption)
    if (c != '&' && c != ' ' && c != '.') name += c;
  return name;
}

TExpert::TExpert() {
  auto member = [this](void (TExpert::*handler)(rtl::TObject*)) {
    return [this, handler](rtl::TObject* sender) { (this->*handler)(sender); };
  };
  vcl::TAction* const actions[5] = {
      CreateAction(kFindUnitCaption, member(&TExpert::FindUnitExecute), nullptr),
      CreateAction(kAddUnitCaption, member(&TExpert::AddUnitExecute), member(&TExpert::AddUnitUpdate)),
      CreateAction(kFindProjectCaption, member(&TExpert::FindProjectExecute), nullptr),
      CreateAction(kRenameUnitCaption, member(&TExpert::RenameUnitExecute), member(&TExpert::RenameUnitUpdate)),
      CreateAction(kConfigureCaption, member(&TExpert::ConfigureExecute), nullptr),
  };
  FAddUnitAction = actions[1];
  FRenameUnitAction = actions[3];
  AddImages(actions[0], actions[1], actions[2]);
  InstallMenu(actions);
  FKeyBinding = IntfPtr<IInterface>(static_cast<IOTAKeyboardBinding*>(new TVantorKeyb()));
}

vcl::TAction* TExpert::CreateAction(const char* caption, rtl::TNotifyEvent onExecute, rtl::TNotifyEvent onUpdate) {
  vcl::TComponent* mainForm = vcl::Application != nullptr ? vcl::Application->MainForm() : nullptr;
  auto* action = new vcl::TAction(mainForm);
  action->SetActionList(IDEService<INTAServices>()->GetActionList());
  action->SetCategory(kCategory);
  action->SetCaption(caption);
  action->SetName(ComponentNameOfCaption(caption));
  action->SetOnExecute(std::move(onExecute));
  if (onUpdate) action->SetOnUpdate(std::move(onUpdate));
  return action;
}

void TExpert::AddImages(vcl::TAction* findUnit, vcl::TAction* addUnit, vcl::TAction* findProject) {
  const IntfPtr<INTAServices> services = IDEService<INTAServices>();
  vcl::TBitmap bitmap;
  bitmap.LoadFromResourceName(HInstance, "VANTOR");
  findUnit->SetImageIndex(services->AddMasked(&bitmap, bitmap.Pixels(0, 0), "VANTORIMAGE"));
  bitmap.LoadFromResourceName(HInstance, "ADDUNIT");
  addUnit->SetImageIndex(services->AddMasked(&bitmap, bitmap.Pixels(0, 0), "ADDUNITIMAGE"));
  findProject->SetImageIndex(-1);
}

void TExpert::InstallMenu(vcl::TAction* const (&actions)[5]) {
  vcl::TMenuItem* items[5];
  for (int i = 0; i < 5; ++i) {
    items[i] = new vcl::TMenuItem(vcl::Application);
    items[i]->SetAction(actions[i]);
    items[i]->SetName(actions[i]->Name());
  }
  // Held until the File menu takes it: when installing fails, the sub-menu and its items go.
  auto subMenu = std::make_unique<vcl::TMenuItem>(nullptr);
  subMenu->SetCaption("Tolvane");
  // The order the user sees differs from the order the commands were made in.
  for (int i : {0, 2, 1, 3, 4}) subMenu->Add(items[i]);

  vcl::TMainMenu* mainMenu = IDEService<INTAServices>()->GetMainMenu();
  Check(mainMenu != nullptr, __LINE__);
  vcl::TMenuItem* fileMenu = mainMenu->Items()->Count() > 0 ? mainMenu->Items()->Items(0) : nullptr;
  Check(fileMenu != nullptr, __LINE__);
  int anchor = -1;
  for (int i = 0; i < fileMenu->Count() && anchor < 0; ++i)
    if (rtl::SameText(fileMenu->Items(i)->Name(), kMenuAnchor)) anchor = i;
  Check(anchor >= 0, __LINE__);
  fileMenu->Insert(anchor + 1, subMenu.get());
  subMenu.release();
}

std::string TExpert::GetIDString() { return "CV.Tolvane"; }
std::string TExpert::GetName() { return "Tolvane"; }
TWizardState TExpert::GetState() { return 0; }
void TExpert::Execute() {}

// The commands come with their dialogs; until then they do nothing.
void TExpert::FindUnitExecute(rtl::TObject*) {}
void TExpert::AddUnitExecute(rtl::TObject*) {}
void TExpert::FindProjectExecute(rtl::TObject*) {}
void TExpert::RenameUnitExecute(rtl::TObject*) {}
void TExpert::ConfigureExecute(rtl::TObject*) { ExecuteConfigure(); }

void TExpert::AddUnitUpdate(rtl::TObject*) {
  const IntfPtr<IOTAEditor> editor = GetCurrentEditor();
  FAddUnitAction->SetEnabled(editor && (rtl::HasFileExt(editor->GetFileName(), ".pas") ||
                                        rtl::HasFileExt(editor->GetFileName(), ".dpr")));
}

void TExpert::RenameUnitUpdate(rtl::TObject*) {
  const IntfPtr<IOTAModule> module = IDEService<IOTAModuleServices>()->CurrentModule();
  FRenameUnitAction->SetEnabled(module && rtl::HasFileExt(module->GetFileName(), ".pas"));
}

bool InitWizard(IBorlandIDEServices* services, TWizardTerminateProc* terminate) {
  IntfPtr<IOTAWizard> wizard(new TExpert());
  gWizardIndex = QueryCast<IOTAWizardServices>(services)->AddWizard(wizard.Get());
  *terminate = &TerminateWizard;
  rtl::CreateMutex(kMutexName); // kept by nobody and never waited on
  return true;
}

} // namespace vantor::inline VANTOR_BUILD_NS
