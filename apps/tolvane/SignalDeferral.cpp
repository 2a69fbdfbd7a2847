/*
 * Blocks three signals in the calling thread's mask while at least one object lives, and asks the
 * pending set whether one came. The count, saved mask and late line are shared by nested objects:
 * the first constructor saves and blocks, the last destructor restores. These globals have no
 * lock.
 */
#include "SignalDeferral.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace tolvane {
namespace {

sigset_t DeferredSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

int gActive = 0;
sigset_t gPreviousMask;
const char* gLateLine = nullptr;

} // namespace

TSignalDeferral::TSignalDeferral() {
  // A nested object must not save the mask: it would save the blocked one, which the last
  // destructor would then restore.
  if (gActive++ > 0) return;
  const sigset_t deferred = DeferredSignals();
  ::pthread_sigmask(SIG_BLOCK, &deferred, &gPreviousMask);
}

// The previous mask back: a signal that is pending is delivered now, to its own handler.
TSignalDeferral::~TSignalDeferral() {
  // Must run before the mask is restored, as a pending signal may then end the process at once.
  if (gActive == 1 && gLateLine != nullptr && SignalCame()) {
    const std::size_t length = std::strlen(gLateLine);
    for (std::size_t written = 0; written < length;) {
      const ssize_t n = ::write(STDERR_FILENO, gLateLine + written, length - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
  }
  if (--gActive > 0) return;
  gLateLine = nullptr;
  ::pthread_sigmask(SIG_SETMASK, &gPreviousMask, nullptr);
}

void TSignalDeferral::TellIfSignalComesLate(const char* line) { gLateLine = line; }

bool TSignalDeferral::SignalCame() {
  if (gActive == 0) return false;
  sigset_t pending;
  if (::sigpending(&pending) != 0) return false;
  return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGHUP) == 1;
}

bool TSignalDeferral::WaitForInput(int fd) {
  if (gActive == 0) return true;
  if (SignalCame()) return false;
  // The signals stay pending: the descriptor is only polled, never read.
  const sigset_t deferred = DeferredSignals();
  const int signals = ::signalfd(-1, &deferred, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signals < 0) return true;
  pollfd fds[2] = {{fd, POLLIN, 0}, {signals, POLLIN, 0}};
  int ready = 0;
  do ready = ::poll(fds, 2, -1);
  while (ready < 0 && errno == EINTR);
  ::close(signals);
  // When both are ready the signal wins. A failed poll gives true, so the caller goes on to its
  // read.
  return !(ready > 0 && (fds[1].revents & POLLIN) != 0);
}

} // namespace tolvane
