// Transfers against the simulated instrument when things go wrong on the way: a disconnection in the
// middle of a long send, and answers that come late on the wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "LinkTestSupport.h"
#include "tests/support/ProgressClicks.h"
#include "remote/RemoteResult.h"
#include "sim/SimInstrument.h"

namespace {

using namespace Q52230;
using namespace linktest;
using testsupport::ScopedTimeScale;
using zemra::sim::SimInstrument;

double SecondsSince(uint64_t startMicros) { return double(compat::NowMicros() - startMicros) / 1e6; }

// The simulated instrument, registered, and a link the test connects to it (after shaping the cable, where
// it does). Real time: the measured seconds and reply windows must not depend on how busy the machine is.
class Transfer : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim.Register()); }
  // The identity question's real second, given a loaded machine's worth of real time.
  bool Connect() {
    testsupport::GenerousTimeouts generous;
    return link->Connect(&model, true);
  }

  ScopedTimeScale realTime{1};
  SimInstrument sim;
  RecordingModel model;
  std::unique_ptr<IRemoteMIDI> link{RemoteMIDICreate()};
};

TEST_F(Transfer, DisconnectDuringAKitSendReturnsAtOnceAndLeavesTheInstrumentAlone) {
  compat::midi::LinkShape din;
  din.bytesPerSecond = compat::midi::kDinBytesPerSecond;
  sim.SetLinkShape(din, {});
  ASSERT_TRUE(Connect());
  const std::vector<uint8_t> before = sim.ImageCopy();

  const Bytes kits(SysEx::kDrumKitBank0Size, 0x33);  // 918,395 bytes on the wire: about five minutes at DIN rate
  auto sending = std::async(std::launch::async,
                            [&] { return link->SendDrumkitDump(eBankID(0), -1, kits.data(), unsigned(kits.size()), false); });
  const uint64_t received = sim.BytesReceived();
  ASSERT_TRUE(WaitFor([&] { return sim.BytesReceived() > received + 2048; }));

  // Every time-out half a minute long: a disconnection that waited for one shows however busy the machine is.
  std::optional<testsupport::GenerousTimeouts> generous{std::in_place};
  const uint64_t start = compat::NowMicros();
  const uint64_t onWire = sim.BytesReceived();
  link->Disconnect();
  EXPECT_LT(SecondsSince(start), testsupport::GenerousTimeouts::kRealMicros / 2e6) << "it waited for a time-out";
  generous.reset();
  ASSERT_EQ(sending.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(sending.get(), kRemoteFailed);
  ASSERT_TRUE(compat::midi::WaitEndpointIdle(sim.Destination(), testsupport::kGenerousMicros));
  // At most the rest of the 1024-byte block on the wire and the F7 that closes the cut message.
  EXPECT_LE(sim.BytesReceived() - onWire, 1025u) << "the send stopped at its block";
  EXPECT_EQ(sim.FirstDifference(before.data(), before.size()), -1) << "the cut message changed nothing";
}

TEST_F(Transfer, LateAnswersSucceedInsideTheReplyWindowAndTimeOutAfterIt) {
  // The clock moves only as the test says, so an answer is late by exactly what the case says however busy
  // the machine is: one a millisecond inside the window succeeds, one a millisecond outside times out when the
  // window ends, without waiting for it. The window is the link's 3 s time-out as the clock gives it.
  ASSERT_TRUE(Connect());
  // Faster than real time only to shorten the real waits that notice a move of the held clock.
  const ScopedTimeScale faster(5);
  const uint64_t window = compat::TimeoutMicros(3000000);
  std::mutex lock;
  std::vector<Bytes> heard;
  sim.SetMessageObserver([&](const Bytes& message) {
    std::lock_guard<std::mutex> hold(lock);
    heard.push_back(message);
  });
  // A late answer may still arrive after the cases end (or an assertion left early): never into a dead list.
  struct ObserverOff {
    SimInstrument& sim;
    ~ObserverOff() { sim.SetMessageObserver(nullptr); }
  } observerOff{sim};
  auto heardSince = [&](size_t from, bool marker) {
    std::lock_guard<std::mutex> hold(lock);
    for (size_t i = from; i < heard.size(); ++i)
      if ((heard[i] == Bytes{kMarker}) == marker) return true;
    return false;
  };
  struct Case {
    uint64_t delay;
    int result;
  } cases[] = {{window / 3, 0}, {window - 1000, 0}, {window + 1000, kRemoteTimeout}, {window * 8 / 3, kRemoteTimeout}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.delay) + " us late");
    zemra::sim::SimFaults faults;
    faults.replyDelayMicros = c.delay;
    sim.SetFaults(faults);
    const size_t dumps = model.Dumps().size();
    ClockedCall asking;
    const testsupport::HeldClock clock;
    testsupport::HeldClock::ToWholeMillisecond();
    testsupport::ClockWatch watch;
    size_t from;
    {
      std::lock_guard<std::mutex> hold(lock);
      from = heard.size();
    }
    asking.Start([&] { return link->SendCurProgDumpReq(); });
    const uint64_t start = compat::NowMicros();
    ASSERT_TRUE(CallerWaitsOnTheClock(
        *link, watch, [&] { return heardSince(from, false); }, [&] { return heardSince(from, true); },
        [&] { return asking.Ended(); }));
    const uint64_t end = std::min(c.delay, window);
    watch.Advance(end - 1000);
    ASSERT_TRUE(watch.Looked([&] { return asking.Ended(); }));
    EXPECT_FALSE(asking.Ended()) << "a millisecond before the answer or the window's end";
    watch.Advance(1000);
    ASSERT_EQ(asking.Result(), c.result);
    EXPECT_EQ(asking.EndedAt() - start, end);
    if (c.result == 0) {
      EXPECT_EQ(model.Dumps().size(), dumps + 1);
    } else {
      EXPECT_EQ(model.Dumps().size(), dumps) << "nothing was received for the failed request";
      // The late answer still arrives; let it pass before the next case.
      if (&c != &cases[std::size(cases) - 1]) {
        watch.Advance(c.delay - window);
        ASSERT_TRUE(testsupport::WaitReal([&] { return model.Dumps().size() == dumps + 1; }));
      }
    }
  }
  link->Disconnect();
}

TEST_F(Transfer, AnAnswerThatBeginsAfterItsRequestWasCancelledIsDropped) {
  ASSERT_TRUE(Connect());
  zemra::sim::SimFaults faults;
  faults.replyDelayMicros = 2000000;
  sim.SetFaults(faults);
  {
    CancelClick click(1.0);
    EXPECT_EQ(link->SendDrumkitDumpReq(eBankID(1), -1), kRemoteCancelled);
  }
  sim.SetFaults({});
  testsupport::GenerousTimeouts generous;
  EXPECT_EQ(link->SendCurProgDumpReq(), 0) << "sent after the cancelled request's answer";
  const auto dumps = model.Dumps();
  ASSERT_EQ(dumps.size(), 1u) << "the kit bank answered after the cancel reached nothing";
  EXPECT_EQ(dumps[0].kind, "curprog");
  link->Disconnect();
}

}  // namespace
