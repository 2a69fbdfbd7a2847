#include "rtl/FileWriter.h"

#include "rtl/FileDescriptor.h"
#include "rtl/FileText.h"
#include "rtl/Paths.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace rtl {

EFileWriteError::~EFileWriteError() = default;

namespace {

[[noreturn]] void Fail(const std::string& fileName, const std::string& cause) {
  throw EFileWriteError("Cannot write file \"" + fileName + "\": " + cause);
}

[[noreturn]] void Fail(const std::string& fileName, int error) { Fail(fileName, std::strerror(error)); }

std::atomic<int> gHeldSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void HoldSignal(int signal) { gHeldSignal.store(signal); }

// Holds back SIGINT, SIGTERM and SIGHUP while a write is under way, so that it can remove
// its temporary file or restore its target first; the last write to end puts the previous
// handlers back and raises the signal that came. Writes in several threads share one set
// of handlers.
class TSignalHold {
public:
  TSignalHold() {
    const std::lock_guard<std::mutex> guard(Mutex());
    if (FCount++ > 0) return;
    struct sigaction hold {};
    hold.sa_handler = HoldSignal;
    hold.sa_flags = SA_RESTART;
    sigemptyset(&hold.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
      ::sigaction(kSignals[i], &hold, &FPrevious[i]);
      // A signal the process ignores (nohup) stays ignored.
      if (FPrevious[i].sa_handler == SIG_IGN) ::sigaction(kSignals[i], &FPrevious[i], nullptr);
    }
  }

  ~TSignalHold() {
    int held = 0;
    {
      const std::lock_guard<std::mutex> guard(Mutex());
      if (--FCount > 0) return;
      for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &FPrevious[i], nullptr);
      held = gHeldSignal.exchange(0);
    }
    if (held != 0) ::raise(held);
  }

  TSignalHold(const TSignalHold&) = delete;
  TSignalHold& operator=(const TSignalHold&) = delete;

  static bool SignalCame() { return gHeldSignal.load() != 0; }

private:
  static constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static inline int FCount = 0;
  static inline std::array<struct sigaction, 3> FPrevious{};
};

// A file this write made, removed when the object goes unless it is kept.
class TScratchFile {
public:
  TScratchFile(std::string path, TFileDescriptor fd) : FPath(std::move(path)), FFd(std::move(fd)) {}
  ~TScratchFile() {
    FFd.Close();
    if (!FKept) ::unlink(FPath.c_str());
  }
  TScratchFile(const TScratchFile&) = delete;
  TScratchFile& operator=(const TScratchFile&) = delete;

  const std::string& Path() const { return FPath; }
  TFileDescriptor& File() { return FFd; }
  // The file now has another use (renamed over the target) or must stay (a backup that
  // holds the only copy of the old bytes).
  void Keep() { FKept = true; }

private:
  std::string FPath;
  TFileDescriptor FFd;
  bool FKept = false;
};

// A new file with a short name of its own in the folder (prefix holds the folder and its
// delimiter, or nothing), however long the target's name; the mode is given to open, so
// the umask and the folder's default ACL apply as to any new file. Gives nothing and sets
// errno when none can be made.
std::unique_ptr<TScratchFile> CreateScratchFile(const std::string& prefix, const std::string& suffix, mode_t mode) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = prefix + ".tlv-";
    for (int i = 0; i < 6; ++i) path += kLetters[pick(random)];
    path += suffix;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
    if (fd >= 0) return std::make_unique<TScratchFile>(std::move(path), TFileDescriptor(fd));
    if (errno != EEXIST) return nullptr;
  }
  errno = EEXIST;
  return nullptr;
}

constexpr std::size_t kChunk = std::size_t{1} << 20;

// Writes the bytes from the start of the file; gives the errno of a failure, 0 on success,
// or EINTR when a held-back signal came (only when stopping for one is asked).
int WriteBytes(int fd, const std::string& bytes, bool stopOnSignal) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (stopOnSignal && TSignalHold::SignalCame()) return EINTR;
    const std::size_t count = std::min(kChunk, bytes.size() - done);
    const ssize_t n = ::pwrite(fd, bytes.data() + done, count, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    done += static_cast<std::size_t>(n);
  }
  if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) return errno;
  return ::fsync(fd) == 0 ? 0 : errno;
}

