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
    std::promise<void> busy, free;
    mt::Post([&] {
      busy.set_value();
      free.get_future().wait();
    });
    busy.get_future().wait();
    calls();
    free.set_value();
    // The thread's next look at values the host set: any left would land after the program or chunk.
    mt::Call([&] { effect->setParameter(1, effect->getParameter(1)); });
  }
  int CutoffHeard(int value) {
    const int cc = rtcknob::RTCKNOBTABLE_PAGEA_CC[0];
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
  std::atomic<bool> looping{false}, ended{false};
  gWatched = effect;
  gTicksAskedInTheLoop = 0;
  gValueTakenInTheLoop = false;
  mt::Post([&] {
    gInTheLoop = true;
    looping = true;
    compat::PumpEventsUntil([&] { return ended.load(); }, 600000);  // as a transfer's modal loop runs
    gInTheLoop = false;
  });
  struct EndTheLoop {
    std::atomic<bool>& ended;
    ~EndTheLoop() {
      ended = true;
      compat::SetIdleRelay(nullptr, nullptr);
    }
  } endTheLoop{ended};
  ASSERT_TRUE(testsupport::WaitFor([&] { return looping.load(); }));
  Listen();
  compat::SetIdleRelay(&CountTickAsked, nullptr);
  host.SetParameter(0, 104 / 127.f);
  // Several looks of the timer at the waiting value.
  ASSERT_TRUE(testsupport::WaitFor([&] { return gTicksAskedInTheLoop.load() >= 5; }))
      << "the plug-in's thread never left the value waiting";
  EXPECT_FALSE(gValueTakenInTheLoop.load()) << "the value landed inside the transfer's loop";
  EXPECT_FLOAT_EQ(104 / 127.f, host.GetParameter(0)) << "a waiting value reads back as the host set it";
  ended = true;
  EXPECT_TRUE(testsupport::WaitFor([&] { return CutoffHeard(104) >= 0 && host.ParameterDisplay(0) == "104"; }))
      << host.ParameterDisplay(0);
}

}  // namespace
