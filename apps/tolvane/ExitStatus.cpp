#include "ExitStatus.h"

#include "CommandLine.h"

#include "rtl/Exceptions.h"
#include "rtl/FileText.h"
#include "rtl/FileWriter.h"

namespace tolvane {
namespace {

template <class Failure>
bool Is(const std::exception& failure) {
  return dynamic_cast<const Failure*>(&failure) != nullptr;
}

bool Any(const std::exception&) { return true; }

enum class TTold {
  Message,
  MessageAndHelp, // the message, then where the help is: "; see 'tolvane COMMAND --help'"
  Nothing,        // the command told what it did and what it kept
};

struct TStatusRow {
  bool (*matches)(const std::exception&);
  int status;
  TTold told;
};

// The first row whose class the failure is of gives its status: a class stands above the
// classes it is derived from.
constexpr TStatusRow kStatusOfFailure[] = {
    {Is<SuggestedFixError>, kExitUsage, TTold::Message},
    {Is<UsageError>, kExitUsage, TTold::MessageAndHelp},
    // A name that no file may take, a unit that cannot be renamed: nothing was done.
    {Is<rtl::EArgumentException>, kExitUsage, TTold::Message},
    {Is<rtl::EFileReadError>, kExitUsage, TTold::Message},
    // The settings, or the IDE's options in the same store, cannot be read or written.
    {Is<rtl::ERegistryException>, kExitProblem, TTold::Message},
    {Is<rtl::EFileWriteError>, kExitWriteFailed, TTold::Message},
    // Cancelled, or a question that an interruption ended.
    {Is<rtl::EAbort>, kExitProblem, TTold::Nothing},
    {Any, kExitProblem, TTold::Message},
};

const TStatusRow& RowOf(const std::exception& failure) {
  for (const TStatusRow& row : kStatusOfFailure)
    if (row.matches(failure)) return row;
  return kStatusOfFailure[std::size(kStatusOfFailure) - 1]; // Any
}

} // namespace

TFailureOutcome OutcomeOf(const std::exception& failure, const std::string& command) {
  const TStatusRow& row = RowOf(failure);
  switch (row.told) {
  case TTold::Message: return {row.status, failure.what()};
  case TTold::MessageAndHelp:
    return {row.status, std::string(failure.what()) + "; see 'tolvane " + (command.empty() ? "" : command + " ") +
                            "--help'"};
  case TTold::Nothing: break;
  }
  return {row.status, ""};
}

int ExitStatusOf(const std::exception& failure) { return RowOf(failure).status; }

} // namespace tolvane
