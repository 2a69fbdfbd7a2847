#pragma once

#include "rtl/Object.h"
#include "vcl/Component.h"
#include "vcl/ShortCut.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace vcl {

class TBasicActionLink;
class TCustomActionList;

// The properties of an action that its clients copy.
enum class TActionProperty { Caption, Enabled, Checked, Visible, ImageIndex, ShortCut };

// A command with an execute and an update handler, shared by the controls linked to it.
class TBasicAction : public TComponent {
public:
  explicit TBasicAction(TComponent* owner);
  // Clients still linked lose their link and keep the properties they copied.
  ~TBasicAction() override;

  const rtl::TNotifyEvent& OnExecute() const { return FOnExecute; }
  void SetOnExecute(rtl::TNotifyEvent handler) { FOnExecute = std::move(handler); }
  const rtl::TNotifyEvent& OnUpdate() const { return FOnUpdate; }
  void SetOnUpdate(rtl::TNotifyEvent handler) { FOnUpdate = std::move(handler); }

  // Runs the execute handler with the action as sender; whether one ran.
  virtual bool Execute();
  // Runs the update handler with the action as sender; whether one ran.
  virtual bool Update();

protected:
  // Tells every linked client that a property changed.
  void Changed(TActionProperty property);

private:
  friend class TBasicActionLink;
  rtl::TNotifyEvent FOnExecute;
  rtl::TNotifyEvent FOnUpdate;
  std::vector<TBasicActionLink*> FClients;
};

// A client's link to an action: it follows the action's changes and goes with the client.
class TBasicActionLink {
public:
  TBasicActionLink();
  TBasicActionLink(const TBasicActionLink&) = delete;
  TBasicActionLink& operator=(const TBasicActionLink&) = delete;
  virtual ~TBasicActionLink();

  TBasicAction* Action() const { return FAction; }
  void SetAction(TBasicAction* action);
  bool Execute() { return FAction != nullptr && FAction->Execute(); }

protected:
  virtual void ActionChanged(TActionProperty property) = 0;

private:
  friend class TBasicAction;
  TBasicAction* FAction = nullptr;
};

// The link of a client (a menu item, a button) that takes each change of its action in
// the client's ActionChanged, which the client lets this class call.
template <class TClient> class TClientActionLink : public TBasicActionLink {
public:
  explicit TClientActionLink(TClient* client) : FClient(client) {}

  // Links client to action through link (nullptr unlinks: the client keeps what it took),
  // then has the client take each of properties from the action.
  static void Link(std::unique_ptr<TClientActionLink>& link, TClient* client, TBasicAction* action,
                   std::initializer_list<TActionProperty> properties) {
    if (action == nullptr) {
      link.reset();
      return;
    }
    if (!link) link = std::make_unique<TClientActionLink>(client);
    link->SetAction(action);
    for (TActionProperty property : properties) client->ActionChanged(property);
  }

protected:
  void ActionChanged(TActionProperty property) override { FClient->ActionChanged(property); }

private:
  TClient* FClient;
};

// An action that can sit in an action list, under a category.
class TContainedAction : public TBasicAction {
public:
  explicit TContainedAction(TComponent* owner);
  ~TContainedAction() override;

  const std::string& Category() const { return FCategory; }
  void SetCategory(const std::string& category) { FCategory = category; }
  TCustomActionList* ActionList() const { return FActionList; }
  // Moves the action into the list (appended), or out of any list for nullptr.
  void SetActionList(TCustomActionList* list);
  // The action's index in its list, -1 when in none.
  int Index() const;

private:
  friend class TCustomActionList;
  std::string FCategory;
  TCustomActionList* FActionList = nullptr;
};

// An action with the properties that menu items and buttons show.
class TCustomAction : public TContainedAction {
public:
  explicit TCustomAction(TComponent* owner);
  ~TCustomAction() override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);
  bool Checked() const { return FChecked; }
  void SetChecked(bool checked);
  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);
  // -1 for none.
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int index);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut shortCut);

  // Updates the action first; a disabled action runs nothing and answers false.
  bool Execute() override;

private:
  std::string FCaption;
  bool FEnabled = true;
  bool FChecked = false;
  bool FVisible = true;
  int FImageIndex = -1;
  TShortCut FShortCut = scNone;
};

class TAction : public TCustomAction {
public:
  using TCustomAction::TCustomAction;
  ~TAction() override;
};

} // namespace vcl
