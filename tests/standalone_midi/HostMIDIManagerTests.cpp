// MIDI from the chosen inputs and the clock input reaching the unit, and the host interface's
// display queues, on the virtual MIDI system.
#include <gtest/gtest.h>

#include "standalone/midi/PatinaHostMIDIManagerAPI.h"
#include "tests/standalone_midi/HostMIDIFixture.h"

using namespace hostmidi_test;
using namespace standalone;
using compat::midi::VirtualDeviceSend;

namespace {

// A virtual device with one source, registered for as long as the object lives. The destructor
// takes the device away, so an endpoint from Source() is good only while the Keyboard is in scope,
// and a copy would unregister the same device twice.
struct Keyboard {
  explicit Keyboard(const char* name) {
    device = compat::midi::RegisterVirtualDevice({name, "Maker", name, {"Out"}}, nullptr);
  }
  ~Keyboard() { compat::midi::UnregisterVirtualDevice(device); }
  MIDIEndpointRef Source() const { return compat::midi::VirtualSource(device, 0); }
  void Send(std::vector<uint8_t> b) { VirtualDeviceSend(device, 0, b.data(), b.size()); }
  MIDIDeviceRef device;
};

// Builds a packet list by hand for the tests that call the manager's handlers directly, where
// exact time stamps matter. The pointers lead into the object's own buffer, so it must stay where
// it was made, and the members must keep their order because each initializer uses the one before.
struct Packets {
  alignas(MIDIPacketList) Byte buffer[MIDIPacketListSize(4)];
  MIDIPacketList* list = reinterpret_cast<MIDIPacketList*>(buffer);
  MIDIPacket* last = MIDIPacketListInit(list);
  // The packet handed back by one call is the place the next call appends after, so packets lie in
  // the list in the order of the calls, whatever their stamps say.
  Packets& Add(MIDITimeStamp t, std::vector<uint8_t> b) {
    last = MIDIPacketListAdd(list, sizeof buffer, last, t, b.size(), b.data());
    return *this;
  }
};

}  // namespace

TEST_F(HostMIDITest, NotesFromAChosenInputReachTheUnitAndOthersDoNot) {
  Keyboard keys("Keys"), other("Other");
  Start();
  Rebuild();
  manager->SetSource(0, keys.Source(), false);
  keys.Send({0x90, 0x3C, 0x64, 0x3E, 0x50});  // running status across one packet
  other.Send({0x90, 0x40, 0x40});
  // The clock byte F8 is missing from the events expected below, while the start byte FA is there:
  // an input chosen for notes does not pass clock ticks on.
  keys.Send({0xF8, 0xFA, 0x80, 0x3C, 0x00});
  ASSERT_TRUE(testsupport::WaitFor([&] { return unit->Events().size() >= 4; }));
  EXPECT_EQ(unit->Events(), (std::vector<Event>{{0x90, 0x3C, 0x64, 0}, {0x90, 0x3E, 0x50, 0}, {0xFA, 0, 0, 0},
                                                {0x80, 0x3C, 0x00, 0}}));
  // A null endpoint empties the slot, so from here neither keyboard is connected.
  manager->SetSource(0, 0, false);
  keys.Send({0x90, 0x41, 0x41});
  other.Send({0x90, 0x42, 0x42});
  // Bytes that must not arrive can't be waited for by counting events, so both endpoints are
  // drained instead. This has to happen before slot 1 is given to the other keyboard, or its 0x42
  // note could still be on the way and be taken for a chosen one.
  ASSERT_TRUE(compat::midi::WaitEndpointIdle(keys.Source(), testsupport::kGenerousMicros));
  ASSERT_TRUE(compat::midi::WaitEndpointIdle(other.Source(), testsupport::kGenerousMicros));
  manager->SetSource(1, other.Source(), false);
  other.Send({0x90, 0x43, 0x43});
  ASSERT_TRUE(testsupport::WaitFor([&] { return unit->Events().size() >= 5; }));
  EXPECT_EQ(unit->Events().back(), (Event{0x90, 0x43, 0x43, 0}));
  EXPECT_EQ(unit->Events().size(), 5u);
}

TEST_F(HostMIDITest, PacketsCarryTheirSampleOffsetInTheComingCycle) {
  Keyboard keys("Keys");
  Start();
  Rebuild();
  manager->SetSampleRateAndBufferFrameSize(48000, 512);
  manager->InProcess(1000000000);
  Packets p;
  // Stamps are in nanoseconds: 2,000,000 past the cycle's start is 2 ms, and 0.002 * 48000 =
  // sample 96, shared by both messages of the packet. The second packet is 1 ms older than the
  // cycle and lands on sample 0, still after the first in order.
  p.Add(1000000000 + 2000000, {0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00}).Add(999000000, {0x90, 0x3D, 0x64});
  manager->HandleMIDIPackets(p.list, keys.Source());
  EXPECT_EQ(unit->Events(), (std::vector<Event>{{0x90, 0x3C, 0x64, 96}, {0x80, 0x3C, 0x00, 96}, {0x90, 0x3D, 0x64, 0}}));
}

