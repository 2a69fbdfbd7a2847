/*
 * Pins down how actions run and how they belong to action lists. Execute runs the update handler
 * before it decides whether the action may run. List membership is kept on both sides, so adding,
 * moving or deleting an action, or deleting the list, must leave neither pointing at the other.
 */
#include "vcl/ActionList.h"
#include "vcl/Actions.h"

#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(TAction, DefaultsAndHandlers) {
  vcl::TAction action(nullptr);
  EXPECT_TRUE(action.Enabled());
  EXPECT_EQ(action.ImageIndex(), -1);
  EXPECT_EQ(action.ShortCut(), vcl::scNone);
  EXPECT_FALSE(action.Execute());
  EXPECT_FALSE(action.Update());

  rtl::TObject* sender = nullptr;
  int runs = 0;
  action.SetOnExecute([&](rtl::TObject* s) {
    sender = s;
    ++runs;
  });
  EXPECT_TRUE(action.Execute());
  EXPECT_EQ(sender, &action);
  EXPECT_EQ(runs, 1);
}

TEST(TAction, ExecuteUpdatesFirstAndSkipsADisabledAction) {
  vcl::TAction action(nullptr);
  bool allowed = false;
  int runs = 0;
  // The handler sets Enabled from allowed at each Execute, so the second call succeeds although
  // the first left the action disabled.
  action.SetOnUpdate([&](rtl::TObject* sender) { static_cast<vcl::TAction*>(sender)->SetEnabled(allowed); });
  action.SetOnExecute([&](rtl::TObject*) { ++runs; });

  EXPECT_FALSE(action.Execute());
  EXPECT_FALSE(action.Enabled());
  allowed = true;
  EXPECT_TRUE(action.Execute());
  EXPECT_EQ(runs, 1);
}

TEST(TActionList, KeepsActionsInOrderWithoutOwningThem) {
  vcl::TComponent form(nullptr);
  vcl::TActionList list(nullptr);
  auto* find = new vcl::TAction(&form);
  auto* add = new vcl::TAction(&form);
  find->SetName("FindUnit");
  add->SetName("AddUnit");
  list.AddAction(find);
  add->SetActionList(&list);
  // Adding an action that is already in the list neither repeats nor moves it, so the count stays
  // at two.
  list.AddAction(find);

  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Actions(0), find);
  EXPECT_EQ(list.Actions(1), add);
  EXPECT_EQ(add->Index(), 1);
  EXPECT_EQ(add->ActionList(), &list);
  EXPECT_EQ(list.FindAction("addunit"), add);
  EXPECT_EQ(list.FindAction("RenameUnit"), nullptr);
  EXPECT_THROW(list.Actions(2), rtl::Exception);

  // The form owns the action, yet deleting it directly must also take it off the list, and add
  // moves up to index 0.
  delete find;
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Actions(0), add);

  list.RemoveAction(add);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(add->ActionList(), nullptr);
  EXPECT_EQ(add->Index(), -1);
}

TEST(TActionList, MovingAnActionTakesItOutOfTheOtherList) {
  vcl::TActionList first(nullptr);
  vcl::TActionList second(nullptr);
  vcl::TAction action(nullptr);
  action.SetActionList(&first);
  second.AddAction(&action);
  EXPECT_EQ(first.Count(), 0);
  EXPECT_EQ(second.Count(), 1);
  EXPECT_EQ(action.ActionList(), &second);
}

TEST(TActionList, AListFreedBeforeItsActionsLetsThemGo) {
  vcl::TAction action(nullptr);
  {
    // The inner block frees the list while the action still lives.
    vcl::TActionList list(nullptr);
    list.AddAction(&action);
  }
  EXPECT_EQ(action.ActionList(), nullptr);
}

TEST(TActionList, AListThatOwnsItsActionsFreesThem) {
  auto* list = new vcl::TActionList(nullptr);
  auto* action = new vcl::TAction(list);
  action->SetActionList(list);
  // There is nothing to compare: the test passes when the owned action is freed once while its
  // list is being destroyed.
  delete list;
}

} // namespace
