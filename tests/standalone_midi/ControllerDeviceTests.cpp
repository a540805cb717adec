// The maker's controller devices against a simulated controller on the virtual MIDI system:
// discovery and classification, exclusive mode and its initial messages, knob and switch messages
// to the plug-in, LED and display requests from the plug-in to the device.
#include <gtest/gtest.h>

#include <atomic>

#include "compat/Clock.h"
#include "platform/TMWUtils.h"
#include "sim/SimController.h"
#include "standalone/IdleTasks.h"
#include "standalone/MidiEntry.h"
#include "standalone/midi/ControllerMessages.h"
#include "standalone/midi/PatinaHostMIDIManagerAPI.h"
#include "tests/standalone_midi/HostMIDIFixture.h"

using namespace hostmidi_test;
using namespace standalone;
using zemra::sim::SimController;
using zemra::sim::SimControllerSpec;

namespace {

// Both values start at -1, so a lookup that leaves them unset cannot pass for type 0 or a port
// number. An endpoint the manager does not know ends in TMWNullException instead of a pair, and
// two tests below rely on that.
std::pair<int, int> TypeOf(PatinaHostMIDIManager& m, MIDIEndpointRef e) {
  int type = -1, port = -1;
  m.GetSourceType(e, type, port);
  return {type, port};
}

}  // namespace

// The third byte is 0x40 plus the channel, so channel 3 gives 0x43. In the longer messages the
// byte after the function counts what follows up to the closing 0xF7: 0x27 is 39, and 7 + 39 + 1
// makes the 47 bytes of initial 1, while 0x12 is 18 and makes the 26 of initial 2.
TEST(ControllerMessages, HaveTheirShapes) {
  EXPECT_EQ(SetMIDIPacketListSpecialMode(3, 2, true), (MidiBytes{0xF0, 0x42, 0x43, 0x6E, 0x02, 0x00, 0x00, 0x01, 0xF7}));
  const MidiBytes i1 = SetMIDIPacketListInitial1(5, 0, 0x13);
  ASSERT_EQ(i1.size(), 47u);
  EXPECT_EQ(MidiBytes(i1.begin(), i1.begin() + 14),
            (MidiBytes{0xF0, 0x42, 0x45, 0x6E, 0x00, 0x3F, 0x27, 0x00, 0x00, 0x03, 0x03, 0x00, 0x00, 0x00}));
  const MidiBytes i2 = SetMIDIPacketListInitial2(1, 0);
  ASSERT_EQ(i2.size(), 26u);
  EXPECT_EQ(MidiBytes(i2.begin() + 5, i2.begin() + 17),
            (MidiBytes{0x3F, 0x12, 0x01, 0x00, 0x00, 0x00, 0x00, 0x22, 0x22, 0x22, 0x22, 0x03}));
  EXPECT_EQ(i2[17], 0x20);
  for (const MidiBytes& m : {SetMIDIPacketListInitial3(1, 2), SetMIDIPacketListInitial4(1, 2)}) {
    ASSERT_EQ(m.size(), 41u);
    EXPECT_EQ(m.back(), 0xF7);
  }
  // Byte 7 is the step counted from zero, so initial 1 to 4 carry 0, 1, 2 and 3 there.
  EXPECT_EQ(SetMIDIPacketListInitial3(1, 2)[7], 0x02);
  EXPECT_EQ(SetMIDIPacketListInitial4(1, 2)[7], 0x03);
  // The last data byte packs two values: 3 shifted left by five is 0x60, and with the bits of 0x25
  // that makes 0x65. In the RT18 form below, 2 and 1 give 0x41 the same way.
  EXPECT_EQ(SetMIDIPacketListDispLED(1, 0, 20, 3, 0x25), (MidiBytes{0xF0, 0x42, 0x41, 0x6E, 0x00, 0x01, 20, 0x65, 0xF7}));
  // The count 0x09 is the position byte plus eight characters, and 0x38 holds 3 in the high nibble
  // and 8 in the low one. The whole message is 7 + 9 + 1 = 17 bytes.
  const MidiBytes lcd = SetMIDIPacketListDispLCD(1, 2, 3, 8, "ABCDEFGH");
  EXPECT_EQ(MidiBytes(lcd.begin(), lcd.begin() + 9), (MidiBytes{0xF0, 0x42, 0x41, 0x6E, 0x02, 0x22, 0x09, 0x38, 'A'}));
  EXPECT_EQ(lcd.size(), 17u);
  EXPECT_EQ(SetMIDIPacketListDispLEDRT18(4, 2, 1), (MidiBytes{0xF0, 0x42, 0x40, 0x6E, 0x01, 0x01, 4, 0x41, 0xF7}));
}

