// The main of the test programs. The whole run has a configuration home of its own, so
// that nothing a test makes (an IDE host reads the user's environment options) and no
// program it starts (they inherit XDG_CONFIG_HOME) reads or writes the user's registry;
// a test that needs a hive in a known state makes its own TempConfigHome.
#include "TempConfigHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const TempConfigHome home;
  // Nor does the run see the machine's Free Pascal, whose paths would be the environment's
  // defaults: a test of those names the compiler it asks.
  setenv("FPC", "tolvane-tests-ask-no-fpc", 1);
  return RUN_ALL_TESTS();
}
