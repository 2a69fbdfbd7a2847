/*
 * Implements a tree of menu items in which each parent holds raw pointers to its children and each
 * child points back. Insert and Delete change both sides together, and the other tree operations
 * go through them. Properties come from a linked action by way of ActionChanged, which copies one
 * property at a time, and Click runs either the item's handler or the action.
 */
#include "vcl/MenuItem.h"

#include "rtl/Exceptions.h"

#include <algorithm>

namespace vcl {

namespace {

[[noreturn]] void MenuIndexError() { throw rtl::Exception("Menu index out of bounds"); }

} // namespace

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem() {
  // Leaves the parent first, so that its list keeps no pointer to a freed item.
  if (FParent != nullptr) FParent->Remove(this);
  Clear();
  FActionLink.reset();
}

TBasicAction* TMenuItem::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

void TMenuItem::SetAction(TBasicAction* action) {
  TClientActionLink<TMenuItem>::Link(FActionLink, this, action,
                                     {TActionProperty::Caption, TActionProperty::Enabled, TActionProperty::Checked,
                                      TActionProperty::Visible, TActionProperty::ImageIndex, TActionProperty::ShortCut});
}

void TMenuItem::ActionChanged(TActionProperty property) {
  const auto* action = dynamic_cast<const TCustomAction*>(Action());
  // Without an action, or with one that is no TCustomAction, the item keeps its present values.
  if (action == nullptr) return;
  switch (property) {
  case TActionProperty::Caption: FCaption = action->Caption(); break;
  case TActionProperty::Enabled: FEnabled = action->Enabled(); break;
  case TActionProperty::Checked: FChecked = action->Checked(); break;
  case TActionProperty::Visible: FVisible = action->Visible(); break;
  case TActionProperty::ImageIndex: FImageIndex = action->ImageIndex(); break;
  case TActionProperty::ShortCut: FShortCut = action->ShortCut(); break;
  }
}

void TMenuItem::Click() {
  if (!FEnabled) return;
  if (FOnClick) {
    // The copy keeps the running handler alive even if it replaces FOnClick or frees this item.
    const rtl::TNotifyEvent handler = FOnClick;
    handler(this);
  } else if (FActionLink) {
    FActionLink->Execute();
  }
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) MenuIndexError();
  return FItems[static_cast<std::size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (item == nullptr) throw rtl::Exception("Cannot insert a nil menu item");
  if (item->FParent != nullptr) throw rtl::Exception("Menu inserted twice");
  // Walks from this item up to the root; meeting the new item on the way would close a cycle.
  for (const TMenuItem* ancestor = this; ancestor != nullptr; ancestor = ancestor->FParent)
    if (ancestor == item) throw rtl::Exception("A menu item cannot be inserted into itself");
  // An index equal to Count is allowed and appends, which is what Add uses.
  if (index < 0 || index > Count()) MenuIndexError();
  FItems.insert(FItems.begin() + index, item);
  item->FParent = this;
}

void TMenuItem::Delete(int index) {
  if (index < 0 || index >= Count()) MenuIndexError();
  TMenuItem* item = FItems[static_cast<std::size_t>(index)];
  FItems.erase(FItems.begin() + index);
  item->FParent = nullptr;
}

void TMenuItem::Remove(TMenuItem* item) {
  const int index = IndexOf(item);
  if (index < 0) throw rtl::Exception("Menu item not found");
  Delete(index);
}

// The loop ends because each child's destructor calls Remove on this parent, which shortens
// FItems.
void TMenuItem::Clear() {
  while (!FItems.empty()) delete FItems.back();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  const auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

} // namespace vcl
