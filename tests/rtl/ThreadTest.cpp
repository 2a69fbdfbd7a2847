/*
 * Exercises rtl::TThread with small worker bodies, the test's own thread usually being the main
 * thread. A worker hands over a procedure with Synchronize, and the main thread runs it inside
 * WaitFor or CheckSynchronize, which is why counters touched only by such procedures can be plain
 * ints. What a worker writes directly is either atomic or read after WaitFor. Captured locals are
 * declared ahead of the thread object, so they outlive it. The tests' own waiting loops have no
 * time limit, so a broken hand-over shows as a hang instead of a failed expectation.
 */
#include "rtl/Thread.h"

#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// A thread whose body is given.
class TBodyThread : public rtl::TThread {
public:
  using Body = std::function<void(TBodyThread&)>;
  TBodyThread(bool createSuspended, Body body) : TThread(createSuspended), FBody(std::move(body)) {}

  using TThread::SetReturnValue;
  using TThread::Synchronize;

protected:
  void Execute() override { FBody(*this); }

private:
  Body FBody;
};

using ThreadPtr = std::unique_ptr<TBodyThread>;

ThreadPtr Running(TBodyThread::Body body) { return rtl::NewThread<TBodyThread>(false, std::move(body)); }

bool OnMainThread() { return std::this_thread::get_id() == rtl::MainThreadID(); }

void WaitUntil(const std::atomic<bool>& flag) {
  while (!flag.load()) std::this_thread::yield();
}

// Tells, through the wake-up hook, when a procedure has been queued for the main thread.
class QueuedSignal {
public:
  // Create this before the worker, or a procedure could be queued while no hook is set. The flag
  // is never cleared, so one object reports only the first wake-up.
  QueuedSignal() {
    rtl::SetWakeMainThread([this] { FQueued.store(true); });
  }
  // The hook captured this object's address, so it is taken out before FQueued is destroyed.
  ~QueuedSignal() { rtl::SetWakeMainThread({}); }
  void Wait() const { WaitUntil(FQueued); }

private:
  std::atomic<bool> FQueued{false};
};

TEST(TThread, WaitForOnTheMainThreadRunsWhatEveryWorkerSynchronizes) {
  constexpr int kWorkers = 4;
  constexpr int kCalls = 200;
  // Plain counters: written only by the procedures, which all run on the main thread.
  std::vector<int> ran(kWorkers, 0);
  int offTheMainThread = 0;
  std::atomic<int> othersDone{0};
  std::vector<ThreadPtr> threads;
  for (int w = 0; w < kWorkers; ++w) {
    // The index is copied because the loop goes on changing it while the workers run; the rest is
    // shared by reference.
    threads.push_back(Running([&, w](TBodyThread& self) {
      for (int i = 0; i < kCalls; ++i) {
        self.Synchronize([&] {
          if (!OnMainThread()) ++offTheMainThread;
          ++ran[static_cast<std::size_t>(w)];
        });
      }
      // The first worker ends only after the others: waiting for it alone, the main thread
      // must serve them too.
      if (w == 0) {
        while (othersDone.load() < kWorkers - 1) std::this_thread::yield();
      } else {
        ++othersDone;
      }
    }));
  }
  // Worker 0 is waited for first and cannot end until othersDone reaches 3. The other three
  // workers' 600 procedures must therefore run inside this first WaitFor, or it would never
  // return.
  for (const ThreadPtr& thread : threads) thread->WaitFor();
  for (int w = 0; w < kWorkers; ++w) EXPECT_EQ(ran[static_cast<std::size_t>(w)], kCalls) << "worker " << w;
  EXPECT_EQ(offTheMainThread, 0);
}

TEST(TThread, AnIdleLoopThatChecksSynchronizeRunsEachProcedureOnce) {
  int ran = 0;
  const ThreadPtr thread = Running([&](TBodyThread& self) {
    for (int i = 0; i < 100; ++i) self.Synchronize([&] { ++ran; });
  });
  while (!thread->Finished()) rtl::CheckSynchronize();
  thread->WaitFor();
  EXPECT_EQ(ran, 100);
  EXPECT_FALSE(rtl::CheckSynchronize()) << "nothing is left to run";
}

TEST(TThread, AWorkerWaitingInSynchronizeWhenWaitForBeginsIsServed) {
  QueuedSignal queued;
  int ran = 0;
  const ThreadPtr thread = Running([&](TBodyThread& self) { self.Synchronize([&] { ++ran; }); });
  // Makes the order certain: the procedure is already queued when WaitFor begins. Without this
  // line WaitFor might start first, and the case under test would be met only by chance.
  queued.Wait();
  thread->WaitFor();
  EXPECT_EQ(ran, 1);
}

