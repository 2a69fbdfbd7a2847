#pragma once

#include "rtl/Exceptions.h"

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

} // namespace rtl
