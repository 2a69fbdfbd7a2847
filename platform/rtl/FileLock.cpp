#include "rtl/FileLock.h"

#include "rtl/Exceptions.h"
#include "rtl/FileAttributes.h"
#include "rtl/FileDescriptor.h"
#include "rtl/FileText.h"

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace rtl {
namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& cause) {
  throw Exception("Cannot lock file \"" + path + "\": " + cause);
}

bool IdBefore(const TFileId& a, const TFileId& b) {
  return std::tie(a.Device, a.Inode) < std::tie(b.Device, b.Inode);
}

// Waits for the exclusive lock; false with errno set when it cannot be had. With
// stopWaiting, the wait asks it every few milliseconds and raises EAbort when it says so:
// a process that holds its signals back cannot be woken from a lock by one.
bool LockExclusive(int descriptor, const std::function<void()>& beforeWait, const std::function<bool()>& stopWaiting) {
  if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno != EWOULDBLOCK) return false;
  beforeWait();
  int result = 0;
  if (!stopWaiting) {
    do result = ::flock(descriptor, LOCK_EX);
    while (result != 0 && errno == EINTR);
    return result == 0;
  }
  for (;;) {
    if (stopWaiting()) throw EAbort();
    ::usleep(20'000);
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
  }
}

// Room to hold one descriptor a file besides what the process keeps open otherwise: the
// usual soft limit of 1,024 is below the units of a large project.
void MakeRoomForDescriptors(std::size_t count) {
  constexpr rlim_t kReserve = 64;
  rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const rlim_t wanted = static_cast<rlim_t>(count) + kReserve;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < wanted)
      throw Exception("Cannot lock " + std::to_string(count) + " files: this process may open only " +
                      std::to_string(limit.rlim_cur) + " files at once (ulimit -n)");
  }
}

// The file a path names, opened to be locked; none when it cannot be opened or is no
// regular file. Non-blocking only so that a FIFO is refused at once instead of waiting at
// the open.
TFileDescriptor OpenToLock(const std::string& path, struct stat& info) {
  TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.IsOpen() && (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))) file.Close();
  return file;
}

} // namespace

TFileLock::TFileLock(const std::string& path, bool create, const std::function<void()>& onWait) : FPath(path) {
  // Non-blocking only so that a FIFO is refused at once instead of waiting at the open; the
  // kernel applies the umask to 0666, as for any new file.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (create ? O_CREAT : 0);
  bool told = false;
  for (;;) {
    TFileDescriptor file(::open(path.c_str(), flags, 0666));
    if (!file.IsOpen()) Fail(path, OpenFailureCause(path, errno));
    struct stat locked {};
    if (::fstat(file.Get(), &locked) != 0) Fail(path, std::strerror(errno));
    if (!S_ISREG(locked.st_mode)) Fail(path, "it is not a regular file (" + FileKindName(locked.st_mode) + ")");
    int result = ::flock(file.Get(), LOCK_EX | LOCK_NB);
    if (result != 0 && errno == EWOULDBLOCK) {
      if (onWait && !told) onWait();
      told = true;
      do {
        result = ::flock(file.Get(), LOCK_EX);
      } while (result != 0 && errno == EINTR);
    }
    if (result != 0) Fail(path, std::strerror(errno));
    // A writer that replaced the file by a rename while we waited left us the lock of a file
    // that nobody opens any more; the file the path names now is the one to lock.
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && named.st_dev == locked.st_dev && named.st_ino == locked.st_ino) {
      FDescriptor = file.Release();
      return;
    }
  }
}

TFileLock::~TFileLock() { ::close(FDescriptor); }

TFileLocks::TFileLocks(const std::vector<std::string>& paths,
                       const std::function<void(const std::string& path)>& onWait,
                       const std::function<bool()>& stopWaiting) {
  MakeRoomForDescriptors(paths.size());
  bool told = false;
  try {
    while (!TakeAll(paths, onWait, stopWaiting, told)) ReleaseAll();
  } catch (...) {
    ReleaseAll();
    throw;
  }
}

TFileLocks::~TFileLocks() { ReleaseAll(); }

void TFileLocks::ReleaseAll() {
  for (const THeld& held : FHeld) ::close(held.Descriptor);
  FHeld.clear();
  FPaths.clear();
}

// False when a file was replaced meanwhile, so that the order has to be found again.
bool TFileLocks::TakeAll(const std::vector<std::string>& paths,
                         const std::function<void(const std::string&)>& onWait,
                         const std::function<bool()>& stopWaiting, bool& told) {
  for (const std::string& path : paths) {
    struct stat info {};
    TFileDescriptor file = OpenToLock(path, info);
    if (!file.IsOpen()) continue;
    const TFileId id{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    const auto at = std::lower_bound(FHeld.begin(), FHeld.end(), id,
                                     [](const THeld& held, const TFileId& wanted) { return IdBefore(held.Id, wanted); });
    if (at != FHeld.end() && at->Id == id) continue;
    FHeld.insert(at, THeld{id, file.Release(), path});
  }
  for (const THeld& held : FHeld) {
    const auto tell = [&] {
      if (onWait && !told) onWait(held.Path);
      told = true;
    };
    if (!LockExclusive(held.Descriptor, tell, stopWaiting)) Fail(held.Path, std::strerror(errno));
  }
  if (!std::all_of(FHeld.begin(), FHeld.end(), [](const THeld& held) { return FileIdOf(held.Path) == held.Id; }))
    return false;
  for (const THeld& held : FHeld) FPaths.insert(held.Path);
  return true;
}

bool TFileLocks::Holds(const std::string& path) const {
  // A path that was locked as spelled was checked to name its file when the locks were taken.
  if (FPaths.count(path) != 0) return true;
  const std::optional<TFileId> named = FileIdOf(path);
  if (!named) return false;
  const TFileId id = *named;
  const auto at = std::lower_bound(FHeld.begin(), FHeld.end(), id,
                                   [](const THeld& held, const TFileId& wanted) { return IdBefore(held.Id, wanted); });
  return at != FHeld.end() && at->Id == id;
}

bool TFileLocks::Covers(const std::string& path) const {
  struct stat info {};
  return Holds(path) || !OpenToLock(path, info).IsOpen();
}

} // namespace rtl
