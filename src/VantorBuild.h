#pragma once

// The add-in is compiled once per IDE it serves; VANTOR_BUILD (one of VantorBuildList.h's)
// is set by the build system. Each build's code lives in its own inline namespace, so
// vantor::X names the current build's X while a program can still reach vantor::v90::X and
// vantor::v60::X.

#include "VantorBuildTraits.h"
#include "pascal/PascalDialect.h"

#if !defined(VANTOR_BUILD)
#error "VANTOR_BUILD must be defined as one of the builds of VANTOR_FOR_EACH_BUILD"
#endif

#define VANTOR_PASTE2(a, b) a##b
#define VANTOR_PASTE(a, b) VANTOR_PASTE2(a, b)
#define VANTOR_BUILD_NS VANTOR_PASTE(v, VANTOR_BUILD)

namespace vantor::inline VANTOR_BUILD_NS {
inline constexpr int kVantorBuild = VANTOR_BUILD;
static_assert(IndexOfBuild(kVantorBuild) >= 0,
              "VANTOR_BUILD has no traits: add its row to kBuilds in src/VantorBuildTraits.h");
// What this build does differently (the first build's traits stand in for a missing row,
// so that the assertion above is the one error).
inline constexpr TBuildTraits kBuild = kBuilds[IndexOfBuild(kVantorBuild) < 0 ? 0 : IndexOfBuild(kVantorBuild)];
// The Pascal this build reads and writes, which it passes to the scanner and the host.
inline constexpr pascal::TDialect kDialect{kBuild.dottedUnitNames};
} // namespace vantor::inline VANTOR_BUILD_NS
