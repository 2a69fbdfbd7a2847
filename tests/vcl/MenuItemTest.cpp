/*
 * Builds trees of menu items and checks who frees them, and how an item follows a shared action.
 * An item placed in a menu is freed along with its parent, even when a component owns it too, so
 * whichever side goes first must take it off the other's list. Probe items write their names to a
 * log as they are destroyed, which shows both the order and that nothing is freed twice. An item
 * linked to an action takes over its properties and runs it on a click, and either of the two may
 * be destroyed first.
 */
#include "vcl/MainMenu.h"
#include "vcl/MenuItem.h"

#include "Probe.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using vcltest::TMenuItemProbe;
using Log = std::vector<std::string>;

// Returns the message so that a test can tell one refusal from another. An exception of another
// type passes through and fails the test.
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const rtl::Exception& e) {
    return e.Message();
  }
  return "no exception";
}

// A File menu with three items, the anchor in the middle.
struct FileMenu {
  vcl::TMainMenu menu{nullptr};
  // The items have no owner; once added they are freed with the menu, so a test that detaches one
  // has to take it over.
  vcl::TMenuItem* file = new vcl::TMenuItem(nullptr);
  vcl::TMenuItem* open = new vcl::TMenuItem(nullptr);
  vcl::TMenuItem* closed = new vcl::TMenuItem(nullptr);
  vcl::TMenuItem* exit = new vcl::TMenuItem(nullptr);

  FileMenu() {
    menu.Items()->Add(file);
    for (vcl::TMenuItem* item : {open, closed, exit}) file->Add(item);
    closed->SetName("FileClosedFilesItem");
  }
};

TEST(TMenuItem, InsertAtAnyIndexUpToCount) {
  FileMenu m;
  auto* sub = new vcl::TMenuItem(nullptr);
  // The anchor is at index 1, so the new item goes to 2 and pushes exit to 3.
  m.file->Insert(m.file->IndexOf(m.closed) + 1, sub);
  EXPECT_EQ(m.file->Items(2), sub);
  EXPECT_EQ(sub->Parent(), m.file);

  auto* last = new vcl::TMenuItem(nullptr);
  m.file->Insert(m.file->Count(), last);
  EXPECT_EQ(m.file->Items(m.file->Count() - 1), last);
  EXPECT_EQ(m.file->Count(), 5);
  EXPECT_EQ(m.menu.Items()->Items(0), m.file);
}

TEST(TMenuItem, InsertErrors) {
  FileMenu m;
  // A refused insert leaves the item with the caller, so a smart pointer keeps hold of it.
  std::unique_ptr<vcl::TMenuItem> loose = std::make_unique<vcl::TMenuItem>(nullptr);
  // With three items, 3 would still append; 4 is the first index refused.
  EXPECT_EQ(MessageOf([&] { m.file->Insert(4, loose.get()); }), "Menu index out of bounds");
  EXPECT_EQ(MessageOf([&] { m.file->Insert(-1, loose.get()); }), "Menu index out of bounds");
  EXPECT_EQ(loose->Parent(), nullptr);
  EXPECT_EQ(MessageOf([&] { m.file->Insert(0, m.open); }), "Menu inserted twice");
  // The root already holds File, which holds open, so this would close a ring. Adding an item to
  // itself below is the shortest such ring.
  EXPECT_THROW(m.open->Add(m.menu.Items()), rtl::Exception);
  std::unique_ptr<vcl::TMenuItem> detached = std::make_unique<vcl::TMenuItem>(nullptr);
  EXPECT_THROW(detached->Add(detached.get()), rtl::Exception);
  EXPECT_THROW(m.file->Items(3), rtl::Exception);
  EXPECT_THROW(m.file->Delete(3), rtl::Exception);
  EXPECT_EQ(m.file->Count(), 3);
}

TEST(TMenuItem, DeleteDetachesWithoutFreeing) {
  FileMenu m;
  m.file->Delete(0);
  // Delete has only unlinked the item, so it must be owned here until release() hands it back to
  // the menu.
  std::unique_ptr<vcl::TMenuItem> open(m.open);
  EXPECT_EQ(open->Parent(), nullptr);
  EXPECT_EQ(m.file->Count(), 2);
  EXPECT_EQ(m.file->IndexOf(m.open), -1);
  m.file->Add(open.release());
  EXPECT_EQ(m.file->Items(2), m.open);
}

