// Shared main of every test binary: time runs fast (ZEMRA_TIME_SCALE, default 20) so that the link's
// many waits cost milliseconds; tests measure durations on the same scaled clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "compat/Clock.h"

#if defined(__SANITIZE_ADDRESS__)
namespace {
// The sanitizer's own record of a loaded library's thread-local block guesses the block's bounds from
// 16 bytes before it whenever the block starts 16 bytes past a page; a block from our allocator has its
// chunk header there, and the leak check at exit then scans a made-up range and dies ("Tracer caught
// signal 11"). Which tests met it depended on where the plug-in's blocks fell in the heap. Without the
// record, the leak check still scans those blocks: it counts what the dynamic linker allocates as reached.
constexpr const char* kAsanOptions = "intercept_tls_get_addr=0";
}  // namespace

extern "C" const char* __asan_default_options() { return kAsanOptions; }
#endif

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // A test binary is a test run however it is started: run by hand on a display, without CTest's
  // environment, an editor opened in the test would take the real display and its menus and dialogs
  // would wait for a person instead of the test's script.
  setenv("ZEMRA_TEST", "1", 0);
#if defined(__SANITIZE_ADDRESS__)
  // The programs a test starts (the editor, the test host) load the plug-in too.
  const char* asan = std::getenv("ASAN_OPTIONS");
  setenv("ASAN_OPTIONS", (std::string(kAsanOptions) + (asan && *asan ? ":" + std::string(asan) : "")).c_str(), 1);
#endif
  const char* scale = std::getenv("ZEMRA_TIME_SCALE");
  compat::SetTimeScale(scale ? std::atof(scale) : 20.0);
  const int result = RUN_ALL_TESTS();
  // A run of several tests (a suite in one process) that skipped them all says so by its exit code, where
  // CTest asks for one.
  const testing::UnitTest& run = *testing::UnitTest::GetInstance();
  const char* skipped = std::getenv("ZEMRA_ALL_SKIPPED_EXIT");
  if (result == 0 && skipped && run.skipped_test_count() > 0 && run.successful_test_count() == 0)
    return std::atoi(skipped);
  return result;
}
