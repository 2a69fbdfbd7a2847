#pragma once

// What differs between the builds of the add-in, in one place; the code reads it with
// if constexpr, never with a test of the build's number. Plain C++, with no build constant
// of its own, so that a program that carries every build can read it too.

#include "VantorBuildList.h"

namespace vantor {

struct TBuildTraits {
  int build;                 // the number that --build and the library names use
  bool dottedUnitNames;      // Alpha.Beta is one unit name, and a dot continues a uses list
  const char* mutexName;     // the named mutex made when the wizard is registered
  bool toolServicesFallback; // the current editor falls back to the older tool services
  const char* rootMacro;     // the macro of the IDE's root folder in its search paths
  bool projectSearchDescends; // Find Project descends into sub-directories itself, rather
                              // than offering to add them with a directory
  const char* libraryKey;     // the IDE's own registry key of library paths, or null
  bool fullPathInEditBox;     // the search dialogs show the path in a focusable read-only
                              // box (else a label)
  bool selectsInnerMatch;     // with no name that begins with the typed text, the search
                              // dialogs select the first listed name
};

// The builds there are, each with its traits.
inline constexpr TBuildTraits kBuilds[] = {
    {90, true, "Vantor70", false, "$(BDS)", true, "\\Software\\Borland\\BDS\\3.0\\Library", true, true},
    {60, false, "Vantor60", true, "$(DELPHI)", false, nullptr, false, false},
};

inline constexpr int kBuildCount = static_cast<int>(sizeof kBuilds / sizeof kBuilds[0]);

// The place of the build's traits in kBuilds, -1 for a number that is no build. (An index,
// not a pointer: a sanitizer's checks keep pointer tests out of constant expressions.)
constexpr int IndexOfBuild(int build) {
  for (int i = 0; i < kBuildCount; ++i)
    if (kBuilds[i].build == build) return i;
  return -1;
}

// Every build of the list has its traits, and no others.
constexpr bool TraitsMatchTheList() {
  int listed = 0;
  bool found = true;
#define VANTOR_CHECK_BUILD(number) ++listed, found = found && IndexOfBuild(number) >= 0;
  VANTOR_FOR_EACH_BUILD(VANTOR_CHECK_BUILD)
#undef VANTOR_CHECK_BUILD
  return found && listed == kBuildCount;
}
static_assert(TraitsMatchTheList(),
              "kBuilds (src/VantorBuildTraits.h) must describe exactly the builds of VANTOR_BUILDS "
              "(cmake/VantorBuilds.cmake)");

} // namespace vantor
