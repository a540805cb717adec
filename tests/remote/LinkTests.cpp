// The link against devices on the virtual MIDI system: the three ways to connect, the sessions' time-outs,
// busy and refusal results, long and split replies, disconnection during a wait, and what it keeps of
// the instrument's state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>

#include "LinkTestSupport.h"
#include "remote/RemoteMIDIImpl.h"
#include "remote/RemoteResult.h"

namespace {

using namespace Q52230;
using namespace linktest;

struct Link : ::testing::Test {
  // The instrument answers every request; the tests that wait for a time-out end this first.
  std::optional<testsupport::GenerousTimeouts> generous{std::in_place};
  std::unique_ptr<ScriptedDevice> synth = std::make_unique<ScriptedDevice>("Zemra", "VAEL INC.", "ZEMRA");
  MiniInstrument instrument{*synth};
  RecordingModel model;
  std::unique_ptr<IRemoteMIDI> link{RemoteMIDICreate()};

  void TearDown() override { link->Disconnect(); }
  bool Connect() {
    return link->Connect(&model, true, "Zemra:MIDI", "Zemra:MIDI");
  }
  static double Seconds(uint64_t startMicros) { return double(compat::NowMicros() - startMicros) / 1e6; }
};

TEST_F(Link, ConnectsByNamesAndTakesChannelAndModeFromTheInstrument) {
  instrument.channel = 9;
  ASSERT_TRUE(Connect());
  EXPECT_EQ(link->GetGlobalChannel(), 9);
  EXPECT_EQ(link->GetMode(), 2);
  EXPECT_EQ(link->GetSystemVersion(), 0x010203u);
  EXPECT_EQ(static_cast<CRemoteMIDIImpl*>(link.get())->memberCode, 0x95);
  MIDIDevKey in, out;
  EXPECT_TRUE(link->GetConnectionState(&out, &in, nullptr, nullptr));
  EXPECT_EQ(in.name, "Zemra:MIDI");
  const auto received = synth->Received();
  ASSERT_GE(received.size(), 2u);
  EXPECT_EQ(received[0], Bytes({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
  EXPECT_EQ(received[1], Bytes({0xF0, 0x42, 0x39, 0x00, 0x01, 0x15, 0x12, 0xF7})) << "mode request on channel 9";
}

TEST_F(Link, ConnectByNamesFailsCleanly) {
  generous.reset();
  EXPECT_FALSE(link->Connect(&model, true, "Zemra:MIDI", ""));
  EXPECT_FALSE(link->Connect(&model, true, "Nobody:MIDI", "Nobody:MIDI"));
  EXPECT_FALSE(link->GetConnectionState(nullptr, nullptr, nullptr, nullptr));
  instrument.silent = true;
  EXPECT_FALSE(Connect()) << "the instrument is there but does not answer";
  EXPECT_EQ(link->SendGlobalDumpReq(), kRemoteFailed);
  instrument.silent = false;
  generous.emplace();
  EXPECT_TRUE(Connect()) << "and a later attempt still works";
}

TEST_F(Link, SearchFindsTheInstrumentBehindOtherDevices) {
  generous.reset();  // the mute device's question times out
  // Registered after the fixture's device, so first move it to the end of the list.
  synth.reset();
  ScriptedDevice mute("Mute", "VAEL INC.", "ZEMRA");
  ScriptedDevice other("Other", "VAEL", "ZEMRA-X");
  other.SetResponder([](const Bytes& m) -> Bytes {
    if (m.size() < 5 || m[1] != 0x7E) return {};
    return {0xF0, 0x7E, 0x00, 0x06, 0x02, 0x42, 0x16, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xF7};
  });
  ScriptedDevice real("Real", "VAEL INC.", "ZEMRA");
  MiniInstrument answering(real, 3);
  ASSERT_TRUE(link->Connect(&model, true));
  MIDIDevKey in, out;
  link->GetConnectionState(&out, &in, nullptr, nullptr);
  EXPECT_EQ(in.name, "Real:MIDI");
  EXPECT_EQ(out.name, "Real:MIDI");
  EXPECT_EQ(link->GetGlobalChannel(), 3) << "the other model's reply changed nothing";
  EXPECT_EQ(link->GetMIDIInKeyDevArray()->size(), 3u);
}

TEST_F(Link, PortNameFindsTheSecondInstrument) {
  ScriptedDevice second("Second", "VAEL INC.", "ZEMRA");
  MiniInstrument answering(second, 7);
  ASSERT_TRUE(link->Connect(&model, true, std::string("USB-MIDI #2")));
  EXPECT_EQ(link->GetGlobalChannel(), 7);
  ASSERT_TRUE(link->Connect(&model, true, std::string("USB-MIDI #1")));
  EXPECT_EQ(link->GetGlobalChannel(), 0);
  EXPECT_FALSE(link->Connect(&model, true, std::string("USB-MIDI #3")));
}

TEST_F(Link, NoReplyTimesOutAfterTheDefaultTime) {
  ASSERT_TRUE(Connect());
  generous.reset();
  instrument.silent = true;
  const uint64_t window = compat::TimeoutMicros(3000000);  // 3 s, given its real floor
  ClockedCall waiting;
  {
    // The clock moves only as the test says: the request is still waiting a millisecond before the window
    // ends, and times out when it ends, with no more time passing.
    const testsupport::HeldClock clock;
    testsupport::HeldClock::ToWholeMillisecond();
    testsupport::ClockWatch watch;
    synth->ClearReceived();
    waiting.Start([&] { return link->SendCurProgDumpReq(); });
    const uint64_t start = compat::NowMicros();
    auto heard = [&](const Bytes& m) {
      const auto received = synth->Received();
      return std::find(received.begin(), received.end(), m) != received.end();
    };
    ASSERT_TRUE(CallerWaitsOnTheClock(
        *link, watch, [&] { return !synth->Received().empty(); }, [&] { return heard({kMarker}); },
        [&] { return waiting.Ended(); }));
    watch.Advance(window - 1000);
    ASSERT_TRUE(watch.Looked([&] { return waiting.Ended(); }));
    EXPECT_FALSE(waiting.Ended()) << "timed out before the window ended";
    watch.Advance(1000);
    EXPECT_EQ(waiting.Result(), kRemoteTimeout);
    EXPECT_EQ(waiting.EndedAt() - start, window);
  }
  // And on the running clock, another request waits the window out before it gives up.
  const uint64_t start = compat::NowMicros();
  EXPECT_EQ(link->SendGlobalDumpReq(), kRemoteTimeout);
  EXPECT_GE(compat::NowMicros() - start, window);
}

TEST_F(Link, ReplyInOneBytePacketsLandsInTheModel) {
  ASSERT_TRUE(Connect());
  compat::midi::LinkShape bytewise;
  bytewise.packetSizes = {1};
  synth->Shape(bytewise);
  ASSERT_EQ(link->SendCurProgDumpReq(), 0);
  const auto dumps = model.Dumps();
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0].kind, "curprog");
  EXPECT_EQ(dumps[0].body, MiniInstrument::Body(SysEx::kProgramSize, 0x40));
}

TEST_F(Link, RealTimeBytesInsideADumpStayOutOfItsBody) {
  ASSERT_TRUE(Connect());
  struct Case {
    const char* what;
    Bytes realtime;
    uint32_t every;
    std::vector<uint32_t> packetSizes;
  } cases[] = {
      {"active sensing every 500 bytes", {0xFE}, 500, {}},
      {"clock every 100 bytes", {0xF8}, 100, {}},
      {"start, continue and stop", {0xFA, 0xFB, 0xFC}, 150, {}},
      {"all of them in one-byte packets", {0xF8, 0xFA, 0xFB, 0xFC, 0xFE, 0xFF}, 40, {1}},
  };
  size_t dumpsBefore = 0;
  for (const Case& c : cases) {
    compat::midi::LinkShape shape;
    shape.realtimeBytes = c.realtime;
    shape.realtimeEvery = c.every;
    shape.packetSizes = c.packetSizes;
    synth->Shape(shape);
    const size_t eventsBefore = model.Events().size();
    ASSERT_EQ(link->SendCurProgDumpReq(), 0) << c.what;
    const auto dumps = model.Dumps();
    ASSERT_EQ(dumps.size(), dumpsBefore + 1) << c.what;
    EXPECT_EQ(dumps.back().body, MiniInstrument::Body(SysEx::kProgramSize, 0x40)) << c.what;
    ++dumpsBefore;
    // Every inserted byte reaches the model as a message of its own, in the order sent.
    std::vector<std::string> shorts;
    const auto events = model.Events();
    for (size_t i = eventsBefore; i < events.size(); ++i)
      if (events[i].rfind("short", 0) == 0) shorts.push_back(events[i]);
    const size_t packed = SysEx::kProgramSize + (SysEx::kProgramSize + 6) / 7;
    EXPECT_GE(shorts.size(), packed / c.every) << c.what;
    for (size_t i = 0; i < shorts.size(); ++i) {
      char expect[32];
      std::snprintf(expect, sizeof(expect), "short %02X src 5", c.realtime[i % c.realtime.size()]);
      ASSERT_EQ(shorts[i], expect) << c.what << ", message " << i;
    }
  }
}

// One kit's dump outlasts the three-second reply window three times over. Real time: at the folder's 5x the
// window was 0.6 s of real time, which a starved thread on a loaded machine overran while bytes still flowed.
TEST_F(Link, LongDumpAtMidiSpeedDoesNotTimeOutWhileBytesFlow) {
  testsupport::ScopedTimeScale realTime(1);
  ASSERT_TRUE(Connect());
  generous.reset();  // the usual window, which bytes that keep coming must keep open
  compat::midi::LinkShape din;
  din.bytesPerSecond = compat::midi::kDinBytesPerSecond;
  synth->Shape(din);
  const uint64_t start = compat::NowMicros();
  ASSERT_EQ(link->SendDrumkitDumpReq(eBankID(1), 4), 0);
  EXPECT_GT(Seconds(start), 9.0) << "28,713 bytes at 3,125 bytes/s";
  const auto dumps = model.Dumps();
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0].body.size(), SysEx::kDrumKitSize);
  EXPECT_EQ(dumps[0].bank, 1);
  EXPECT_EQ(dumps[0].number, 4);
}

