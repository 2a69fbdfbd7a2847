#include "SourceInput.h"

#include "rtl/Exceptions.h"
#include "rtl/FileText.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

[[noreturn]] void Fail(const std::string& cause) { throw rtl::Exception("Cannot read standard input: " + cause); }

std::string TooLong() {
  return "it is longer than the " + std::to_string(rtl::kMaxTextFileSize) + " bytes that are read as text";
}

std::string ReadStandardInput() {
  // A file given with "<" is known too long before a byte is read; a pipe only once the
  // limit has been passed.
  struct stat info {};
  if (::fstat(STDIN_FILENO, &info) != 0) Fail(std::strerror(errno));
  if (S_ISREG(info.st_mode) && info.st_size > rtl::kMaxTextFileSize) Fail(TooLong());

  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(std::strerror(errno));
    }
    if (static_cast<std::int64_t>(bytes.size()) + n > rtl::kMaxTextFileSize) Fail(TooLong());
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

} // namespace

std::string ReadSourceBytes(const std::string& operand) {
  return operand == "-" ? ReadStandardInput() : rtl::ReadFileBytes(operand);
}

} // namespace tolvane