TEST(TMenuItem, FreesItsChildrenAndAChildFreedFirstLeaves) {
  Log freed;
  auto* root = new TMenuItemProbe(nullptr, "root", freed);
  auto* a = new TMenuItemProbe(nullptr, "a", freed);
  auto* b = new TMenuItemProbe(nullptr, "b", freed);
  root->Add(a);
  root->Add(b);
  a->Add(new TMenuItemProbe(nullptr, "a1", freed));
  // The child has to leave its parent's list as it goes, or deleting the root would free it again.
  delete b;
  EXPECT_EQ(root->Count(), 1);
  delete root;
  // An item logs itself before its children are freed, hence root, a, a1.
  EXPECT_EQ(freed, (Log{"b", "root", "a", "a1"}));
}

TEST(TMenuItem, ItemsOwnedByAComponentAndHeldByAMenuAreFreedOnce) {
  Log freed;
  // As in the IDE: the application owns the items, the File menu holds them.
  auto* application = new vcl::TComponent(nullptr);
  auto* menu = new vcl::TMainMenu(nullptr);
  auto* sub = new TMenuItemProbe(application, "sub", freed);
  auto* item = new TMenuItemProbe(application, "item", freed);
  menu->Items()->Add(sub);
  sub->Add(item);

  // The menu goes first: the items it frees must also leave the application, whose deletion then
  // finds none.
  delete menu;
  EXPECT_EQ(freed, (Log{"sub", "item"}));
  EXPECT_EQ(application->ComponentCount(), 0);
  delete application;

  freed.clear();
  application = new vcl::TComponent(nullptr);
  menu = new vcl::TMainMenu(nullptr);
  sub = new TMenuItemProbe(application, "sub", freed);
  item = new TMenuItemProbe(application, "item", freed);
  menu->Items()->Add(sub);
  sub->Add(item);
  delete application;
  // The application frees its components last created first, so item leaves sub before sub leaves
  // the menu.
  EXPECT_EQ(freed, (Log{"item", "sub"}));
  EXPECT_EQ(menu->Items()->Count(), 0);
  delete menu;
}

TEST(TMenuItem, FollowsItsAction) {
  vcl::TAction action(nullptr);
  action.SetCaption("&Add Unit...");
  action.SetImageIndex(3);
  // The Alt bit 0x8000 is combined with the key code 0x7A, giving the 0x807A expected from the
  // item.
  action.SetShortCut(vcl::ShortCut(0x7A, vcl::ssAlt));

  vcl::TMenuItem item(nullptr);
  item.SetAction(&action);
  EXPECT_EQ(item.Action(), &action);
  EXPECT_EQ(item.Caption(), "&Add Unit...");
  EXPECT_EQ(item.ImageIndex(), 3);
  EXPECT_EQ(item.ShortCut(), 0x807A);
  EXPECT_TRUE(item.Enabled());

  action.SetEnabled(false);
  action.SetCaption("Add");
  action.SetImageIndex(-1);
  action.SetShortCut(vcl::scNone);
  EXPECT_FALSE(item.Enabled());
  EXPECT_EQ(item.Caption(), "Add");
  EXPECT_EQ(item.ImageIndex(), -1);
  EXPECT_EQ(item.ShortCut(), vcl::scNone);

  // Unlinking keeps the last values taken over, and later changes to the action no longer arrive.
  item.SetAction(nullptr);
  action.SetCaption("Other");
  EXPECT_EQ(item.Caption(), "Add");
}

TEST(TMenuItem, OutlivesItsActionAndTheActionOutlivesIt) {
  auto* action = new vcl::TAction(nullptr);
  action->SetCaption("Find");
  auto* item = new vcl::TMenuItem(nullptr);
  auto* other = new vcl::TMenuItem(nullptr);
  item->SetAction(action);
  other->SetAction(action);
  // The action must forget this item, as the next caption change would otherwise write to freed
  // memory.
  delete other;
  action->SetCaption("Find Unit");
  delete action;
  EXPECT_EQ(item->Action(), nullptr);
  EXPECT_EQ(item->Caption(), "Find Unit");
  // With its action gone and no handler of its own, a click does nothing.
  item->Click();
  delete item;
}

TEST(TMenuItem, ClickRunsTheActionOrItsOwnHandler) {
  vcl::TAction action(nullptr);
  int executed = 0;
  action.SetOnExecute([&](rtl::TObject*) { ++executed; });
  vcl::TMenuItem item(nullptr);
  item.SetAction(&action);
  item.Click();
  EXPECT_EQ(executed, 1);

  // Disabling the action also disables the item, so the count stays at 1.
  action.SetEnabled(false);
  item.Click();
  EXPECT_EQ(executed, 1);

  vcl::TMenuItem plain(nullptr);
  rtl::TObject* sender = nullptr;
  plain.SetOnClick([&](rtl::TObject* s) { sender = s; });
  plain.Click();
  EXPECT_EQ(sender, &plain);
}

} // namespace
