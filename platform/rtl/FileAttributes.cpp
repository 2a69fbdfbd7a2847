/*
 * Reads and changes a path's attributes, removes files and gives a file's device and inode,
 * through direct system calls with no state kept between them. Links are followed by stat, except
 * in DeleteFile, whose lstat judges the link itself.
 */
#include "rtl/FileAttributes.h"

#include "rtl/Paths.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {

int FileGetAttr(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return -1;
  int attributes = 0;
  if ((info.st_mode & 0222) == 0 || (::access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS)))
    attributes |= faReadOnly;
  if (ExtractFileName(path).starts_with('.')) attributes |= faHidden;
  if (S_ISDIR(info.st_mode)) attributes |= faDirectory;
  else if (!S_ISREG(info.st_mode)) attributes |= faSysFile;
  return attributes;
}

int FileSetAttr(const std::string& path, int attributes) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno;
  const mode_t mode = (attributes & faReadOnly) != 0 ? info.st_mode & ~mode_t(0222) : info.st_mode | S_IWUSR;
  // The mask drops the file type bits that stat puts in st_mode: a regular file of 0100444 made
  // writable becomes 0100644, and chmod gets 0644.
  return ::chmod(path.c_str(), mode & 07777) == 0 ? 0 : errno;
}

bool DeleteFile(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return false;
  }
  return ::unlink(path.c_str()) == 0;
}

std::optional<TFileId> FileIdOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return TFileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

} // namespace rtl
