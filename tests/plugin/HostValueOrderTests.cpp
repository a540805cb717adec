// A host's parameter values and the program change or chunk it gives around them, while the plug-in's
// message thread is busy: whatever the host said last is what the instrument is left with.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/IdleWork.h"
#include "framework/MessageThread.h"
#include "model/TimbreStdSection.h"
#include "tests/plugin/PluginFixture.h"

namespace {

namespace mt = zemra::message_thread;
using Bytes = std::vector<uint8_t>;

// Ticks the plug-in's own thread asks for while a transfer's loop runs (the parameter timer asks for one
// each time it leaves values waiting; taking a value asks for one too), and whether the model held the
// host's value at one of them.
std::atomic<int> gTicksAskedInTheLoop{0};
std::atomic<bool> gValueTakenInTheLoop{false};
bool gInTheLoop = false;  // the plug-in's thread's own
Q52230Vst* gWatched = nullptr;
void CountTickAsked() {
  if (!mt::IsCurrent() || !gInTheLoop) return;
  ++gTicksAskedInTheLoop;
  char shown[kVstMaxParamStrLen] = {};
  gWatched->getParameterDisplay(0, shown);
  if (std::string(shown) == "104") gValueTakenInTheLoop = true;
}

class HostValueOrder : public plugintest::ConnectedPlugin {
 protected:
  HostValueOrder() { entry = &plugintest::OnMessageThread; }
  void Listen() {
    std::lock_guard<std::mutex> hold(lock);
    heard.clear();
    sim.SetMessageObserver([this](const Bytes& m) {
      std::lock_guard<std::mutex> hold(lock);
      heard.push_back(m);
    });
  }
  // Where the instrument first heard a message `matches` takes; -1 for never.
  int HeardAt(const std::function<bool(const Bytes&)>& matches) {
    std::lock_guard<std::mutex> hold(lock);
    for (size_t i = 0; i < heard.size(); ++i)
      if (matches(heard[i])) return int(i);
    return -1;
  }
  // The host's calls made while the plug-in's thread is busy with a job of its own; once free, it takes
  // what they asked in its own time (a value on its own is taken at the thread's next look at them).
  void WhileTheThreadIsBusy(const std::function<void()>& calls) {
    plugintest::WhileTheThreadIsHeld(calls);
    // Any left would land after the program or chunk.
    TakeWaitingValues();
  }
  // The host's calls made while the plug-in's thread runs a loop as a transfer's window does (values the
  // host sets wait there for the loop's end); the loop ends when they return.
  void WhileATransferLoops(const std::function<void()>& calls) {
    std::atomic<bool> looping{false}, ended{false};
    std::promise<void> over;
    mt::Post([&] {
      gInTheLoop = true;
      looping = true;
      compat::PumpEventsUntil([&] { return ended.load(); }, 600000);
      gInTheLoop = false;
      over.set_value();
    });
    struct EndTheLoop {
      std::atomic<bool>& ended;
      std::promise<void>& over;
      ~EndTheLoop() {
        ended = true;
        over.get_future().wait();
      }
    } endTheLoop{ended, over};
    ASSERT_TRUE(testsupport::WaitFor([&] { return looping.load(); }));
    calls();
  }
  // The plug-in's thread's next look at values the host set: any still waiting land now.
  void TakeWaitingValues() {
    mt::Call([&] { effect->setParameter(1, effect->getParameter(1)); });
  }
  int CutoffHeard(int value) {
    const int cc = Q52230::rtcknob::RTCKNOBTABLE_PAGEA_CC[0];
    return HeardAt([&](const Bytes& m) { return m.size() == 3 && (m[0] & 0xF0) == 0xB0 && m[1] == cc && m[2] == value; });
  }
  int ProgramHeard(int number) {
    return HeardAt([&](const Bytes& m) { return m.size() == 2 && (m[0] & 0xF0) == 0xC0 && m[1] == number; });
  }

