/*
 * Tests TNotifierObject, which supplies notifications that do nothing, so that a class implements
 * only the operations of its own interfaces. TProbeWizard is the plain case, TSaveWatcher
 * overrides one notification, and TWizardAndBinding implements two notifier interfaces at once.
 * The tests reach the notifications through queries for IOTANotifier.
 */
#include "ProbeObjects.h"

#include "ota/NotifierObject.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ota;

class TProbeWizard : public TNotifierObject<IOTAWizard> {
public:
  explicit TProbeWizard(int* destroyed) : FFlag(destroyed) {}

  std::string GetIDString() override { return "Test.Wizard"; }
  std::string GetName() override { return "Wizard"; }
  TWizardState GetState() override { return {}; }
  void Execute() override { ++Executed; }

  int Executed = 0;

private:
  // As a member of the derived class it counts only if the derived destructor runs, which shows
  // that a release through a base interface destroys the whole object.
  ota_test::TDestructionFlag FFlag;
};

TEST(NotifierObjectTest, TheNotifierOperationsDoNothing) {
  int destroyed = 0;
  auto* wizard = new TProbeWizard(&destroyed);
  IntfPtr<IOTAWizard> holder(wizard);

  for (int build : {90, 60}) {
    auto notifier = QueryByCast<IOTANotifier>(holder, IIDOf<IOTANotifier>(build));
    notifier->AfterSave();
    notifier->BeforeSave();
    notifier->Modified();
    // Destroyed is a notification and releases nothing; the checks below find the object alive
    // with its one reference.
    notifier->Destroyed();
  }
  EXPECT_EQ(wizard->Executed, 0);
  EXPECT_EQ(wizard->RefCount(), 1);
  EXPECT_EQ(destroyed, 0);
}

TEST(NotifierObjectTest, AWizardIsFreedWithItsDerivedPartWhenTheIDEDropsIt) {
  int destroyed = 0;
  IntfPtr<IOTAWizard> wizard(new TProbeWizard(&destroyed));
  IntfPtr<IOTANotifier> notifier = QueryByCast<IOTANotifier>(wizard, IOTANotifier::IID90);
  wizard.Reset();
  EXPECT_EQ(destroyed, 0);
  // The last reference is of type IOTANotifier, so the object is freed through an interface that
  // knows nothing of the wizard.
  notifier.Reset();
  EXPECT_EQ(destroyed, 1);
}

class TSaveWatcher : public TProbeWizard {
public:
  using TProbeWizard::TProbeWizard;
  void AfterSave() override { ++Saved; }
  int Saved = 0;
};

TEST(NotifierObjectTest, AnOverriddenNotificationIsReachedThroughTheNotifierInterface) {
  int destroyed = 0;
  auto* watcher = new TSaveWatcher(&destroyed);
  IntfPtr<IOTAWizard> holder(watcher);
  // The temporary reference lives until the end of the statement, so the object is held during the
  // call.
  QueryByCast<IOTANotifier>(holder, IOTANotifier::IID60)->AfterSave();
  EXPECT_EQ(watcher->Saved, 1);
}

// Two notifier interfaces on one object: one set of no-op notifications serves both, and
// each interface is answered.
class TWizardAndBinding : public TNotifierObject<IOTAWizard, IOTAKeyboardBinding> {
public:
  std::string GetIDString() override { return "Test.Both"; }
  std::string GetName() override { return "Both"; }
  TWizardState GetState() override { return wsEnabled; }
  void Execute() override {}
  TBindingType GetBindingType() override { return btPartial; }
  std::string GetDisplayName() override { return "Both keys"; }
  void BindKeyboard(IOTAKeyBindingServices*) override {}
};

TEST(NotifierObjectTest, AnObjectCanBeSeveralNotifiersAtOnce) {
  IntfPtr<IOTAWizard> wizard(new TWizardAndBinding);
  auto binding = QueryByCast<IOTAKeyboardBinding>(wizard, IOTAKeyboardBinding::IID60);
  EXPECT_EQ(binding->GetName(), "Both");
  EXPECT_EQ(binding->GetBindingType(), btPartial);
  // Both interfaces bring their own notifier operations; this call goes in by way of the key
  // binding and must find the shared one.
  binding->Modified();
  auto notifier = QueryByCast<IOTANotifier>(binding, IOTANotifier::IID90);
  // Going from wizard to binding to notifier and back must end at the very pointer it began with.
  EXPECT_EQ(QueryByCast<IOTAWizard>(notifier, IOTAWizard::IID90).Get(), wizard.Get());
}

} // namespace