TEST(TThread, TheBodySeesTerminateAndItsReturnValueIsWaitedFor) {
  std::atomic<bool> started{false};
  const ThreadPtr thread = Running([&](TBodyThread& self) {
    started.store(true);
    while (!self.Terminated()) std::this_thread::yield();
    self.SetReturnValue(42);
  });
  // From here on the body is known to spin until Terminate, so the Finished check below cannot
  // race with its end, and the body is sure to reach SetReturnValue.
  WaitUntil(started);
  EXPECT_FALSE(thread->Finished());
  thread->Terminate();
  EXPECT_EQ(thread->WaitFor(), 42);
  EXPECT_TRUE(thread->Finished());
  EXPECT_EQ(thread->FatalException(), "");
  EXPECT_EQ(thread->WaitFor(), 42) << "a second wait gives the same value";
}

TEST(TThread, ACreatedSuspendedThreadRunsOnlyOnceStarted) {
  std::atomic<bool> ran{false};
  const ThreadPtr thread = rtl::NewThread<TBodyThread>(true, [&](TBodyThread&) { ran.store(true); });
  // Returns 0 at once instead of blocking, and leaves the thread startable: the Start below still
  // runs the body. Only a second Start throws.
  EXPECT_EQ(thread->WaitFor(), 0) << "a thread that never started is not waited for";
  EXPECT_FALSE(ran.load());
  thread->Start();
  thread->WaitFor();
  EXPECT_TRUE(ran.load());
  EXPECT_THROW(thread->Start(), rtl::Exception);
}

TEST(TThread, AnExceptionThatEndsExecuteIsKeptAsItsMessage) {
  const struct {
    const char* name;
    TBodyThread::Body body;
    std::string message;
  } cases[] = {
      {"platform exception", [](TBodyThread&) { throw rtl::Exception("Folder gone"); }, "Folder gone"},
      {"standard exception", [](TBodyThread&) { throw std::runtime_error("bad entry"); }, "bad entry"},
      {"anything else", [](TBodyThread&) { throw 42; }, "Execute ended with an exception that is not a std::exception"},
      {"raised by a synchronized procedure",
       [](TBodyThread& self) { self.Synchronize([] { throw rtl::Exception("raised on the main thread"); }); },
       "raised on the main thread"},
  };
  // WaitFor must return normally even though the body threw; the message is the only trace left
  // for the caller. In the last case the exception is raised on the main thread during WaitFor,
  // yet it has to reach the worker through its Synchronize call and end Execute there, not escape
  // from WaitFor.
  for (const auto& c : cases) {
    const ThreadPtr thread = Running(c.body);
    EXPECT_NO_THROW(thread->WaitFor()) << c.name;
    EXPECT_EQ(thread->FatalException(), c.message) << c.name;
  }
}

// Counts in a member of its own until it is told to stop.
class TCounter : public rtl::TThread {
public:
  explicit TCounter(std::atomic<int>& ended) : TThread(false), FEnded(ended) {}

protected:
  // Works on FSteps, a member of the derived class, so a body still running once TCounter's
  // members are destroyed would write to a dead vector. TCounter has no destructor of its own that
  // stops the thread; the stop has to come from the thread classes it builds on.
  void Execute() override {
    while (!Terminated()) FSteps.push_back(static_cast<int>(FSteps.size()));
    ++FEnded;
  }

private:
  std::atomic<int>& FEnded;
  std::vector<int> FSteps;
};

// Freed at once, most of these go before their body has begun: none may run a body on a
// half-destroyed object or leave one running.
TEST(TThread, AThreadFreedWhileRunningIsStoppedBeforeItsMembersGo) {
  constexpr int kThreads = 50;
  std::atomic<int> ended{0};
  for (int i = 0; i < kThreads; ++i) {
    std::unique_ptr<TCounter> counter = rtl::NewThread<TCounter>(ended);
    if (i % 2 == 0) {
      counter.reset();
    } else {
      // Half of the threads are deleted through the base class pointer, so the stop must work on
      // that path as well as through unique_ptr.
      rtl::TObject* asObject = counter.release();
      delete asObject;
    }
  }
  // FEnded is raised after the loop, so 50 means that each body ran to its end, even one whose
  // thread was freed before it had begun.
  EXPECT_EQ(ended.load(), kThreads);
}

