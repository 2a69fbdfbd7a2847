#include "rtl/LineBreaks.h"

#include <cstring>

namespace rtl {
namespace {

// The index of the next `c` at or after `from`, or `n`.
std::size_t Next(const char* text, std::size_t n, std::size_t from, char c) {
  const void* hit = from < n ? std::memchr(text + from, c, n - from) : nullptr;
  return hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - text) : n;
}

} // namespace

// Copies the text in runs between line breaks; memchr finds the next CR and the next LF,
// each looked for again only once it has been passed, so a large text costs two scans.
std::string AdjustLineBreaks(const std::string& text) {
  const char* p = text.data();
  const std::size_t n = text.size();
  std::string result;
  result.reserve(n + n / 32 + 16);
  std::size_t nextCr = Next(p, n, 0, '\r');
  std::size_t nextLf = Next(p, n, 0, '\n');
  std::size_t from = 0;
  while (from < n) {
    const std::size_t at = nextCr < nextLf ? nextCr : nextLf;
    result.append(p + from, at - from);
    if (at == n) break;
    result.append("\r\n", 2);
    from = at + 1;
    if (p[at] == '\r' && from < n && p[from] == '\n') ++from; // CR LF stays one break
    if (nextCr < from) nextCr = Next(p, n, from, '\r');
    if (nextLf < from) nextLf = Next(p, n, from, '\n');
  }
  return result;
}

} // namespace rtl