TEST_F(HostMIDITest, TwoInputsSendingSystemExclusiveAtOnceDeliverTwoWholeMessages) {
  Keyboard a("A"), b("B");
  compat::midi::LinkShape shape;
  shape.packetSizes = {3};  // both arrive in small pieces, interleaved on the reader's side
  compat::midi::SetLinkShape(a.Source(), shape);
  compat::midi::SetLinkShape(b.Source(), shape);
  Start();
  Rebuild();
  manager->SetSource(0, a.Source(), false);
  manager->SetSource(1, b.Source(), false);
  // Different filler bytes make a mix of the two streams visible. At three bytes a piece, each
  // 40-byte message takes 14 pieces.
  std::vector<uint8_t> ma(40, 0x11), mb(40, 0x22);
  ma.front() = mb.front() = 0xF0;
  ma[1] = 0x43;
  mb[1] = 0x7E;
  ma.back() = mb.back() = 0xF7;
  a.Send(ma);
  b.Send(mb);
  ASSERT_TRUE(testsupport::WaitFor([&] { return unit->SysExes().size() >= 2; }));
  auto got = unit->SysExes();
  // Either message may finish first. Sorted, ma comes before mb because 0x43 is less than 0x7E.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::vector<uint8_t>>{ma, mb}));
}

TEST_F(HostMIDITest, AClockAt120BPMReadsTempo120AndItsTicksReachTheUnit) {
  Start();
  // This is the tempo before a single tick has come in, so the same reading later in the loop
  // shows only that a steady clock leaves it in place.
  EXPECT_EQ(manager->Tempo(), 120.0);
  uint64_t at = 3000000000;
  // Each pass hands over four ticks, so the eight passes make 32 ticks, a beat and a third.
  for (int beat = 0; beat < 8; ++beat) {
    Packets p;
    for (int i = 0; i < 4; ++i) {
      at += 20833333;  // 1/48 s: 24 ticks a beat at 120 BPM
      p.Add(at, {0xF8});
    }
    manager->HandleClockPackets(p.list);
    if (beat == 3) {
      EXPECT_EQ(manager->Tempo(), 120.0);
    }
  }
  Packets faster;
  // 60 s / (144 * 24) = 17.361111 ms between ticks.
  for (int i = 0; i < 4; ++i) faster.Add(at += 17361111, {0xF8});  // 144 BPM
  for (int k = 0; k < 30; ++k) {
    manager->HandleClockPackets(faster.list);
    // The same list is used again with each stamp moved on by four intervals, which keeps the
    // spacing even from one call to the next. The 120 ticks give the measured tempo time to move
    // from 120 to 144.
    for (uint32_t i = 0; i < 4; ++i) faster.list->packet[i].timeStamp += 4 * 17361111;
  }
  EXPECT_EQ(manager->Tempo(), 144.0);
  EXPECT_EQ(unit->Events().size(), 8u * 4 + 30 * 4);
  EXPECT_EQ(unit->Events().front(), (Event{0xF8, 0, 0, 0}));
}

TEST_F(HostMIDITest, TheClockInputFollowsTheChosenSourceOnly) {
  Keyboard clock("Clock"), other("Other");
  Start();
  manager->SetClockSyncSource(clock.Source());
  clock.Send({0xF8, 0xF8});
  other.Send({0xF8});
  ASSERT_TRUE(testsupport::WaitFor([&] { return unit->Events().size() >= 2; }));
  // The other keyboard's first tick must be gone before that keyboard becomes the clock source, or
  // it could be counted as the third event.
  ASSERT_TRUE(compat::midi::WaitEndpointIdle(other.Source(), testsupport::kGenerousMicros));
  manager->SetClockSyncSource(other.Source());
  clock.Send({0xF8});
  other.Send({0xF8});
  ASSERT_TRUE(testsupport::WaitFor([&] { return unit->Events().size() >= 3; }));
  // The former source is drained before the count, so a tick wrongly let through would show as a
  // fourth event.
  compat::midi::WaitEndpointIdle(clock.Source(), testsupport::kGenerousMicros);
  EXPECT_EQ(unit->Events().size(), 3u);
}

