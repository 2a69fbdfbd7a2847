#pragma once

#include "VantorBuild.h"
#include "ota/NotifierObject.h"

#include <cstdint>

namespace vantor::inline VANTOR_BUILD_NS {

// The add-in's shortcut keys. The object registers itself with the IDE's keyboard
// services when it is made. The IDE holds a reference to it while it is registered, so
// its owner ends the registration with Unregister before letting it go.
class TVantorKeyb : public ota::TNotifierObject<ota::IOTAKeyboardBinding> {
public:
  TVantorKeyb();
  ~TVantorKeyb() override;

  // Leaves the keyboard services (and with them the IDE's key maps); nothing when it has
  // left already or the IDE's services are gone.
  void Unregister() noexcept;

  ota::TBindingType GetBindingType() override;
  std::string GetDisplayName() override;
  std::string GetName() override;
  void BindKeyboard(ota::IOTAKeyBindingServices* bindingServices) override;

private:
  std::int32_t FBindingIndex = -1;
};

} // namespace vantor::inline VANTOR_BUILD_NS
