// Transfers against the simulated instrument when things go wrong on the way: a disconnection in the
// middle of a long send, and answers that come late on the wire.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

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

  const uint64_t start = compat::NowMicros();
  link->Disconnect();
  EXPECT_LT(SecondsSince(start), 1.0);
  ASSERT_EQ(sending.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(sending.get(), kRemoteFailed);
  ASSERT_TRUE(compat::midi::WaitEndpointIdle(sim.Destination(), testsupport::kGenerousMicros));
  EXPECT_LT(sim.BytesReceived(), kits.size() / 10) << "the send stopped";
  EXPECT_EQ(sim.FirstDifference(before.data(), before.size()), -1) << "the cut message changed nothing";
}

TEST_F(Transfer, LateAnswersSucceedInsideTheReplyWindowAndTimeOutAfterIt) {
  // Late answers keep a sixth of the window from its edge on either side: closer, the case would measure
  // how busy the machine is rather than the window. The window is the link's 3 s time-out as the clock gives it.
  ASSERT_TRUE(Connect());
  const double window = double(compat::TimeoutMicros(3000000)) / 1e6;
  struct Case {
    double delayWindows;
    int result;
  } cases[] = {{1.0 / 3, 0}, {2.5 / 3, 0}, {4.0 / 3, kRemoteTimeout}, {8.0 / 3, kRemoteTimeout}};
  for (const Case& c : cases) {
    const double delay = c.delayWindows * window;
    zemra::sim::SimFaults faults;
    faults.replyDelayMicros = uint64_t(delay * 1e6);
    sim.SetFaults(faults);
    const size_t dumps = model.Dumps().size();
    const uint64_t start = compat::NowMicros();
    EXPECT_EQ(link->SendCurProgDumpReq(), c.result) << delay << " s";
    const double took = SecondsSince(start);
    if (c.result == 0) {
      EXPECT_GE(took, delay);
      EXPECT_EQ(model.Dumps().size(), dumps + 1) << delay << " s";
    } else {
      EXPECT_GE(took, window);
      EXPECT_LT(took, window * 1.3) << "the time-out came with the window, not with the late answer";
      EXPECT_EQ(model.Dumps().size(), dumps) << "nothing was received for the failed request";
      // The late answer still arrives; let it pass before the next case.
      if (c.delayWindows < 2) {
        ASSERT_TRUE(WaitFor([&] { return model.Dumps().size() == dumps + 1; }));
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
