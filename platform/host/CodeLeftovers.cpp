/*
 * Walks the places that hold an add-in's code and strips what belongs to the one library,
 * returning a description of each thing taken. Two tests decide: an object whose class the library
 * defines is removed whole, while an object of another class stays and loses only the handlers
 * that lie in the library. Wizards go first, then key handlers, keyboard bindings, actions and the
 * menu, and the result keeps that order.
 */
#include "host/CodeLeftovers.h"

#include "host/AddinLibrary.h"
#include "host/KeyMaps.h"
#include "host/WizardList.h"
#include "vcl/ActionList.h"
#include "vcl/Actions.h"
#include "vcl/MenuItem.h"
#include "vcl/ShortCut.h"

namespace host {
namespace {

// A handler made in the library: the type of the callable is one the library defines.
template <class Handler>
bool HandlerIn(const Handler& handler, const AddinLibrary& library) {
  // An empty handler is refused first, since its target type is that of void and tells nothing
  // about a library.
  return handler && library.Contains(&handler.target_type());
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string MenuItemName(const vcl::TMenuItem& item) {
  return "the menu item " + Quoted(item.Name().empty() ? item.Caption() : item.Name());
}

void SweepMenu(vcl::TMenuItem& parent, const AddinLibrary& library, std::vector<std::string>& found) {
  for (int i = parent.Count() - 1; i >= 0; --i) {
    vcl::TMenuItem* item = parent.Items(i);
    if (library.DefinesClassOf(item)) {
      found.push_back(MenuItemName(*item));
      delete item;
      continue;
    }
    if (HandlerIn(item->OnClick(), library)) {
      found.push_back("the click handler of " + MenuItemName(*item));
      item->SetOnClick(nullptr);
    }
    // Reached only for items that stay, since a deleted item can no longer be read.
    SweepMenu(*item, library, found);
  }
}

void SweepActions(vcl::TCustomActionList& actions, const AddinLibrary& library, std::vector<std::string>& found) {
  // From the end, so that deleting an action shifts only those already visited.
  for (int i = actions.Count() - 1; i >= 0; --i) {
    vcl::TContainedAction* action = actions.Actions(i);
    const std::string name = "the action " + Quoted(action->Name());
    if (library.DefinesClassOf(action)) {
      found.push_back(name);
      delete action; // it leaves its list and its owner
      continue;
    }
    if (HandlerIn(action->OnExecute(), library)) {
      found.push_back("the execute handler of " + name);
      action->SetOnExecute(nullptr);
    }
    if (HandlerIn(action->OnUpdate(), library)) {
      found.push_back("the update handler of " + name);
      action->SetOnUpdate(nullptr);
    }
  }
}

} // namespace

std::vector<std::string> SweepCodeOf(const AddinLibrary& library, const CodeHolders& holders) {
  std::vector<std::string> found;
  const auto ofLibrary = [&](const void* object) { return library.DefinesClassOf(object); };
  for (const int32_t index : holders.Wizards.RemoveIf(ofLibrary))
    found.push_back("the wizard at index " + std::to_string(index));
  // A key handler is tested by its own address, not by a callable's type as the event handlers
  // are.
  const auto handlers = holders.Keys.DropKeysIf(
      [&](const KeyBindingRecord& record) { return library.Contains(reinterpret_cast<const void*>(record.Handler)); });
  for (const KeyBindingRecord& record : handlers)
    found.push_back("the handler of the key " + vcl::ShortCutToText(record.Keys.front()));
  for (const int32_t index : holders.Keys.RemoveBindingsIf(ofLibrary))
    found.push_back("the keyboard binding at index " + std::to_string(index));
  SweepActions(holders.Actions, library, found);
  SweepMenu(holders.Menu, library, found);
  return found;
}

} // namespace host
