// The host's audio thread passes its notes to the instrument through the model without waiting for any
// of its locks, and holds them back while the progress window is up; the main thread opens and closes
// that window around a connection. Nothing but the window's own state orders the two threads, so
// ThreadSanitizer reports a plain read of it on the audio thread. And a note is never queued after the
// All Sound Off that goes out as the window opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

namespace {

// Its window check reports the window as it stood when the check began, and the audio thread's first check
// then waits: until the window has opened (its All Sound Off sent), or until the window's opening is shown
// to wait for this send. Whichever comes first decides where the note lands.
class WindowLink : public synthtest::RecordingLink {
 public:
  const CRemoteSynthImpl* model = nullptr;
  mutable std::atomic<bool> holdNextCheck{false}, checking{false};
  std::atomic<bool> opened{false}, shown{false};

  bool UIActivate() override {
    Log("All Sound Off");
    shown = true;
    opened = true;
    return true;
  }
  void UIDeactivate() override { shown = false; }
  bool UIIsActive() const override {
    const bool active = shown;
    if (holdNextCheck.exchange(false)) {
      checking = true;
      testsupport::WaitFor([&] { return opened || model->GetRealtimeSendGate().ShutWaitsForASend(); });
    }
    return active;
  }
  int32_t SendShortMsg(long long, const void* data, unsigned size) override {
    const auto* b = static_cast<const uint8_t*>(data);
    Log(size == 3 && (b[0] & 0xF0) == 0x90 ? "note" : "short");
    return 0;
  }
  int32_t SendModeChange(unsigned char) override { return 0; }
  std::vector<std::string> Order() {
    std::lock_guard<std::mutex> hold(lock);
    return order;
  }

 private:
  void Log(const char* what) {
    std::lock_guard<std::mutex> hold(lock);
    order.push_back(what);
  }
  std::mutex lock;
  std::vector<std::string> order;
};

}  // namespace

// A note checked just before a connection opens the window is queued before the window's All Sound Off,
// never after it (where nothing would silence it: its note-off is held back while the window is up).
TEST(AudioThread, ANoteCheckedJustBeforeTheWindowOpensGoesOutBeforeItsAllSoundOff) {
  synthtest::TempPreferences preferences;
  auto* link = new WindowLink;
  CRemoteSynthImpl model(nullptr, link);
  link->model = &model;
  link->holdNextCheck = true;
  bool sent = false;
  std::thread audio([&] {
    const uint8_t noteOn[3] = {0x90, 60, 100};
    sent = model.SendRTMIDI(0, noteOn, sizeof noteOn);
  });
  ASSERT_TRUE(testsupport::WaitFor([&] { return link->checking.load(); }));
  const bool connected = model.Connect(false, false);
  audio.join();
  EXPECT_TRUE(connected);
  EXPECT_TRUE(sent);
  const std::vector<std::string> order = link->Order();
  const auto note = std::find(order.begin(), order.end(), "note");
  const auto soundOff = std::find(order.begin(), order.end(), "All Sound Off");
  ASSERT_NE(note, order.end());
  ASSERT_NE(soundOff, order.end());
  EXPECT_LT(note, soundOff) << "the note was queued after the All Sound Off";
}

// The link's output goes with every disconnection (the instrument unplugged, the plug-in closed) while the
// host's audio thread still sends notes through it: the disconnection waits for the note in flight and lets
// none through until the output is gone. Without that, ThreadSanitizer reports the race on the output and
// AddressSanitizer a use of it after its deletion.
TEST(AudioThread, NotesSentWhileTheLinkDisconnectsNeverUseItsOutputOnceGone) {
  synthtest::TempPreferences preferences;
  testsupport::GenerousTimeouts generous;
  zemra::sim::SimInstrument sim;
  ASSERT_TRUE(sim.Register());
  auto model = std::make_unique<CRemoteSynthImpl>(nullptr);
  std::atomic<bool> stop{false};
  std::atomic<long> sent{0};
  std::thread audio([&] {
    uint8_t note[3] = {0x90, 60, 1};
    while (!stop.load(std::memory_order_relaxed)) {
      note[0] ^= 0x10;  // on, off
      if (model->SendRTMIDI(0, note, sizeof note)) ++sent;
    }
  });
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(model->Connect(false, false));
    const long before = sent;
    EXPECT_TRUE(testsupport::WaitFor([&] { return sent > before + 200; })) << "no note went out";
    if (round == 4) sim.Unregister();
    model->Disconnect();
  }
  stop = true;
  audio.join();
  model.reset();
  compat::headless::ClearScript();
}
