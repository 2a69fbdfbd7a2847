#pragma once

#include "rtl/FileSearch.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vantor {

// A queue of folders to read, given back read in the order they were queued, one at a time,
// to the thread that queues them. Once enough are waiting to pay for them, worker threads
// (up to threads - 1, one more while every one is busy) read the folders ahead of the one being given back; until then,
// and with one thread allowed, each folder is read on the calling thread when its turn comes. Workers only read: what
// is done with the names stays on the calling thread, in order.
//
// The folders waiting are held as one buffer of their paths, a few bytes of bookkeeping
// each; at most a window of them ahead of the one given back is read, so that memory stays
// bounded by what is queued.
class TFolderReadAhead {
public:
  // threads: how many may read at once, the calling thread among them (at least 1).
  explicit TFolderReadAhead(unsigned threads);
  // Tells the workers to stop, and waits for each to finish the folder it is reading.
  ~TFolderReadAhead();
  TFolderReadAhead(const TFolderReadAhead&) = delete;
  TFolderReadAhead& operator=(const TFolderReadAhead&) = delete;

  // Queues the folder folder + name (a path ending with '/'; "" for the current folder), to
  // be read with its sub-folders looked up when asked (rtl::TFolderNames::Read); tag is the
  // caller's, given back with it.
  void Queue(std::string_view folder, std::string_view name, std::uint8_t tag, bool lookUpSubFolders);
  // Nothing queued is left that Next has not given.
  bool Empty() const { return FNext == FQueued && FPending.empty(); }

  struct TRead {
    std::string_view Folder;
    std::uint8_t Tag;
    const rtl::TFolderNames& Names;
    int Error; // what the read gave: 0 or an errno value
  };
  // The next folder in the order queued, read: by a worker, waited for, or here when no
  // worker has begun it. Not to be called when Empty. What it gives stays valid until the
  // next call.
  TRead Next();

  // How many worker threads were started (they are added while all are busy and many
  // folders wait); 0 while the calling thread reads alone.
  std::size_t Workers() const { return FWorkers.size(); }

private:
  // A folder waiting: its name, after the path of the folder it is in, which the folders
  // queued from one folder share. 16 bytes and its name, for each.
  struct TItem {
    std::uint64_t NameStart : 48; // in FPaths
    std::uint64_t NameLength : 8; // 0 for a folder given whole, as its prefix
    std::uint64_t Tag : 7;
    std::uint64_t LookUp : 1;
    std::uint32_t PrefixBack;   // from the prefix's start to NameStart
    std::uint32_t PrefixLength; // ends with '/', or is ""
  };
  static constexpr std::size_t kLongestItemName = 255;
  // A folder being read or read is in a slot, taken from a pool when the folder is claimed
  // and given back once the caller is done with it: the pool is a stack, so that only as
  // many slots as are ever in use at once hold buffers. A worker claims under the lock
  // (kReading) and stores kRead alone, taking the lock only to wake the caller when it
  // waits for that folder. The caller takes a folder read without the lock; it takes the
  // lock only every so many folders, to hand over what it queued and the slots it is done
  // with, and when the folder whose turn it is has not been read.
  enum TState : int { kWaiting, kReading, kRead };
  struct TSlot {
    rtl::TFolderNames Names;
    int Error = 0;
    // What its worker's read threw (std::bad_alloc), thrown again where the folder's turn comes.
    std::exception_ptr Failure;
    std::size_t Counted = 0; // the bytes its worker added to FBytesAhead
    std::atomic<int> State = kWaiting;
  };

  // Under the lock: hands over what was queued and the slots done with since the last time,
  // starting or waking workers when it is time, and drops the paths of the folders given
  // once they are many.
  void HandOver();
  void StartWorker();
  // The path of the item: its prefix, its name and a '/' after a name.
  void PathOf(const TItem& item, std::string& path) const;
  // Under the lock: how many queued folders a worker may take now, within the window.
  std::uint64_t Claimable() const;
  void Work();
  std::atomic<TSlot*>& RingOf(std::uint64_t sequence) { return FRing[sequence % FRing.size()]; }
  // Under the lock: a slot from the pool for the folder sequence.
  TSlot& Claim(std::uint64_t sequence);

  const unsigned FThreads;
  std::mutex FLock;
  std::condition_variable FWorkToDo;                       // workers wait for a folder to read
  std::condition_variable FSlotRead;                       // the caller waits for the folder whose turn it is
  std::atomic<std::uint64_t> FAwaited = ~std::uint64_t{0}; // the folder it waits for
  // Written by the caller alone, under the lock; read by workers under it, by the caller
  // without it.
  std::string FPaths;        // the prefixes and names of the items from FFirst on
  std::vector<TItem> FItems; // the items from FFirst on
  std::uint64_t FFirst = 0;  // the sequence number of FItems[0]
  std::uint64_t FQueued = 0; // items handed over
  // Under the lock.
  std::uint64_t FReleased = 0; // items whose slots the caller has handed back
  std::uint64_t FClaimed = 0;  // items a reader has begun
  std::size_t FIdleWorkers = 0;
  bool FNoMoreWorkers = false;         // the system refused a thread
  std::uint64_t FGivenAtLastStart = 0; // FNext when the last worker was started
  std::atomic<bool> FStopping = false;
  std::atomic<std::uint64_t> FBytesAhead = 0; // of names read by workers, not yet given back
  // The caller's alone.
  std::uint64_t FNext = 0;   // the item Next gives next
  std::uint64_t FDone = 0;   // items whose slots the caller is done with
  std::string FPath;         // the path of the item given last
  std::string FPendingPaths; // queued since the last hand-over
  std::vector<TItem> FPending;
  std::size_t FPendingPrefix = 0; // the last prefix in FPendingPaths

  std::vector<TSlot> FSlots;              // the pool's slots, made once
  std::vector<TSlot*> FFree;              // under the lock: the pool, a stack
  std::vector<std::atomic<TSlot*>> FRing; // the slot of each folder claimed, by its number
  std::vector<TSlot*> FDoneSlots;         // the caller's: done with, not yet handed back
  std::vector<std::thread> FWorkers;
};

} // namespace vantor
