#include "shell/uVantorKeyb.h"

#include "ide/OTAQuery.h"
#include "shell/uCommands.h"
#include "vcl/ShortCut.h"

#include <utility>

namespace vantor::inline VANTOR_BUILD_NS {

namespace {

constexpr const char* kKeyboardName = "CV.Tolvane";
// Implicit shift, modifier and keypad: the key also fires in its variants.
constexpr std::uint32_t kBindingFlags = ota::kfImplicitShift | ota::kfImplicitModifier | ota::kfImplicitKeypad;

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
  // A key runs the menu item of its command's action.
  for (const TCommandRow& row : CommandTable())
    if (row.key.key != 0)
      bindingServices->AddKeyBinding({vcl::ShortCut(row.key.key, row.key.shift)}, nullptr, nullptr, kBindingFlags,
                                     kKeyboardName, CommandName(row.id));
}

} // namespace vantor::inline VANTOR_BUILD_NS
