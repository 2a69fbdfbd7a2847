/*
 * Throws one exception for each row and checks the exit status and message that OutcomeOf makes of
 * it. Usage mistakes, refused arguments and unreadable files give 2, a failed write gives 3, and
 * the remaining rows give 1. No process is started: the functions are called directly.
 */
#include "CommandLine.h"
#include "ExitStatus.h"

#include "rtl/Exceptions.h"
#include "rtl/FileText.h"
#include "rtl/FileWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

namespace {

// Each class of failure, as main tells it and ends with it; a class derived from another
// keeps its own row.
TEST(ExitStatus, EachFailureHasItsStatusAndItsMessage) {
  struct Row {
    const char* name;
    std::function<void()> fail;
    const char* command;
    int status;
    std::string message;
  };
  // A usage error gets a pointer to the help of its command, or to the general help if the command
  // is empty; one that already names its fix gets none. The text of bad_alloc depends on the
  // standard library, so it is asked for rather than written out.
  const Row rows[] = {
      {"usage", [] { throw tolvane::UsageError("expected one FILE"); }, "tokens", 2,
       "expected one FILE; see 'tolvane tokens --help'"},
      {"usage, no command yet", [] { throw tolvane::UsageError("unknown command 'x'"); }, "", 2,
       "unknown command 'x'; see 'tolvane --help'"},
      {"usage naming its fix", [] { throw tolvane::SuggestedFixError("unknown option '--raww'; did you mean '--raw'?"); },
       "tokens", 2, "unknown option '--raww'; did you mean '--raw'?"},
      {"a refused argument", [] { throw rtl::EArgumentException("Cannot save as \"U.pas\""); }, "rename-unit", 2,
       "Cannot save as \"U.pas\""},
      {"a file that cannot be read", [] { throw rtl::EFileReadError("Cannot read file \"/x\""); }, "tokens", 2,
       "Cannot read file \"/x\""},
      {"settings that cannot be read", [] { throw rtl::ERegistryException("registry.json is not JSON"); }, "config", 1,
       "registry.json is not JSON"},
      {"a write failure", [] { throw rtl::EFileWriteError("Cannot write \"U.pas\""); }, "add-unit", 3,
       "Cannot write \"U.pas\""},
      {"cancelled", [] { throw rtl::EAbort(); }, "rename-unit", 1, ""},
      {"another failure of the runtime", [] { throw rtl::Exception("Cannot lock 3 files"); }, "rename-unit", 1,
       "Cannot lock 3 files"},
      {"an assertion", [] { throw rtl::EAssertionFailed("uMain", 7); }, "add-unit", 1,
       "Assertion failure (uMain, line 7)"},
      {"a standard exception", [] { throw std::bad_alloc(); }, "uses", 1, std::bad_alloc().what()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      row.fail();
      // Reached only if the row's function returns; without it such a row would pass unchecked.
      ADD_FAILURE() << "nothing thrown";
    } catch (const std::exception& failure) {
      // Caught by reference, the failure keeps its real class, on which the outcome depends.
      const tolvane::TFailureOutcome outcome = tolvane::OutcomeOf(failure, row.command);
      EXPECT_EQ(outcome.status, row.status);
      EXPECT_EQ(outcome.message, row.message);
      EXPECT_EQ(tolvane::ExitStatusOf(failure), row.status);
    }
  }
}

} // namespace
