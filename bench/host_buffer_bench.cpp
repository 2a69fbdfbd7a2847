// Adds a unit to the uses clause of a 1 MB unit as a command does: reads the whole buffer
// through 4 KB blocks, then one undoable writer inserts before the semicolon. The figure is
// the best pass; each pass is undone so that every pass edits the same text.
// Usage: host_buffer_bench [--repeat N]  (20 passes unless given)
#include "SourceFiles.h"

#include "host/TextDocument.h"
#include "host/UndoableWriter.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  const int given = argc;
  int repeat = bench::TakeRepeat(argc, argv);
  if (argc == given) repeat = 20; // no --repeat: enough passes for a steady best
  std::string file = "unit Big;\ninterface\nuses Classes;\nimplementation\n";
  while (file.size() < 1'000'000) file += "procedure P; begin WriteLn('line of the body'); end;\n";
  host::TextDocument document;
  document.LoadFromBytes(file);
  const auto semicolon = static_cast<std::int32_t>(document.Text().find("Classes;") + 7);

  const double seconds = bench::BestSeconds(repeat, [&] {
    std::string text;
    char block[4096];
    std::int32_t n;
    do {
      n = document.GetText(static_cast<std::int32_t>(text.size()), block, sizeof block);
      text.append(block, static_cast<std::size_t>(n));
    } while (n == 4096);
    {
      auto writer = document.CreateUndoableWriter();
      writer->CopyTo(semicolon);
      writer->GetCurrentPos();
      writer->Insert(", SysUtils");
    }
    document.Undo();
  });
  std::printf("1 MB buffer: read and one writer in %.3f ms (best of %d)\n", seconds * 1e3, repeat);
  return document.FileBytes() == file ? 0 : 1;
}
