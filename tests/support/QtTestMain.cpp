// The main of test programs that show windows: they run on the offscreen platform, so they
// need no display, and the application object lives as long as the tests. As in
// TestMain.cpp, the run has a configuration home of its own.
#include "TempConfigHome.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const TempConfigHome home;
  // Nor does the run see the machine's Free Pascal, whose paths would be the environment's
  // defaults: a test of those names the compiler it asks.
  setenv("FPC", "tolvane-tests-ask-no-fpc", 1);
  return RUN_ALL_TESTS();
}