// Makes the file `to` hold the bytes of `from`, flushed; gives the errno of a failure.
int CopyContents(int from, int to) {
  std::vector<char> buffer(kChunk);
  off_t offset = 0;
  for (;;) {
    const ssize_t n = ::pread(from, buffer.data(), buffer.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t written = ::pwrite(to, buffer.data() + done, static_cast<std::size_t>(n - done), offset + done);
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return errno;
      if (written == 0) return ENOSPC;
      done += written;
    }
    offset += n;
  }
  if (::ftruncate(to, offset) != 0) return errno;
  return ::fsync(to) == 0 ? 0 : errno;
}

// The names of the file's extended attributes (its ACLs among them); nothing when the file
// system keeps none. False when they cannot be listed.
bool ListAttributes(int fd, std::vector<std::string>& names) {
  names.clear();
  std::vector<char> list;
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    list.resize(static_cast<std::size_t>(size));
    const ssize_t got = size == 0 ? 0 : ::flistxattr(fd, list.data(), list.size());
    if (got < 0 && errno == ERANGE) continue; // it grew in between
    if (got < 0) return false;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
      names.emplace_back(list.data() + at);
      at += names.back().size() + 1;
    }
    return true;
  }
}

bool ReadAttribute(int fd, const std::string& name, std::vector<char>& value) {
  for (;;) {
    const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = size == 0 ? 0 : ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return false;
    value.resize(static_cast<std::size_t>(got));
    return true;
  }
}

// Gives the new file everything of the old one but its bytes: owner, group, extended
// attributes (ACLs among them) and mode. False when any of it cannot be given, as when the
// old file belongs to another user.
bool CopyMetadata(int from, const struct stat& old, int to) {
  struct stat made {};
  if (::fstat(to, &made) != 0) return false;
  if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) && ::fchown(to, old.st_uid, old.st_gid) != 0)
    return false;
  std::vector<std::string> names;
  std::vector<std::string> inherited;
  if (!ListAttributes(from, names) || !ListAttributes(to, inherited)) return false;
  // An ACL inherited from the folder's default ACL would be new to the file.
  for (const std::string& name : inherited) {
    if (std::find(names.begin(), names.end(), name) == names.end() && ::fremovexattr(to, name.c_str()) != 0)
      return false;
  }
  std::vector<char> value;
  for (const std::string& name : names) {
    if (!ReadAttribute(from, name, value) || ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
      return false;
  }
  if (::fchmod(to, old.st_mode & 07777) != 0 || ::fstat(to, &made) != 0) return false;
  return (made.st_mode & 07777) == (old.st_mode & 07777) && made.st_uid == old.st_uid && made.st_gid == old.st_gid;
}

