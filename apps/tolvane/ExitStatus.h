#pragma once

#include <exception>
#include <string>

namespace tolvane {

// The program's exit statuses.
inline constexpr int kExitDone = 0;
// Done, with a problem reported; also a failure that none of the statuses below names.
inline constexpr int kExitProblem = 1;
// A usage error, a request refused before anything was done, or a file that cannot be read.
inline constexpr int kExitUsage = 2;
// A file that cannot be written; it is left as it was.
inline constexpr int kExitWriteFailed = 3;

// What a failure that ends a command tells, and the status the program ends with.
struct TFailureOutcome {
  int status;
  std::string message; // told on standard error as "tolvane: MESSAGE"; nothing when empty
};

// The outcome of a failure by the one table of failures (ExitStatus.cpp). command is the
// command that failed, whose help a usage error points to; "" before one is known, when the
// program's help is pointed to.
TFailureOutcome OutcomeOf(const std::exception& failure, const std::string& command);

// The status alone, for a command that tells the failure in its own words.
int ExitStatusOf(const std::exception& failure);

} // namespace tolvane
