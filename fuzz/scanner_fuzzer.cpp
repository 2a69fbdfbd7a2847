// Feeds any bytes to the scanner and to every locator function, in both dialects: none may
// crash, read outside the text or loop without end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pascal/uPasParser.h"
#include "pascal/uUsesParser.h"

namespace {

void ScanToEnd(const std::string& text) {
  pascal::TPasParser parser;
  parser.SetText(text);
  std::size_t scans = 0;
  do {
    parser.ScanNext();
    if (++scans > text.size() + 2) __builtin_trap(); // every scan but the last moves on
  } while (parser.Token().Kind() != pascal::tkEndOfText);
}

// The keyword search takes short cuts; it must end where scanning token by token ends.
void CompareKeywordSearch(const std::string& text, pascal::TTokenKind kind) {
  pascal::TPasParser fast, reference;
  fast.SetText(text);
  reference.SetText(text);
  for (int step = 0; step < 4; ++step) {
    fast.AdvanceTo(kind);
    do reference.ScanNext();
    while (reference.Token().Kind() != kind && reference.Token().Kind() != pascal::tkEndOfText);
    if (fast.Token().Kind() != reference.Token().Kind() || fast.Token().Position() != reference.Token().Position() ||
        fast.Token().Length() != reference.Token().Length() || fast.RunPosition() != reference.RunPosition() ||
        fast.CommentState() != reference.CommentState())
      __builtin_trap();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The text as a separate allocation, so that AddressSanitizer sees a read past its NUL.
  const std::string text(reinterpret_cast<const char*>(data), size);
  ScanToEnd(text);
  CompareKeywordSearch(text, pascal::tkUses);
  CompareKeywordSearch(text, pascal::tkImplementation);

  pascal::IsInInterfacePart(text, static_cast<std::int32_t>(size / 2));
  for (const pascal::TDialect dialect : {pascal::kDottedNames, pascal::kPlainNames}) {
    std::int32_t a, b, c, d;
    pascal::LocateUnitUsesClauses(text, a, b, c, d);
    for (std::int32_t start : {b, d}) {
      if (start < 0) continue;
      std::int32_t position = start;
      pascal::LocateUsesListEnd(dialect, position, text, false);
    }
    pascal::LocateProjectUsesClause(text, a, b);
    if (b >= 0) {
      std::int32_t position = b;
      pascal::LocateUsesListEnd(dialect, position, text, true);
    }
    std::int32_t clause = 0;
    const std::int32_t found = pascal::LocateUnitInUses(dialect, text, "A", clause);
    if (found >= 0) pascal::LocateUsesEntryEnd(dialect, text, found, a);
  }
  return 0;
}
