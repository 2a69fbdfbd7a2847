#pragma once

#include "rtl/Object.h"
#include "vcl/Actions.h"
#include "vcl/Component.h"
#include "vcl/ShortCut.h"

#include <memory>
#include <string>
#include <vector>

namespace vcl {


// An entry of a menu, and the sub-menu of the items below it. An item frees its child items
// when it is freed; a child freed first leaves its parent. Linked to an action, the item
// takes the action's caption, enabled and checked state, visibility, image index and
// shortcut, and follows later changes of them.
class TMenuItem : public TComponent {
public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption) { FCaption = caption; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled) { FEnabled = enabled; }
  bool Checked() const { return FChecked; }
  void SetChecked(bool checked) { FChecked = checked; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool visible) { FVisible = visible; }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int index) { FImageIndex = index; }
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut shortCut) { FShortCut = shortCut; }
  const rtl::TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(rtl::TNotifyEvent handler) { FOnClick = std::move(handler); }

  TBasicAction* Action() const;
  // Links the item to the action (nullptr unlinks it; the item keeps what it copied).
  void SetAction(TBasicAction* action);

  // A disabled item does nothing; otherwise its own click handler runs if it has one, else
  // its action's Execute.
  void Click();

  TMenuItem* Parent() const { return FParent; }
  int Count() const { return static_cast<int>(FItems.size()); }
  // Index out of range raises rtl::Exception.
  TMenuItem* Items(int index) const;
  void Add(TMenuItem* item);
  // 0 <= index <= Count, else rtl::Exception "Menu index out of bounds". An item that has a
  // parent already, or that would become its own descendant, raises rtl::Exception too.
  void Insert(int index, TMenuItem* item);
  // Takes the item out of this menu without freeing it: the caller (or its owner) frees it.
  void Delete(int index);
  void Remove(TMenuItem* item);
  // Frees every child item.
  void Clear();
  int IndexOf(const TMenuItem* item) const;

private:
  friend class TClientActionLink<TMenuItem>;
  void ActionChanged(TActionProperty property);

  std::string FCaption;
  bool FEnabled = true;
  bool FChecked = false;
  bool FVisible = true;
  int FImageIndex = -1;
  TShortCut FShortCut = scNone;
  rtl::TNotifyEvent FOnClick;
  std::unique_ptr<TClientActionLink<TMenuItem>> FActionLink;
  TMenuItem* FParent = nullptr;
  std::vector<TMenuItem*> FItems;
};

} // namespace vcl
