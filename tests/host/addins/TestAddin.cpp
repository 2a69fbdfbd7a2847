// A small add-in for the host's loader tests. Built in variants:
//   (none)               registers a wizard and an action; terminate removes the wizard
//   ADDIN_THROWS         adds an action, then fails as an add-in does without keyboard services
//   ADDIN_RETURNS_FALSE  declines to start
//   ADDIN_WITHOUT_ENTRY  exports no entry point
//   ADDIN_CARELESS       also binds a key and adds a menu item, and its terminate procedure
//                        takes nothing away
#include "ota/IDEServices.h"
#include "ota/NotifierObject.h"
#include "ota/WizardEntry.h"
#include "rtl/Exceptions.h"
#include "vcl/ActionList.h"
#include "vcl/Actions.h"
#include "vcl/MainMenu.h"
#include "vcl/MenuItem.h"

namespace {

class TTestWizard : public ota::TNotifierObject<ota::IOTAWizard> {
public:
  std::string GetIDString() override { return "Test.Wizard"; }
  std::string GetName() override { return "Test Wizard"; }
  ota::TWizardState GetState() override { return ota::wsEnabled; }
  void Execute() override {}
};

// Set by the entry point once the wizard is added and read by Terminate, which the host receives
// only after that.
int32_t WizardIndex = -1;

// Goes through the global services pointer, because the handlers and Terminate run without the
// pointer that the entry point was given.
void Message(const std::string& text) {
  auto messages = ota::QueryByCast<ota::IOTAMessageServices>(ota::BorlandIDEServices, ota::IOTAMessageServices::IID90);
  messages->AddToolMessage("", text, "[Test]", 0, 0);
}

// Passing the list to the constructor only makes it the owner; SetActionList is what puts the
// action into the list. The attribute is for the variant without an entry point, where nothing
// calls this.
[[maybe_unused]] void AddAction(ota::IBorlandIDEServices* services) {
  auto nta = ota::QueryByCast<ota::INTAServices>(static_cast<ota::IInterface*>(services), ota::INTAServices::IID90);
  vcl::TCustomActionList* list = nta->GetActionList();
  auto* action = new vcl::TAction(list);
  action->SetName("TestAction");
  action->SetOnExecute([](rtl::TObject*) { Message("executed"); });
  action->SetActionList(list);
}

class TTestBinding : public ota::TNotifierObject<ota::IOTAKeyboardBinding> {
public:
  ota::TBindingType GetBindingType() override { return ota::btPartial; }
  std::string GetDisplayName() override { return "Test"; }
  std::string GetName() override { return "Test.Binding"; }
  void BindKeyboard(ota::IOTAKeyBindingServices* services) override {
    // The shortcut is the Ctrl flag combined with the letter's key code. Pressed is static and
    // gets no context, so it needs no binding object.
    services->AddKeyBinding({vcl::scCtrl | 'T'}, Pressed, nullptr, 0, "Test.Binding", "");
  }
  static void Pressed(void*, ota::TShortCut, ota::TKeyBindingResult& result) {
    Message("pressed");
    // Marks the key as dealt with, so that it is not passed on.
    result = ota::krHandled;
  }
};

[[maybe_unused]] void BindKeyAndAddMenuItem(ota::IBorlandIDEServices* services) {
  auto keyboard = ota::QueryByCast<ota::IOTAKeyboardServices>(static_cast<ota::IInterface*>(services),
                                                              ota::IOTAKeyboardServices::IID90);
  // The temporary pointer holds its reference until the call returns; after that the binding lives
  // only on references taken by others.
  keyboard->AddKeyboardBinding(ota::IntfPtr<TTestBinding>(new TTestBinding).Get());
  auto nta = ota::QueryByCast<ota::INTAServices>(static_cast<ota::IInterface*>(services), ota::INTAServices::IID90);
  auto* item = new vcl::TMenuItem(nullptr);
  item->SetName("TestItem");
  item->SetOnClick([](rtl::TObject*) { Message("clicked"); });
  // Relies on the main menu having at least one top-level entry, which becomes the item's parent.
  nta->GetMainMenu()->Items()->Items(0)->Add(item);
}

[[maybe_unused]] void Terminate() {
#ifndef ADDIN_CARELESS
  auto wizards = ota::QueryByCast<ota::IOTAWizardServices>(ota::BorlandIDEServices, ota::IOTAWizardServices::IID90);
  wizards->RemoveWizard(WizardIndex);
#endif
  // Sent in the careless variant too, so a test can tell that the procedure ran even where it
  // removes nothing.
  Message("terminated");
}

} // namespace

#ifndef ADDIN_WITHOUT_ENTRY
// C linkage and default visibility keep the name findable in the built library. The action is
// added before the variants part ways, so the ones that throw or decline have already changed the
// host by then.
extern "C" __attribute__((visibility("default"))) bool INITWIZARD0001(ota::IBorlandIDEServices* services,
                                                                     ota::TWizardRegisterProc,
                                                                     ota::TWizardTerminateProc* terminate) {
  AddAction(services);
  ota::IntfPtr<ota::IOTAWizard> wizard(new TTestWizard);
#if defined(ADDIN_THROWS)
  // The cast raises if the host offers no keyboard services. The exception leaves before the
  // wizard is added or a terminate procedure is handed over.
  ota::QueryByCast<ota::IOTAKeyboardServices>(static_cast<ota::IInterface*>(services), ota::IOTAKeyboardServices::IID90);
#elif defined(ADDIN_RETURNS_FALSE)
  return false;
#elif defined(ADDIN_CARELESS)
  BindKeyAndAddMenuItem(services);
#endif
  auto wizards = ota::QueryByCast<ota::IOTAWizardServices>(static_cast<ota::IInterface*>(services),
                                                           ota::IOTAWizardServices::IID90);
  WizardIndex = wizards->AddWizard(wizard.Get());
  *terminate = Terminate;
  return true;
}
#else
// Leaves the library with an export, but not under the name of the entry point.
extern "C" __attribute__((visibility("default"))) int NotTheEntryPoint() { return 0; }
#endif
