/*
 * Checks rtl::TCriticalSection from several threads: that it keeps others out, that its holder can
 * nest entries, and that a thread which does not hold it cannot leave it. Helper threads are
 * joined before their plain result variables are read, so those need no lock.
 */
#include "rtl/SyncObjs.h"

#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(TCriticalSection, ThreadsThatEnterItChangeSharedDataOneAtATime) {
  rtl::TCriticalSection section;
  long total = 0; // guarded by section alone
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        const rtl::TCriticalSectionGuard guard(section);
        ++total;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(total, 40000);
}

TEST(TCriticalSection, TheHolderMayEnterAgainAndOthersWaitForTheLastLeave) {
  rtl::TCriticalSection section;
  section.Enter();
  EXPECT_TRUE(section.TryEnter());
  {
    const rtl::TCriticalSectionGuard guard(section);
  }
  // Probes from a second thread, since the holder's own TryEnter would succeed. A successful probe
  // leaves again at once.
  const auto triedElsewhere = [&] {
    bool entered = false;
    std::thread other([&] {
      entered = section.TryEnter();
      if (entered) section.Leave();
    });
    other.join();
    return entered;
  };
  // Three entries were made and the guard closed one, so two Leave calls are still owed.
  EXPECT_FALSE(triedElsewhere());
  section.Leave();
  EXPECT_FALSE(triedElsewhere()) << "one Enter is still open";
  section.Leave();
  EXPECT_TRUE(triedElsewhere());
}

TEST(TCriticalSection, LeavingASectionThatTheThreadDoesNotHoldIsRefused) {
  rtl::TCriticalSection section;
  EXPECT_THROW(section.Leave(), rtl::Exception);
  section.Enter();
  bool refused = false;
  std::thread other([&] {
    try {
      section.Leave();
    } catch (const rtl::Exception&) {
      refused = true;
    }
  });
  other.join();
  EXPECT_TRUE(refused);
  // Succeeds only if the refused Leave kept this thread's entry.
  section.Leave();
}

} // namespace
