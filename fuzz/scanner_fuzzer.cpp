// Feeds any bytes to the scanner and to every locator function: none may crash, read
// outside the text or loop without end. The builds differ only in one kind of the list
// walk, so one build covers both.
#include <cstddef>
#include <cstdint>
#include <string>

#include "scanner/uPasParser.h"
#include "scanner/uUsesParser.h"

namespace {

void ScanToEnd(const std::string& text) {
  vantor::TPasParser parser;
  parser.SetText(text);
  std::size_t scans = 0;
  do {
    parser.ScanNext();
    if (++scans > text.size() + 2) __builtin_trap(); // every scan but the last moves on
  } while (parser.Token().Kind() != vantor::tkEndOfText);
}

// The keyword search takes short cuts; it must end where scanning token by token ends.
void CompareKeywordSearch(const std::string& text, vantor::TTokenKind kind) {
  vantor::TPasParser fast, reference;
  fast.SetText(text);
  reference.SetText(text);
  for (int step = 0; step < 4; ++step) {
    fast.AdvanceTo(kind);
    do reference.ScanNext();
    while (reference.Token().Kind() != kind && reference.Token().Kind() != vantor::tkEndOfText);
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
  CompareKeywordSearch(text, vantor::tkUses);
  CompareKeywordSearch(text, vantor::tkImplementation);

  std::int32_t a, b, c, d;
  vantor::LocateUnitUsesClauses(text, a, b, c, d);
  for (std::int32_t start : {b, d}) {
    if (start < 0) continue;
    std::int32_t position = start;
    vantor::LocateUsesListEnd(position, text, false);
  }
  vantor::LocateProjectUsesClause(text, a, b);
  if (b >= 0) {
    std::int32_t position = b;
    vantor::LocateUsesListEnd(position, text, true);
  }
  vantor::IsInInterfacePart(text, static_cast<std::int32_t>(size / 2));
  std::int32_t clause = 0;
  const std::int32_t found = vantor::LocateUnitInUses(text, "A", clause);
  if (found >= 0) vantor::LocateUsesEntryEnd(text, found, a);
  return 0;
}