TEST_F(Link, InstrumentRefusalAndModelResultEndTheSession) {
  ASSERT_TRUE(Connect());
  instrument.failOnRequest = instrument.requests.load();
  EXPECT_EQ(link->SendProgDumpReq(eBankID(0), 5), kRemoteProtected);
  model.result = kRemoteFailed;
  EXPECT_EQ(link->SendProgDumpReq(eBankID(0), 5), kRemoteFailed) << "the model's refusal of the body";
}

TEST_F(Link, LoopStopsAtTheFirstError) {
  ASSERT_TRUE(Connect());
  instrument.failOnRequest = instrument.requests + 2;
  EXPECT_EQ(link->SendProgDumpReq(eBankID(-1), 0), kRemoteProtected);
  EXPECT_EQ(model.Dumps().size(), 2u);
  EXPECT_EQ(instrument.requests, instrument.failOnRequest + 1) << "banks 3 to 5 are not asked for";
}

TEST_F(Link, SecondCallerIsBusyAndDisconnectReleasesTheWaiter) {
  ASSERT_TRUE(Connect());
  instrument.silent = true;
  synth->ClearReceived();
  auto waiting = std::async(std::launch::async, [&] { return link->SendGlobalDumpReq(); });
  // Its request at the instrument: the waiter's session holds the link until its long reply window ends.
  ASSERT_TRUE(WaitFor([&] { return !synth->Received().empty(); }));
  EXPECT_EQ(link->SendParamChange(2, 0x10, 1), kRemoteBusy);
  link->Disconnect();
  ASSERT_EQ(waiting.wait_for(std::chrono::microseconds(compat::RealMicros(testsupport::kGenerousMicros))),
            std::future_status::ready);
  // A failure, not a time-out: the disconnect released the waiter (on a loaded machine the scaled clock can
  // pass the time-out's length before the waiter wakes, so the code says it, not the time taken).
  EXPECT_EQ(waiting.get(), kRemoteFailed);
  EXPECT_EQ(link->SendParamChange(2, 0x10, 1), kRemoteFailed);
}

