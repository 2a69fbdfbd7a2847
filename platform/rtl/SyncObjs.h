#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace rtl {

// A lock that one thread holds at a time. As the class library's, it may be entered again
// by the thread that holds it, and is free once each Enter has had its Leave.
class TCriticalSection {
public:
  TCriticalSection();
  ~TCriticalSection();
  TCriticalSection(const TCriticalSection&) = delete;
  TCriticalSection& operator=(const TCriticalSection&) = delete;

  void Enter();
  // Enters when no other thread holds the section, without waiting; whether it entered.
  bool TryEnter();
  // Raises rtl::Exception when the calling thread does not hold the section.
  void Leave();

private:
  std::mutex FMutex;
  // Read by other threads to tell that they are not the owner, hence atomic.
  std::atomic<std::thread::id> FOwner{};
  int FDepth = 0;
};

// Holds a critical section for its own lifetime.
class TCriticalSectionGuard {
public:
  explicit TCriticalSectionGuard(TCriticalSection& section);
  ~TCriticalSectionGuard();
  TCriticalSectionGuard(const TCriticalSectionGuard&) = delete;
  TCriticalSectionGuard& operator=(const TCriticalSectionGuard&) = delete;

private:
  TCriticalSection& FSection;
};

} // namespace rtl
