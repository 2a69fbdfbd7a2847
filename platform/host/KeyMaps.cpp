/*
 * Keeps the registered keyboard bindings and a flat list of the keys they bound, and runs the
 * right one when a key is pressed. Registering a binding hands it a recorder that appends to the
 * key list; a rebuild empties that list and asks each binding again. Each record carries its
 * binding's index, which is how removal finds its keys. The order of the list decides which
 * binding gets a key first.
 */
#include "host/KeyMaps.h"

#include "host/CommandRunner.h"
#include "ota/InterfacedObject.h"
#include "rtl/Exceptions.h"
#include "vcl/MenuItem.h"
#include "vcl/ShortCut.h"

#include <algorithm>

namespace host {
namespace {

// Handed to a keyboard binding while it binds its keys: records each binding it makes.
class TKeyBindingRecorder : public ota::TInterfacedObject<ota::IOTAKeyBindingServices> {
public:
  TKeyBindingRecorder(std::vector<KeyBindingRecord>& records, int32_t bindingIndex)
      : FRecords(records), FBindingIndex(bindingIndex) {}
  void AddKeyBinding(const std::vector<ota::TShortCut>& keys, ota::TKeyBindingProc handler, void* context,
                     uint32_t flags, const std::string& keyboard, const std::string& menuItemName) override {
    if (keys.empty()) throw rtl::Exception("A key binding needs at least one key");
    FRecords.push_back({keys, handler, context, flags, keyboard, menuItemName, FBindingIndex});
  }

private:
  // A reference to the key maps' own list, so bindings take effect as they are made.
  std::vector<KeyBindingRecord>& FRecords;
  int32_t FBindingIndex;
};

// Whether a binding made with these flags fires for the key pressed.
bool KeyMatches(ota::TShortCut bound, uint32_t flags, ota::TShortCut pressed) {
  if (bound == pressed) return true;
  // Bound to Ctrl+K with the flag, Ctrl+Shift+K fires too. The reverse does not hold: a key bound
  // with Shift needs Shift pressed.
  return (flags & ota::kfImplicitShift) != 0 && (pressed & ~vcl::scShift) == bound;
}

} // namespace

KeyMaps::KeyMaps(CommandRunner& commands, MenuItemFinder findMenuItem)
    : FCommands(commands), FFindMenuItem(std::move(findMenuItem)) {}

KeyMaps::~KeyMaps() = default;

int32_t KeyMaps::AddKeyboardBinding(ota::IOTAKeyboardBinding* binding) {
  if (binding == nullptr) throw rtl::Exception("AddKeyboardBinding needs a binding");
  FKeyboardBindings.emplace_back(binding);
  const auto index = static_cast<int32_t>(FKeyboardBindings.size()) - 1;
  // Bind reads the slot just filled, so the binding has to be stored first.
  Bind(index);
  return index;
}

void KeyMaps::RemoveKeyboardBinding(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(FKeyboardBindings.size()))
    throw rtl::Exception("Keyboard binding index " + std::to_string(index) + " is out of bounds");
  std::erase_if(FKeyBindings, [&](const KeyBindingRecord& record) { return record.BindingIndex == index; });
  // The slot is emptied, not erased, to keep later indexes valid: with 0, 1 and 2 given, removing
  // 1 leaves 2 in place and the next binding gets 3.
  FKeyboardBindings[static_cast<std::size_t>(index)].Reset();
}

void KeyMaps::Bind(int32_t index) {
  // A counted copy keeps the binding alive even if it removes itself, or the vector grows, while
  // it binds.
  const ota::IntfPtr<ota::IOTAKeyboardBinding> binding = FKeyboardBindings[static_cast<std::size_t>(index)];
  if (!binding) return;
  ota::IntfPtr<TKeyBindingRecorder> recorder(new TKeyBindingRecorder(FKeyBindings, index));
  binding->BindKeyboard(recorder.Get());
}

void KeyMaps::BuildKeyMaps() {
  // Without this, each rebuild would add every key a second time.
  FKeyBindings.clear();
  for (int32_t i = 0; i < static_cast<int32_t>(FKeyboardBindings.size()); ++i)
    FCommands.RunCommand([&] { Bind(i); });
}

bool KeyMaps::PressKey(ota::TShortCut key) {
  // Copied: a handler may rebuild the key maps.
  const std::vector<KeyBindingRecord> records = FKeyBindings;
  for (auto record = records.rbegin(); record != records.rend(); ++record) {
    // Sequences of two or more keys are recorded but passed over here.
    if (record->Keys.size() != 1 || !KeyMatches(record->Keys[0], record->Flags, key)) continue;
    if (record->Handler == nullptr) {
      FCommands.RunCommand([&] {
        vcl::TMenuItem* item = FFindMenuItem(record->MenuItemName);
        if (item == nullptr)
          throw rtl::Exception("The key is bound to a menu item \"" + record->MenuItemName + "\" that does not exist");
        item->Click();
      });
      // A menu binding ends the search even when its item is missing, which is reported as a
      // command error.
      return true;
    }
    // Starts as handled, so a handler that leaves the result alone ends the search; another value
    // offers the key to earlier bindings.
    ota::TKeyBindingResult result = ota::krHandled;
    FCommands.RunCommand([&] { record->Handler(record->Context, key, result); });
    if (result == ota::krHandled) return true;
  }
  return false;
}

std::vector<int32_t> KeyMaps::RemoveBindingsIf(const std::function<bool(ota::IOTAKeyboardBinding*)>& pick) {
  std::vector<int32_t> removed;
  for (std::size_t i = 0; i < FKeyboardBindings.size(); ++i)
    if (FKeyboardBindings[i] && pick(FKeyboardBindings[i].Get())) {
      // This only empties the slot, so the loop's index stays right.
      RemoveKeyboardBinding(static_cast<int32_t>(i));
      removed.push_back(static_cast<int32_t>(i));
    }
  return removed;
}

std::vector<KeyBindingRecord> KeyMaps::DropKeysIf(const std::function<bool(const KeyBindingRecord&)>& pick) {
  // Stable, because PressKey depends on the order of the keys that remain.
  const auto dropped = std::stable_partition(FKeyBindings.begin(), FKeyBindings.end(),
                                             [&](const KeyBindingRecord& record) { return !pick(record); });
  std::vector<KeyBindingRecord> records(dropped, FKeyBindings.end());
  FKeyBindings.erase(dropped, FKeyBindings.end());
  return records;
}

void KeyMaps::Clear() {
  FKeyBindings.clear();
  // Bindings are released last registered first, after their keys are gone.
  for (auto binding = FKeyboardBindings.rbegin(); binding != FKeyboardBindings.rend(); ++binding) binding->Reset();
  FKeyboardBindings.clear();
}

} // namespace host
