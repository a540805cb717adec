// What the host reads back while the plug-in has not yet put in place what it was given: a restored chunk while
// it goes out to the instrument, and values taken with a program or chunk before their job applies them.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "compat/Clock.h"
#include "remote/SysExProtocol.h"
#include "tests/plugin/PluginFixture.h"

namespace {

class RestoreAnswers : public plugintest::SettledPlugin {
 protected:
  void SetUp() override {
    SettledPlugin::SetUp();
    if (HasFatalFailure()) return;
    sim.SetMessageObserver([this](const std::vector<uint8_t>& m) {
      if (m.size() == 8 && m[0] == 0xF0 && m[6] == Q52230::SysEx::kFnModeStateRequest) ++stateAsked;
    });
  }

  // The restore's send asks the instrument for its mode and state first, and waits for the answer.
  std::atomic<int> stateAsked{0};
};

// The restore goes out and waits for the instrument's first answer, which never comes (its window is an hour):
// a chunk the host takes meanwhile is the one it gave, byte for byte, not the plug-in's own save of the state
// it holds, which a value the host sets during the send has changed.
TEST_F(RestoreAnswers, AChunkTakenWhileTheRestoreGoesOutIsTheOneTheHostGave) {
  const std::string given = host.GetChunk(false);
  ASSERT_GT(given.size(), 1000u);
  zemra::sim::SimFaults faults;
  faults.noReply = true;
  sim.SetFaults(faults);
  // Put back by the fixture's generous time-outs as they end.
  compat::SetTimeoutRealMinimum(3600ull * 1000000);
  const int before = stateAsked.load();
  ASSERT_EQ(1, host.SetChunk(given.data(), int32_t(given.size()), false));
  ASSERT_TRUE(testsupport::WaitFor([&] { return stateAsked.load() > before; })) << "the restore never went out";
  const float other = host.GetParameter(0) > 0.5f ? 0.f : 1.f;
  host.SetParameter(0, other);
  ASSERT_TRUE(testsupport::WaitFor([&] { return host.GetParameter(0) == other; }));
  EXPECT_TRUE(host.GetChunk(false) == given) << "the chunk during the send is not the host's";
  host.Close();
}

// A value the host set is taken with the program or chunk that follows it, and applied by the plug-in's thread
// when that call's job runs. Read at that moment (a seam holds the thread there), it is the value set, not the
// one it replaces.
Q52230Vst* gEffect = nullptr;
std::atomic<int> gTakes{0};
std::atomic<float> gReadWhileTaken{-1.f};
void ReadWhileTaken(uint32_t set) {
  if (!(set & 1u)) return;
  gReadWhileTaken = gEffect->getParameter(0);
  ++gTakes;
}

TEST_F(RestoreAnswers, AValueTakenWithAProgramOrChunkReadsBackAsSetUntilApplied) {
  const std::string chunk = host.GetChunk(false);
  struct Case {
    const char* name;
    float value;
    std::function<void(float)> give;
  };
  const Case cases[] = {
      // Held, the thread cannot take the value on its own first: the program's call takes it.
      {"a program", 90 / 127.f,
       [&](float value) {
         plugintest::WhileTheThreadIsHeld([&] {
           host.SetParameter(0, value);
           host.SetProgram(2);
         });
       }},
      {"a chunk", 91 / 127.f,
       [&](float value) {
         host.SetParameter(0, value);
         EXPECT_EQ(1, host.SetChunk(chunk.data(), int32_t(chunk.size()), false));
       }},
  };
  gEffect = effect;
  Q52230Vst::gHostValuesTakenHook = &ReadWhileTaken;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.value, host.GetParameter(0)) << "the knob must not start at the value set";
    gTakes = 0;
    gReadWhileTaken = -1.f;
    c.give(c.value);
    ASSERT_TRUE(testsupport::WaitFor([] { return gTakes.load() > 0; })) << "the value was never taken";
    EXPECT_FLOAT_EQ(c.value, gReadWhileTaken.load()) << "a value taken but not applied read as the one it replaces";
  }
  Q52230Vst::gHostValuesTakenHook = nullptr;
}

}  // namespace
