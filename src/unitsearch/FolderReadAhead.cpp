#include "unitsearch/FolderReadAhead.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

// Design note. The workers are plain std::threads: they only read folders into their slots
// and need none of rtl::TThread's synchronizing with the main thread. One lock guards the
// hand-over between the caller and the workers, and is taken seldom: a worker takes it once
// for a claim of several folders, the caller once for many folders given, since waking a
// thread that waits for the lock costs far more than reading a small folder. Nobody waits
// busily: workers sleep on FWorkToDo until enough folders wait within the window, the caller
// on FSlotRead until the folder whose turn it is has been read.

namespace vantor {
namespace {

// Threads cost tens of microseconds to start and a folder a few to read: a search of a
// handful of folders, or one that never has many waiting, stays on the calling thread; a
// worker is added while this many wait and every worker is busy.
constexpr std::uint64_t kFoldersToStartWorkers = 32;

// How far ahead of the folder being given back the workers may read, per worker: enough
// that none waits for the caller while it hands the names on.
constexpr std::size_t kWindowPerWorker = 64;
constexpr std::size_t kLargestWindow = 4096;

// The names read ahead and not yet given back are held to about this many bytes, so that a
// search of large folders keeps no more of them than keeps the workers ahead of the caller:
// a million files in 2,652 folders measured a tenth faster with 1 MiB than with 64 KiB, at
// the same peak memory, and no faster with 4 MiB.
constexpr std::uint64_t kBytesReadAhead = 1024 * 1024;

// How many folders a worker takes at once.
constexpr std::uint64_t kFoldersPerClaim = 16;
// A sleeping worker is woken once this many folders wait for one within the window: waking
// one for each folder that the caller's progress lets in would cost more than reading it.
constexpr std::uint64_t kFoldersToWakeWorker = 32;
// The caller hands over its queued folders and the slots it is done with once it has this
// many of either (or when it must wait).
constexpr std::size_t kFoldersPerHandOver = 32;

// Paths of folders given back are dropped once this many have been given.
constexpr std::size_t kItemsBeforeCompaction = 4096;

} // namespace

TFolderReadAhead::TFolderReadAhead(unsigned threads)
    : FThreads(std::max(threads, 1u)),
      // Every slot is made here, so that none moves while the caller holds the names of one.
      FSlots(FThreads == 1 ? 1 : std::min(kLargestWindow, kWindowPerWorker * (FThreads - 1))), FRing(FSlots.size()) {
  FFree.reserve(FSlots.size());
  for (auto slot = FSlots.rbegin(); slot != FSlots.rend(); ++slot)
    FFree.push_back(&*slot);
}

TFolderReadAhead::TSlot& TFolderReadAhead::Claim(std::uint64_t sequence) {
  TSlot* slot = FFree.back();
  FFree.pop_back();
  slot->State.store(kReading, std::memory_order_relaxed);
  RingOf(sequence).store(slot, std::memory_order_release);
  ++FClaimed;
  return *slot;
}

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
  // The sub-folders of one folder are queued one after another: the first of them gives the
  // prefix that the others take up again.
  const bool sharesPrefix = !FPending.empty() && FPending.back().NameLength > 0 && !name.empty() &&
                            name.size() <= kLongestItemName && FPending.back().PrefixLength == folder.size() &&
                            std::string_view(FPendingPaths).substr(FPendingPrefix, folder.size()) == folder;
  if (!sharesPrefix) {
    FPendingPrefix = FPendingPaths.size();
    FPendingPaths.append(folder);
    // A name too long for an item becomes part of its prefix.
    if (name.size() > kLongestItemName) {
      FPendingPaths.append(name).push_back('/');
      name = {};
    }
  }
  const std::size_t prefixLength = sharesPrefix ? folder.size() : FPendingPaths.size() - FPendingPrefix;
  const std::size_t nameStart = FPendingPaths.size();
  FPendingPaths.append(name);
  TItem item{};
  item.NameStart = nameStart;
  item.NameLength = name.size();
  item.Tag = tag;
  item.LookUp = lookUpSubFolders;
  item.PrefixBack = static_cast<std::uint32_t>(nameStart - FPendingPrefix);
  item.PrefixLength = static_cast<std::uint32_t>(prefixLength);
  FPending.push_back(item);
}

void TFolderReadAhead::PathOf(const TItem& item, std::string& path) const {
  path.assign(FPaths, item.NameStart - item.PrefixBack, item.PrefixLength);
  if (item.NameLength == 0)
    return;
  path.append(FPaths, item.NameStart, item.NameLength);
  path.push_back('/');
}

std::uint64_t TFolderReadAhead::Claimable() const {
  // A slot is free once the folder that had it was handed back.
  if (FBytesAhead.load(std::memory_order_relaxed) > kBytesReadAhead)
    return 0;
  const std::uint64_t end = std::min<std::uint64_t>(FQueued, FReleased + FSlots.size());
  return end > FClaimed ? end - FClaimed : 0;
}

