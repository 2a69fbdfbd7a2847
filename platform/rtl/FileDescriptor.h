#pragma once

namespace rtl {

// An open file descriptor, closed when the object goes.
class TFileDescriptor {
public:
  TFileDescriptor() = default;
  explicit TFileDescriptor(int fd) : FFd(fd) {}
  ~TFileDescriptor();
  TFileDescriptor(TFileDescriptor&& other) noexcept;
  TFileDescriptor& operator=(TFileDescriptor&& other) noexcept;
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;

  int Get() const { return FFd; }
  bool IsOpen() const { return FFd >= 0; }
  // Closes the descriptor now and gives close's errno, 0 when it succeeded: a file system
  // may report a failed write only here.
  int Close();
  // Gives the descriptor up to the caller, who closes it.
  int Release();

private:
  int FFd = -1;
};

} // namespace rtl
