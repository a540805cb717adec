// The host's audio thread passes its notes to the instrument through the model without waiting for any
// of its locks, and holds them back while the progress window is up; the main thread opens and closes
// that window around a connection. Nothing but the window's own state orders the two threads, so
// ThreadSanitizer reports a plain read of it on the audio thread.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "compat/toolbox/Headless.h"
#include "sim/SimInstrument.h"
#include "synth/RemoteSynthImpl.h"
#include "tests/support/Wait.h"
#include "tests/synth/SynthTestSupport.h"

using namespace Q52230;

TEST(AudioThread, NotesWaitWhileTheProgressWindowIsUpAroundAConnection) {
  synthtest::TempPreferences preferences;
  zemra::sim::SimInstrument sim;
  ASSERT_TRUE(sim.Register());
  auto model = std::make_unique<CRemoteSynthImpl>(nullptr);
  std::atomic<bool> stop{false};
  std::atomic<long> held{0}, sentAfterHeld{0};
  std::thread audio([&] {
    const uint8_t noteOff[3] = {0x80, 60, 0};
    while (!stop.load(std::memory_order_relaxed)) {
      const bool sent = model->SendRTMIDI(0, noteOff, sizeof noteOff);
      if (!sent) ++held;
      if (sent && held > 0) ++sentAfterHeld;
      std::this_thread::yield();
    }
  });
  const bool connected = model->Connect(false, false);
  // The window is down once the connection is made: the notes go out again.
  const bool resumed = testsupport::WaitFor([&] { return sentAfterHeld > 0; });
  stop = true;
  audio.join();
  EXPECT_TRUE(connected);
  EXPECT_GT(held, 0) << "the window was up while the notes came";
  EXPECT_TRUE(resumed);
  model.reset();
  compat::headless::ClearScript();
}