void TFolderReadAhead::HandOver() {
  FReleased = FDone;
  for (TSlot* slot : FDoneSlots)
    FFree.push_back(slot);
  FDoneSlots.clear();
  if (!FPending.empty()) {
    const std::size_t base = FPaths.size();
    FPaths.append(FPendingPaths);
    for (TItem item : FPending) {
      item.NameStart += base;
      FItems.push_back(item);
    }
    FQueued += FPending.size();
    FPending.clear();
    FPendingPaths.clear();
    FPendingPrefix = 0;
  }
  // One more worker while those there are all busy and folders still wait: a search whose
  // own handing on is slower than one reader never has more threads than it can use.
  // The last one added has had its folders' time to show that it does not suffice.
  if (FIdleWorkers == 0 && !FNoMoreWorkers && FWorkers.size() + 1 < FThreads &&
      (FWorkers.empty() || FNext >= FGivenAtLastStart + kFoldersToStartWorkers) &&
      Claimable() >= kFoldersToStartWorkers) {
    FGivenAtLastStart = FNext;
    StartWorker();
  } else if (FIdleWorkers > 0 && Claimable() >= kFoldersToWakeWorker) {
    FWorkToDo.notify_one();
  }
  const std::size_t given = static_cast<std::size_t>(FNext - FFirst);
  if (given >= kItemsBeforeCompaction && given * 2 >= FItems.size()) {
    // At the prefix of the first item kept: the items before it may share it.
    const std::size_t cut = given < FItems.size() ? FItems[given].NameStart - FItems[given].PrefixBack : FPaths.size();
    FPaths.erase(0, cut);
    FItems.erase(FItems.begin(), FItems.begin() + static_cast<std::ptrdiff_t>(given));
    for (TItem& item : FItems)
      item.NameStart -= cut;
    FFirst = FNext;
  }
}

void TFolderReadAhead::StartWorker() {
  // A thread the system will not make leaves the reading to those made, or to the caller.
  try {
    FWorkers.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    FNoMoreWorkers = true;
  }
}

void TFolderReadAhead::Work() {
  // What a worker throws would end the process: one that cannot get the memory for its
  // claims claims nothing, and a folder it cannot read into memory keeps the failure.
  std::vector<TSlot*> claim;
  std::vector<std::uint64_t> sequences;
  std::vector<std::string> paths;
  std::vector<bool> lookUps;
  try {
    claim.reserve(kFoldersPerClaim);
    sequences.resize(kFoldersPerClaim);
    paths.resize(kFoldersPerClaim);
    lookUps.resize(kFoldersPerClaim);
  } catch (const std::bad_alloc&) {
    return;
  }
  std::unique_lock lock(FLock);
  for (;;) {
    while (!FStopping && Claimable() == 0) {
      ++FIdleWorkers;
      FWorkToDo.wait(lock);
      --FIdleWorkers;
    }
    if (FStopping)
      return;
    const std::uint64_t count = std::min(kFoldersPerClaim, Claimable());
    // Another sleeping worker is woken while there is more than this one takes.
    if (FIdleWorkers > 0 && Claimable() >= count + kFoldersToWakeWorker)
      FWorkToDo.notify_one();
    claim.clear();
    for (std::uint64_t k = 0; k < count; ++k) {
      const std::uint64_t sequence = FClaimed;
      TSlot& slot = Claim(sequence);
      claim.push_back(&slot);
      const TItem& item = FItems[sequence - FFirst];
      try {
        PathOf(item, paths[k]);
      } catch (...) {
        slot.Failure = std::current_exception();
      }
      lookUps[k] = item.LookUp;
      sequences[k] = sequence;
    }
    lock.unlock();
    for (std::size_t k = 0; k < claim.size(); ++k) {
      TSlot& slot = *claim[k];
      // Once stopping, nobody waits for what is left of the claim.
      if (!FStopping && !slot.Failure) {
        try {
          slot.Error = slot.Names.Read(paths[k], lookUps[k]);
        } catch (...) {
          slot.Failure = std::current_exception();
        }
        slot.Counted = slot.Names.Bytes();
        FBytesAhead.fetch_add(slot.Counted, std::memory_order_relaxed);
      }
      // Both sides store, then look at the other's store (sequentially consistent), so that
      // either the caller sees the folder read or this worker sees it waiting; the lock then
      // makes sure it is in its wait before it is woken.
      slot.State.store(kRead);
      if (FAwaited.load() == sequences[k]) {
        { const std::lock_guard wake(FLock); }
        FSlotRead.notify_one();
      }
    }
    lock.lock();
  }
}

TFolderReadAhead::TRead TFolderReadAhead::Next() {
  if (FDone < FNext) {
    std::atomic<TSlot*>& ring = RingOf(FDone);
    TSlot* done = ring.load(std::memory_order_relaxed);
    ring.store(nullptr, std::memory_order_relaxed);
    FBytesAhead.fetch_sub(std::exchange(done->Counted, 0), std::memory_order_relaxed);
    done->State.store(kWaiting, std::memory_order_relaxed);
    FDoneSlots.push_back(done);
    ++FDone;
  }
  const std::uint64_t sequence = FNext;
  TSlot* slot = RingOf(sequence).load(std::memory_order_acquire);
  const bool handOver =
      sequence >= FQueued || FPending.size() >= kFoldersPerHandOver || FDone - FReleased >= kFoldersPerHandOver;
  if (handOver || slot == nullptr || slot->State.load(std::memory_order_acquire) != kRead) {
    std::unique_lock lock(FLock);
    HandOver();
    if (FClaimed == sequence) {
      // No worker has begun it: reading it here is sooner than waking one.
      slot = &Claim(sequence);
      lock.unlock();
      PathOf(FItems[sequence - FFirst], FPath);
      slot->Error = slot->Names.Read(FPath, FItems[sequence - FFirst].LookUp);
      slot->State.store(kRead, std::memory_order_relaxed);
    } else {
      slot = RingOf(sequence).load(std::memory_order_relaxed);
      if (slot->State.load() != kRead) {
        FAwaited.store(sequence);
        FSlotRead.wait(lock, [slot] { return slot->State.load() == kRead; });
        FAwaited.store(~std::uint64_t{0});
      }
    }
  }
  if (slot->Failure)
    std::rethrow_exception(std::exchange(slot->Failure, nullptr));
  ++FNext;
  const TItem& item = FItems[sequence - FFirst];
  PathOf(item, FPath);
  return TRead{FPath, static_cast<std::uint8_t>(item.Tag), slot->Names, slot->Error};
}

} // namespace vantor
