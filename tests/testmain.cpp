// Shared main of every test binary: time runs fast (ZEMRA_TIME_SCALE, default 20) so that the link's
// many waits cost milliseconds; tests measure durations on the same scaled clock.
#include <gtest/gtest.h>

#include <cstdlib>

#include "compat/Clock.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const char* scale = std::getenv("ZEMRA_TIME_SCALE");
  compat::SetTimeScale(scale ? std::atof(scale) : 20.0);
  return RUN_ALL_TESTS();
}
