#pragma once

#include "rtl/Exceptions.h"

#include <optional>
#include <string>

namespace fpc {

// A compiler that was found but whose answer about itself cannot be taken: it failed, did
// not answer in time, or said something that is no version and target.
class ECompilerUnusable : public rtl::Exception {
public:
  using rtl::Exception::Exception;
  ~ECompilerUnusable() override;
};

// What the compiler tells of itself.
struct CompilerInfo {
  std::string Executable;  // the full name of the program that answered
  std::string Version;     // 3.2.2
  std::string FullVersion; // 3.2.2+dfsg-20, as a distribution builds it
  std::string Cpu;         // x86_64, lower case as the compiler spells it
  std::string Os;          // linux

  // cpu-os, as fpc names its target folders: x86_64-linux.
  std::string Target() const { return Cpu + '-' + Os; }
};

// The compiler that is asked: $FPC when it is set and not empty (as fpcmake takes it), else
// fpc on PATH.
std::string CompilerProgram();

// Asks the program (a name found on PATH, or a path) for its version and target by running
// `PROGRAM -iVWTPTO`, without a shell, for at most timeoutMs. No such program: nothing, an
// outcome. ECompilerUnusable when it is found but its answer cannot be taken.
std::optional<CompilerInfo> AskCompiler(const std::string& program = "fpc", int timeoutMs = 5000);

// CompilerProgram's answer, asked once per process on first use: nothing where there is no
// compiler or its answer cannot be taken.
const std::optional<CompilerInfo>& InstalledCompiler();

} // namespace fpc
