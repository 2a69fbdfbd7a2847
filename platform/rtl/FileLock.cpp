#include "rtl/FileLock.h"

#include "rtl/Exceptions.h"
#include "rtl/FileDescriptor.h"
#include "rtl/FileText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {
namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& cause) {
  throw Exception("Cannot lock file \"" + path + "\": " + cause);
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

} // namespace rtl
