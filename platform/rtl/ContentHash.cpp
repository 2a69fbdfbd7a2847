/*
 * Hashes a byte sequence in 32-byte stripes, each mixed into four 64-bit lanes, and carries a
 * partial stripe over from one call to the next. Add updates the lanes, the total length and the
 * pending bytes; Value folds these into the result without changing them, so adding may go on
 * afterwards. Stored hashes stay comparable only while the constants, rotations and order of steps
 * remain as they are.
 */
#include "rtl/ContentHash.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace rtl {
namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ull;

// bits must lie between 1 and 63, since a shift by 64 is undefined.
constexpr std::uint64_t RotateLeft(std::uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

// Little-endian whatever the machine, so that a hash means the same bytes everywhere.
inline std::uint64_t Word64(const unsigned char* p) {
  std::uint64_t w = 0;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big)
    w = __builtin_bswap64(w);
  return w;
}

inline std::uint32_t Word32(const unsigned char* p) {
  std::uint32_t w = 0;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big)
    w = __builtin_bswap32(w);
  return w;
}

inline std::uint64_t Round(std::uint64_t lane, std::uint64_t word) {
  return RotateLeft(lane + word * kPrime2, 31) * kPrime1;
}

std::uint64_t MergeLane(std::uint64_t hash, std::uint64_t lane) { return (hash ^ Round(0, lane)) * kPrime1 + kPrime4; }

inline void Stripe(std::uint64_t (&lanes)[4], const unsigned char* p) {
  lanes[0] = Round(lanes[0], Word64(p));
  lanes[1] = Round(lanes[1], Word64(p + 8));
  lanes[2] = Round(lanes[2], Word64(p + 16));
  lanes[3] = Round(lanes[3], Word64(p + 24));
}

} // namespace

TContentHash::TContentHash() : FLanes{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1}, FPending{} {}

void TContentHash::Add(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  FLength += n;
  // Older bytes must go first: with 20 pending and 50 added, 12 complete a stripe, 32 form another
  // and 6 stay pending.
  if (FPendingSize > 0) {
    const std::size_t take = std::min(n, kStripe - FPendingSize);
    std::memcpy(FPending + FPendingSize, p, take);
    FPendingSize += take;
    p += take;
    n -= take;
    if (FPendingSize < kStripe)
      return;
    Stripe(FLanes, FPending);
    FPendingSize = 0;
  }
  if (n >= kStripe) {
    // Byte pointers may alias the members; a local copy spares a store to them for each stripe.
    std::uint64_t lanes[4] = {FLanes[0], FLanes[1], FLanes[2], FLanes[3]};
    for (; n >= kStripe; p += kStripe, n -= kStripe)
      Stripe(lanes, p);
    std::memcpy(FLanes, lanes, sizeof lanes);
  }
  // Fewer than 32 bytes are left here, so they fit, and a full stripe never stays pending.
  std::memcpy(FPending, p, n);
  FPendingSize = n;
}

std::uint64_t TContentHash::Value() const {
  std::uint64_t hash = 0;
  if (FLength >= kStripe) {
    hash = RotateLeft(FLanes[0], 1) + RotateLeft(FLanes[1], 7) + RotateLeft(FLanes[2], 12) + RotateLeft(FLanes[3], 18);
    for (const std::uint64_t lane : FLanes)
      hash = MergeLane(hash, lane);
  } else {
    // No stripe has been mixed yet, so this lane still has its starting value of 0.
    hash = FLanes[2] + kPrime5;
  }
  hash += FLength;
  const unsigned char* p = FPending;
  std::size_t n = FPendingSize;
  // The tail goes by falling width: 15 bytes are read as 8, 4 and three single ones.
  for (; n >= 8; p += 8, n -= 8)
    hash = RotateLeft(hash ^ Round(0, Word64(p)), 27) * kPrime1 + kPrime4;
  if (n >= 4) {
    hash = RotateLeft(hash ^ (Word32(p) * kPrime1), 23) * kPrime2 + kPrime3;
    p += 4;
    n -= 4;
  }
  for (; n > 0; ++p, --n)
    hash = RotateLeft(hash ^ (*p * kPrime5), 11) * kPrime1;
  // Multiplication carries differences only upwards; the shifts bring high bits back down.
  hash ^= hash >> 33;
  hash *= kPrime2;
  hash ^= hash >> 29;
  hash *= kPrime3;
  hash ^= hash >> 32;
  return hash;
}

std::uint64_t TContentHash::Of(std::string_view bytes) {
  TContentHash hash;
  hash.Add(bytes);
  return hash.Value();
}

} // namespace rtl
