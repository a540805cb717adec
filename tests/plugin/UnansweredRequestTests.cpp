// A request the instrument leaves unanswered (a mode change asked without a progress window): the plug-in's
// thread waits for the reply up to its time-out, and the host's calls meanwhile come back at once, however they
// were queued. Only the host's close or the reply ends the wait early, the reply as it comes.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "compat/Clock.h"
#include "compat/toolbox/CarbonEvents.h"
#include "framework/MessageThread.h"
#include "remote/SysExProtocol.h"
#include "tests/plugin/PluginFixture.h"

namespace {

namespace mt = zemra::message_thread;

class UnansweredRequest : public plugintest::SettledPlugin {
 protected:
  void SetUp() override {
    SettledPlugin::SetUp();
    if (HasFatalFailure()) return;
    sim.SetMessageObserver([this](const std::vector<uint8_t>& m) {
      if (m.size() == 9 && m[0] == 0xF0 && m[6] == Q52230::SysEx::kFnModeChange && m[7] == Q52230::eModeProgEdit)
        ++toEdit;
    });
  }

  // The reply's window an hour: a call or a wait that waited for its end would still be waiting when the test
  // gives up. Put back by the fixture's generous time-outs as they end.
  void LeaveUnansweredForAnHour() {
    zemra::sim::SimFaults faults;
    faults.noReply = true;
    sim.SetFaults(faults);
    compat::SetTimeoutRealMinimum(3600ull * 1000000);
  }
  // The plug-in asks the instrument for a mode change and waits for the reply, on its own thread; `over` holds
  // once the request has ended.
  void PostRequest() {
    mt::Post([synth = effect->GetSynth(), over = over] {
      synth->PutMode(Q52230::eModeProgEdit);
      *over = true;
    });
  }

  std::atomic<int> toEdit{0};  // mode changes to the program edit mode
  // Shared with the request's job: it ends only when the reply or the close ends its wait.
  std::shared_ptr<std::atomic<bool>> over = std::make_shared<std::atomic<bool>>(false);
  int token = 0;
};

// The reply's window is the generous 30 s of the tests' time-outs: a call that waited for it would come back
// only once the request was over, so whether it is still waiting tells the two apart however loaded the machine.
TEST_F(UnansweredRequest, HostCallsComeBackWhileThePluginWaitsForTheReply) {
  zemra::sim::SimFaults faults;
  faults.noReply = true;
  sim.SetFaults(faults);
  PostRequest();
  ASSERT_TRUE(testsupport::WaitFor([&] { return toEdit.load() >= 1; })) << "the mode change was not sent";

  EXPECT_FALSE(host.GetChunk(false).empty());
  EXPECT_FALSE(host.ParameterName(0).empty());
  EXPECT_TRUE(host.OpenEditor(&token));
  // Inside the wait the view is hidden and closed once the request is over.
  host.CloseEditor();
  EXPECT_FALSE(over->load()) << "a host call waited for the instrument's reply";

  host.Close();
  EXPECT_TRUE(over->load()) << "the close left the request running";
}

// Holds the plug-in's thread in a timer of its loop, outside its jobs, as a long tick of its own would.
struct LoopHold {
  std::promise<void> holding;
  std::shared_future<void> release;
  static void Fire(EventLoopTimerRef timer, void* self) {
    RemoveEventLoopTimer(timer);
    auto* hold = static_cast<LoopHold*>(self);
    hold->holding.set_value();
    hold->release.wait();
  }
};

// The request and the host's call are both queued while the thread is busy, so the one wake that starts the
// request's job is the call's too: the call has none of its own unless the job gives it one, and without it
// the call waits for the request's end.
TEST_F(UnansweredRequest, AHostCallQueuedBehindARequestBeforeItStartsRunsWhileItWaits) {
  LeaveUnansweredForAnHour();
  std::promise<void> release;
  LoopHold hold{{}, release.get_future().share()};
  std::future<void> holding = hold.holding.get_future();
  mt::Post([&hold] {
    EventLoopTimerRef timer = nullptr;
    InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0, &LoopHold::Fire, &hold, &timer);
  });
  holding.wait();
  PostRequest();
  std::atomic<bool> returned{false};
  std::string chunk;
  std::thread caller([&] {
    chunk = host.GetChunk(false);
    returned = true;
  });
  const bool queued = testsupport::WaitFor([] { return mt::JobsQueuedForTests() == 2; });
  release.set_value();
  EXPECT_TRUE(queued) << "the host's call never reached the queue";
  EXPECT_TRUE(testsupport::WaitFor([&] { return returned.load(); })) << "the host's call waited for the request";
  EXPECT_GE(toEdit.load(), 1) << "the request was not sent";
  EXPECT_FALSE(over->load()) << "the request ended without its reply";
  host.Close();
  caller.join();
  EXPECT_FALSE(chunk.empty());
  EXPECT_TRUE(over->load()) << "the close left the request running";
}

// The reply comes on the MIDI thread while the plug-in's thread sleeps in the wait, with nothing else to wake it
// but the loop's own look now and then: a minute of the clock, unscaled here, twice the half minute the test
// gives the reply's wake however loaded the machine.
TEST_F(UnansweredRequest, TheReplyEndsTheWaitAsItComes) {
  testsupport::ScopedTimeScale unscaled(1);
  LeaveUnansweredForAnHour();
  PostRequest();
  ASSERT_TRUE(testsupport::WaitFor([&] { return toEdit.load() >= 1; })) << "the mode change was not sent";
  // Queued behind the request, the call runs only inside its wait: once it is back, the thread waits.
  EXPECT_FALSE(host.GetChunk(false).empty());
  ASSERT_FALSE(over->load()) << "the request ended without its reply";
  const std::vector<uint8_t> reply = Q52230::SysEx::ResultReport(0, 0x00).ToVector();
  sim.SendRaw(reply.data(), reply.size());
  EXPECT_TRUE(testsupport::WaitFor([&] { return over->load(); }, 30000000)) << "the reply did not end the wait";
  int mode = -1;
  mt::Call([&] { mode = effect->GetSynth()->GetMode(); });
  EXPECT_EQ(Q52230::eModeProgEdit, mode) << "the model left the mode the instrument took";
}

}  // namespace
