#pragma once

#include "fpc/Compiler.h"

#include <optional>
#include <string>
#include <vector>

namespace fpc {

// Where fpc looks for its configuration file.
struct ConfigPlaces {
  std::string CurrentFolder;
  std::string Home;                         // "" when HOME is not set
  std::optional<std::string> PpcConfigPath; // $PPC_CONFIG_PATH, when set and not empty
  std::string CompilerFolder;               // the folder of the compiler proper (ppcx64, ...)
};

// The places of this process for the compiler: the current folder, $HOME,
// $PPC_CONFIG_PATH, and the folder of the compiler proper that the fpc driver runs for its
// CPU (ppcx64 beside the driver or on PATH, links followed), else the driver's own.
ConfigPlaces SystemConfigPlaces(const CompilerInfo& compiler);

// The files fpc tries on Linux, in its order: ./fpc.cfg, ~/.fpc.cfg,
// $PPC_CONFIG_PATH/fpc.cfg (else the compiler's ../etc/fpc.cfg), /etc/fpc.cfg.
std::vector<std::string> ConfigCandidates(const ConfigPlaces& places);

// The first of the candidates that is a file; nothing when none is.
std::optional<std::string> FindConfigFile(const ConfigPlaces& places);

} // namespace fpc
