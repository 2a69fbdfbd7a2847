#include "unitsearch/FolderReadAhead.h"

#include <algorithm>

// Design note. The workers are plain std::threads: they only read folders into their slots
// and need none of rtl::TThread's synchronizing with the main thread. One lock guards the
// queue and the slots' states; a worker holds it only to take a folder and to tell it read,
// the caller only to hand over the sub-folders of the folder it has just done and to take
// the next. Nobody waits busily: workers sleep on FWorkToDo until there is a folder within
// the window, the caller on FSlotRead until the folder whose turn it is has been read.

namespace vantor {
namespace {

// Threads cost tens of microseconds to start and a folder a few to read: a search of a
// handful of folders, or one that never has many waiting, stays on the calling thread.
constexpr std::uint64_t kFoldersToStartWorkers = 32;

// How far ahead of the folder being given back the workers may read, per worker: enough
// that none waits for the caller while it hands the names on.
constexpr std::size_t kWindowPerWorker = 64;
constexpr std::size_t kLargestWindow = 4096;

// Paths of folders given back are dropped once this many have been given.
constexpr std::size_t kItemsBeforeCompaction = 4096;

} // namespace

TFolderReadAhead::TFolderReadAhead(unsigned threads)
    : FThreads(std::max(threads, 1u)),
      // Every slot is made here, so that none moves while the caller holds the names of one.
      FSlots(FThreads == 1 ? 1 : std::min(kLargestWindow, kWindowPerWorker * (FThreads - 1))) {}

TFolderReadAhead::~TFolderReadAhead() {
  {
    const std::lock_guard lock(FLock);
    FStopping = true;
  }
  FWorkToDo.notify_all();
  for (std::thread& worker : FWorkers)
    worker.join();
}

void TFolderReadAhead::Queue(std::string_view folder, std::string_view name, std::uint8_t tag, bool lookUpSubFolders) {
  const std::size_t start = FPendingPaths.size();
  FPendingPaths.append(folder).append(name);
  if (!name.empty())
    FPendingPaths.push_back('/');
  FPending.push_back(TItem{start, static_cast<std::uint32_t>(FPendingPaths.size() - start), tag, lookUpSubFolders});
}

std::string TFolderReadAhead::PathOf(std::uint64_t sequence) const {
  const TItem& item = FItems[sequence - FFirst];
  return FPaths.substr(item.Start, item.Length);
}

void TFolderReadAhead::Publish() {
  if (FPending.empty())
    return;
  const std::size_t base = FPaths.size();
  FPaths.append(FPendingPaths);
  for (TItem item : FPending) {
    item.Start += base;
    FItems.push_back(item);
  }
  FQueued += FPending.size();
  FPending.clear();
  FPendingPaths.clear();
  if (FWorkers.empty()) {
    if (FThreads > 1 && FQueued - FClaimed >= kFoldersToStartWorkers)
      StartWorkers();
  } else if (FIdleWorkers > 0) {
    FWorkToDo.notify_all();
  }
}

void TFolderReadAhead::StartWorkers() {
  FWorkers.reserve(FThreads - 1);
  for (unsigned i = 0; i + 1 < FThreads; ++i)
    FWorkers.emplace_back([this] { Work(); });
}

void TFolderReadAhead::ReleaseTaken() {
  if (FHolding) {
    SlotOf(FTaken - 1).State = TState::kWaiting;
    FHolding = false;
    if (FIdleWorkers > 0 && FClaimed < FQueued)
      FWorkToDo.notify_one();
  }
  const std::size_t given = static_cast<std::size_t>(FTaken - FFirst);
  if (given >= kItemsBeforeCompaction && given * 2 >= FItems.size()) {
    const std::size_t cut = given < FItems.size() ? FItems[given].Start : FPaths.size();
    FPaths.erase(0, cut);
    FItems.erase(FItems.begin(), FItems.begin() + static_cast<std::ptrdiff_t>(given));
    for (TItem& item : FItems)
      item.Start -= cut;
    FFirst = FTaken;
  }
}

void TFolderReadAhead::Work() {
  std::unique_lock lock(FLock);
  for (;;) {
    // A slot is free once the folder that had it was given back and released.
    while (!FStopping && !(FClaimed < FQueued && FClaimed < FTaken - (FHolding ? 1 : 0) + FSlots.size())) {
      ++FIdleWorkers;
      FWorkToDo.wait(lock);
      --FIdleWorkers;
    }
    if (FStopping)
      return;
    const std::uint64_t sequence = FClaimed++;
    TSlot& slot = SlotOf(sequence);
    slot.State = TState::kReading;
    const std::string path = PathOf(sequence);
    const bool lookUp = FItems[sequence - FFirst].LookUp;
    lock.unlock();
    const int error = slot.Names.Read(path, lookUp);
    lock.lock();
    slot.Error = error;
    slot.State = TState::kRead;
    if (FCallerWaiting && sequence == FTaken)
      FSlotRead.notify_one();
  }
}

TFolderReadAhead::TRead TFolderReadAhead::Next() {
  std::unique_lock lock(FLock);
  ReleaseTaken();
  Publish();
  const std::uint64_t sequence = FTaken;
  TSlot& slot = SlotOf(sequence);
  const TItem item = FItems[sequence - FFirst];
  FPath.assign(FPaths, item.Start, item.Length);
  if (FClaimed == sequence) {
    // No worker has begun it: reading it here is sooner than waking one.
    ++FClaimed;
    slot.State = TState::kReading;
    lock.unlock();
    const int error = slot.Names.Read(FPath, item.LookUp);
    lock.lock();
    slot.Error = error;
    slot.State = TState::kRead;
  } else {
    FCallerWaiting = true;
    FSlotRead.wait(lock, [&slot] { return slot.State == TState::kRead; });
    FCallerWaiting = false;
  }
  ++FTaken;
  FHolding = true;
  return TRead{FPath, item.Tag, slot.Names, slot.Error};
}

} // namespace vantor
