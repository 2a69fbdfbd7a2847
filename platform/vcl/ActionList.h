#pragma once

#include "vcl/Component.h"

#include <string>
#include <vector>

namespace vcl {

class TContainedAction;

// The actions of a form or an IDE, in the order they were added. The list does not own
// them: their owners free them, and a freed action leaves its list. Freeing the list takes
// its actions out of it.
class TCustomActionList : public TComponent {
public:
  explicit TCustomActionList(TComponent* owner);
  ~TCustomActionList() override;

  int Count() const { return static_cast<int>(FActions.size()); }
  // Index out of range raises rtl::Exception.
  TContainedAction* Actions(int index) const;
  // Appends the action, taking it out of any other list; nothing when it is here already.
  void AddAction(TContainedAction* action);
  void RemoveAction(TContainedAction* action);
  // The action of that component name (without regard to case), or nullptr.
  TContainedAction* FindAction(const std::string& name) const;

private:
  std::vector<TContainedAction*> FActions;
};

class TActionList : public TCustomActionList {
public:
  using TCustomActionList::TCustomActionList;
  ~TActionList() override;
};

} // namespace vcl
