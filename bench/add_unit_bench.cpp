// Adds one unit to a unit file of about a megabyte, through the headless host and the
// uses-clause editor: the read of the buffer, every locating pass and the undoable write.
// Two shapes of file: most of the megabyte in the interface part, or in the implementation.
// Last, the path of `tolvane add-unit FILE SysUtils` in steps, on a fresh copy of the unit
// that bench/compare makes (LF breaks, the interface uses Classes) each time: the load of
// the buffer, the addition and the careful save with its flush.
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

// Appends whole numbered blocks until the text holds at least the requested bytes, so it can
// overshoot by part of a block. Comments, a conditional directive and string literals are mixed
// in, so the text is more than plain declarations.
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

// Grows in whole blocks as Declarations does and numbers from 0 as well, so the first bodies match
// the procedures declared there.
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

// The unit of bench/compare: half a megabyte of declarations, then of bodies.
std::string CompareUnit() {
  std::string text = "unit Big;\n\ninterface\n\nuses\n  Classes;\n\n";
  int n = 0;
  for (; text.size() < (1u << 19); ++n)
    text += "function F" + std::to_string(n) + "(const A, B: Integer): Integer;\n";
  text += "\nimplementation\n\n";
  for (int i = 0; i < n && text.size() < (1u << 20); ++i)
    text += "function F" + std::to_string(i) + "(const A, B: Integer): Integer;\nbegin\n  Result := A * " +
            std::to_string(i) + " + B;\nend;\n\n";
  return text + "end.\n";
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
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

  const std::string unit = CompareUnit();
  std::vector<double> loads, adds, saves;
  for (int r = 0; r < repeat; ++r) {
    const std::string file = (folder / ("Edit" + std::to_string(r) + ".pas")).string();
    std::ofstream(file, std::ios::binary) << unit;
    host::IdeOptions options;
    options.RightMargin = 80;
    host::Ide ide(vantor::kDialect, options);
    const auto start = std::chrono::steady_clock::now();
    ide.OpenFile(file);
    const auto loaded = std::chrono::steady_clock::now();
    vantor::TAddUnitHelper helper;
    helper.AddUnits({"SysUtils"}, helper.GetCursorPart());
    const auto added = std::chrono::steady_clock::now();
    if (!ide.Buffer(file).Document().Save()) {
      std::fprintf(stderr, "the unit was not saved\n");
      return 1;
    }
    const auto saved = std::chrono::steady_clock::now();
    loads.push_back(Milliseconds(loaded - start));
    adds.push_back(Milliseconds(added - loaded));
    saves.push_back(Milliseconds(saved - added));
    std::filesystem::remove(file);
  }
  std::printf("command bytes=%zu load_median_ms=%.3f add_median_ms=%.3f save_median_ms=%.3f\n", unit.size(),
              Median(loads), Median(adds), Median(saves));
  std::filesystem::remove_all(folder);
}
