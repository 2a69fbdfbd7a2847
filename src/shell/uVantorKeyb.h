#pragma once

#include "VantorBuild.h"
#include "ota/NotifierObject.h"

#include <cstdint>

namespace vantor::inline VANTOR_BUILD_NS {

// The add-in's shortcut keys. The object registers itself with the IDE's keyboard
// services when it is made and leaves them when its last reference goes.
class TVantorKeyb : public ota::TNotifierObject<ota::IOTAKeyboardBinding> {
public:
  TVantorKeyb();
  ~TVantorKeyb() override;

  ota::TBindingType GetBindingType() override;
  std::string GetDisplayName() override;
  std::string GetName() override;
  void BindKeyboard(ota::IOTAKeyBindingServices* bindingServices) override;

private:
  std::int32_t FBindingIndex = -1;
};

} // namespace vantor::inline VANTOR_BUILD_NS