bool MayFallBackInPlace(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Whether a file is still as it was when the write began: another program that wrote it
// since changed its size or times, one that replaced it its inode.
bool Unchanged(const struct stat& now, const struct stat& old) {
  return now.st_dev == old.st_dev && now.st_ino == old.st_ino && now.st_size == old.st_size &&
         now.st_mtim.tv_sec == old.st_mtim.tv_sec && now.st_mtim.tv_nsec == old.st_mtim.tv_nsec &&
         now.st_ctim.tv_sec == old.st_ctim.tv_sec && now.st_ctim.tv_nsec == old.st_ctim.tv_nsec;
}

[[noreturn]] void FailChangedMeanwhile(const std::string& fileName) {
  Fail(fileName, "another program changed it while it was written; it is left as that program wrote it");
}

// Puts the scratch file in the target's place. Another program's change since the write
// began (which can take a while: the bytes are flushed first) is never overwritten: the
// target must be as it was looked at, or, where there was none, must still be missing.
int RenameOver(const std::string& fileName, const std::string& scratch, const std::string& target, bool existed,
               const struct stat& old) {
  if (existed) {
    struct stat now {};
    if (::stat(target.c_str(), &now) != 0 || !Unchanged(now, old)) FailChangedMeanwhile(fileName);
    return ::rename(scratch.c_str(), target.c_str()) == 0 ? 0 : errno;
  }
  if (::renameat2(AT_FDCWD, scratch.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno == EEXIST) FailChangedMeanwhile(fileName);
  // A file system that cannot promise it gets the plain rename.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  return ::rename(scratch.c_str(), target.c_str()) == 0 ? 0 : errno;
}

// Whether files made in the folder can be renamed and removed again: an append-only folder
// (chattr +a) takes new files and lets none go, so every scratch file made there would
// stay. A folder whose flags cannot be read counts as an ordinary one.
bool FolderLetsFilesGo(const std::string& prefix) {
  const TFileDescriptor dir(::open(prefix.empty() ? "." : prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  int flags = 0;
  if (!dir.IsOpen() || ::ioctl(dir.Get(), FS_IOC_GETFLAGS, &flags) != 0) return true;
  return (flags & FS_APPEND_FL) == 0;
}

void FlushFolder(const std::string& folder) {
  const TFileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.IsOpen()) (void)::fsync(dir.Get());
}

// The folders that the writes under a TFolderSyncBatch left to be flushed.
struct TPendingFolders {
  std::mutex Mutex;
  int Batches = 0;
  std::set<std::string> Folders;
};

TPendingFolders& PendingFolders() {
  static TPendingFolders pending;
  return pending;
}

void SyncFolder(const std::string& prefix) {
  const std::string folder = prefix.empty() ? "." : prefix;
  {
    TPendingFolders& pending = PendingFolders();
    const std::lock_guard<std::mutex> guard(pending.Mutex);
    if (pending.Batches > 0) {
      pending.Folders.insert(folder);
      return;
    }
  }
  FlushFolder(folder);
}

// The target's bytes go to a scratch file that is renamed over it. False, with nothing
// changed, when the target's metadata or folder does not allow it; throws when writing
// fails.
bool WriteByRename(const std::string& fileName, const std::string& target, int current, const struct stat& old,
                   const std::string& bytes) {
  const std::string prefix = ExtractFilePath(target);
  if (current >= 0 && !FolderLetsFilesGo(prefix)) return false;
  const std::unique_ptr<TScratchFile> scratch =
      current >= 0 ? CreateScratchFile(prefix, "", 0600) : CreateScratchFile(prefix, "", 0666);
  if (scratch == nullptr) {
    if (current >= 0 && MayFallBackInPlace(errno)) return false;
    Fail(fileName, errno);
  }
  const int fd = scratch->File().Get();
  if (current >= 0 && !CopyMetadata(current, old, fd)) return false;
  if (const int error = WriteBytes(fd, bytes, true)) Fail(fileName, error);
  if (const int error = scratch->File().Close()) Fail(fileName, error);
  if (TSignalHold::SignalCame()) Fail(fileName, EINTR);
  if (const int error = RenameOver(fileName, scratch->Path(), target, current >= 0, old)) {
    if (current >= 0 && MayFallBackInPlace(error)) return false; // a sticky folder, say
    Fail(fileName, error);
  }
  scratch->Keep();
  // The rename itself is durable only once the folder is flushed.
  SyncFolder(prefix);
  return true;
}

// A copy of the target's bytes, flushed, beside it or, where its folder takes no new file
// or would keep it, in the temporary folder.
std::unique_ptr<TScratchFile> MakeBackup(const std::string& fileName, const std::string& target, int current) {
  std::vector<std::string> prefixes;
  prefixes.reserve(2);
  if (FolderLetsFilesGo(ExtractFilePath(target))) prefixes.push_back(ExtractFilePath(target));
  std::error_code ignored;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(ignored);
  if (!temporary.empty()) prefixes.push_back(IncludeTrailingPathDelimiter(temporary.string()));
  int error = 0;
  for (const std::string& prefix : prefixes) {
    std::unique_ptr<TScratchFile> backup = CreateScratchFile(prefix, ".bak", 0600);
    if (backup == nullptr) {
      error = errno;
      continue;
    }
    error = CopyContents(current, backup->File().Get());
    if (error == 0) error = backup->File().Close();
    if (error == 0) return backup;
  }
  Fail(fileName, std::string("no backup copy can be made: ") + std::strerror(error));
}

// The target is rewritten where it is, so that its other links, owner and attributes stay;
// a backup copy gives the old bytes back when that fails. Held-back signals wait until the
// file is whole again.
void WriteInPlace(const std::string& fileName, const std::string& target, int current, const struct stat& old,
                  const std::string& bytes) {
  const std::unique_ptr<TScratchFile> backup = MakeBackup(fileName, target, current);
  TFileDescriptor file(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (!file.IsOpen()) Fail(fileName, errno);
  struct stat now {};
  if (::fstat(file.Get(), &now) != 0) Fail(fileName, errno);
  // The backup holds the bytes as they were when the write began, or another program
  // changed them since and its bytes stay.
  if (!Unchanged(now, old)) FailChangedMeanwhile(fileName);
  int error = WriteBytes(file.Get(), bytes, false);
  if (const int closed = file.Close(); error == 0) error = closed;
  if (error == 0) return;

  const TFileDescriptor saved(::open(backup->Path().c_str(), O_RDONLY | O_CLOEXEC));
  TFileDescriptor restored(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  int restoreError = !saved.IsOpen() || !restored.IsOpen() ? errno : CopyContents(saved.Get(), restored.Get());
  if (const int closed = restored.Close(); restoreError == 0) restoreError = closed;
  if (restoreError == 0) Fail(fileName, error);
  backup->Keep();
  Fail(fileName, std::string(std::strerror(error)) + "; restoring it failed too (" + std::strerror(restoreError) +
                     "), its old contents are in \"" + backup->Path() + "\"");
}

// A new file in a folder that lets no file go is written where it is to be, since a scratch
// file there could be neither renamed nor removed; what a failed write made of it stays.
void WriteNewFileInPlace(const std::string& fileName, const std::string& target, const std::string& bytes) {
  TFileDescriptor file(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666));
  if (!file.IsOpen()) {
    if (errno == EEXIST) FailChangedMeanwhile(fileName);
    Fail(fileName, errno);
  }
  int error = WriteBytes(file.Get(), bytes, false);
  if (const int closed = file.Close(); error == 0) error = closed;
  if (error != 0)
    Fail(fileName, std::string(std::strerror(error)) + "; its folder is append-only, so the part written stays");
  SyncFolder(ExtractFilePath(target));
}

std::string FollowLinks(const std::string& fileName) {
  struct stat link {};
  if (::lstat(fileName.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return fileName;
  char resolved[PATH_MAX];
  if (::realpath(fileName.c_str(), resolved) == nullptr) Fail(fileName, OpenFailureCause(fileName, errno));
  return resolved;
}

} // namespace

TFolderSyncBatch::TFolderSyncBatch() {
  TPendingFolders& pending = PendingFolders();
  const std::lock_guard<std::mutex> guard(pending.Mutex);
  ++pending.Batches;
}

TFolderSyncBatch::~TFolderSyncBatch() {
  std::set<std::string> folders;
  {
    TPendingFolders& pending = PendingFolders();
    const std::lock_guard<std::mutex> guard(pending.Mutex);
    if (--pending.Batches > 0) return;
    folders.swap(pending.Folders);
  }
  for (const std::string& folder : folders) FlushFolder(folder);
}

void WriteFileAtomically(const std::string& fileName, const std::string& bytes) {
  // First made, last gone: a held-back signal is raised after every scratch file is gone.
  const TSignalHold hold;
  const std::string target = FollowLinks(fileName);
  struct stat old {};
  if (::stat(target.c_str(), &old) != 0) {
    if (errno != ENOENT) Fail(fileName, errno);
    if (!FolderLetsFilesGo(ExtractFilePath(target))) WriteNewFileInPlace(fileName, target, bytes);
    else WriteByRename(fileName, target, -1, old, bytes);
    return;
  }
  if (!S_ISREG(old.st_mode)) Fail(fileName, "it is not a regular file (" + FileKindName(old.st_mode) + ")");
  // The mode counts as well as access(): root may write anything, yet a file without any
  // write bit is one its owner meant to keep.
  if ((old.st_mode & 0222) == 0) Fail(fileName, "it is read-only");
  if (::access(target.c_str(), W_OK) != 0) {
    if (errno == EACCES) Fail(fileName, "it is read-only");
    Fail(fileName, errno);
  }
  const TFileDescriptor current(::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!current.IsOpen()) Fail(fileName, errno);
  if (::fstat(current.Get(), &old) != 0) Fail(fileName, errno);
  if (!S_ISREG(old.st_mode)) Fail(fileName, "it is not a regular file (" + FileKindName(old.st_mode) + ")");
  if (old.st_nlink == 1 && WriteByRename(fileName, target, current.Get(), old, bytes)) return;
  WriteInPlace(fileName, target, current.Get(), old, bytes);
}

} // namespace rtl
