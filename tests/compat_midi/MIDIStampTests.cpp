// Received packets carry the host time of their arrival, so that a reader can tell the intervals
// between them (a MIDI clock's tempo comes from those intervals).
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "compat/Clock.h"
#include "compat/midi/VirtualMIDI.h"
#include "compat/toolbox/CFBundle.h"
#include "tests/support/Wait.h"

namespace {

struct Stamps {
  std::mutex lock;
  std::vector<MIDITimeStamp> seen;
  static void Read(const MIDIPacketList* list, void* self, void*) {
    auto* s = static_cast<Stamps*>(self);
    std::lock_guard<std::mutex> guard(s->lock);
    const MIDIPacket* p = &list->packet[0];
    for (uint32_t i = 0; i < list->numPackets; ++i, p = MIDIPacketNext(p)) s->seen.push_back(p->timeStamp);
  }
  size_t Count() {
    std::lock_guard<std::mutex> guard(lock);
    return seen.size();
  }
};

TEST(MIDIStamps, ReceivedPacketsCarryTheHostTimeOfTheirArrival) {
  const MIDIDeviceRef device = compat::midi::RegisterVirtualDevice({"Clock", "Maker", "Model", {"Out"}}, nullptr);
  MIDIClientRef client = 0;
  MIDIPortRef port = 0;
  Stamps stamps;
  ASSERT_EQ(noErr, MIDIClientCreate(CFSTR("stamps"), nullptr, nullptr, &client));
  ASSERT_EQ(noErr, MIDIInputPortCreate(client, CFSTR("in"), &Stamps::Read, &stamps, &port));
  ASSERT_EQ(noErr, MIDIPortConnectSource(port, compat::midi::VirtualSource(device, 0), nullptr));

  const MIDITimeStamp before = compat::HostTimeNanos();
  const Byte tick = 0xF8;
  ASSERT_TRUE(compat::midi::VirtualDeviceSend(device, 0, &tick, 1));
  // The second tick leaves only once the first has arrived, so a late delivery cannot shrink the interval.
  ASSERT_TRUE(testsupport::WaitFor([&] { return stamps.Count() == 1; }));
  compat::SleepMicros(20000);
  ASSERT_TRUE(compat::midi::VirtualDeviceSend(device, 0, &tick, 1));
  ASSERT_TRUE(testsupport::WaitFor([&] { return stamps.Count() == 2; }));
  const MIDITimeStamp after = compat::HostTimeNanos();
  EXPECT_GE(stamps.seen[0], before);
  EXPECT_LE(stamps.seen[1], after);
  EXPECT_GE(stamps.seen[1] - stamps.seen[0], 20000000u) << "the interval between the ticks shows";

  MIDIClientDispose(client);
  compat::midi::UnregisterVirtualDevice(device);
}

}  // namespace
