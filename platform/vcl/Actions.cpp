/*
 * Carries commands from linked clients to handlers, and property changes from actions back to
 * clients. A link's Execute reaches the action's handler; a setter given a different value stores
 * it and then calls Changed, which notifies the links. Links and actions point at each other, and
 * whichever is destroyed first clears the other's side. List membership is kept by the action
 * list, to which SetActionList hands the work.
 */
#include "vcl/Actions.h"

#include "vcl/ActionList.h"

#include <algorithm>

namespace vcl {

TBasicAction::TBasicAction(TComponent* owner) : TComponent(owner) {}

TBasicAction::~TBasicAction() {
  for (TBasicActionLink* client : FClients) client->FAction = nullptr;
}

bool TBasicAction::Execute() {
  if (!FOnExecute) return false;
  // A copy: the handler may replace itself while it runs.
  const rtl::TNotifyEvent handler = FOnExecute;
  handler(this);
  return true;
}

bool TBasicAction::Update() {
  if (!FOnUpdate) return false;
  const rtl::TNotifyEvent handler = FOnUpdate;
  handler(this);
  return true;
}

void TBasicAction::Changed(TActionProperty property) {
  // A copy: a client may unlink itself while it follows the change.
  const std::vector<TBasicActionLink*> clients = FClients;
  // The second look in FClients skips a link that an earlier client removed, which may be
  // destroyed by now. With A and B linked, if A's reaction unlinks B, the copy still holds B but B
  // is not called. A link added meanwhile is not in the copy and gets no call.
  for (TBasicActionLink* client : clients)
    if (std::find(FClients.begin(), FClients.end(), client) != FClients.end()) client->ActionChanged(property);
}

TBasicActionLink::TBasicActionLink() = default;

TBasicActionLink::~TBasicActionLink() { SetAction(nullptr); }

void TBasicActionLink::SetAction(TBasicAction* action) {
  if (action == FAction) return;
  if (FAction != nullptr) {
    auto& clients = FAction->FClients;
    clients.erase(std::remove(clients.begin(), clients.end(), this), clients.end());
  }
  FAction = action;
  if (FAction != nullptr) FAction->FClients.push_back(this);
}

TContainedAction::TContainedAction(TComponent* owner) : TBasicAction(owner) {}

TContainedAction::~TContainedAction() { SetActionList(nullptr); }

void TContainedAction::SetActionList(TCustomActionList* list) {
  if (list == FActionList) return;
  if (FActionList != nullptr) FActionList->RemoveAction(this);
  if (list != nullptr) list->AddAction(this);
}

int TContainedAction::Index() const {
  if (FActionList == nullptr) return -1;
  for (int i = 0; i < FActionList->Count(); ++i)
    if (FActionList->Actions(i) == this) return i;
  return -1;
}

TCustomAction::TCustomAction(TComponent* owner) : TContainedAction(owner) {}
TCustomAction::~TCustomAction() = default;
TAction::~TAction() = default;

void TCustomAction::SetCaption(const std::string& caption) {
  if (caption == FCaption) return;
  FCaption = caption;
  Changed(TActionProperty::Caption);
}

void TCustomAction::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  Changed(TActionProperty::Enabled);
}

void TCustomAction::SetChecked(bool checked) {
  if (checked == FChecked) return;
  FChecked = checked;
  Changed(TActionProperty::Checked);
}

void TCustomAction::SetVisible(bool visible) {
  if (visible == FVisible) return;
  FVisible = visible;
  Changed(TActionProperty::Visible);
}

void TCustomAction::SetImageIndex(int index) {
  if (index == FImageIndex) return;
  FImageIndex = index;
  Changed(TActionProperty::ImageIndex);
}

void TCustomAction::SetShortCut(TShortCut shortCut) {
  if (shortCut == FShortCut) return;
  FShortCut = shortCut;
  Changed(TActionProperty::ShortCut);
}

bool TCustomAction::Execute() {
  // The update handler may change FEnabled, so it has to run before the flag is read: if it
  // disables an enabled action, the execute handler does not run.
  Update();
  return FEnabled && TContainedAction::Execute();
}

} // namespace vcl
