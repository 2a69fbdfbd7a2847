#pragma once

// The add-in is compiled once per IDE it serves; VANTOR_BUILD (90 or 60) is set by the
// build system. Each build's code lives in its own inline namespace, so vantor::X names
// the current build's X while a program can still reach vantor::v90::X and vantor::v60::X.
#if !defined(VANTOR_BUILD)
#error "VANTOR_BUILD must be defined as 90 or 60"
#elif VANTOR_BUILD == 90
#define VANTOR_BUILD_NS v90
#elif VANTOR_BUILD == 60
#define VANTOR_BUILD_NS v60
#else
#error "VANTOR_BUILD must be 90 or 60"
#endif

namespace vantor::inline VANTOR_BUILD_NS {
inline constexpr int kVantorBuild = VANTOR_BUILD;
}
