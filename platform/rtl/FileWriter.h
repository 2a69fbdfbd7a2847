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

} // namespace rtl
