/*
 * Re-entrant locking is built from a plain std::mutex, the owner's thread id and a depth count
 * that only the owner touches.
 */
#include "rtl/SyncObjs.h"

#include "rtl/Exceptions.h"

namespace rtl {

TCriticalSection::TCriticalSection() = default;
TCriticalSection::~TCriticalSection() = default;

void TCriticalSection::Enter() {
  const std::thread::id self = std::this_thread::get_id();
  // Only this thread ever stores its own id, so a match here cannot be stale.
  if (FOwner.load() == self) {
    ++FDepth;
    return;
  }
  FMutex.lock();
  FOwner.store(self);
  FDepth = 1;
}

bool TCriticalSection::TryEnter() {
  const std::thread::id self = std::this_thread::get_id();
  if (FOwner.load() == self) {
    ++FDepth;
    return true;
  }
  if (!FMutex.try_lock()) return false;
  FOwner.store(self);
  FDepth = 1;
  return true;
}

void TCriticalSection::Leave() {
  if (FOwner.load() != std::this_thread::get_id())
    throw Exception("Critical section left by a thread that does not hold it");
  if (--FDepth > 0) return;
  // Cleared before the unlock, or it could wipe out the id of the next owner.
  FOwner.store(std::thread::id());
  FMutex.unlock();
}

TCriticalSectionGuard::TCriticalSectionGuard(TCriticalSection& section) : FSection(section) { FSection.Enter(); }
TCriticalSectionGuard::~TCriticalSectionGuard() { FSection.Leave(); }

} // namespace rtl
