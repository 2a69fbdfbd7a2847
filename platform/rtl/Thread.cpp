#include "rtl/Thread.h"

#include "rtl/Exceptions.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <system_error>

namespace rtl {
namespace {

// One procedure that a thread waits in Synchronize to have run; it lives on that thread's
// stack, and the main thread touches it only under the synchronizer's lock.
struct TSyncRequest {
  const std::function<void()>* Method = nullptr;
  TThread* Thread = nullptr;
  std::uint64_t Sequence = 0;
  bool Done = false;
  std::exception_ptr Error;
};

std::atomic<std::thread::id>& MainThreadSlot() {
  static std::atomic<std::thread::id> id{std::this_thread::get_id()};
  return id;
}

// Takes the thread that loads the runtime as the main thread, before any other can ask.
[[maybe_unused]] const bool kMainThreadTaken = (MainThreadSlot(), true);

bool IsMainThread() { return std::this_thread::get_id() == MainThreadSlot().load(); }

thread_local const TThread* tCurrentThread = nullptr;

} // namespace

// The queue of procedures for the main thread, and the one lock and condition under which
// requests are queued, done or withdrawn and threads finish: a waiter checks and sleeps
// under the same lock that every change is made under, so no wake-up is lost.
class TSynchronizer {
public:
  // Never destroyed: a thread still running when the program ends may reach it.
  static TSynchronizer& Instance() {
    static TSynchronizer* instance = new TSynchronizer;
    return *instance;
  }

  void Synchronize(TThread& thread, const std::function<void()>& method) {
    TSyncRequest request;
    request.Method = &method;
    request.Thread = &thread;
    std::function<void()> wake;
    {
      // Checked under the lock, so that it is either seen here or the request is in the
      // queue when Terminate withdraws the thread's requests.
      const std::lock_guard lock(FMutex);
      if (thread.Terminated()) return;
      request.Sequence = ++FLastSequence;
      FQueue.push_back(&request);
      wake = FWake;
    }
    FChanged.notify_all();
    // The request stays queued whatever the wake-up does, so this frame must not go before
    // it is done.
    std::exception_ptr wakeError;
    if (wake) {
      try {
        wake();
      } catch (...) {
        wakeError = std::current_exception();
      }
    }
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [&] { return request.Done; });
    if (request.Error) std::rethrow_exception(request.Error);
    if (wakeError) std::rethrow_exception(wakeError);
  }

  bool RunPending() {
    std::unique_lock lock(FMutex);
    // Requests that come while these run wait for the next call, so that workers which
    // synchronize without pause cannot keep the main thread here.
    const std::uint64_t last = FLastSequence;
    bool ran = false;
    while (!FQueue.empty() && FQueue.front()->Sequence <= last) {
      TSyncRequest* request = FQueue.front();
      FQueue.pop_front();
      TThread* thread = request->Thread;
      ++thread->FProceduresRunning;
      lock.unlock();
      std::exception_ptr error;
      try {
        (*request->Method)();
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      --thread->FProceduresRunning;
      request->Error = error;
      request->Done = true;
      ran = true;
      FChanged.notify_all();
    }
    return ran;
  }

  void Withdraw(const TThread& thread) {
    {
      const std::lock_guard lock(FMutex);
      for (auto it = FQueue.begin(); it != FQueue.end();) {
        if ((*it)->Thread == &thread) {
          (*it)->Done = true;
          it = FQueue.erase(it);
        } else {
          ++it;
        }
      }
    }
    FChanged.notify_all();
  }

  void Finish(TThread& thread, std::string fatalException) {
    {
      const std::lock_guard lock(FMutex);
      thread.FFatalException = std::move(fatalException);
      thread.FFinished.store(true);
    }
    // Nothing of the thread is touched from here on: a waiter may free it at once.
    FChanged.notify_all();
  }

  void WaitUntilFinished(TThread& thread) {
    std::unique_lock lock(FMutex);
    if (!IsMainThread()) {
      FChanged.wait(lock, [&] { return thread.Finished(); });
      return;
    }
    if (thread.FProceduresRunning > 0)
      throw Exception("A thread cannot be waited for inside a procedure it synchronized");
    while (!thread.Finished()) {
      if (FQueue.empty()) {
        FChanged.wait(lock);
        continue;
      }
      lock.unlock();
      RunPending();
      lock.lock();
    }
  }

  bool ProcedureRunning(const TThread& thread) {
    const std::lock_guard lock(FMutex);
    return thread.FProceduresRunning > 0;
  }

  std::string FatalException(const TThread& thread) {
    const std::lock_guard lock(FMutex);
    return thread.FFatalException;
  }

  void SetWake(std::function<void()> wake) {
    const std::lock_guard lock(FMutex);
    FWake = std::move(wake);
  }

private:
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<TSyncRequest*> FQueue;
  std::uint64_t FLastSequence = 0;
  std::function<void()> FWake;
};

TThread::TThread(bool createSuspended) : FCreateSuspended(createSuspended) {}

void TThread::operator delete(TThread* thread, std::destroying_delete_t) {
  thread->Terminate();
  thread->WaitFor();
  // The start of the whole object, which need not be where its TThread part lies.
  void* storage = dynamic_cast<void*>(thread);
  thread->~TThread();
  ::operator delete(storage);
}

TThread::~TThread() {
  if (!FStarted.load()) return;
  Terminate();
  WaitFor();
}

void TThread::AfterConstruction() {
  if (FCreateSuspended || FStarted.load()) return;
  Start();
}

void TThread::Start() {
  const std::lock_guard lock(FStartMutex);
  if (FStarted.load()) throw Exception("Cannot start a thread that was started already");
  try {
    FThread = std::thread(&TThread::Run, this);
  } catch (const std::system_error& error) {
    throw Exception(std::string("Thread creation error: ") + error.what());
  }
  FStarted.store(true);
}

void TThread::Run() {
  tCurrentThread = this;
  std::string fatalException;
  try {
    Execute();
  } catch (const std::exception& error) {
    fatalException = error.what();
  } catch (...) {
    fatalException = "Execute ended with an exception that is not a std::exception";
  }
  TSynchronizer::Instance().Finish(*this, std::move(fatalException));
}

void TThread::Terminate() {
  FTerminated.store(true);
  TSynchronizer::Instance().Withdraw(*this);
}

int TThread::WaitFor() {
  if (tCurrentThread == this) throw Exception("A thread cannot wait for itself");
  if (!FStarted.load()) return ReturnValue();
  TSynchronizer::Instance().WaitUntilFinished(*this);
  Join();
  return ReturnValue();
}

void TThread::Join() {
  const std::lock_guard lock(FStartMutex);
  if (FThread.joinable()) FThread.join();
}

std::string TThread::FatalException() const { return TSynchronizer::Instance().FatalException(*this); }

bool TThread::ProcedureRunning() const { return TSynchronizer::Instance().ProcedureRunning(*this); }

void TThread::Synchronize(const std::function<void()>& method) {
  if (IsMainThread()) {
    method();
    return;
  }
  TSynchronizer::Instance().Synchronize(*this, method);
}

bool CheckSynchronize() {
  if (!IsMainThread()) throw Exception("CheckSynchronize called from a thread that is not the main thread");
  return TSynchronizer::Instance().RunPending();
}

void SetMainThread() { MainThreadSlot().store(std::this_thread::get_id()); }

std::thread::id MainThreadID() { return MainThreadSlot().load(); }

void SetWakeMainThread(std::function<void()> wake) { TSynchronizer::Instance().SetWake(std::move(wake)); }

} // namespace rtl
