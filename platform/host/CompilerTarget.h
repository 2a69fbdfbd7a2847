#pragma once

#include <optional>
#include <string>

namespace host {

// What the installed Free Pascal compiler builds for, as project files' macros name it.
struct CompilerTarget {
  std::string Version; // 3.2.2
  std::string Cpu;     // x86_64
  std::string Os;      // linux
};

// The target of the `fpc` on the PATH, asked once per process; nothing when there is no
// such compiler or it does not answer.
const std::optional<CompilerTarget> &InstalledCompilerTarget();

} // namespace host
