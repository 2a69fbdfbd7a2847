#include "ScanAll.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Counts the allocations of this test program while a scan runs.
namespace {
std::atomic<bool> gCounting{false};
std::atomic<int> gAllocations{0};
} // namespace

void* operator new(std::size_t size) {
  if (gCounting) ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The nothrow form too (std::stable_sort's buffer takes it), so that every form of delete
// frees what a form of new of this program allocated.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (gCounting) ++gAllocations;
  return std::malloc(size ? size : 1);
}
// GCC takes the free below for a mismatch where it inlines a delete after a new of this
// program, whose new is malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace pascal {
namespace {

TEST(ScannerAllocation, AScanAllocatesNothing) {
  // Long identifiers, keywords of every length, comments over lines, strings and numbers.
  std::string text;
  for (int i = 0; i < 50; ++i)
    text += "unit VeryLongIdentifierThatNoStringCouldHoldInPlace_" + std::to_string(i) +
            ";\r\ninterface uses A, B.C; { brace\r\n comment } (* star *) // line\r\n"
            "const S = 'it''s'#13#10; X = $FF + 1.5E3; implementation RESOURCESTRING end.\r\n";
  TPasParser parser;
  parser.SetText(text);
  gAllocations = 0;
  gCounting = true;
  int tokens = 0;
  do {
    parser.ScanNext();
    ++tokens;
  } while (parser.Token().Kind() != tkEndOfText);
  parser.ScanAt(0);
  parser.AdvanceTo(tkImplementation);
  parser.ScanNextSignificant();
  gCounting = false;
  EXPECT_GT(tokens, 1000);
  EXPECT_EQ(gAllocations, 0);
}

} // namespace
} // namespace pascal
