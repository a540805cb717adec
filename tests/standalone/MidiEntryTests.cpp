// The MIDI input and clock lists over virtual MIDI devices: display names, lookups by endpoint, unique id
// and name, the clock list's order, and the notice and check of a changed MIDI setup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compat/midi/VirtualMIDI.h"
#include "standalone/IdleTasks.h"
#include "standalone/MidiEntry.h"

namespace {

using compat::midi::RegisterVirtualDevice;
using compat::midi::UnregisterVirtualDevice;

// Counts runs of idle task 7. It is a global because the task handler is a lambda without
// captures.
int g_midiChanged = 0;

class MidiLists : public ::testing::Test {
 protected:
  // Tasks left queued are run before the counting handler is installed, so each test starts from
  // an empty queue and a count of zero.
  void SetUp() override {
    CreateMidiClient();
    RunIdleTasks();
    SetIdleTaskHandler(7, [] { ++g_midiChanged; });
    g_midiChanged = 0;
  }
  // Unplugging can raise task 7 again, so the queue is run once more before the handler goes;
  // otherwise the request could reach the next test.
  void TearDown() override {
    for (MIDIDeviceRef d : devices) UnregisterVirtualDevice(d);
    releaseMidiEntry();
    RunIdleTasks();
    SetIdleTaskHandler(7, nullptr);
  }
  // The device is remembered so that TearDown unplugs it. A test that unplugs one itself must also
  // clear `devices`, or it would be unregistered twice.
  MIDIDeviceRef Plug(const std::string& device, std::vector<std::string> ports) {
    devices.push_back(RegisterVirtualDevice({device, "Maker", "Model", std::move(ports)}, nullptr));
    return devices.back();
  }
  std::vector<MIDIDeviceRef> devices;
};

// Reads the global list, so getMidiEntry must have run first. The names are copied.
std::vector<std::string> Inputs() {
  std::vector<std::string> names;
  for (int i = 0; i < nMidi; ++i) names.push_back(midiEntry[i].displayName);
  return names;
}

// A null string gives an empty one.
std::string Utf8(CFStringRef s) {
  char text[256] = {};
  if (s) CFStringGetCString(s, text, sizeof text, kCFStringEncodingUTF8);
  return text;
}

TEST_F(MidiLists, ListEverySourceByDeviceAndEndpointName) {
  Plug("Keys", {"Port A", "Port B"});
  Plug("Pads", {"Port A"});
  getMidiEntry();
  EXPECT_EQ((std::vector<std::string>{"Keys Port A", "Keys Port B", "Pads Port A"}), Inputs());
  ASSERT_EQ(3, nClockMidi);
  EXPECT_EQ(1, midiEntry[0].present);
  EXPECT_EQ(4, midiEntry[0].kind);
  EXPECT_FALSE(midiEntry[0].exclusive);
  EXPECT_NE(0, midiEntry[0].uniqueID);
  EXPECT_NE(midiEntry[0].uniqueID, midiEntry[2].uniqueID) << "equal endpoint names on other devices differ";

  // A found entry gives its position plus 2, and 1 means no match: "Port A" is first at entry 0,
  // so 2; "Port B" at entry 1, so 3.
  EXPECT_EQ(2, getMidiIndexByName("Port A")) << "the first entry of that endpoint name";
  EXPECT_EQ(3, getMidiIndexByName("Port B"));
  // The case of the name counts.
  EXPECT_EQ(1, getMidiIndexByName("port b"));
  EXPECT_EQ(1, getClockMidiIndexByName("Port X"));
  // Positions here count from 0 and -1 means none: of three entries, 2 is the last.
  EXPECT_EQ(2, GetClockSourceIndexByMIDIInIndex(2));
  EXPECT_EQ(-1, GetClockSourceIndexByMIDIInIndex(3));
  EXPECT_EQ(-1, GetClockSourceIndexByMIDIInIndex(-1));

  CFStringRef endpoint = nullptr, device = nullptr;
  ASSERT_TRUE(getMidiNamesByUniqueID(&midiEntry[2], endpoint, device));
  EXPECT_EQ("Port A", Utf8(endpoint));
  EXPECT_EQ("Pads", Utf8(device));
  MidiEntry none{};
  EXPECT_FALSE(getClockMidiNamesByUniqueID(&none, endpoint, device));
  EXPECT_EQ(1, getMidiIndexByEndpointRef(nullptr));
}

TEST_F(MidiLists, ASourcePluggedAgainIsFoundByUniqueIDNotByEndpoint) {
  MIDIDeviceRef keys = Plug("Keys", {"In"});
  getMidiEntry();
  ASSERT_EQ(1, nMidi);
  // A copy, since the list is released and built anew below.
  const MidiEntry saved = midiEntry[0];
  EXPECT_EQ(2, getMidiIndexByEndpointRef(&saved));

  UnregisterVirtualDevice(keys);
  devices.clear();
  // Plugged before "Keys" so that the latter moves from entry 0 to entry 1: the lookup must then
  // give 1 + 2 = 3, not the former 2.
  Plug("Other", {"Out"});
  Plug("Keys", {"In"});
  releaseMidiEntry();
  getMidiEntry();
  ASSERT_EQ(2, nMidi);
  EXPECT_EQ(1, getMidiIndexByEndpointRef(&saved)) << "the former endpoint is gone";
  EXPECT_EQ(3, getMidiIndexByUniqueID(&saved)) << "the unique id stayed";
  EXPECT_EQ(3, getClockMidiIndexByUniqueID(&saved));
  // The same unique id with another exclusive flag is no match.
  MidiEntry exclusive = saved;
  exclusive.exclusive = true;
  EXPECT_EQ(1, getMidiIndexByUniqueID(&exclusive));
}

TEST_F(MidiLists, ASetupChangeIsNoticedAndChecked) {
  // The first call takes up changes from before the test, so its result is ignored.
  CheckUpdated();
  EXPECT_FALSE(CheckUpdated()) << "nothing changed since the last check";
  Plug("Keys", {"In"});
  RunIdleTasks();
  EXPECT_EQ(1, g_midiChanged) << "the client's notice raised its task";
  // Running the notice's task does not use up the change; the first CheckUpdated does.
  EXPECT_TRUE(CheckUpdated());
  EXPECT_FALSE(CheckUpdated());
  UnregisterVirtualDevice(devices.back());
  devices.clear();
  RunIdleTasks();
  EXPECT_EQ(2, g_midiChanged);
  EXPECT_TRUE(CheckUpdated());
}

}  // namespace
