#pragma once

#include "fpc/ConfigSearch.h"

#include <optional>
#include <string>
#include <vector>

namespace fpc {

// A search path that the installed compiler gives, and where it came from.
struct PathDefault {
  std::string Value;  // folders separated by ';', in the order of the search
  std::string Origin; // "the unit path of /etc/fpc.cfg, fpc 3.2.2 for x86_64-linux"
  // Why the value is empty or short although a compiler is installed: a configuration
  // file or a compiler that cannot be read; "" when nothing stood in the way.
  std::string Problem;
  // The folders left out of the value, with why (a macro without a value here).
  std::vector<std::string> LeftOut;
};

struct CompilerDefaults {
  PathDefault UnitPath;        // the -Fu folders of the compiler's fpc.cfg
  PathDefault BrowsingFolders; // the folders of its sources that hold those units
};

// Where the defaults are looked for; each part has the system's value unless given.
struct CompilerSetup {
  std::string Program = CompilerProgram();
  std::optional<ConfigPlaces> Places; // else SystemConfigPlaces
  std::string SourcesRoot = "/usr/share/fpcsrc";
};

// Asks the compiler, reads its configuration file and lists its sources. Never fails:
// without a compiler both values are empty, and what stood in the way is kept in Problem.
// Folders of the unit path that do not exist are left out, as the compiler leaves them.
CompilerDefaults ReadCompilerDefaults(const CompilerSetup& setup = {});

} // namespace fpc
