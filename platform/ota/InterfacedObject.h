#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "ota/Interface.h"

namespace ota {

// The reference count of an interfaced object. It starts at 0: the first IntfPtr that
// takes the new object holds it once, and the object deletes itself when the last
// reference goes. Such an object is therefore made with new and deleted by nobody else.
class TRefCounted {
public:
  TRefCounted(const TRefCounted&) = delete;
  TRefCounted& operator=(const TRefCounted&) = delete;

  int32_t RefCount() const noexcept;

protected:
  TRefCounted() = default;
  virtual ~TRefCounted();

  int32_t IncRefCount() noexcept;
  int32_t DecRefCount() noexcept;

private:
  std::atomic<int32_t> FRefCount{0};
};

// intf as the interface that iid names, if that is I or an interface I extends; null
// otherwise. Both builds' identifiers are answered. The result points at the subobject
// of exactly the interface asked for, as QueryInterface must deliver it.
template <class I>
void* FindInInterfaceChain(I* intf, const TGUID& iid) {
  if (iid == I::IID90 || iid == I::IID60) return intf;
  if constexpr (std::is_same_v<I, IInterface>)
    return nullptr;
  else
    return FindInInterfaceChain<typename I::Ancestor>(intf, iid);
}

// Base of every object that implements interfaces:
//
//   class TModule : public ota::TInterfacedObject<ota::IOTAModule> { ... };
//
// It answers QueryInterface for each listed interface and every interface that one
// extends, by both builds' identifiers, and counts references. The derived class
// implements the operations of the listed interfaces. IInterface is answered by the
// first listed interface, so every query for IInterface gives the same pointer.
//
// A class that answers some interface only in some states overrides FindInterface and
// falls back to the inherited one.
template <class... Interfaces>
class TInterfacedObject : public TRefCounted, public Interfaces... {
  static_assert(sizeof...(Interfaces) > 0, "an interfaced object implements an interface");
  static_assert((std::is_base_of_v<IInterface, Interfaces> && ...));

public:
  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    *obj = FindInterface(iid);
    if (!*obj) return E_NOINTERFACE;
    IncRefCount();
    return S_OK;
  }
  int32_t AddRef() override { return IncRefCount(); }
  int32_t Release() override { return DecRefCount(); }

protected:
  TInterfacedObject() = default;

  // The object as the interface iid names (see FindInInterfaceChain), or null.
  virtual void* FindInterface(const TGUID& iid) {
    void* found = nullptr;
    ((found = found ? found : FindInInterfaceChain<Interfaces>(this, iid)), ...);
    return found;
  }
};

} // namespace ota
