#pragma once

#include <string>
#include <vector>

namespace vcl {
class TCustomActionList;
class TMenuItem;
} // namespace vcl

namespace host {

class AddinLibrary;
class KeyMaps;
class WizardList;

// The parts of the IDE where an add-in registers what runs its code.
struct CodeHolders {
  WizardList& Wizards;
  KeyMaps& Keys;
  vcl::TCustomActionList& Actions;
  vcl::TMenuItem& Menu; // the main menu's root item
};

// Finds what the IDE still holds of the library's code: wizards and keyboard bindings of
// its classes, key handlers in it, actions and menu items of its classes, and event
// handlers it made. Each is taken away (an object of the library's class goes, a handler
// is dropped from the object that stays), so that nothing runs the library's code once it
// is unmapped; the result names each. The library must still be loaded.
std::vector<std::string> SweepCodeOf(const AddinLibrary& library, const CodeHolders& holders);

} // namespace host