// The worker keeps calling Synchronize after Terminate; none of those calls may wait for
// the main thread, whoever waits for the worker.
TEST(TThread, WaitForEndsAfterTerminateThoughTheWorkerKeepsSynchronizing) {
  for (const bool waitOnTheMainThread : {true, false}) {
    int ran = 0;
    const ThreadPtr thread = Running([&](TBodyThread& self) {
      while (!self.Terminated()) self.Synchronize([&] { ++ran; });
      // In the second round the main thread is blocked in join and serves nothing, so if even one
      // of these 1000 calls waited for it, the test would hang.
      for (int i = 0; i < 1000; ++i) self.Synchronize([&] { ++ran; });
    });
    while (ran < 10) rtl::CheckSynchronize();
    thread->Terminate();
    // Although Terminate has been called, this is still the count from before it: the main thread
    // has served no procedure since the loop above ended.
    const int ranBeforeTerminate = ran;
    if (waitOnTheMainThread) {
      thread->WaitFor();
    } else {
      // The main thread serves nothing while it waits for the waiter.
      std::thread waiter([&] { thread->WaitFor(); });
      waiter.join();
    }
    EXPECT_TRUE(thread->Finished());
    EXPECT_EQ(ran, ranBeforeTerminate) << "a procedure ran after Terminate (waiting on the main thread: "
                                       << waitOnTheMainThread << ")";
  }
}

TEST(TThread, TerminateWithdrawsAProcedureThatWaitsForTheMainThread) {
  QueuedSignal queued;
  bool ran = false;
  std::atomic<bool> returned{false};
  const ThreadPtr thread = Running([&](TBodyThread& self) {
    self.Synchronize([&] { ran = true; });
    returned.store(true);
  });
  queued.Wait();
  thread->Terminate();
  // The main thread calls neither CheckSynchronize nor WaitFor until the worker has returned from
  // Synchronize, so only the withdrawal can release it. Calling WaitFor earlier would leave open
  // which of the two did.
  WaitUntil(returned);
  thread->WaitFor();
  EXPECT_FALSE(ran);
}

TEST(TThread, WaitsThatCouldNeverEndAreRefused) {
  std::string selfWait, checkOffTheMainThread, waitInsideOwnProcedure;
  bool procedureRunning = false;
  TBodyThread* current = nullptr;
  const ThreadPtr thread = Running([&](TBodyThread& self) {
    try {
      self.WaitFor();
    } catch (const rtl::Exception& e) {
      selfWait = e.Message();
    }
    try {
      rtl::CheckSynchronize();
    } catch (const rtl::Exception& e) {
      checkOffTheMainThread = e.Message();
    }
    // This procedure runs on the main thread inside the WaitFor below, and by then current has
    // been set. Waiting here would block the thread that has to finish the procedure, while the
    // worker waits for that same procedure.
    self.Synchronize([&] {
      procedureRunning = current->ProcedureRunning();
      try {
        current->WaitFor();
      } catch (const rtl::Exception& e) {
        waitInsideOwnProcedure = e.Message();
      }
    });
  });
  current = thread.get();
  thread->WaitFor();
  EXPECT_FALSE(thread->ProcedureRunning());
  EXPECT_EQ(selfWait, "A thread cannot wait for itself");
  EXPECT_EQ(checkOffTheMainThread, "CheckSynchronize called from a thread that is not the main thread");
  EXPECT_EQ(waitInsideOwnProcedure, "A thread cannot be waited for inside a procedure it synchronized");
  EXPECT_TRUE(procedureRunning) << "which the thread tells beforehand";
  // The refusals were caught where they arose, so none of them ended Execute.
  EXPECT_EQ(thread->FatalException(), "");
}

TEST(TThread, SynchronizeOnTheMainThreadRunsAtOnce) {
  const ThreadPtr thread = rtl::NewThread<TBodyThread>(true, [](TBodyThread&) {});
  bool ran = false;
  // The thread is suspended and never started: the call depends on who makes it, not on a running
  // worker.
  thread->Synchronize([&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST(TThread, SetMainThreadMovesWhereProceduresRun) {
  const std::thread::id testThread = std::this_thread::get_id();
  std::thread::id ranOn, hostThread;
  std::string checkHere;
  std::thread host([&] {
    hostThread = std::this_thread::get_id();
    rtl::SetMainThread();
    const ThreadPtr thread = Running([&](TBodyThread& self) { self.Synchronize([&] { ranOn = std::this_thread::get_id(); }); });
    thread->WaitFor();
  });
  host.join();
  // The ended host thread is still registered as the main thread, so the call is expected to throw
  // here. It is caught so that SetMainThread below gives the role back before the expectations and
  // later tests.
  try {
    rtl::CheckSynchronize();
  } catch (const rtl::Exception& e) {
    checkHere = e.Message();
  }
  rtl::SetMainThread();
  EXPECT_EQ(ranOn, hostThread);
  EXPECT_FALSE(checkHere.empty()) << "the test's thread was still the main thread";
  EXPECT_EQ(rtl::MainThreadID(), testThread);
}

} // namespace
