/*
 * Keeps a tree of named components in which owners delete what they own. A constructor enters the
 * object in its owner's list; the destructor first empties the object's own list and then leaves
 * the owner's. SetName looks through the siblings with the owner's FindComponent before it takes a
 * name.
 */
#include "vcl/Component.h"

#include "rtl/Exceptions.h"
#include "rtl/TextCase.h"

#include <algorithm>

namespace vcl {
namespace {

bool IsIdentifier(const std::string& name) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (name.empty() || !letter(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

} // namespace

TComponent::TComponent(TComponent* owner) : FOwner(owner) {
  if (FOwner != nullptr) FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
  // An owned component may free others of ours as it goes (a menu item its children), so
  // the list is read afresh each time.
  while (!FComponents.empty()) {
    TComponent* component = FComponents.back();
    FComponents.pop_back();
    // The entry is already popped, so with the back link cleared the child's destructor does not
    // search this list for itself.
    component->FOwner = nullptr;
    delete component;
  }
  if (FOwner != nullptr) {
    auto& siblings = FOwner->FComponents;
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end()) siblings.erase(it);
  }
}

void TComponent::SetName(const std::string& name) {
  if (name == FName) return;
  if (!name.empty() && !IsIdentifier(name)) throw rtl::Exception("'" + name + "' is not a valid component name");
  if (!name.empty() && FOwner != nullptr) {
    // The lookup ignores case, so renaming edName to EDNAME finds the component itself, which is
    // no clash.
    const TComponent* other = FOwner->FindComponent(name);
    if (other != nullptr && other != this) throw rtl::Exception("A component named " + name + " already exists");
  }
  FName = name;
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw rtl::Exception("List index out of bounds (" + std::to_string(index) + ")");
  return FComponents[static_cast<std::size_t>(index)];
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  // Unnamed components have empty names; without this test an empty search would return the first
  // of them.
  if (name.empty()) return nullptr;
  for (TComponent* component : FComponents)
    if (rtl::SameText(component->FName, name)) return component;
  return nullptr;
}

} // namespace vcl
