// The floor that the scanner is measured against: each byte of the same texts classified
// through a 256-entry table, one look-up per byte, and the classes added up.
// Usage: classify_bench [--repeat N] FILE_OR_DIR...
#include "SourceFiles.h"

#include "rtl/LineBreaks.h"

#include <array>
#include <iostream>

namespace {

constexpr std::array<unsigned char, 256> MakeClasses() {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    t[c] = letter ? 1 : (c >= '0' && c <= '9') ? 2 : c <= 32 ? 3 : 0;
  }
  return t;
}

constexpr auto kClasses = MakeClasses();

} // namespace

int main(int argc, char** argv) {
  const int repeat = bench::TakeRepeat(argc, argv);
  if (argc < 2) {
    std::cerr << "usage: classify_bench [--repeat N] FILE_OR_DIR...\n";
    return 2;
  }
  std::vector<std::string> texts = bench::LoadSources(argc, argv);
  std::size_t bytes = 0;
  for (std::string& text : texts) {
    text = rtl::AdjustLineBreaks(text);
    bytes += text.size();
  }

  // "tokens" here is the sum of the classes, so that the work cannot be optimised away.
  std::size_t sum = 0;
  const double seconds = bench::BestSeconds(repeat, [&] {
    sum = 0;
    for (const std::string& text : texts) {
      const auto* p = reinterpret_cast<const unsigned char*>(text.data());
      for (std::size_t i = 0, n = text.size(); i < n; ++i) sum += kClasses[p[i]];
    }
  });
  bench::PrintFigures(bytes, sum, seconds);
}