TEST_F(Link, TransmitOnlySessionReportsAFailedSend) {
  ASSERT_TRUE(Connect());
  EXPECT_EQ(link->SendParamChange(2, 0x10, 1), 0);
  synth->Unplug();
  EXPECT_EQ(link->SendParamChange(2, 0x10, 1), kRemoteFailed);
}

TEST_F(Link, StrayIdentityReplyChangesNothing) {
  ASSERT_TRUE(Connect());
  synth->Send({0xF0, 0x7E, 0x05, 0x06, 0x02, 0x42, 0x15, 0x01, 0x00, 0x00, 0x09, 0x09, 0x09, 0x00, 0xF7});
  ASSERT_EQ(link->SendCurProgDumpReq(), 0);  // the stray reply arrived before this answer
  EXPECT_EQ(link->GetGlobalChannel(), 0);
  EXPECT_EQ(link->GetSystemVersion(), 0x010203u);
}

TEST_F(Link, ProgramChangesFromTheInstrumentTrackTheCurrentSound) {
  ASSERT_TRUE(Connect());
  synth->Send({0xB0, 0x00, 0x79, 0xB0, 0x20, 0x03, 0xC0, 0x10});
  ASSERT_TRUE(WaitFor([&] { return link->GetBnkPgmPair().number == 16; }));
  EXPECT_EQ(link->GetBnkPgmPair().bank, 9);
  link->OnModeChanged();
  synth->Send({0xC0, 0x11});
  ASSERT_TRUE(WaitFor([&] { return link->GetBnkPgmPair().number == 17; }));
  EXPECT_EQ(link->GetBnkPgmPair().bank, 0) << "no bank select since the mode change: bank 0";
  synth->Send({0xC1, 0x12});  // another channel
  ASSERT_EQ(link->SendCurProgDumpReq(), 0);  // the change came before this answer
  EXPECT_EQ(link->GetBnkPgmPair().number, 17);
}

