#include "rtl/FileDescriptor.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace rtl {

TFileDescriptor::~TFileDescriptor() { (void)Close(); }

TFileDescriptor::TFileDescriptor(TFileDescriptor&& other) noexcept : FFd(std::exchange(other.FFd, -1)) {}

TFileDescriptor& TFileDescriptor::operator=(TFileDescriptor&& other) noexcept {
  if (this != &other) {
    (void)Close();
    FFd = std::exchange(other.FFd, -1);
  }
  return *this;
}

int TFileDescriptor::Close() {
  if (FFd < 0) return 0;
  // The descriptor is gone even when close fails, so it is never closed twice.
  const int result = ::close(std::exchange(FFd, -1));
  return result == 0 ? 0 : errno;
}

int TFileDescriptor::Release() { return std::exchange(FFd, -1); }

} // namespace rtl
