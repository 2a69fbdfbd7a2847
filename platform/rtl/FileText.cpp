/*
 * Reads whole files, pieces of files and standard input as bytes, and turns each failure into an
 * EFileReadError that names its source. Files read by path pass through OpenToRead, which settles
 * kind and size on the open descriptor before a byte is read; ReadToEnd then collects the bytes,
 * while TFilePieces hands them out one call at a time. Standard input shares ReadToEnd but may be
 * a pipe. The size limit is checked again during reading, since a file can grow after its status
 * was taken.
 */
#include "rtl/FileText.h"

#include "rtl/Exceptions.h"
#include "rtl/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {

EFileReadError::~EFileReadError() = default;

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& cause) {
  throw EFileReadError("Cannot read file \"" + path + "\": " + cause);
}

[[noreturn]] void Fail(const std::string& path, int error) { Fail(path, std::strerror(error)); }

// Times become one nanosecond count: 2 s and 5 ns give 2000000005. The status change time is kept
// too, since a program can set the modification time back.
TFileStamp StampOf(const struct stat& info) {
  TFileStamp stamp;
  stamp.exists = true;
  stamp.device = static_cast<std::uint64_t>(info.st_dev);
  stamp.inode = static_cast<std::uint64_t>(info.st_ino);
  stamp.size = static_cast<std::int64_t>(info.st_size);
  stamp.modifiedNs = std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
  stamp.changedNs = std::int64_t{info.st_ctim.tv_sec} * 1000000000 + info.st_ctim.tv_nsec;
  return stamp;
}

std::string LimitText() { return "the " + std::to_string(kMaxTextFileSize) + " bytes that are read as text"; }

// The descriptor's bytes up to its end, or where reading stopped: at a read error, or
// when the bytes would pass kMaxTextFileSize.
struct TReadResult {
  std::string bytes;
  int error = 0;
  bool tooLong = false;
};

// The expected size only reserves memory; the end is where read gives 0, so a file that shrank or
// grew still comes out as long as it was read.
TReadResult ReadToEnd(int fd, std::size_t expected, std::size_t capacity) {
  TReadResult result;
  result.bytes.reserve(std::max(expected, capacity));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return result;
    if (n < 0) {
      if (errno == EINTR) continue;
      result.error = errno;
      return result;
    }
    // Checked before the append, so the string never passes the limit: exactly 268435456 bytes are
    // accepted, one more sets tooLong.
    if (static_cast<std::int64_t>(result.bytes.size()) + n > kMaxTextFileSize) {
      result.tooLong = true;
      return result;
    }
    result.bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

} // namespace

std::string FileKindName(std::uint32_t mode) {
  // The mask drops the permission bits: mode 0100644 becomes 0100000, a regular file.
  switch (mode & S_IFMT) {
  case S_IFREG: return "a regular file";
  case S_IFDIR: return "a directory";
  case S_IFIFO: return "a FIFO";
  case S_IFSOCK: return "a socket";
  case S_IFCHR: return "a character device";
  case S_IFBLK: return "a block device";
  case S_IFLNK: return "a symbolic link";
  }
  return "a file of unknown kind";
}

// The error comes in by value because the stat calls here may overwrite errno.
std::string OpenFailureCause(const std::string& path, int error) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    return "it is not a regular file (" + FileKindName(info.st_mode) + ")";
  if (error == ENOENT && ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
    return "it is a symbolic link that leads to no file";
  return std::strerror(error);
}

TFileStamp FileStampOf(const std::string& path) {
  struct stat info {};
  // Any failure gives the empty stamp, so a path that cannot be looked at compares equal to a
  // missing one.
  if (::stat(path.c_str(), &info) != 0) return {};
  return StampOf(info);
}

std::string ReadFileBytes(const std::string& path) {
  TFileStamp ignored;
  return ReadFileBytes(path, ignored);
}

std::string ReadFileBytes(const std::string& path, TFileStamp& stamp) { return ReadFileBytes(path, stamp, nullptr); }

namespace {

// The regular file the path names, opened to be read, with its status; a FIFO opens without
// waiting for a writer and is refused with every other kind before anything is read.
TFileDescriptor OpenToRead(const std::string& path, struct stat& info) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) Fail(path, OpenFailureCause(path, errno));
  TFileDescriptor file(fd);
  // Asked of the descriptor, not the path, so the checks hold for the very file that is read even
  // if the path is renamed over meanwhile.
  if (::fstat(fd, &info) != 0) Fail(path, errno);
  if (!S_ISREG(info.st_mode)) Fail(path, "it is not a regular file (" + FileKindName(info.st_mode) + ")");
  if (info.st_size > kMaxTextFileSize) Fail(path, "the file is " + std::to_string(info.st_size) + " bytes long, more than " + LimitText());
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return file;
}

} // namespace

std::string ReadFileBytes(const std::string& path, TFileStamp& stamp, std::size_t (*capacityFor)(std::size_t size)) {
  struct stat info {};
  const TFileDescriptor file = OpenToRead(path, info);
  const auto size = static_cast<std::size_t>(info.st_size);
  TReadResult read = ReadToEnd(file.Get(), size, capacityFor != nullptr ? capacityFor(size) : 0);
  if (read.error != 0) Fail(path, read.error);
  // A file that grows while it is read is still held to the limit.
  if (read.tooLong) Fail(path, "the file grew past " + LimitText() + " while it was read");
  // The status dates from before the first read, so a change made during reading shows up against
  // a later stamp. On a throw the caller's stamp stays as it was.
  stamp = StampOf(info);
  return std::move(read.bytes);
}

TFilePieces::TFilePieces(const std::string& path) : FPath(path) {
  struct stat info {};
  FFile = OpenToRead(path, info);
  FStamp = StampOf(info);
}

TFilePieces::~TFilePieces() = default;

// A room of 0 also gives 0, which a caller would take for the end.
std::size_t TFilePieces::Read(char* buffer, std::size_t room) {
  for (;;) {
    const ssize_t n = ::read(FFile.Get(), buffer, room);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(FPath, errno);
    FRead += n;
    if (FRead > kMaxTextFileSize) Fail(FPath, "the file grew past " + LimitText() + " while it was read");
    return static_cast<std::size_t>(n);
  }
}

std::string ReadStandardInput() {
  const auto fail = [](const std::string& cause) { throw EFileReadError("Cannot read standard input: " + cause); };
  // A file given with "<" is known too long before a byte is read; a pipe only once the
  // limit has been passed.
  struct stat info {};
  if (::fstat(STDIN_FILENO, &info) != 0) fail(std::strerror(errno));
  const bool regular = S_ISREG(info.st_mode);
  if (regular && info.st_size > kMaxTextFileSize) fail("it is longer than " + LimitText());
  // A pipe has no useful size, so nothing is reserved for it.
  TReadResult read = ReadToEnd(STDIN_FILENO, regular ? static_cast<std::size_t>(info.st_size) : 0, 0);
  if (read.error != 0) fail(std::strerror(read.error));
  if (read.tooLong) fail("it is longer than " + LimitText());
  return std::move(read.bytes);
}

} // namespace rtl
