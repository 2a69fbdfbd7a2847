#pragma once

#include "rtl/Exceptions.h"
#include "rtl/FileDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace rtl {

// A file, or standard input, that could not be read; the message names it and says why.
class EFileReadError : public Exception {
public:
  using Exception::Exception;
  ~EFileReadError() override;
};

// The largest file that is read as text; anything bigger is refused with a clear message.
inline constexpr std::int64_t kMaxTextFileSize = std::int64_t{256} * 1024 * 1024;

// Which file a path named when it was read, and in what state: a later stamp that differs
// means the file was replaced or changed on disk since.
struct TFileStamp {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0; // modification time, nanoseconds since the epoch
  std::int64_t changedNs = 0;  // status change time, nanoseconds since the epoch

  friend bool operator==(const TFileStamp&, const TFileStamp&) = default;
};

// The stamp of the file the path names now, links followed; exists is false when there is
// none.
TFileStamp FileStampOf(const std::string& path);

// What kind of file a stat mode names, for messages: "a directory", "a FIFO", "a socket",
// "a character device", ...; "a regular file" for one.
std::string FileKindName(std::uint32_t mode);

// Why opening the path failed, for a message: the kind of what it names when that is no
// regular file ("it is not a regular file (a socket)"), which the error alone (ENXIO for a
// socket) would not tell, or a link that leads nowhere; else the error's text.
std::string OpenFailureCause(const std::string& path, int error);

// The bytes of a regular file, unchanged. A FIFO, a device, a socket or a directory is
// refused at once (the open never waits for a writer), and so is a file larger than
// kMaxTextFileSize. Throws EFileReadError naming the file when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// The same, with the stamp of the file as it was read.
std::string ReadFileBytes(const std::string& path, TFileStamp& stamp);
// The same, in a string whose capacity is at least capacityFor(the file's size), so that a
// caller that makes the text longer in place copies nothing: unused room is never touched.
std::string ReadFileBytes(const std::string& path, TFileStamp& stamp, std::size_t (*capacityFor)(std::size_t size));

// A file read a piece at a time into the caller's buffer, for a reader that needs no copy of
// it all: the same files are refused, with the same messages, as by ReadFileBytes.
class TFilePieces {
public:
  // Throws EFileReadError naming the file when it cannot be opened or is refused.
  explicit TFilePieces(const std::string& path);
  ~TFilePieces();
  TFilePieces(const TFilePieces&) = delete;
  TFilePieces& operator=(const TFilePieces&) = delete;

  // The file as it was opened.
  const TFileStamp& Stamp() const { return FStamp; }
  // Up to room of the next bytes; 0 at the end. Throws EFileReadError naming the file.
  std::size_t Read(char* buffer, std::size_t room);

private:
  std::string FPath;
  TFileDescriptor FFile;
  TFileStamp FStamp;
  std::int64_t FRead = 0;
};

// Standard input's bytes, read to its end and held to kMaxTextFileSize; throws EFileReadError
// naming standard input when it cannot be read.
std::string ReadStandardInput();

} // namespace rtl
