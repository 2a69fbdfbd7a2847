/*
 * Writes a file by filling a temporary beside the target and renaming it over the target. The
 * order matters: ownership, then mode, then the bytes, then fsync, and only then the rename, so
 * that a failure before the rename leaves the target as it was. A failure once the temporary
 * exists removes it and throws.
 */
#include "host/AtomicFile.h"

#include "rtl/Exceptions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

[[noreturn]] void Fail(const std::string& fileName, int error) {
  throw rtl::Exception("Cannot write file \"" + fileName + "\": " + std::strerror(error));
}

// "/a/b.txt" gives "/a", "/b.txt" gives "/" and "b.txt" gives ".".
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  // write may take fewer bytes than asked, so the loop goes on from what is done; an interrupting
  // signal is no failure.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

mode_t NewFileMode() {
  // umask gives the old mask only by setting a new one, so it is put back at once; with 022 a new
  // file gets 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

} // namespace

void WriteFileAtomically(const std::string& fileName, const std::string& bytes) {
  std::string target = fileName;
  struct stat link {};
  if (::lstat(fileName.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char resolved[PATH_MAX];
    // Renaming over a link would replace the link itself, so the path it finally leads to is used.
    if (::realpath(fileName.c_str(), resolved) == nullptr) Fail(fileName, errno);
    target = resolved;
  }
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) Fail(fileName, EISDIR);

  const std::string folder = FolderOf(target);
  std::string temporary = target + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) Fail(fileName, errno);
  const auto abandon = [&](int error) {
    ::close(fd);
    ::unlink(temporary.c_str());
    Fail(fileName, error);
  };
  if (exists) {
    // Done before fchmod, since a change of owner can clear the set-user-ID and set-group-ID bits.
    if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
      // Not ours to give away; the group alone may still be kept.
      (void)::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
    }
    if (::fchmod(fd, existing.st_mode & 07777) != 0) abandon(errno);
  } else if (::fchmod(fd, NewFileMode()) != 0) {
    abandon(errno);
  }
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) abandon(errno);
  if (::close(fd) != 0) {
    // Saved first, since unlink may change errno.
    const int error = errno;
    ::unlink(temporary.c_str());
    Fail(fileName, error);
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    Fail(fileName, error);
  }
  // The rename itself is durable only once the folder is flushed.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
}

} // namespace host
