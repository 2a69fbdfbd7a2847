#include "rtl/FileWriter.h"

#include "rtl/FileDescriptor.h"
#include "rtl/FileText.h"
#include "rtl/Parts.h"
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
#include <functional>
#include <map>
#include <linux/fs.h>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace rtl {

EFileWriteError::~EFileWriteError() = default;

TByteSource::~TByteSource() = default;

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
  thread_local std::mt19937_64 random{std::random_device{}()};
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

enum class TFlush : bool { Later, Now };

// Writes the bytes from the start of the file, flushed unless that is left for later;
// gives the errno of a failure, 0 on success, or EINTR when a held-back signal came (only
// when stopping for one is asked).
// The bytes a write puts in the file: a string's, or those a source makes as they are
// written.
class TBytesToWrite {
public:
  TBytesToWrite(const std::string& bytes) : FBytes(&bytes) {}
  TBytesToWrite(TByteSource& source) : FSource(&source) {}
  const std::string* Bytes() const { return FBytes; }
  TByteSource* Source() const { return FSource; }

private:
  const std::string* FBytes = nullptr;
  TByteSource* FSource = nullptr;
};

// Writes the bytes at offset, all of them; gives the errno of a failure, 0 on success.
int WriteAt(int fd, const char* bytes, std::size_t count, std::size_t offset) {
  for (std::size_t done = 0; done < count;) {
    const ssize_t n = ::pwrite(fd, bytes + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// Each piece of a source is written from one buffer on the stack, so that the bytes take
// no fresh memory whatever their size.
constexpr std::size_t kSourcePiece = 64 * 1024;

// Writes the bytes from the start of the file, flushed unless that is left for later;
// gives the errno of a failure, 0 on success, or EINTR when a held-back signal came (only
// when stopping for one is asked).
int WriteBytes(int fd, const TBytesToWrite& toWrite, bool stopOnSignal, TFlush flush = TFlush::Now) {
  std::size_t done = 0;
  if (const std::string* bytes = toWrite.Bytes()) {
    while (done < bytes->size()) {
      if (stopOnSignal && TSignalHold::SignalCame()) return EINTR;
      const std::size_t count = std::min(kChunk, bytes->size() - done);
      if (const int error = WriteAt(fd, bytes->data() + done, count, done)) return error;
      done += count;
    }
  } else {
    TByteSource& source = *toWrite.Source();
    source.Rewind();
    char piece[kSourcePiece];
    while (const std::size_t count = source.Fill(piece, sizeof piece)) {
      if (stopOnSignal && TSignalHold::SignalCame()) return EINTR;
      if (const int error = WriteAt(fd, piece, count, done)) return error;
      done += count;
    }
  }
  if (::ftruncate(fd, static_cast<off_t>(done)) != 0) return errno;
  if (flush == TFlush::Later) return 0;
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

// A scratch file beside the target that holds the bytes and everything of the target but
// its bytes, closed. Null, with nothing changed, when the target's metadata or folder does
// not allow it; throws when writing fails.
std::unique_ptr<TScratchFile> MakeScratchCopy(const std::string& fileName, const std::string& target, int current,
                                              const struct stat& old, const TBytesToWrite& bytes, TFlush flush) {
  const std::string prefix = ExtractFilePath(target);
  if (current >= 0 && !FolderLetsFilesGo(prefix)) return nullptr;
  std::unique_ptr<TScratchFile> scratch =
      current >= 0 ? CreateScratchFile(prefix, "", 0600) : CreateScratchFile(prefix, "", 0666);
  if (scratch == nullptr) {
    if (current >= 0 && MayFallBackInPlace(errno)) return nullptr;
    Fail(fileName, errno);
  }
  const int fd = scratch->File().Get();
  if (current >= 0 && !CopyMetadata(current, old, fd)) return nullptr;
  if (const int error = WriteBytes(fd, bytes, true, flush)) Fail(fileName, error);
  if (const int error = scratch->File().Close()) Fail(fileName, error);
  return scratch;
}

// Puts a scratch file, flushed, in the target's place. False, with nothing changed, where
// the folder allows no rename over the target (a sticky folder, say).
bool PlaceScratchFile(const std::string& fileName, TScratchFile& scratch, const std::string& target, bool existed,
                      const struct stat& old) {
  if (const int error = RenameOver(fileName, scratch.Path(), target, existed, old)) {
    if (existed && MayFallBackInPlace(error)) return false;
    Fail(fileName, error);
  }
  scratch.Keep();
  return true;
}

// The target's bytes go to a scratch file that is renamed over it. False, with nothing
// changed, when the target's metadata or folder does not allow it; throws when writing
// fails.
bool WriteByRename(const std::string& fileName, const std::string& target, int current, const struct stat& old,
                   const TBytesToWrite& bytes) {
  const std::unique_ptr<TScratchFile> scratch = MakeScratchCopy(fileName, target, current, old, bytes, TFlush::Now);
  if (scratch != nullptr && TSignalHold::SignalCame()) Fail(fileName, EINTR);
  if (scratch == nullptr || !PlaceScratchFile(fileName, *scratch, target, current >= 0, old)) return false;
  // The rename itself is durable only once the folder is flushed.
  SyncFolder(ExtractFilePath(target));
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
                  const TBytesToWrite& bytes) {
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
void WriteNewFileInPlace(const std::string& fileName, const std::string& target, const TBytesToWrite& bytes) {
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

// The file a write replaces as the write finds it, links followed: whether it is there, and
// where it is, its status and an open descriptor. Throws where it may not be written: it is
// no regular file, or it is read-only.
struct TTarget {
  std::string Path;
  bool Exists = false;
  struct stat Old {};
  TFileDescriptor Current;
};

TTarget LookAtTarget(const std::string& fileName) {
  TTarget target;
  target.Path = FollowLinks(fileName);
  if (::stat(target.Path.c_str(), &target.Old) != 0) {
    if (errno != ENOENT) Fail(fileName, errno);
    return target;
  }
  target.Exists = true;
  if (!S_ISREG(target.Old.st_mode))
    Fail(fileName, "it is not a regular file (" + FileKindName(target.Old.st_mode) + ")");
  // The mode counts as well as access(): root may write anything, yet a file without any
  // write bit is one its owner meant to keep.
  if ((target.Old.st_mode & 0222) == 0) Fail(fileName, "it is read-only");
  if (::access(target.Path.c_str(), W_OK) != 0) {
    if (errno == EACCES) Fail(fileName, "it is read-only");
    Fail(fileName, errno);
  }
  target.Current = TFileDescriptor(::open(target.Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!target.Current.IsOpen()) Fail(fileName, errno);
  if (::fstat(target.Current.Get(), &target.Old) != 0) Fail(fileName, errno);
  if (!S_ISREG(target.Old.st_mode))
    Fail(fileName, "it is not a regular file (" + FileKindName(target.Old.st_mode) + ")");
  return target;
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

namespace {

void WriteAtomically(const std::string& fileName, const TBytesToWrite& bytes) {
  // First made, last gone: a held-back signal is raised after every scratch file is gone.
  const TSignalHold hold;
  const TTarget target = LookAtTarget(fileName);
  if (!target.Exists) {
    if (!FolderLetsFilesGo(ExtractFilePath(target.Path))) WriteNewFileInPlace(fileName, target.Path, bytes);
    else WriteByRename(fileName, target.Path, -1, target.Old, bytes);
    return;
  }
  if (target.Old.st_nlink == 1 && WriteByRename(fileName, target.Path, target.Current.Get(), target.Old, bytes))
    return;
  WriteInPlace(fileName, target.Path, target.Current.Get(), target.Old, bytes);
}

} // namespace

void WriteFileAtomically(const std::string& fileName, const std::string& bytes) { WriteAtomically(fileName, bytes); }

void WriteFileAtomically(const std::string& fileName, TByteSource& bytes) { WriteAtomically(fileName, bytes); }

struct TStagedWrites::TState {
  struct TEntry {
    std::string FileName;
    std::string Target;
    bool Existed = false;
    struct stat Old {};
    // Null where the write is made in place at its turn, as WriteFileAtomically makes it.
    std::unique_ptr<TScratchFile> Scratch;
    std::string Bytes;
    std::vector<std::function<void()>> Discarded;
  };

  // First made, last gone, as in WriteFileAtomically.
  TSignalHold Hold;
  TStagedWrites* Previous = nullptr;
  std::vector<TEntry> Entries; // those not yet in place, in the order staged
  std::map<std::string, std::size_t> ByTarget;

  void DiscardAll() noexcept {
    for (auto entry = Entries.rbegin(); entry != Entries.rend(); ++entry) {
      entry->Scratch.reset();
      for (auto told = entry->Discarded.rbegin(); told != entry->Discarded.rend(); ++told) (*told)();
    }
    Entries.clear();
    ByTarget.clear();
  }
};

namespace {

thread_local TStagedWrites* tStagedWrites = nullptr;

std::string FolderOfTarget(const std::string& target) {
  const std::string prefix = ExtractFilePath(target);
  return prefix.empty() ? "." : prefix;
}

// The folders that earlier writes left to a TFolderSyncBatch, flushed now: a staged file
// may name a file that they made.
void FlushPendingFolders() {
  std::set<std::string> folders;
  {
    TPendingFolders& pending = PendingFolders();
    const std::lock_guard<std::mutex> guard(pending.Mutex);
    folders.swap(pending.Folders);
  }
  for (const std::string& folder : folders) FlushFolder(folder);
}

// Flushes the files on several threads, so that the file system commits many in one go;
// gives each file's errno, 0 where it was flushed.
std::vector<int> FlushFiles(const std::vector<const std::string*>& paths) {
  std::vector<int> errors(paths.size(), 0);
  std::atomic<std::size_t> next{0};
  const auto flushSome = [&] {
    for (std::size_t i = next++; i < paths.size(); i = next++) {
      TFileDescriptor file(::open(paths[i]->c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
      if (!file.IsOpen() || ::fsync(file.Get()) != 0) errors[i] = errno;
      else errors[i] = file.Close();
    }
  };
  constexpr std::size_t kFilesPerThread = 16;
  constexpr std::size_t kMostThreads = 32;
  const std::size_t threads =
      std::min({kMostThreads, (paths.size() + kFilesPerThread - 1) / kFilesPerThread,
                static_cast<std::size_t>(std::max(1u, std::thread::hardware_concurrency())) * 2});
  // A thread the system will not make leaves its share to the others.
  RunParts(threads, [&](std::size_t) { flushSome(); });
  return errors;
}

// A target staged before is staged again only while it is as it was then.
void CheckUnchangedSinceStaged(const std::string& fileName, const TTarget& now, bool existed,
                               const struct stat& old) {
  if (now.Exists != existed || (existed && !Unchanged(now.Old, old))) FailChangedMeanwhile(fileName);
}

} // namespace

TStagedWrites::TStagedWrites() : FState(std::make_unique<TState>()) {
  FState->Previous = std::exchange(tStagedWrites, this);
}

TStagedWrites::~TStagedWrites() {
  FState->DiscardAll();
  tStagedWrites = FState->Previous;
}

TStagedWrites* TStagedWrites::OfThisThread() { return tStagedWrites; }

void TStagedWrites::Stage(const std::string& fileName, const std::string& bytes, std::function<void()> discarded) {
  TTarget target = LookAtTarget(fileName);
  const auto found = FState->ByTarget.find(target.Path);
  TState::TEntry* entry = found != FState->ByTarget.end() ? &FState->Entries[found->second] : nullptr;
  if (entry != nullptr) CheckUnchangedSinceStaged(fileName, target, entry->Existed, entry->Old);
  const bool existed = entry != nullptr ? entry->Existed : target.Exists;
  const struct stat& old = entry != nullptr ? entry->Old : target.Old;
  std::unique_ptr<TScratchFile> scratch;
  if (!existed) {
    if (FolderLetsFilesGo(ExtractFilePath(target.Path)))
      scratch = MakeScratchCopy(fileName, target.Path, -1, old, bytes, TFlush::Later);
  } else if (old.st_nlink == 1) {
    scratch = MakeScratchCopy(fileName, target.Path, target.Current.Get(), old, bytes, TFlush::Later);
  }
  if (entry == nullptr) {
    FState->ByTarget.emplace(target.Path, FState->Entries.size());
    entry = &FState->Entries.emplace_back();
    entry->FileName = fileName;
    entry->Target = std::move(target.Path);
    entry->Existed = existed;
    entry->Old = old;
  }
  entry->Scratch = std::move(scratch);
  entry->Bytes = bytes;
  if (discarded) entry->Discarded.push_back(std::move(discarded));
}

const std::string* TStagedWrites::StagedBytesOf(const std::string& fileName) const {
  if (FState->ByTarget.empty()) return nullptr;
  std::string target;
  try {
    target = FollowLinks(fileName);
  } catch (const EFileWriteError&) {
    return nullptr;
  }
  const auto found = FState->ByTarget.find(target);
  return found != FState->ByTarget.end() ? &FState->Entries[found->second].Bytes : nullptr;
}

void TStagedWrites::Commit() {
  std::vector<TState::TEntry>& entries = FState->Entries;
  std::set<std::string> folders;
  std::size_t placed = 0;
  try {
    FlushPendingFolders();
    std::vector<const std::string*> scratchFiles;
    std::vector<std::size_t> owners;
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].Scratch) {
        scratchFiles.push_back(&entries[i].Scratch->Path());
        owners.push_back(i);
      }
    const std::vector<int> errors = FlushFiles(scratchFiles);
    for (std::size_t i = 0; i < errors.size(); ++i)
      if (errors[i] != 0) Fail(entries[owners[i]].FileName, errors[i]);
    // Once the first file is in place the others follow, a signal or not: they agree.
    if (!entries.empty() && TSignalHold::SignalCame()) Fail(entries.front().FileName, EINTR);
    // A file made here is on disk before a file staged after it, which may name it, is put
    // in place.
    std::set<std::string> madeFolders;
    for (; placed < entries.size(); ++placed) {
      TState::TEntry& entry = entries[placed];
      for (const std::string& folder : madeFolders) FlushFolder(folder);
      madeFolders.clear();
      const std::string folder = FolderOfTarget(entry.Target);
      if (!entry.Scratch || !PlaceScratchFile(entry.FileName, *entry.Scratch, entry.Target, entry.Existed, entry.Old)) {
        entry.Scratch.reset();
        if (!entry.Existed) {
          WriteNewFileInPlace(entry.FileName, entry.Target, entry.Bytes);
        } else {
          const TFileDescriptor current(::open(entry.Target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
          struct stat now {};
          if (!current.IsOpen() || ::fstat(current.Get(), &now) != 0 || !Unchanged(now, entry.Old))
            FailChangedMeanwhile(entry.FileName);
          WriteInPlace(entry.FileName, entry.Target, current.Get(), entry.Old, entry.Bytes);
        }
      }
      folders.insert(folder);
      if (!entry.Existed) madeFolders.insert(folder);
    }
  } catch (...) {
    for (const std::string& folder : folders) FlushFolder(folder);
    entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(placed));
    FState->DiscardAll();
    throw;
  }
  // The renames are durable once their folders are, before anything that relies on them.
  for (const std::string& folder : folders) FlushFolder(folder);
  entries.clear();
  FState->ByTarget.clear();
}

} // namespace rtl