  std::mutex lock;
  std::vector<Bytes> heard;
};

TEST_F(HostValueOrder, AValueThenAProgramChangeEndsAtTheProgram) {
  const int program = (host.GetProgram() + 3) % 100;
  Listen();
  WhileTheThreadIsBusy([&] {
    host.SetParameter(0, 100 / 127.f);
    host.SetProgram(program);
  });
  ASSERT_TRUE(testsupport::WaitFor([&] { return CutoffHeard(100) >= 0 && ProgramHeard(program) >= 0; }));
  EXPECT_LT(CutoffHeard(100), ProgramHeard(program)) << "the value reached the instrument after the program it came before";
}

TEST_F(HostValueOrder, AProgramChangeThenAValueEndsAtTheValue) {
  const int program = (host.GetProgram() + 5) % 100;
  Listen();
  WhileTheThreadIsBusy([&] {
    host.SetProgram(program);
    host.SetParameter(0, 101 / 127.f);
  });
  ASSERT_TRUE(testsupport::WaitFor([&] { return CutoffHeard(101) >= 0 && ProgramHeard(program) >= 0; }));
  EXPECT_LT(ProgramHeard(program), CutoffHeard(101)) << "the program the host chose first undid the value it set after";
  EXPECT_TRUE(testsupport::WaitFor([&] { return host.ParameterDisplay(0) == "101"; })) << host.ParameterDisplay(0);
}

// A chunk keeps the realtime knobs the values move (they are no part of a sound's state), so a value set before a
// chunk ends as set whatever the order; one set after the chunk must not be undone by it. The chunk is read on
// the plug-in's thread before its call answers (the answer says whether it was taken), so only the value waits
// for the busy thread.
TEST_F(HostValueOrder, AChunkThenAValueEndsAtTheValue) {
  const std::string chunk = host.GetChunk(false);
  Listen();
  ASSERT_EQ(1, host.SetChunk(chunk.data(), int32_t(chunk.size()), false));
  WhileTheThreadIsBusy([&] { host.SetParameter(0, 103 / 127.f); });
  EXPECT_TRUE(testsupport::WaitFor([&] { return host.ParameterDisplay(0) == "103" && CutoffHeard(103) >= 0; }))
      << host.ParameterDisplay(0);
  EXPECT_FLOAT_EQ(103 / 127.f, host.GetParameter(0));
}

// A value the host sets while a transfer's loop runs on the plug-in's thread waits for the loop's end: what
// the transfer brings in would otherwise overwrite it.
TEST_F(HostValueOrder, AValueSetDuringATransferLandsAfterIt) {
  gWatched = effect;
  gTicksAskedInTheLoop = 0;
  gValueTakenInTheLoop = false;
  Listen();
  WhileATransferLoops([&] {
    compat::SetIdleRelay(&CountTickAsked, nullptr);
    host.SetParameter(0, 104 / 127.f);
    // Several looks of the timer at the waiting value.
    const bool looked = testsupport::WaitFor([&] { return gTicksAskedInTheLoop.load() >= 5; });
    compat::SetIdleRelay(nullptr, nullptr);
    ASSERT_TRUE(looked) << "the plug-in's thread never left the value waiting";
    EXPECT_FALSE(gValueTakenInTheLoop.load()) << "the value landed inside the transfer's loop";
    EXPECT_FLOAT_EQ(104 / 127.f, host.GetParameter(0)) << "a waiting value reads back as the host set it";
  });
  EXPECT_TRUE(testsupport::WaitFor([&] { return CutoffHeard(104) >= 0 && host.ParameterDisplay(0) == "104"; }))
      << host.ParameterDisplay(0);
}

// An effect switch is part of the sound a chunk holds, unlike the knobs: the chunk, given last, leaves it as
// the chunk has it, though the value set before was still waiting for the plug-in's thread (held by a
// transfer's loop) when the chunk came.
TEST_F(HostValueOrder, AValueThenAChunkEndsAtTheChunk) {
  constexpr int32_t kFirstInsertSwitch = 8;
  const std::string chunk = host.GetChunk(false);
  const float inChunk = host.GetParameter(kFirstInsertSwitch);
  const std::string shownInChunk = host.ParameterDisplay(kFirstInsertSwitch);
  WhileATransferLoops([&] {
    host.SetParameter(kFirstInsertSwitch, inChunk < 0.5f ? 1.f : 0.f);
    EXPECT_EQ(1, host.SetChunk(chunk.data(), int32_t(chunk.size()), false));
  });
  TakeWaitingValues();
  EXPECT_EQ(shownInChunk, host.ParameterDisplay(kFirstInsertSwitch)) << "the value set before the chunk undid it";
  EXPECT_FLOAT_EQ(inChunk, host.GetParameter(kFirstInsertSwitch));
}

// A value the host sets from another thread is stored before it is marked as waiting: the plug-in's thread,
// taking what is marked just between the two, finds nothing of it, and reads there give the value as it was,
// never one the host did not set.
Q52230Vst* gTaker = nullptr;
std::vector<float> gReadBetween;
void ReadAndTakeBetweenStoreAndMark(int32_t index) {
  gReadBetween.push_back(gTaker->getParameter(index));
  mt::Call([] { gTaker->setParameter(1, gTaker->getParameter(1)); });
  gReadBetween.push_back(gTaker->getParameter(index));
}

TEST_F(HostValueOrder, AValueIsMarkedWaitingOnlyOnceStored) {
  const float before = host.GetParameter(0);
  ASSERT_NE(0.f, before) << "the knob must not start where a value never set reads";
  gTaker = effect;
  gReadBetween.clear();
  Listen();
  Q52230Vst::gHostValueStoredHook = &ReadAndTakeBetweenStoreAndMark;
  host.SetParameter(0, 105 / 127.f);
  Q52230Vst::gHostValueStoredHook = nullptr;
  ASSERT_EQ(2u, gReadBetween.size());
  for (float read : gReadBetween) EXPECT_FLOAT_EQ(before, read) << "read between the value's store and its mark";
  EXPECT_TRUE(testsupport::WaitFor([&] { return host.ParameterDisplay(0) == "105" && CutoffHeard(105) >= 0; }))
      << "the value set was lost: " << host.ParameterDisplay(0);
  const int cc = Q52230::rtcknob::RTCKNOBTABLE_PAGEA_CC[0];
  EXPECT_EQ(-1, HeardAt([&](const Bytes& m) { return m.size() == 3 && (m[0] & 0xF0) == 0xB0 && m[1] == cc && m[2] != 105; }))
      << "the instrument heard a value the host never set";
}

}  // namespace
