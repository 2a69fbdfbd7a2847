#pragma once

#include "ota/ToolsAPI.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vcl {
class TMenuItem;
}

namespace host {

class CommandRunner;

// One AddKeyBinding call, as the binding made it while the IDE built its key maps.
struct KeyBindingRecord {
  std::vector<ota::TShortCut> Keys;
  ota::TKeyBindingProc Handler;
  void* Context;
  uint32_t Flags;
  std::string Keyboard;
  std::string MenuItemName;
  int32_t BindingIndex; // the keyboard binding that made it
};

// The keyboard bindings registered with the IDE and the keys they bind. A binding binds
// its keys when it is registered and again whenever the key maps are built; an index stays
// its binding's after others are removed. Keys run through the IDE's command runner.
class KeyMaps {
public:
  using MenuItemFinder = std::function<vcl::TMenuItem*(const std::string& name)>;
  KeyMaps(CommandRunner& commands, MenuItemFinder findMenuItem);
  ~KeyMaps();
  KeyMaps(const KeyMaps&) = delete;
  KeyMaps& operator=(const KeyMaps&) = delete;

  // rtl::Exception for a null binding, or what the binding throws while it binds.
  int32_t AddKeyboardBinding(ota::IOTAKeyboardBinding* binding);
  // Takes the binding and the keys it bound away; rtl::Exception for an index never given.
  void RemoveKeyboardBinding(int32_t index);
  // Asks every keyboard binding to bind its keys afresh.
  void BuildKeyMaps();
  const std::vector<KeyBindingRecord>& KeyBindings() const { return FKeyBindings; }
  // Runs what the key is bound to: the binding's handler, or the menu item it names. The
  // bindings made last come first; false when no binding handled the key.
  bool PressKey(ota::TShortCut key);

  // Removes the keyboard bindings the test picks, with their keys; their indexes.
  std::vector<int32_t> RemoveBindingsIf(const std::function<bool(ota::IOTAKeyboardBinding*)>& pick);
  // Drops the keys the test picks and leaves their bindings; the keys dropped.
  std::vector<KeyBindingRecord> DropKeysIf(const std::function<bool(const KeyBindingRecord&)>& pick);
  void Clear();

private:
  void Bind(int32_t index);

  CommandRunner& FCommands;
  MenuItemFinder FFindMenuItem;
  std::vector<ota::IntfPtr<ota::IOTAKeyboardBinding>> FKeyboardBindings; // removed: empty
  std::vector<KeyBindingRecord> FKeyBindings;
};

} // namespace host
