/*
 * Keeps an ordered vector of action pointers in step with each action's back pointer to its list.
 * Adding and removing change both sides together, so an action sits in at most one list and
 * appears there once. Lookups walk the same vector, by position or by name.
 */
#include "vcl/ActionList.h"

#include "rtl/Exceptions.h"
#include "rtl/TextCase.h"
#include "vcl/Actions.h"

#include <algorithm>

namespace vcl {

TCustomActionList::TCustomActionList(TComponent* owner) : TComponent(owner) {}

TCustomActionList::~TCustomActionList() {
  // Only the back pointers are cleared here, as calling RemoveAction would erase from the vector
  // being walked.
  for (TContainedAction* action : FActions) action->FActionList = nullptr;
}

TActionList::~TActionList() = default;

TContainedAction* TCustomActionList::Actions(int index) const {
  if (index < 0 || index >= Count()) throw rtl::Exception("List index out of bounds (" + std::to_string(index) + ")");
  return FActions[static_cast<std::size_t>(index)];
}

void TCustomActionList::AddAction(TContainedAction* action) {
  if (action == nullptr || action->FActionList == this) return;
  if (action->FActionList != nullptr) action->FActionList->RemoveAction(action);
  FActions.push_back(action);
  action->FActionList = this;
}

void TCustomActionList::RemoveAction(TContainedAction* action) {
  if (action == nullptr || action->FActionList != this) return;
  FActions.erase(std::remove(FActions.begin(), FActions.end(), action), FActions.end());
  action->FActionList = nullptr;
}

TContainedAction* TCustomActionList::FindAction(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (TContainedAction* action : FActions)
    if (rtl::SameText(action->Name(), name)) return action;
  return nullptr;
}

} // namespace vcl
