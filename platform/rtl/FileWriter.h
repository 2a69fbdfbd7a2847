#pragma once

#include "rtl/Exceptions.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace rtl {

// A file that could not be written; the file is as it was before the write.
class EFileWriteError : public Exception {
public:
  using Exception::Exception;
  ~EFileWriteError() override;
};

// Replaces the file's contents as a careful editor does, so that a reader sees the old
// bytes or the new ones and never a part, and nothing of the file but its bytes changes.
//
// The bytes go to a short-named temporary file beside the target, are flushed to disk and
// renamed over it, when that keeps everything: the target has one link, the temporary file
// can take its owner, group, mode, extended attributes and ACLs, and the folder is
// writable. Otherwise the target is rewritten in place after a backup copy beside it,
// removed on success. A folder that lets no file go (append-only) gets no scratch file:
// the backup goes to the temporary folder, and a new file is written where it is to be. A link is followed and its target written. A file that the user may
// not write (no write permission, or no write bit at all) is refused, as an editor refuses
// it. SIGINT, SIGTERM and SIGHUP during a write are held back until the temporary file or
// backup is gone, then take effect. A file that another program changes, replaces or
// creates while the bytes are written keeps what that program wrote, and the write fails.
//
// Throws EFileWriteError naming the file when it cannot write (a full file system, a
// read-only file, a folder that is gone); the file then keeps its old bytes.
void WriteFileAtomically(const std::string& fileName, const std::string& bytes);

// Bytes made as they are written, for a writer whose text would otherwise be copied whole
// first: Fill gives the next of them into the buffer (up to room; 0 at the end only), and
// Rewind starts again at the first. Every pass gives the same bytes.
class TByteSource {
public:
  virtual ~TByteSource();
  virtual void Rewind() = 0;
  virtual std::size_t Fill(char* buffer, std::size_t room) = 0;
};

// The same, with the bytes that the source gives, a piece at a time.
void WriteFileAtomically(const std::string& fileName, TByteSource& bytes);

// While one lives, the writes of every thread leave their folders to be flushed when the
// last one goes, each folder once: a command that writes thousands of files in a few
// folders pays for a few folder flushes, not one a file. Each file's bytes are flushed
// before it is renamed into place all the same, so a file is whole, old or new, whenever
// the system stops; what waits is only that the rename outlives a crash.
class TFolderSyncBatch {
public:
  TFolderSyncBatch();
  ~TFolderSyncBatch();
  TFolderSyncBatch(const TFolderSyncBatch&) = delete;
  TFolderSyncBatch& operator=(const TFolderSyncBatch&) = delete;
};

// Writes that become durable together, for a command that writes many files at once and
// would otherwise wait for each file's flush in turn. Stage makes every check of
// WriteFileAtomically and writes the bytes to a scratch file beside the target, leaving the
// target as it is; Commit flushes all the scratch files at once (on several threads), then
// puts them in place in the order they were staged, and flushes each of their folders once
// before it returns. A file that cannot be renamed over (more than one link, an owner or
// attributes a new file cannot take, an append-only folder) is written in place at its turn,
// as WriteFileAtomically writes it. Whatever the order, every promise of
// WriteFileAtomically holds for each file: a target that another program changed, replaced
// or created since it was staged keeps what that program wrote, and its write fails;
// SIGINT, SIGTERM and SIGHUP are held back while the batch lives.
//
// The order is the caller's: a file is staged after those it names. Commit first flushes
// the folders that earlier writes left to a TFolderSyncBatch, and each file that it makes
// is on disk before a file staged after it is put in place, so that after a crash no file
// names one that is not there.
//
// A Commit that fails leaves the files it put in place (flushed) and the others as they
// were: their scratch files are removed and each one's `discarded` is called, as the
// destructor does for every write not committed. A file staged again takes the new bytes in
// its first place.
class TStagedWrites {
public:
  TStagedWrites();
  ~TStagedWrites();
  TStagedWrites(const TStagedWrites&) = delete;
  TStagedWrites& operator=(const TStagedWrites&) = delete;

  // Throws EFileWriteError naming the file when the write cannot be made (a full file
  // system, a read-only file); what was staged before stays staged.
  void Stage(const std::string& fileName, const std::string& bytes, std::function<void()> discarded = {});
  // The bytes staged for the file, not yet in place; null for none.
  const std::string* StagedBytesOf(const std::string& fileName) const;
  // Throws EFileWriteError naming the first file that could not be written.
  void Commit();

  // The batch that the writes of this thread's editor saves go to, the one made last and
  // still living on this thread; null for none.
  static TStagedWrites* OfThisThread();

private:
  struct TState;
  std::unique_ptr<TState> FState;
};

} // namespace rtl
