// Adds one unit to a unit file of about a megabyte, through the headless host and the
// uses-clause editor: the read of the buffer, every locating pass and the undoable write.
// Two shapes of file: most of the megabyte in the interface part, or in the implementation.
// Usage: add_unit_bench [--repeat N]
#include "host/EditBuffer.h"
#include "host/Ide.h"
#include "host/TextDocument.h"
#include "usesedit/uAddUnitHelper.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Declarations(std::size_t bytes) {
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    text += "type\r\n  TRecord" + n + " = record\r\n    Count: Integer; // how many\r\n    Name: string;\r\n  end;\r\n";
    text += "procedure Process" + n + "(const AValue: Integer; var AResult: string); {$IFDEF X}overload;{$ENDIF}\r\n";
    text += "const\r\n  Caption" + n + " = 'Record ' + '" + n + "'; (* shown *)\r\n\r\n";
  }
  return text;
}

std::string Bodies(std::size_t bytes) {
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    text += "procedure Process" + n + "(const AValue: Integer; var AResult: string);\r\nvar\r\n  I: Integer;\r\n";
    text += "begin\r\n  { count up }\r\n  for I := 0 to AValue do\r\n    AResult := AResult + IntToStr(I) + ', ';\r\n";
    text += "  if AResult = '' then AResult := 'none'; // nothing\r\nend;\r\n\r\n";
  }
  return text;
}

struct Shape {
  const char* name;
  std::string text;
};

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char** argv) {
  int repeat = 50;
  if (argc > 2 && std::strcmp(argv[1], "--repeat") == 0) repeat = std::max(1, std::atoi(argv[2]));
  constexpr std::size_t kMegabyte = 1 << 20;
  const Shape shapes[] = {
      {"interface-heavy", "unit Big;\r\n\r\ninterface\r\n\r\nuses SysUtils, Classes;\r\n\r\n" + Declarations(kMegabyte) +
                              "implementation\r\n\r\nuses Forms;\r\n\r\nend.\r\n"},
      {"implementation-heavy", "unit Big;\r\n\r\ninterface\r\n\r\nuses SysUtils, Classes;\r\n\r\n" + Declarations(4096) +
                                   "implementation\r\n\r\nuses Forms;\r\n\r\n" + Bodies(kMegabyte) + "end.\r\n"},
  };
  const auto folder = std::filesystem::temp_directory_path() / ("add-unit-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);

  for (const Shape& shape : shapes) {
    const std::string file = (folder / (std::string(shape.name) + ".pas")).string();
    std::ofstream(file, std::ios::binary) << shape.text;
    for (vantor::TUsesPart part : {vantor::upInterface, vantor::upImplementation}) {
      // The editor's default margin, not the one a user stored, so that runs compare.
      host::IdeOptions options;
      options.RightMargin = 80;
      host::Ide ide(vantor::kDialect, options);
      ide.OpenFile(file);
      host::TextDocument& document = ide.Buffer(file).Document();
      std::vector<double> times;
      for (int r = 0; r < repeat; ++r) {
        const auto start = std::chrono::steady_clock::now();
        {
          vantor::TAddUnitHelper helper;
          helper.AddUnit("Math", part);
        }
        times.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
        if (document.UndoCount() != 1) {
          std::fprintf(stderr, "the unit was not added\n");
          return 1;
        }
        document.Undo();
      }
      std::sort(times.begin(), times.end());
      std::printf("shape=%s part=%s bytes=%zu best_ms=%.3f median_ms=%.3f\n", shape.name,
                  part == vantor::upInterface ? "interface" : "implementation", shape.text.size(), times.front(),
                  times[times.size() / 2]);
    }
  }
  std::filesystem::remove_all(folder);
}