// Parsing depends on the bytes and on kind6, which the caller must supply. The same switch byte 9
// decodes to 0 without kind6 and to 10 with it.
TEST(ControllerMessages, RepliesAndControlMessagesAreCheckedAndDecoded) {
  struct Case {
    const char* name;
    MidiBytes m;
    bool kind6;
    ControllerMessage::Type type;
    int function, a, b;
  };
  using T = ControllerMessage;
  // Knob steps are signed seven-bit numbers, so 0x7F is -1 and 0x3F is 63. Valid knob and switch
  // bytes come out counted from one, and a byte out of range becomes 0 while the message still
  // counts as a function. Lengths must match exactly: a knob message one byte short or long is
  // ignored. A refused step is still an acknowledgement to the parser, so acting on the refusal is
  // left to its user.
  const Case cases[] = {
      {"knob 3 one step down", {0xF0, 0x42, 0x40, 0x6E, 0x00, 0x03, 0x02, 0x7F, 0xF7}, false, T::kFunction, 3, 3, -1},
      {"knob byte above 7", {0xF0, 0x42, 0x40, 0x6E, 0x00, 0x03, 0x08, 0x3F, 0xF7}, false, T::kFunction, 3, 0, 63},
      {"switch 9 on a sub-id 0 controller", {0xF0, 0x42, 0x40, 0x6E, 0x00, 0x08, 0x09, 0x7F, 0xF7}, false, T::kFunction, 8, 0, 1},
      {"switch 9 on a sub-id 2 controller", {0xF0, 0x42, 0x40, 0x6E, 0x02, 0x08, 0x09, 0x7F, 0xF7}, true, T::kFunction, 8, 10, 1},
      {"switch 8", {0xF0, 0x42, 0x40, 0x6E, 0x02, 0x08, 0x08, 0x00, 0xF7}, true, T::kFunction, 8, 9, 0},
      {"switch 12", {0xF0, 0x42, 0x40, 0x6E, 0x02, 0x08, 0x0C, 0x00, 0xF7}, true, T::kFunction, 8, 0, 0},
      {"function 5", {0xF0, 0x42, 0x40, 0x6E, 0x00, 0x05, 0x47, 0x10, 0xF7}, false, T::kFunction, 5, 7, 1},
      {"knob one byte short", {0xF0, 0x42, 0x40, 0x6E, 0x00, 0x03, 0x02, 0xF7}, false, T::kIgnored, 0, 0, 0},
      {"knob one byte long", {0xF0, 0x42, 0x40, 0x6E, 0x00, 0x03, 0x02, 0x01, 0x01, 0xF7}, false, T::kIgnored, 0, 0, 0},
      {"another family", {0xF0, 0x42, 0x40, 0x6F, 0x00, 0x03, 0x02, 0x01, 0xF7}, false, T::kIgnored, 0, 0, 0},
      {"another maker", {0xF0, 0x43, 0x40, 0x6E, 0x00, 0x03, 0x02, 0x01, 0xF7}, false, T::kIgnored, 0, 0, 0},
      {"channel byte without 4", {0xF0, 0x42, 0x30, 0x6E, 0x00, 0x03, 0x02, 0x01, 0xF7}, false, T::kIgnored, 0, 0, 0},
      {"unknown function", {0xF0, 0x42, 0x40, 0x6E, 0x00, 0x09, 0x02, 0x01, 0xF7}, false, T::kIgnored, 0, 0, 0},
      {"identity reply, channel 5",
       {0xF0, 0x7E, 0x05, 0x06, 0x02, 0x42, 0x6E, 0x00, 0x02, 0x00, 1, 0, 0, 0, 0xF7}, false, T::kIdentityReply, 0, 0, 0},
      {"identity reply of another family",
       {0xF0, 0x7E, 0x05, 0x06, 0x02, 0x42, 0x6F, 0x00, 0x02, 0x00, 1, 0, 0, 0, 0xF7}, false, T::kIgnored, 0, 0, 0},
      {"identity reply one short", {0xF0, 0x7E, 0x05, 0x06, 0x02, 0x42, 0x6E, 0x00, 0x02, 0x00, 1, 0, 0, 0xF7}, false,
       T::kIgnored, 0, 0, 0},
      {"query reply", {0xF0, 0x42, 0x40, 0x6E, 0x02, 0x1E, 0x05, 0x00, 0x03, 0x02, 0x02, 0x02, 0xF7}, false, T::kQueryReply, 0, 0, 0},
      {"query reply without its signature", {0xF0, 0x42, 0x40, 0x6E, 0x02, 0x1E, 0x05, 0x00, 0x03, 0x02, 0x02, 0x01, 0xF7},
       false, T::kIgnored, 0, 0, 0},
      {"mode acknowledged on", {0xF0, 0x42, 0x40, 0x6E, 0x00, 0x00, 0x00, 0x03, 0xF7}, false, T::kModeAck, 0, 0, 0},
      {"step refused", {0xF0, 0x42, 0x40, 0x6E, 0x00, 0x1F, 0x02, 0x01, 0xF7}, false, T::kInitialAck, 0, 0, 0},
      {"two bytes", {0xF0, 0xF7}, false, T::kIgnored, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const ControllerMessage r = ParseControllerMessage(c.m.data(), c.m.size(), c.kind6);
    EXPECT_EQ(r.type, c.type) << c.name;
    // The zeros in the rows of other types are only fillers, so the decoded values are compared
    // for function messages alone.
    if (r.type == T::kFunction) {
      EXPECT_EQ(r.function, c.function) << c.name;
      EXPECT_EQ(r.a, c.a) << c.name;
      EXPECT_EQ(r.b, c.b) << c.name;
    }
    if (r.type == T::kIdentityReply) {
      EXPECT_EQ(r.channel, 5) << c.name;
    }
  }
}

// The first number is the kind of source: 0, 1 and 2 for the three ports of a controller, 3 for
// the one-port controller and 4 for a source that is no controller. The second is its port number,
// counted separately for these groups, which is why several sources here share number 1.
TEST_F(HostMIDITest, DiscoveryClassifiesAControllerAndItsNeighbours) {
  const MIDIDeviceRef plain = compat::midi::RegisterVirtualDevice({"Plain", "Maker", "Plain", {"A", "B"}}, nullptr);
  SimController pad;               // sub-id 0 on its second port
  SimControllerSpec smallSpec;
  smallSpec.name = "Small";
  smallSpec.ports = 1;
  smallSpec.exclusivePort = 0;
  smallSpec.sub = 0x01;
  SimController small(smallSpec);
  Start();
  Rebuild();
  EXPECT_EQ(TypeOf(*manager, pad.Source(0)), std::make_pair(0, 1));
  EXPECT_EQ(TypeOf(*manager, pad.Source(1)), std::make_pair(1, 1));
  EXPECT_EQ(TypeOf(*manager, pad.Source(2)), std::make_pair(2, 1));
  EXPECT_EQ(TypeOf(*manager, small.Source(0)), std::make_pair(3, 1));
  // The numbers of the generic sources are compared with each other, not with fixed values, so the
  // test depends on their order alone.
  const int a = TypeOf(*manager, compat::midi::VirtualSource(plain, 0)).second;
  const int b = TypeOf(*manager, compat::midi::VirtualSource(plain, 1)).second;
  EXPECT_EQ(TypeOf(*manager, compat::midi::VirtualSource(plain, 0)).first, 4);
  EXPECT_EQ(b, a + 1) << "generic sources are numbered in list order";
  // Probe replies travel over the same sources as notes, and none of them may reach the unit as an
  // event.
  EXPECT_TRUE(unit->Events().empty());
  EXPECT_THROW(TypeOf(*manager, 999999), TMWNullException);
  // TearDown drops only the manager and the client, so a device registered by hand has to be taken
  // out here or it would stay in the source list.
  compat::midi::UnregisterVirtualDevice(plain);
}

// The reply windows are time-outs: on a fast clock they keep their real length, so a reply that comes a few
// scaled windows late but within the real one still finds and switches the controller.
TEST_F(HostMIDITest, AReplyLateOnTheFastClockStillCounts) {
  if (compat::TimeScale() <= 1) GTEST_SKIP() << "the windows stretch only on a fast clock";
  SimController pad;
  compat::midi::LinkShape late;
  // The delay sits on the controller's source, so the probe arrives on time and only the reply is
  // late.
  late.delayMicros = 3 * kControllerReplyMicros;
  ASSERT_TRUE(compat::midi::SetLinkShape(pad.Source(1), late));
  Start();
  Rebuild();
  EXPECT_EQ(TypeOf(*manager, pad.Source(1)), std::make_pair(1, 1));
  manager->SetSource(0, pad.Source(1), true);
  EXPECT_TRUE(pad.ExclusiveMode());
}

// A reply that misses its window is heard while the next destination is probed (here the controller's third
// port); each pairing is confirmed by asking again, so the controller is switched through its own destination.
TEST_F(HostMIDITest, AReplyLaterThanItsWindowIsNotCountedAgainstTheNextDestination) {
  SimController pad;
  generous.reset();  // the windows keep their real length
  compat::midi::LinkShape late;
  // One and a half windows puts the reply after its own window has closed and before the following
  // one ends. With a window of 100 units it arrives at 150, while the next destination is being
  // asked from 100 to 200.
  late.delayMicros = compat::TimeoutMicros(kControllerReplyMicros) * 3 / 2;
  ASSERT_TRUE(compat::midi::SetLinkShape(pad.Source(1), late));
  Start();
  // However loaded the machine, the late reply lands while the next destination is out: the controller's own
  // probe waits only until the controller has it, the next one until the reply came back.
  MIDIEndpointRef previous = 0;
  // This replaces the wait that Start installed, so it must come after Start. The lambda holds
  // references to locals of the test, which is sound because Rebuild returns only after discovery
  // has ended.
  manager->SetProbeWait([&](MIDIEndpointRef destination, uint64_t window) {
    if (destination == pad.Destination(1)) {
      compat::midi::WaitEndpointIdle(destination, testsupport::kGenerousMicros);
    } else {
      WaitForSimulatedAnswers(destination, window);
      // Only the probe straight after the controller's own is held until the late reply has come
      // through, which forces the overlap the test is about.
      if (previous == pad.Destination(1)) compat::midi::WaitEndpointIdle(pad.Source(1), testsupport::kGenerousMicros);
    }
    previous = destination;
  });
  Rebuild();
  // The type says nothing about which destination the source was paired with, so the switch below
  // is the real check.
  EXPECT_EQ(TypeOf(*manager, pad.Source(1)), std::make_pair(1, 1));
  generous.emplace();  // the switch's own exchanges wait for the late replies
  EXPECT_NO_THROW(manager->SetSource(0, pad.Source(1), true)) << "paired with another destination";
  EXPECT_TRUE(pad.ExclusiveMode());
}

// The kinds 0, 1 and 2 follow the ports as for sub-id 0, but the numbering starts at 0x10000
// instead of 1, which keeps the two families apart.
TEST_F(HostMIDITest, ASubId2ControllerReportsItsTypesOffsetByAPortBase) {
  SimControllerSpec spec;
  spec.sub = 0x02;
  SimController pad(spec);
  Start();
  Rebuild();
  EXPECT_EQ(TypeOf(*manager, pad.Source(0)), std::make_pair(0, 0x10000));
  EXPECT_EQ(TypeOf(*manager, pad.Source(1)), std::make_pair(1, 0x10000));
  EXPECT_EQ(TypeOf(*manager, pad.Source(2)), std::make_pair(2, 0x10000));
}

TEST_F(HostMIDITest, AnActivatedControllerTalksToThePluginBothWays) {
  SimController pad;
  // Set before activation, because the manager takes the controller channel from the plug-in and
  // the set-up messages carry it as 0x43.
  plugin.channel = 3;
  Start();
  Rebuild();
  const MIDIEndpointRef src = pad.Source(1);
  manager->SetSource(0, src, true);
  EXPECT_TRUE(pad.ExclusiveMode());
  EXPECT_EQ(pad.StepsAcknowledged(), 4);
  EXPECT_EQ(pad.ControllerChannel(), 3);
  const auto initial = pad.ReceivedFunction(0x3F);
  ASSERT_EQ(initial.size(), 4u);
  EXPECT_EQ(initial[0][2], 0x45) << "initial 1 carries the device's global channel";
  EXPECT_EQ(initial[1][2], 0x43) << "the others the controller channel";
  const std::string s = std::to_string(src);
  ASSERT_FALSE(plugin.Calls().empty());
  EXPECT_EQ(plugin.Calls().back(), "connected 0 " + s);

  pad.TurnKnob(2, -1);
  pad.PressSwitch(9, true);
  // Controller messages arrive on another thread, so the test waits for both. Call 0 is the
  // connection, which puts the knob at 1 and the switch at 2. Knob index 2 is reported as 3, and
  // switch 9 as 0 because this controller has sub-id 0.
  ASSERT_TRUE(testsupport::WaitFor([&] { return plugin.Calls().size() >= 3; }));
  EXPECT_EQ(plugin.Calls()[1], "f03 " + s + " 3 -1");
  EXPECT_EQ(plugin.Calls()[2], "f08 " + s + " 0 1");
  EXPECT_TRUE(unit->Events().empty()) << "the controller's messages are not the unit's";

  // LED 21 goes out as 20, and the values 1 and 5 as 0x05, so the LED number and the first value
  // are each lowered by one. The requests are queued and leave the host at the next Idle.
  unit->host->SetLed_patinavstinterface1(src, 21, 1, 5);
  unit->host->SetLed_patinavstinterface1(pad.Source(0), 3, 2, 1);  // not an active controller: dropped
  unit->host->SetLcd_patinavstinterface1(src, 0, 2, "Hello 12");
  // Display 9 is out of range and is dropped without an error; the single LCD message expected
  // below proves it.
  unit->host->SetLcd_patinavstinterface1(src, 9, 2, "ignored!");
  manager->Idle();
  // The wait is for the LCD message alone, so the LED message has to be sent ahead of it for the
  // next check to hold.
  ASSERT_TRUE(testsupport::WaitFor([&] { return pad.ReceivedFunction(0x22).size() >= 1; }));
  EXPECT_EQ(pad.ReceivedFunction(0x01), (std::vector<MidiBytes>{{0xF0, 0x42, 0x43, 0x6E, 0x00, 0x01, 20, 0x05, 0xF7}}));
  EXPECT_EQ(pad.ReceivedFunction(0x22), (std::vector<MidiBytes>{{0xF0, 0x42, 0x43, 0x6E, 0x00, 0x22, 0x09, 0x28, 'H',
                                                                   'e', 'l', 'l', 'o', ' ', '1', '2', 0xF7}}));
  manager->Idle();  // the queues were emptied
  // A repeated message would still be on its way, so the destination must fall idle before the
  // count means anything.
  compat::midi::WaitEndpointIdle(pad.Destination(1), testsupport::kGenerousMicros);
  EXPECT_EQ(pad.ReceivedFunction(0x01).size(), 1u);

  // The plug-in moves the combination channel: the controller is set up again on the new one.
  unit->host->SetCombiMIDIChannel_patinavstinterface1(7);
  EXPECT_EQ(pad.ControllerChannel(), 7);
  // Four set-up steps from activation plus four for the new channel. The call returns only after
  // the exchange, so no wait is needed.
  EXPECT_EQ(pad.ReceivedFunction(0x3F).size(), 8u);

  // Source 0 empties the slot: the device leaves exclusive mode and the plug-in is told which
  // source went.
  manager->SetSource(0, 0, false);
  EXPECT_FALSE(pad.ExclusiveMode());
  EXPECT_EQ(plugin.Calls().back(), "disconnected " + s);
}

// The plug-in hears of a controller only after its set-up has succeeded. A refused step therefore
// throws, takes the device out of exclusive mode and leaves no "connected" call to be undone.
TEST_F(HostMIDITest, AControllerRefusingAStepIsSwitchedOffAgainAndTheSlotStaysInactive) {
  SimControllerSpec spec;
  spec.failStep = 2;
  SimController pad(spec);
  Start();
  Rebuild();
  EXPECT_THROW(manager->SetSource(0, pad.Source(1), true), TMWIfNotException);
  EXPECT_FALSE(pad.ExclusiveMode());
  EXPECT_TRUE(plugin.Calls().empty());
  pad.TurnKnob(0, 1);
  // Nothing is expected to happen, so the knob message must first have passed through the source;
  // otherwise the check could succeed merely by being early.
  compat::midi::WaitEndpointIdle(pad.Source(1), testsupport::kGenerousMicros);
  EXPECT_TRUE(plugin.Calls().empty()) << "an inactive slot passes no controller messages to the plug-in";
}

TEST_F(HostMIDITest, AControllerThatWentAwayIsNotWaitedFor) {
  SimController pad;
  Start();
  Rebuild();
  manager->SetSource(0, pad.Source(1), true);
  // Without an active controller the calls below would have nothing to wait for and the timing
  // would prove nothing.
  ASSERT_TRUE(pad.ExclusiveMode());
  pad.Unplug();
  const uint64_t before = compat::NowMicros();
  manager->SetSource(0, 0, false);
  unit->host->SetCombiMIDIChannel_patinavstinterface1(9);
  // Both calls together must take less than one reply window, so not even a single time-out may be
  // waited out for the missing device.
  EXPECT_LT(compat::NowMicros() - before, compat::TimeoutMicros(kControllerReplyMicros));
  manager->RebuildDataList(AllSources());
  manager->WaitDiscovery();
  EXPECT_THROW(TypeOf(*manager, pad.Source(1)), TMWNullException);
}

TEST_F(HostMIDITest, DiscoveryDoesNotBlockTheCallerAndMutesInputsMeanwhile) {
  SimController pad;
  const MIDIDeviceRef keys = compat::midi::RegisterVirtualDevice({"Keys", "Maker", "Keys", {"Out"}}, nullptr);
  const MIDIEndpointRef keysOut = compat::midi::VirtualSource(keys, 0);
  const uint8_t note[] = {0x90, 0x3C, 0x64};
  Start();
  Rebuild();
  // The input is chosen before the gate is installed, so it is already in use when the second
  // discovery mutes it.
  manager->SetSource(0, keysOut, false);
  std::atomic<bool> returned{false}, done{false}, gated{false};
  // The probes go on only once the caller is back: a caller that waited for them would wait out the limit.
  manager->SetProbeWait([&](MIDIEndpointRef destination, uint64_t window) {
    // The exchange returns false just once, so only the first probe is held; the later ones run as
    // usual.
    if (!gated.exchange(true)) testsupport::WaitFor([&] { return returned.load(); });
    WaitForSimulatedAnswers(destination, window);
  });
  manager->RebuildDataList(AllSources(), [&] { done = true; });
  EXPECT_FALSE(done) << "the probes run on the manager's thread";
  compat::midi::VirtualDeviceSend(keys, 0, note, sizeof note);
  // The note has to be delivered while the gate is still closed. Only then does an empty event
  // list show muting and not a note still on its way.
  EXPECT_TRUE(compat::midi::WaitEndpointIdle(keysOut, testsupport::kGenerousMicros));
  EXPECT_TRUE(unit->Events().empty()) << "a chosen input is muted while discovery runs";
  returned = true;
  manager->WaitDiscovery();
  EXPECT_TRUE(done);
  EXPECT_EQ(TypeOf(*manager, pad.Source(1)).first, 1);
  compat::midi::VirtualDeviceSend(keys, 0, note, sizeof note);
  EXPECT_TRUE(testsupport::WaitFor([&] { return unit->Events().size() == 1; })) << "and heard again afterwards";
  // The slot is emptied before its device disappears, so the manager is not left with a source
  // that no longer exists.
  manager->SetSource(0, 0, false);
  compat::midi::UnregisterVirtualDevice(keys);
}

namespace {
// At file scope because the handler and the wait predicate below are lambdas without captures. It
// outlives the test, which therefore clears it before use.
bool g_listed = false;
}  // namespace

// This test goes through the global manager and the host's input list instead of the fixture's
// manager, which stays null, so it must finalize the global one itself before TearDown disposes of
// the client.
TEST_F(HostMIDITest, TheInputListIsMadeWithoutWaitingForDiscoveryAndTakesItsNumbersWhenItEnds) {
  SimController pad;
  unit = std::make_unique<RecordingUnit>(&plugin);
  ASSERT_EQ(0, PatinaHostMIDIManager_Initialize(client, unit.get()));
  // Tasks already pending run before the handler is installed, so they cannot be taken for the end
  // of the discovery started below.
  RunIdleTasks();
  // Discovery goes on only once the list was read: a list that waited for it would wait out the limit.
  std::atomic<bool> read{false}, gated{false};
  PatinaHostMIDIManager_Get()->SetProbeWait([&](MIDIEndpointRef destination, uint64_t window) {
    if (!gated.exchange(true)) testsupport::WaitFor([&] { return read.load(); });
    WaitForSimulatedAnswers(destination, window);
  });
  g_listed = false;
  // The old list is released before the new one is made. The handler runs inside RunIdleTasks, on
  // the thread that reads the list, so the entries need no lock.
  SetIdleTaskHandler(patina::kIdleTaskMIDISourcesDiscovered, [] {
    releaseMidiEntry();
    listMidiEntry();
    g_listed = true;
  });
  const auto portOf = [&](MIDIEndpointRef e) {
    for (int i = 0; i < nMidi; ++i)
      if (midiEntry[i].endpoint == e) return midiEntry[i].port;
    // A missing endpoint gives -1, which keeps it apart from 0, the port of a source that is
    // listed but not yet numbered.
    return -1;
  };
  getMidiEntry();
  EXPECT_EQ(portOf(pad.Source(1)), 0) << "listed while the controller was still being asked";
  read = true;
  // The predicate has to run the idle tasks itself, since nothing else in the test would call the
  // handler.
  ASSERT_TRUE(testsupport::WaitFor([] {
    RunIdleTasks();
    return g_listed;
  }));
  EXPECT_GT(portOf(pad.Source(1)), 0) << "the controller's number once discovery ended";
  // The handler is removed first, so a late discovery task cannot build the list again after it is
  // released and the manager is gone.
  SetIdleTaskHandler(patina::kIdleTaskMIDISourcesDiscovered, nullptr);
  releaseMidiEntry();
  PatinaHostMIDIManager_Finalize();
}
