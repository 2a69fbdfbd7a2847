#pragma once

#include "ota/InterfacedObject.h"
#include "ota/ToolsAPI.h"

namespace ota {

// Base of objects the IDE notifies (wizards, keyboard bindings, editors, modules):
// reference counted, answering the listed interfaces and those they extend, with the four
// IOTANotifier operations doing nothing.
//
//   class TExpert : public ota::TNotifierObject<ota::IOTAWizard> { ... };
//
// With no interface listed it is a plain IOTANotifier.
template <class First = IOTANotifier, class... Rest>
class TNotifierObject : public TInterfacedObject<First, Rest...> {
public:
  void AfterSave() override {}
  void BeforeSave() override {}
  void Destroyed() override {}
  void Modified() override {}

protected:
  TNotifierObject() = default;
};

} // namespace ota
