#include "shell/uVantorKeyb.h"

#include "ide/OTAQuery.h"
#include "shell/uMain.h"
#include "vcl/ShortCut.h"

#include <utility>

namespace vantor::inline VANTOR_BUILD_NS {

namespace {

constexpr const char* kKeyboardName = "CV.Tolvane";
// Implicit shift, modifier and keypad: the key also fires in its variants.
constexpr std::uint32_t kBindingFlags = ota::kfImplicitShift | ota::kfImplicitModifier | ota::kfImplicitKeypad;

struct KeyRow {
  std::uint16_t key;
  vcl::TShiftState shift;
  TCommand command; // the key runs the menu item of its action
};

constexpr KeyRow kKeys[] = {
    {0x55, vcl::ssCtrl, TCommand::FindUnit},                 // Ctrl+U
    {0x7A, vcl::ssAlt, TCommand::AddUnit},                   // Alt+F11
    {0x55, vcl::ssCtrl | vcl::ssAlt, TCommand::FindProject}, // Ctrl+Alt+U
};

} // namespace

TVantorKeyb::TVantorKeyb() {
  const ota::IntfPtr<ota::IOTAKeyboardServices> services = IDEService<ota::IOTAKeyboardServices>();
  FBindingIndex = services->AddKeyboardBinding(this);
}

TVantorKeyb::~TVantorKeyb() { Unregister(); }

void TVantorKeyb::Unregister() noexcept {
  const std::int32_t index = std::exchange(FBindingIndex, -1);
  if (index < 0) return;
  // Without the services there is no registration to undo.
  try {
    if (ota::BorlandIDEServices) IDEService<ota::IOTAKeyboardServices>()->RemoveKeyboardBinding(index);
  } catch (...) {
  }
}

ota::TBindingType TVantorKeyb::GetBindingType() { return ota::btPartial; }

std::string TVantorKeyb::GetDisplayName() { return "Tolvane Shortucuts"; }

std::string TVantorKeyb::GetName() { return kKeyboardName; }

void TVantorKeyb::BindKeyboard(ota::IOTAKeyBindingServices* bindingServices) {
  for (const KeyRow& row : kKeys)
    bindingServices->AddKeyBinding({vcl::ShortCut(row.key, row.shift)}, nullptr, nullptr, kBindingFlags, kKeyboardName,
                                   CommandName(row.command));
}

} // namespace vantor::inline VANTOR_BUILD_NS
