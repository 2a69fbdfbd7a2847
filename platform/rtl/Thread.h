#pragma once

#include "rtl/Object.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>

namespace rtl {

// A thread of the class library's kind: a body in Execute that polls Terminated, and
// Synchronize to have a procedure run on the main thread while the body waits for it.
//
// The main thread is the thread that loaded the runtime (for a program linked against it,
// the one that runs main), unless SetMainThread names another. It runs the procedures that
// other threads synchronize when it calls CheckSynchronize and while it waits in WaitFor,
// so a WaitFor on the main thread never waits for a body that waits for the main thread.
//
// Terminate withdraws the procedures of the thread that the main thread has not begun, and
// every Synchronize after it returns at once without running its procedure: once Terminate
// has returned, the body can no longer wait for the main thread, so a WaitFor on any thread
// ends as soon as the body sees Terminated, and no withdrawn refresh reaches controls that
// are being taken down.
class TThread : public TObject {
public:
  // A thread created running starts in AfterConstruction, which NewThread calls once the
  // object is fully built (a body started from this constructor would run before the
  // derived class exists). A thread created suspended starts in Start.
  explicit TThread(bool createSuspended);
  // Deleting a thread (also through std::unique_ptr) terminates it and waits for it before
  // any destructor runs, so that Execute never outlives the members it reads. Never free a
  // thread from its own Execute or from inside a procedure it synchronized.
  void operator delete(TThread* thread, std::destroying_delete_t);
  // A thread still running here (one that was not on the heap) is terminated and waited
  // for, but only after its derived class has gone: create threads with new (NewThread).
  ~TThread() override;

  // Starts a thread created running; does nothing for one created suspended or started.
  void AfterConstruction();
  // Starts the thread; raises rtl::Exception when it was started already or cannot start.
  void Start();

  // Asks the body to stop (it sees Terminated) and withdraws its pending procedures.
  void Terminate();
  bool Terminated() const { return FTerminated.load(); }
  // Execute has returned.
  bool Finished() const { return FFinished.load(); }

  // Waits until Execute has returned and gives ReturnValue; on the main thread, runs the
  // procedures that threads synchronize meanwhile. Returns at once for a thread that never
  // started. Raises rtl::Exception for a wait that could never end: the thread waiting for
  // itself, or the main thread waiting inside a procedure that this thread synchronized.
  int WaitFor();

  // The message of the exception that ended Execute; empty when none did.
  std::string FatalException() const;
  // The main thread is running a procedure that this thread synchronized now, so WaitFor
  // cannot be called there: an owner that goes inside such a procedure terminates the thread
  // and frees it once it has finished.
  bool ProcedureRunning() const;

protected:
  virtual void Execute() = 0;

  // Runs method on the main thread while this thread waits; at once when called on the
  // main thread. An exception that method throws is raised here again. Once Terminated,
  // returns without running method.
  void Synchronize(const std::function<void()>& method);

  int ReturnValue() const { return FReturnValue.load(); }
  void SetReturnValue(int value) { FReturnValue.store(value); }

private:
  friend class TSynchronizer;

  void Run();
  void Join();

  const bool FCreateSuspended;
  std::atomic<bool> FStarted{false};
  std::atomic<bool> FTerminated{false};
  // Written under the synchronizer's lock, so that a waiter cannot miss the change.
  std::atomic<bool> FFinished{false};
  std::atomic<int> FReturnValue{0};
  // How many of this thread's procedures the main thread is running now.
  int FProceduresRunning = 0;
  std::string FFatalException;
  std::mutex FStartMutex;
  std::thread FThread;
};

// Builds a T (its constructor takes the createSuspended flag among args) and, unless it
// was created suspended, starts it.
template <class T, class... Args>
std::unique_ptr<T> NewThread(Args&&... args) {
  std::unique_ptr<T> thread(new T(std::forward<Args>(args)...));
  thread->AfterConstruction();
  return thread;
}

// Runs the procedures that other threads have synchronized until now, in the order they
// came; true when one ran. Procedures that come meanwhile wait for the next call. Only the
// main thread may call it (rtl::Exception otherwise).
bool CheckSynchronize();

// Makes the calling thread the main thread. Call it before any thread synchronizes.
void SetMainThread();
std::thread::id MainThreadID();

// Called on the synchronizing thread each time a procedure is queued for the main thread,
// for a main thread that sleeps in an event loop: it posts itself an event that calls
// CheckSynchronize. Empty (the default) calls nothing; an idle loop or a timer polls.
void SetWakeMainThread(std::function<void()> wake);

} // namespace rtl
