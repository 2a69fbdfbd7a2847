/*
 * Tests how the IDE runs what add-ins register: key bindings, actions with their update handlers,
 * and wizards. A binding or wizard is handed over, gets an index and is held by reference until
 * that index is removed. A key press finds a recorded binding and runs its menu item or its
 * handler. What a command throws ends in Errors() and in the error callback instead of reaching
 * the caller, whereas removing an unknown index does throw.
 */
#include "host/Ide.h"
#include "ota/NotifierObject.h"
#include "rtl/Exceptions.h"
#include "vcl/ActionList.h"
#include "vcl/Actions.h"
#include "vcl/MenuItem.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using host::Ide;

// Binds Ctrl+U to a menu item by name and Ctrl+K to a handler.
class TBinding : public ota::TNotifierObject<ota::IOTAKeyboardBinding> {
public:
  // Counts the calls of BindKeyboard, as the IDE asks a binding for its keys more than once.
  int Binds = 0;
  ota::TBindingType GetBindingType() override { return ota::btPartial; }
  std::string GetDisplayName() override { return "Test"; }
  std::string GetName() override { return "Test.Binding"; }
  void BindKeyboard(ota::IOTAKeyBindingServices* services) override {
    ++Binds;
    // The first key has no handler and names a menu item; the second has a handler, with this
    // object as its context, and names none. The first one's flags include the implicit shift and
    // the second one's do not, which decides how the presses with Shift end below.
    services->AddKeyBinding({vcl::scCtrl | 'U'}, nullptr, nullptr, 7, "Test.Binding", "FindUnit");
    services->AddKeyBinding({vcl::scCtrl | 'K'}, Handler, this, 0, "Test.Binding", "");
  }
  // A static function, since the binding takes a plain function pointer; the object comes back
  // through context. Setting krHandled goes with PressKey returning true.
  static void Handler(void* context, ota::TShortCut key, ota::TKeyBindingResult& result) {
    static_cast<TBinding*>(context)->Pressed.push_back(key);
    result = ota::krHandled;
  }
  std::vector<ota::TShortCut> Pressed;
};

TEST(IdeCommands, KeyBindingsAreRecordedAndRunTheirMenuItemOrHandler) {
  Ide ide(pascal::kDottedNames);
  auto* action = new vcl::TAction(&ide.ActionList());
  action->SetActionList(&ide.ActionList());
  int runs = 0;
  action->SetOnExecute([&](rtl::TObject*) { ++runs; });
  // The item sits one level below the File menu, so finding it by name has to go down into
  // submenus.
  auto* submenu = new vcl::TMenuItem(nullptr);
  ide.FindMenuItem("FileMenu")->Add(submenu);
  auto* item = new vcl::TMenuItem(nullptr);
  item->SetName("FindUnit");
  item->SetAction(action);
  submenu->Add(item);

  ota::IntfPtr<TBinding> binding(new TBinding);
  const int32_t index = ide.AddKeyboardBinding(binding.Get());
  ide.BuildKeyMaps();
  EXPECT_EQ(binding->Binds, 2); // on registration and again for the key maps
  // Still two records after two calls of BindKeyboard: building the key maps replaces the earlier
  // records instead of adding to them.
  ASSERT_EQ(ide.KeyBindings().size(), 2u);
  const host::KeyBindingRecord& record = ide.KeyBindings()[0];
  EXPECT_EQ(record.Keys, std::vector<ota::TShortCut>{vcl::scCtrl | 'U'});
  EXPECT_EQ(record.Handler, nullptr);
  EXPECT_EQ(record.Flags, 7u);
  EXPECT_EQ(record.Keyboard, "Test.Binding");
  EXPECT_EQ(record.MenuItemName, "FindUnit");

  EXPECT_TRUE(ide.PressKey(vcl::scCtrl | 'U'));
  EXPECT_TRUE(ide.PressKey(vcl::scCtrl | vcl::scShift | 'U')); // the implicit-shift flag
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(ide.PressKey(vcl::scCtrl | 'K'));
  // Without the implicit shift the extra Shift makes it another key, and the handler is not
  // called.
  EXPECT_FALSE(ide.PressKey(vcl::scCtrl | vcl::scShift | 'K'));
  EXPECT_EQ(binding->Pressed, std::vector<ota::TShortCut>{vcl::scCtrl | 'K'});
  EXPECT_FALSE(ide.PressKey(vcl::scCtrl | 'Q'));

  ide.RemoveKeyboardBinding(index);
  EXPECT_TRUE(ide.KeyBindings().empty());
  // Removal has released the IDE's reference, and the test's own is left.
  EXPECT_EQ(binding->RefCount(), 1);
  EXPECT_THROW(ide.RemoveKeyboardBinding(5), rtl::Exception);
}

