// Scans Pascal sources held in memory, as edit buffers hold them, to the end of each text.
// Usage: scanner_bench [--repeat N] FILE_OR_DIR...
#include "SourceFiles.h"

#include "pascal/uPasParser.h"
#include "rtl/LineBreaks.h"

#include <iostream>

int main(int argc, char** argv) {
  const int repeat = bench::TakeRepeat(argc, argv);
  if (argc < 2) {
    std::cerr << "usage: scanner_bench [--repeat N] FILE_OR_DIR...\n";
    return 2;
  }
  std::vector<std::string> texts = bench::LoadSources(argc, argv);
  std::size_t bytes = 0;
  for (std::string& text : texts) {
    text = rtl::AdjustLineBreaks(text);
    bytes += text.size();
  }

  std::size_t tokens = 0;
  const double seconds = bench::BestSeconds(repeat, [&] {
    tokens = 0;
    for (const std::string& text : texts) {
      pascal::TPasParser parser;
      parser.SetText(text);
      do {
        parser.ScanNext();
        ++tokens;
      } while (parser.Token().Kind() != pascal::tkEndOfText);
    }
  });
  bench::PrintFigures(bytes, tokens, seconds);
}
