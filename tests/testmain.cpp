// Shared main of every test binary: time runs fast (ZEMRA_TIME_SCALE, default 20) so that the link's
// many waits cost milliseconds; tests measure durations on the same scaled clock.
#include <gtest/gtest.h>

#include <cstdlib>

#include "compat/Clock.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // A test binary is a test run however it is started: run by hand on a display, without CTest's
  // environment, an editor opened in the test would take the real display and its menus and dialogs
  // would wait for a person instead of the test's script.
  setenv("ZEMRA_TEST", "1", 0);
  const char* scale = std::getenv("ZEMRA_TIME_SCALE");
  compat::SetTimeScale(scale ? std::atof(scale) : 20.0);
  return RUN_ALL_TESTS();
}
