#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "ota/GUID.h"
#include "rtl/Exceptions.h"

namespace ota {

constexpr int32_t S_OK = 0;
constexpr int32_t E_NOINTERFACE = static_cast<int32_t>(0x80004002u);

// The root of every interface. QueryInterface answers S_OK with an AddRef'ed pointer to the
// requested interface in *obj, or E_NOINTERFACE with *obj cleared. Objects are destroyed
// through Release only, never through an interface pointer, hence the protected destructor.
//
// Every interface carries the identifier each IDE build publishes for it, IID90 and IID60,
// and names the interface it extends as Ancestor, so that implementations can answer the
// whole chain (see InterfacedObject.h).
class IInterface {
public:
  static constexpr TGUID IID90 = StringToGUID("{9839EEF1-3298-4BF3-AF62-BF53ADCE572C}");
  static constexpr TGUID IID60 = StringToGUID("{2E43DDD8-ADFF-4D40-BAE5-770C649F3604}");

  virtual int32_t QueryInterface(const TGUID& iid, void** obj) = 0;
  virtual int32_t AddRef() = 0;
  virtual int32_t Release() = 0;

protected:
  ~IInterface() = default;
};

// The identifier of I in the given build (90 or 60).
template <class I>
constexpr const TGUID& IIDOf(int build) {
  if (build == 90) return I::IID90;
  if (build == 60) return I::IID60;
  throw rtl::Exception("Unknown IDE build " + std::to_string(build));
}

// An owning reference to an interface: copies AddRef, destruction and Reset Release.
template <class I>
class IntfPtr {
public:
  constexpr IntfPtr() noexcept = default;
  constexpr IntfPtr(std::nullptr_t) noexcept {}
  // Takes a reference of its own: a newly made object (count 0) is then held once.
  explicit IntfPtr(I* intf) noexcept : FIntf(intf) { AddRefHeld(); }
  IntfPtr(const IntfPtr& other) noexcept : FIntf(other.FIntf) { AddRefHeld(); }
  IntfPtr(IntfPtr&& other) noexcept : FIntf(std::exchange(other.FIntf, nullptr)) {}
  // An interface reference converts to a reference to any interface it extends.
  template <class J>
    requires std::is_convertible_v<J*, I*>
  IntfPtr(const IntfPtr<J>& other) noexcept : IntfPtr(static_cast<I*>(other.Get())) {}
  template <class J>
    requires std::is_convertible_v<J*, I*>
  IntfPtr(IntfPtr<J>&& other) noexcept : FIntf(other.Detach()) {}
  ~IntfPtr() { ReleaseHeld(); }

  IntfPtr& operator=(IntfPtr other) noexcept {
    std::swap(FIntf, other.FIntf);
    return *this;
  }

  I* Get() const noexcept { return FIntf; }
  I* operator->() const noexcept { return FIntf; }
  explicit operator bool() const noexcept { return FIntf != nullptr; }

  void Reset() noexcept { ReleaseHeld(); }
  // Adopts a pointer whose reference the caller already took (a QueryInterface result).
  void Attach(I* intf) noexcept {
    ReleaseHeld();
    FIntf = intf;
  }
  // Hands the held reference to the caller, who must Release it.
  [[nodiscard]] I* Detach() noexcept { return std::exchange(FIntf, nullptr); }

  // For out arguments: the reference held so far is released first, so a callee that
  // delivers nothing leaves the pointer empty.
  I** operator&() noexcept {
    ReleaseHeld();
    return &FIntf;
  }

  friend bool operator==(const IntfPtr& a, const IntfPtr& b) noexcept { return a.FIntf == b.FIntf; }
  friend bool operator==(const IntfPtr& a, std::nullptr_t) noexcept { return a.FIntf == nullptr; }

private:
  void AddRefHeld() noexcept {
    if (FIntf) FIntf->AddRef();
  }
  // Clears before releasing: the release may destroy an object whose destructor reaches
  // back to this pointer.
  void ReleaseHeld() noexcept {
    if (I* intf = std::exchange(FIntf, nullptr)) intf->Release();
  }

  I* FIntf = nullptr;
};

// The interface iid of obj, or an empty reference when obj is null or does not offer it.
// I must be the interface that iid identifies.
template <class I>
IntfPtr<I> QueryByTest(IInterface* obj, const TGUID& iid) {
  IntfPtr<I> result;
  if (obj) {
    void* intf = nullptr;
    if (obj->QueryInterface(iid, &intf) == S_OK && intf) result.Attach(static_cast<I*>(intf));
  }
  return result;
}

// As QueryByTest, but a missing interface raises rtl::EIntfCastError.
template <class I>
IntfPtr<I> QueryByCast(IInterface* obj, const TGUID& iid) {
  IntfPtr<I> result = QueryByTest<I>(obj, iid);
  if (!result) throw rtl::EIntfCastError("Interface not supported");
  return result;
}

template <class I, class J>
IntfPtr<I> QueryByTest(const IntfPtr<J>& obj, const TGUID& iid) {
  return QueryByTest<I>(static_cast<IInterface*>(obj.Get()), iid);
}

template <class I, class J>
IntfPtr<I> QueryByCast(const IntfPtr<J>& obj, const TGUID& iid) {
  return QueryByCast<I>(static_cast<IInterface*>(obj.Get()), iid);
}

} // namespace ota