TEST_F(HostMIDITest, LedAndDisplayRequestsAreMappedToDeviceIds) {
  struct Case {
    int led, state, deviceLed, deviceState;
  };
  // LED 19 keeps its number, 20 and 21 change places, and -1 gives the same LED as 44. States 0
  // and 1 are exchanged, 2 and 3 stay, and the unknown state 5 becomes 0.
  const Case cases[] = {{0, 0, 0, 1}, {19, 2, 19, 2}, {20, 3, 21, 3}, {21, 1, 20, 0}, {22, 5, 22, 0}, {23, 0, 25, 1},
                        {25, 0, 29, 1}, {26, 0, 28, 1}, {27, 0, 26, 1}, {28, 0, 27, 1}, {29, 0, 32, 1}, {43, 0, 46, 1},
                        {44, 0, 47, 1}, {-1, 0, 47, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(PatinaHostMIDIManager::DeviceLedID(c.led), c.deviceLed) << c.led;
    EXPECT_EQ(PatinaHostMIDIManager::DeviceLedState(c.state), c.deviceState) << c.state;
  }
}

TEST_F(HostMIDITest, HostAndPluginExchangeTheirObjectsAndTheHostReportsTheLoad) {
  Start();
  EXPECT_EQ(unit->host, manager.get());
  EXPECT_EQ(manager->Plugin(), &plugin);
  // The flags f1 and f2 and the load start with values other than the expected ones, so the checks
  // below show that the call wrote them.
  bool processing = true, f1 = true, f2 = true;
  float load = -1;
  float number = 1;
  // The source gives the load as a fraction, and the host reports it in percent: 0.25 becomes 25.
  manager->SetCpuLoadSource([](bool& p, float& l) {
    p = true;
    l = 0.25f;
  });
  unit->host->GetCpuCost_patinavstinterface1(&processing, &load, &f1, &number, &f2);
  EXPECT_TRUE(processing);
  EXPECT_FLOAT_EQ(load, 25.0f);
  EXPECT_FALSE(f1);
  EXPECT_FALSE(f2);
  // Each output may be null; the call only has to return.
  unit->host->GetCpuCost_patinavstinterface1(nullptr, nullptr, nullptr, nullptr, nullptr);

}

TEST_F(HostMIDITest, TheCApiForwardsMenusAndKnobModeAndAnswersWithoutAManager) {
  RecordingUnit withPlugin(&plugin), without(nullptr);
  // The C functions work on one manager that exists between Initialize and Finalize. Outside that
  // span they answer -1, as the last line of the test checks again.
  EXPECT_EQ(PatinaHostMIDIManager_HandleBankOpen(), -1) << "no manager yet";
  EXPECT_EQ(PatinaHostMIDIManager_SetSource(0, 0, false), -1);
  ASSERT_EQ(PatinaHostMIDIManager_Initialize(client, &withPlugin), 0);
  EXPECT_EQ(PatinaHostMIDIManager_HandleBankOpen(), 0);
  EXPECT_EQ(PatinaHostMIDIManager_HandleBankSaveAs(), 0);
  EXPECT_EQ(PatinaHostMIDIManager_HandlePresetImport(), 0);
  EXPECT_EQ(PatinaHostMIDIManager_HandlePresetExport(), 0);
  EXPECT_EQ(PatinaHostMIDIManager_SetKnobMode(1), 0);
  EXPECT_EQ(plugin.Calls(), (std::vector<std::string>{"open", "saveas", "import", "export", "knob 1"}));
  EXPECT_EQ(PatinaHostMIDIManager_SetSource(3, 0, false), -1) << "no such slot";
  int type = 0, port = 0;
  EXPECT_EQ(PatinaHostMIDIManager_GetSourceType(12345, &type, &port), -1) << "not a listed source";
  double beat = 1, tempo = 0;
  MIDIClockSync_HostCallbacks_GetBeatAndTempoProc(&beat, &tempo);
  EXPECT_EQ(beat, 0.0);
  EXPECT_EQ(tempo, 120.0);
  EXPECT_EQ(PatinaHostMIDIManager_Finalize(), 0);

  // After Finalize another unit can be set up. This one has no plug-in object, so the menu call
  // succeeds and the recorded calls stay at five.
  ASSERT_EQ(PatinaHostMIDIManager_Initialize(client, &without), 0);
  EXPECT_EQ(PatinaHostMIDIManager_HandleBankOpen(), 0) << "without a plug-in object nothing is called";
  EXPECT_EQ(plugin.Calls().size(), 5u);
  EXPECT_EQ(PatinaHostMIDIManager_Finalize(), 0);
  EXPECT_EQ(PatinaHostMIDIManager_SetKnobMode(2), -1);
}
