#pragma once

#include "fpc/Compiler.h"
#include "rtl/FileText.h"

#include <string>
#include <vector>

namespace fpc {

// A configuration file that cannot be read or makes no sense (an #ELSE without #IFDEF, a
// missing #ENDIF, an #INCLUDE of itself); the message names the file and the line.
class EConfigError : public rtl::EFileReadError {
public:
  using rtl::EFileReadError::EFileReadError;
  ~EConfigError() override;
};

// What a configuration file gives the compiler for its searches.
struct CompilerConfig {
  std::string File;
  // The -Fu and -Fi folders in the order the compiler searches them (a later option
  // first, the folders of one option in their order; each folder once, at its first
  // place), macros and a leading ~/ expanded, a /* ending kept.
  std::vector<std::string> UnitPath;
  std::vector<std::string> IncludePath;
  // For each folder left out: "FILE:LINE: -Fu...: why".
  std::vector<std::string> LeftOut;
};

// Reads fpc.cfg as the compiler does for its target: #IFDEF, #IFNDEF, #ELSE, #ENDIF
// (nested), #DEFINE, #UNDEF, -d and -u over the compiler's predefined symbols; #INCLUDE,
// relative to the including file's folder, then to each #CFGDIR folder; #WRITE and
// #SECTION passed over; # comments. home expands ~/. EConfigError when the file or an
// included one cannot be read or makes no sense.
CompilerConfig ReadConfig(const std::string& file, const CompilerInfo& compiler, const std::string& home);

} // namespace fpc
