#include "ota/InterfacedObject.h"

namespace ota {

TRefCounted::~TRefCounted() = default;

int32_t TRefCounted::RefCount() const noexcept {
  return FRefCount.load(std::memory_order_acquire);
}

int32_t TRefCounted::IncRefCount() noexcept {
  return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The last release may come from another thread than the others (the search thread drops
// the references it took); acq_rel makes every earlier use of the object happen before
// its destruction.
int32_t TRefCounted::DecRefCount() noexcept {
  const int32_t count = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count == 0) delete this;
  return count;
}

} // namespace ota
