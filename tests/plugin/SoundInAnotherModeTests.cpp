// A sound the host selects while the instrument is in an edit mode: the plug-in's thread takes the instrument to
// the sound's mode, gives it its pause, selects the sound and goes back. The host's calls meanwhile must not wait
// for that pause, and nothing they ask to send may reach the instrument between the mode change and the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "framework/MessageThread.h"
#include "model/TimbreStdSection.h"
#include "remote/SysExProtocol.h"
#include "tests/plugin/PluginFixture.h"

namespace {

namespace mt = zemra::message_thread;
using Bytes = std::vector<uint8_t>;

// The longest plain sleep of the plug-in's thread that a host call waited through.
std::atomic<uint64_t> gLongestSleepWaited{0};
void RecordCallWait(uint64_t sleptMicros, bool) {
  uint64_t longest = gLongestSleepWaited.load();
  while (sleptMicros > longest && !gLongestSleepWaited.compare_exchange_weak(longest, sleptMicros)) {
  }
}

class SoundInAnotherMode : public plugintest::ConnectedPlugin {
 protected:
  SoundInAnotherMode() { entry = &plugintest::OnMessageThread; }
  void SetUp() override {
    ConnectedPlugin::SetUp();
    if (HasFatalFailure()) return;
    sim.SetMessageObserver([this](const Bytes& m) {
      std::lock_guard<std::mutex> hold(lock);
      heard.push_back(Describe(m));
    });
    // The connection still asks for the instrument's sample banks: a program the host selects is taken once
    // it is over.
    host.SetProgram(1);
    ASSERT_TRUE(testsupport::WaitFor([&] { return CountOf("program 1") >= 1; })) << "the connection never ended";
    mt::Call([&] { effect->GetSynth()->PutMode(Q52230::eModeProgEdit); });
    ASSERT_TRUE(testsupport::WaitFor([&] {
      return sim.Mode() == Q52230::eModeProgEdit && effect->GetSynth()->GetMode() == Q52230::eModeProgEdit;
    })) << "the instrument is in mode " << int(sim.Mode());
    {
      std::lock_guard<std::mutex> hold(lock);
      heard.clear();
    }
    gLongestSleepWaited = 0;
    mt::SetCallWaitObserver(&RecordCallWait);
  }
  void TearDown() override {
    mt::SetCallWaitObserver(nullptr);
    ConnectedPlugin::TearDown();
  }
  // The mode changes, program changes and knob 1's values the instrument heard, as "mode 2", "program 5" and
  // "knob 100"; nothing else.
  static std::string Describe(const Bytes& m) {
    if (m.size() == 9 && m[0] == 0xF0 && m[6] == Q52230::SysEx::kFnModeChange) return "mode " + std::to_string(m[7]);
    if (m.size() == 2 && (m[0] & 0xF0) == 0xC0) return "program " + std::to_string(m[1]);
    if (m.size() == 3 && (m[0] & 0xF0) == 0xB0 && m[1] == Q52230::rtcknob::RTCKNOBTABLE_PAGEA_CC[0])
      return "knob " + std::to_string(m[2]);
    return "";
  }
  std::vector<std::string> Heard() {
    std::lock_guard<std::mutex> hold(lock);
    std::vector<std::string> kept;
    for (const std::string& h : heard)
      if (!h.empty()) kept.push_back(h);
    return kept;
  }
  // Runs `held` while the plug-in's thread is held, then lets it go and keeps making `calls` until the
  // instrument has come back to the edit mode `programs` times.
  void SelectWhileCalling(int programs, const std::function<void()>& held, const std::function<void()>& calls) {
    plugintest::WhileTheThreadIsHeld(held);
    ASSERT_TRUE(testsupport::WaitFor([&] {
      calls();
      return CountOf("mode 3") >= programs;
    })) << "the instrument did not come back to the edit mode";
  }
  int CountOf(const std::string& what) {
    const std::vector<std::string> all = Heard();
    return int(std::count(all.begin(), all.end(), what));
  }

  std::mutex lock;
  std::vector<std::string> heard;
};

// effGetChunk and effEditIdle, the calls a host's GUI thread makes all the time, while the sound changes; a
// value and a second program the host gives during the pause land after the first program, the program with
// its own mode changes around it.
TEST_F(SoundInAnotherMode, HostCallsDoNotWaitForThePauseAndWhatTheyAskLandsAfterTheProgram) {
  bool asked = false;
  SelectWhileCalling(
      2, [&] { host.SetProgram(7); },
      [&] {
        if (!asked && CountOf("mode 2") == 1) {
          asked = true;
          host.SetParameter(0, 100 / 127.f);
          host.SetProgram(9);
        }
        EXPECT_FALSE(host.GetChunk(true).empty());
        host.Dispatch(effEditIdle);
      });
  ASSERT_TRUE(asked);
  EXPECT_LE(gLongestSleepWaited.load(), 20000u) << "a host call waited for the plug-in's thread asleep";
  EXPECT_EQ((std::vector<std::string>{"mode 2", "program 7", "mode 3", "knob 100", "mode 2", "program 9", "mode 3"}),
            Heard());
  EXPECT_EQ(9, host.GetProgram());
  EXPECT_EQ(Q52230::eModeProgEdit, sim.Mode());
}

// An audition the user discards puts the instrument's sound and mode back with pauses between the steps: the
// host's calls meanwhile wait for none of them, the first one queued even before the audition's end began.
TEST_F(SoundInAnotherMode, HostCallsDoNotWaitForTheAuditionsPausesAsItEnds) {
  Q52230::IRemoteSynth* synth = effect->GetSynth();
  bool began = false;
  mt::Call([&] { began = synth->BeginAudition(Q52230::AUDCTX_SOUND); });
  ASSERT_TRUE(began);
  host.SetProgram(5);
  ASSERT_TRUE(testsupport::WaitFor([&] { return CountOf("program 5") == 1; })) << "the audition played nothing";
  SelectWhileCalling(
      1, [&] { mt::Post([synth] { synth->EndAudition(false); }); },
      [&] {
        EXPECT_FALSE(host.GetChunk(true).empty());
        host.Dispatch(effEditIdle);
      });
  mt::Call([] {}, mt::When::TopLevel);
  EXPECT_LE(gLongestSleepWaited.load(), 20000u) << "a host call waited for the plug-in's thread asleep";
  EXPECT_EQ((std::vector<std::string>{"mode 2", "program 5", "program 1", "mode 3"}), Heard());
  EXPECT_EQ(Q52230::eModeProgEdit, sim.Mode());
}

}  // namespace