TEST(IdeCommands, AKeyBoundToAMissingMenuItemReportsIt) {
  Ide ide(pascal::kDottedNames);
  ota::IntfPtr<TBinding> binding(new TBinding);
  ide.AddKeyboardBinding(binding.Get());
  // The press counts as handled although the item is missing; the failure goes to Errors() and
  // names the item.
  EXPECT_TRUE(ide.PressKey(vcl::scCtrl | 'U'));
  ASSERT_EQ(ide.Errors().size(), 1u);
  EXPECT_NE(ide.Errors()[0].find("FindUnit"), std::string::npos);
}

TEST(IdeCommands, UpdateActionsRunsEveryUpdateHandler) {
  Ide ide(pascal::kDottedNames);
  bool enabled = false;
  auto* action = new vcl::TAction(&ide.ActionList());
  action->SetActionList(&ide.ActionList());
  // Reads enabled by reference at each pass, so one change in each direction shows that the
  // handler runs on every UpdateActions call.
  action->SetOnUpdate([&](rtl::TObject* sender) { static_cast<vcl::TAction*>(sender)->SetEnabled(enabled); });
  ide.UpdateActions();
  EXPECT_FALSE(action->Enabled());
  enabled = true;
  ide.UpdateActions();
  EXPECT_TRUE(action->Enabled());
}

// An abort is the user's cancel and says nothing; every other failure is shown by its
// message; nothing leaves the host.
TEST(IdeCommands, WhatACommandThrowsIsReportedByItsMessage) {
  struct Case {
    const char* name;
    // A function and not an exception object, because the things thrown share no base class; 42 is
    // no exception at all.
    std::function<void()> command;
    std::vector<std::string> reported;
  };
  const Case cases[] = {
      {"abort", [] { throw rtl::EAbort(); }, {}},
      {"platform exception", [] { throw rtl::Exception("Unit not found"); }, {"Unit not found"}},
      {"assertion", [] { throw rtl::EAssertionFailed("uMain", 12); }, {rtl::EAssertionFailed("uMain", 12).Message()}},
      {"standard exception", [] { throw std::runtime_error("disk full"); }, {"disk full"}},
      {"anything else", [] { throw 42; }, {"The command failed with an exception of unknown type"}},
      {"success", [] {}, {}},
  };
  for (const Case& c : cases) {
    // A new IDE for each case keeps the errors of one from showing up in the next.
    Ide ide(pascal::kDottedNames);
    std::vector<std::string> told;
    ide.SetOnError([&](const std::string& message) { told.push_back(message); });
    auto* action = new vcl::TAction(&ide.ActionList());
    action->SetActionList(&ide.ActionList());
    action->SetOnExecute([&](rtl::TObject*) { c.command(); });
    EXPECT_NO_THROW(ide.Execute(*action)) << c.name;
    // Errors() and the callback have to agree: one entry for a failure and none for an abort.
    EXPECT_EQ(ide.Errors(), c.reported) << c.name;
    EXPECT_EQ(told, c.reported) << c.name;
  }
}

TEST(IdeCommands, WizardsAreHeldUntilRemoved) {
  class TWizard : public ota::TNotifierObject<ota::IOTAWizard> {
  public:
    std::string GetIDString() override { return "W"; }
    std::string GetName() override { return "W"; }
    ota::TWizardState GetState() override { return ota::wsEnabled; }
    void Execute() override {}
  };
  Ide ide(pascal::kDottedNames);
  ota::IntfPtr<TWizard> wizard(new TWizard);
  const int32_t index = ide.AddWizard(wizard.Get());
  // One reference is the test's and one the IDE's.
  EXPECT_EQ(wizard->RefCount(), 2);
  ide.RemoveWizard(index);
  EXPECT_EQ(wizard->RefCount(), 1);
  EXPECT_TRUE(ide.Wizards().empty());
  EXPECT_THROW(ide.RemoveWizard(index + 1), rtl::Exception);
}

} // namespace
