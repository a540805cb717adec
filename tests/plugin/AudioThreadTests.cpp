// The host's audio thread in the plug-in: a block takes no lock, not even the clock's, and the instrument
// going away while the host plays frees nothing the audio thread still sends through (the sanitizer builds
// report the race on the link's output, or its use after the free).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "compat/Clock.h"
#include "tests/plugin/PluginFixture.h"

namespace {

class PluginAudioThread : public plugintest::ConnectedPlugin {
 protected:
  // Counts the note-ons the instrument hears.
  void CountNotes() {
    sim.SetMessageObserver([this](const std::vector<uint8_t>& m) {
      if (m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[2] > 0) ++notesHeard;
    });
  }
  // The host's idle until the instrument heard `more` notes than now; the host's audio thread plays them.
  bool HearsMore(long more) {
    const long before = notesHeard;
    return testsupport::WaitFor([&] {
      host.EffectIdle();
      return notesHeard >= before + more;
    });
  }
  static VstHost::MidiEvent Note(uint8_t status, uint8_t note, uint8_t velocity) {
    return {0, 0, {status, note, velocity}};
  }

  std::atomic<long> notesHeard{0};
};

// A thread that changes the clock holds its writers' lock, as the old clock's readers shared it: the block
// reads the clock all the same and returns.
TEST_F(PluginAudioThread, ABlockNeverWaitsForTheClocksLock) {
  std::future<void> block;
  bool returned = false;
  {
    compat::ClockWritersHeld changing;
    block = std::async(std::launch::async, [this] {
      host.Process(256, {Note(0x90, 60, 100)});
      host.Process(256, {Note(0x80, 60, 0)});
    });
    // A generous limit on the event, not a measurement.
    returned = block.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  }
  block.wait();
  EXPECT_TRUE(returned) << "processReplacing waited for the clock's lock";
}

// The host plays on while the instrument is unplugged: the plug-in's connection check finds it gone at the
// host's idle and the link's output goes; then the instrument comes back and is connected again, three times.
TEST_F(PluginAudioThread, TheInstrumentGoesAwayWhileTheHostPlays) {
  CountNotes();
  std::atomic<bool> playing{true};
  std::thread audio([&] {
    for (uint8_t n = 0; playing.load(std::memory_order_relaxed); n = uint8_t((n + 1) % 64)) {
      host.Process(64, {Note(0x90, uint8_t(36 + n), 80)});
      host.Process(64, {Note(0x80, uint8_t(36 + n), 0)});
    }
  });
  Q52230::IRemoteSynth* synth = effect->GetSynth();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    if (round > 0) {
      ASSERT_TRUE(sim.Register());
      ASSERT_TRUE(synth->Connect(false, false));
    }
    ASSERT_TRUE(HearsMore(20)) << "the host's notes never reached the instrument";
    sim.Unregister();
    EXPECT_TRUE(testsupport::WaitFor([&] {
      host.EffectIdle();
      return !synth->GetConnected();
    })) << "the plug-in never noticed the instrument was gone";
  }
  playing = false;
  audio.join();
}

}  // namespace
