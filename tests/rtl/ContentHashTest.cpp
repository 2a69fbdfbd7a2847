#include "rtl/ContentHash.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using rtl::TContentHash;

std::string RandomBytes(std::size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& c : bytes)
    c = static_cast<char>(random());
  return bytes;
}

// The four-lane hash is the published 64-bit one with seed 0, whose values for these
// inputs are known.
TEST(ContentHash, GivesTheKnownValuesOfTheFourLaneHash) {
  EXPECT_EQ(TContentHash::Of(""), 0xEF46DB3751D8E999ull);
  EXPECT_EQ(TContentHash::Of("a"), 0xD24EC4F1A98C6E5Bull);
  EXPECT_EQ(TContentHash::Of("abc"), 0x44BC2CF5AD770999ull);
}

// Pieces of every size up to past two stripes, cut anywhere, hash as the bytes in one piece.
TEST(ContentHash, PiecesHashAsTheWholeWhereverTheyAreCut) {
  const std::string bytes = RandomBytes(1000);
  const std::uint64_t whole = TContentHash::Of(bytes);
  for (std::size_t piece = 1; piece <= 70; ++piece) {
    TContentHash hash;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
      hash.Add(std::string_view(bytes).substr(at, piece));
    EXPECT_EQ(hash.Value(), whole) << "pieces of " << piece;
  }
  for (std::size_t cut = 0; cut <= 100; ++cut) {
    TContentHash hash;
    hash.Add(std::string_view(bytes).substr(0, cut));
    hash.Add("");
    hash.Add(std::string_view(bytes).substr(cut));
    EXPECT_EQ(hash.Value(), whole) << "cut at " << cut;
  }
}

// One bit changed anywhere, a lane's bytes swapped with the next lane's, a byte more or
// fewer: each gives another hash.
TEST(ContentHash, EveryChangeOfTheBytesChangesIt) {
  const std::string bytes = RandomBytes(300);
  const std::uint64_t original = TContentHash::Of(bytes);
  for (std::size_t at = 0; at < bytes.size(); ++at)
    for (int bit = 0; bit < 8; ++bit) {
      std::string changed = bytes;
      changed[at] = static_cast<char>(changed[at] ^ (1 << bit));
      ASSERT_NE(TContentHash::Of(changed), original) << "byte " << at << " bit " << bit;
    }
  std::string swapped = bytes;
  std::swap_ranges(swapped.begin(), swapped.begin() + 8, swapped.begin() + 8);
  EXPECT_NE(TContentHash::Of(swapped), original);
  EXPECT_NE(TContentHash::Of(bytes + '\0'), original);
  EXPECT_NE(TContentHash::Of(std::string_view(bytes).substr(0, 299)), original);
  EXPECT_NE(TContentHash::Of(std::string(40, '\0')), TContentHash::Of(std::string(41, '\0')));
}

} // namespace