TEST_F(Link, ReceivedBankSelectsGiveOnlyBanksThatExist) {
  ASSERT_TRUE(Connect());
  struct Case {
    uint8_t mode;
    Bytes messages;
    const char* expect;  // the program change the model hears; "" for none
  } cases[] = {
      {0, {0xC0, 0x05}, "program 0 5"},  // no bank select seen
      {0, {0xB0, 0x20, 0x02, 0xC0, 0x06}, "program 2 6"},
      {0, {0xB0, 0x20, 0x04, 0xC0, 0x07}, ""},
      {0, {0xB0, 0x20, 0x09, 0xC0, 0x08}, ""},
      {0, {0xB0, 0x20, 0x7F, 0xC0, 0x09}, ""},
      {2, {0xB0, 0x00, 0x79, 0xB0, 0x20, 0x09, 0xC0, 0x0A}, "program 15 10"},
      {2, {0xB0, 0x00, 0x79, 0xB0, 0x20, 0x0A, 0xC0, 0x0B}, "program 0 11"},
      {2, {0xB0, 0x00, 0x79, 0xB0, 0x20, 0x7F, 0xC0, 0x0C}, "program 0 12"},
      {2, {0xB0, 0x00, 0x00, 0xB0, 0x20, 0x05, 0xC0, 0x0D}, "program 5 13"},  // user bank F, the last
      {2, {0xB0, 0x00, 0x00, 0xB0, 0x20, 0x06, 0xC0, 0x0E}, "program 0 14"},
      {2, {0xB0, 0x00, 0x78, 0xB0, 0x20, 0x00, 0xC0, 0x0F}, "program 16 15"},
  };
  const std::string marker = "short 90 3C 01 src 5";
  for (const Case& c : cases) {
    synth->Send(SysEx::ModeChange(0, c.mode).ToVector());
    ASSERT_TRUE(WaitFor([&] { return link->GetMode() == c.mode; }));
    link->OnModeChanged();
    const size_t before = model.Events().size();
    synth->Send(c.messages);
    synth->Send({0x90, 0x3C, 0x01});
    ASSERT_TRUE(WaitFor([&] { const auto e = model.Events(); return std::find(e.begin() + before, e.end(), marker) != e.end(); }));
    std::string heard;
    const auto events = model.Events();
    for (size_t i = before; i < events.size(); ++i)
      if (events[i].rfind("program", 0) == 0) heard = events[i];
    EXPECT_EQ(heard, c.expect) << "mode " << int(c.mode) << ", message " << unsigned(c.messages[c.messages.size() - 1]);
  }
}

// In Multi mode the link keeps whether the song runs, so the model hears each start and stop once.
TEST_F(Link, SongStartAndStopAreTrackedInMultiMode) {
  ASSERT_TRUE(Connect());
  synth->Send(SysEx::ModeChange(0, 4).ToVector());
  ASSERT_TRUE(WaitFor([&] { return link->GetMode() == 4; }));
  const size_t before = model.Events().size();
  synth->Send({0xFA, 0xFB, 0xFC, 0xFC, 0xFB});
  // Other notices can arrive beside the five: wait for the plays themselves.
  std::vector<std::string> plays;
  ASSERT_TRUE(WaitFor([&] {
    plays.clear();
    const auto events = model.Events();
    for (size_t i = before; i < events.size(); ++i)
      if (events[i].rfind("play", 0) == 0) plays.push_back(events[i]);
    return plays.size() >= 5;
  }));
  EXPECT_EQ(plays, (std::vector<std::string>{"play FA 1 after 0", "play FB 1 after 1", "play FC 0 after 1",
                                             "play FC 0 after 0", "play FB 1 after 0"}));
}

TEST_F(Link, ReceivedChangesReachTheModel) {
  ASSERT_TRUE(Connect());
  const SysEx::Message change = SysEx::ParamChange(0, 3, 1234, -1);
  synth->Send(change.ToVector());
  synth->Send(SysEx::ModeChange(0, 6).ToVector());
  synth->Send(SysEx::MasterVolume(0, 0x40).ToVector());
  ASSERT_TRUE(WaitFor([&] { return model.Events().size() >= 3; }));
  const auto events = model.Events();
  EXPECT_NE(std::find(events.begin(), events.end(), "param 3 04D2 -1"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "mode 6"), events.end());
  EXPECT_EQ(link->GetMode(), 6);
}

}  // namespace
