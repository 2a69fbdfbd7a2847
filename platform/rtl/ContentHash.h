#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rtl {

// A 64-bit hash of a file's bytes, to tell whether they changed: not cryptographic, but
// a change of the bytes leaves it as it was with a chance of about 2^-64. It is fed in pieces
// of any size, and the pieces' boundaries do not change the result. Four lanes of
// multiply-rotate rounds over 32-byte stripes keep it at memory speed.
class TContentHash {
public:
  TContentHash();
  void Add(std::string_view bytes);
  std::uint64_t Value() const;

  static std::uint64_t Of(std::string_view bytes);

private:
  static constexpr std::size_t kStripe = 32;
  std::uint64_t FLanes[4];
  std::uint64_t FLength = 0;
  unsigned char FPending[kStripe];
  std::size_t FPendingSize = 0;
};

} // namespace rtl
