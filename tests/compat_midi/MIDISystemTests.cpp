// The MIDI system over its virtual backend: enumeration and properties, packet shapes, byte rate, real-time
// bytes inside system-exclusive data, system-exclusive sends with completion and abort, port disposal.
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "compat/Clock.h"
#include "compat/midi/CoreMIDI.h"
#include "compat/midi/VirtualMIDI.h"
#include "tests/support/Wait.h"

namespace {

using namespace compat::midi;

std::string Property(MIDIObjectRef o, CFStringRef prop) {
  CFStringRef s = nullptr;
  if (MIDIObjectGetStringProperty(o, prop, &s) != noErr || !s) return "<none>";
  char buffer[256];
  std::string text = CFStringGetCString(s, buffer, sizeof(buffer), kCFStringEncodingUTF8) ? buffer : "<bad>";
  CFRelease(s);
  return text;
}

using testsupport::WaitFor;

// A device whose destination bytes are recorded, and an input port connected to its source.
struct Rig {
  MIDIDeviceRef device = 0;
  MIDIClientRef client = 0;
  MIDIPortRef in = 0;
  MIDIPortRef out = 0;
  // Guards the three vectors below: the device and port callbacks append to them while a test
  // polls their sizes.
  std::mutex lock;
  std::vector<Byte> atDevice;
  std::vector<std::vector<Byte>> packetsIn;  // what the input port saw, packet by packet
  // One entry for each call of Read, holding that list's packet count; packetsIn alone would not
  // show how packets were grouped.
  std::vector<uint32_t> listSizes;

  explicit Rig(const char* model = "ZEMRA") {
    // The callback keeps this, as the input port does below, so a Rig must stay at one address for
    // its whole life. The device comes first because the connection at the end needs its source.
    device = RegisterVirtualDevice({"Rig", "VAEL INC.", model, {"USB-MIDI"}}, [this](unsigned, const Byte* d, size_t n) {
      std::lock_guard<std::mutex> g(lock);
      atDevice.insert(atDevice.end(), d, d + n);
    });
    MIDIClientCreate(nullptr, nullptr, nullptr, &client);
    MIDIInputPortCreate(client, nullptr, &Rig::Read, this, &in);
    MIDIOutputPortCreate(client, nullptr, &out);
    MIDIPortConnectSource(in, VirtualSource(device, 0), nullptr);
  }
  ~Rig() {
    // The client goes first, so its input port is gone before the source it listens to. Both must
    // go before the members die, since both callbacks write into them. Sends still pending are
    // completed in here too, which PendingSendsCompleteWhenTheDeviceGoes relies on.
    MIDIClientDispose(client);
    UnregisterVirtualDevice(device);
  }
  static void Read(const MIDIPacketList* list, void* self, void*) {
    auto* rig = static_cast<Rig*>(self);
    std::lock_guard<std::mutex> g(rig->lock);
    rig->listSizes.push_back(list->numPackets);
    // Packets vary in length, so the next one is found through MIDIPacketNext and not by indexing
    // the array.
    const MIDIPacket* p = &list->packet[0];
    for (uint32_t i = 0; i < list->numPackets; ++i, p = MIDIPacketNext(p))
      rig->packetsIn.emplace_back(p->data, p->data + p->length);
  }
  // Joins the packets in order of arrival, for tests that care about the bytes and not about where
  // they were cut.
  std::vector<Byte> BytesIn() {
    std::lock_guard<std::mutex> g(lock);
    std::vector<Byte> all;
    for (auto& p : packetsIn) all.insert(all.end(), p.begin(), p.end());
    return all;
  }
  // Polled inside WaitFor conditions, so it takes the lock for each look and gives it back at
  // once.
  size_t DeviceCount() {
    std::lock_guard<std::mutex> g(lock);
    return atDevice.size();
  }
};

// Builds a message of exactly size bytes, framing included; size must be at least 2 to hold both
// F0 and F7. SysEx(20) is F0, 1 to 18, F7.
std::vector<Byte> SysEx(size_t size) {
  std::vector<Byte> m(size);
  // The remainder stays within 0 to 0x7E, so no byte between the frame bytes has its top bit set
  // and could pass for a status byte.
  for (size_t i = 0; i < size; ++i) m[i] = Byte(i % 0x7F);
  m.front() = 0xF0;
  m.back() = 0xF7;
  return m;
}

TEST(MIDISystem, RegisteredDeviceIsEnumeratedWithItsProperties) {
  // Counted relative to what is there already, because a machine with a sequencer lists its ports
  // beside the virtual ones.
  ItemCount sourcesBefore = MIDIGetNumberOfSources();
  Rig rig("ZEMRA-X");
  ASSERT_EQ(MIDIGetNumberOfSources(), sourcesBefore + 1);
  MIDIEndpointRef src = VirtualSource(rig.device, 0);
  bool listed = false;
  for (ItemCount i = 0; i < MIDIGetNumberOfSources(); ++i) listed |= MIDIGetSource(i) == src;
  EXPECT_TRUE(listed);
  MIDIEntityRef entity = 0;
  MIDIDeviceRef device = 0;
  ASSERT_EQ(MIDIEndpointGetEntity(src, &entity), noErr);
  ASSERT_EQ(MIDIEntityGetDevice(entity, &device), noErr);
  EXPECT_EQ(device, rig.device);
  EXPECT_EQ(Property(src, kMIDIPropertyName), "USB-MIDI");
  EXPECT_EQ(Property(device, kMIDIPropertyName), "Rig");
  // The endpoint reports its device's maker and model.
  EXPECT_EQ(Property(src, kMIDIPropertyManufacturer), "VAEL INC.");
  EXPECT_EQ(Property(VirtualDestination(rig.device, 0), kMIDIPropertyModel), "ZEMRA-X");
  // An index far past the end gives the null endpoint, not an error code.
  EXPECT_EQ(MIDIGetSource(1u << 30), 0u);
}

TEST(MIDISystem, UnregisteredDeviceDisappears) {
  ItemCount before = MIDIGetNumberOfDestinations();
  // Each name in the list makes one endpoint, so two names add two destinations.
  MIDIDeviceRef d = RegisterVirtualDevice({"Gone", "X", "Y", {"A", "B"}}, nullptr);
  EXPECT_EQ(MIDIGetNumberOfDestinations(), before + 2);
  // Fetched while the device still exists; afterwards the stale reference must be answered with an
  // error, not with the old name.
  MIDIEndpointRef dest = VirtualDestination(d, 1);
  UnregisterVirtualDevice(d);
  EXPECT_EQ(MIDIGetNumberOfDestinations(), before);
  CFStringRef s = nullptr;
  EXPECT_EQ(MIDIObjectGetStringProperty(dest, kMIDIPropertyName, &s), kMIDIObjectNotFound);
}

TEST(MIDISystem, PacketsAreCutAtTheShapesSizes) {
  Rig rig;
  LinkShape shape;
  // The sizes are used in rotation and the last packet takes what is left: 20 bytes become 3, 5,
  // 3, 5, 3 and 1. Six packets at two to a list make three lists.
  shape.packetSizes = {3, 5};
  shape.packetsPerList = 2;
  SetLinkShape(VirtualSource(rig.device, 0), shape);
  std::vector<Byte> m = SysEx(20);
  VirtualDeviceSend(rig.device, 0, m.data(), m.size());
  ASSERT_TRUE(WaitEndpointIdle(VirtualSource(rig.device, 0), testsupport::kGenerousMicros));
  std::lock_guard<std::mutex> g(rig.lock);
  std::vector<size_t> sizes;
  for (auto& p : rig.packetsIn) sizes.push_back(p.size());
  EXPECT_EQ(sizes, (std::vector<size_t>{3, 5, 3, 5, 3, 1}));
  EXPECT_EQ(rig.listSizes, (std::vector<uint32_t>{2, 2, 2}));
}

TEST(MIDISystem, RealTimeBytesAreInsertedOnlyInsideSystemExclusiveData) {
  Rig rig;
  LinkShape shape;
  shape.realtimeBytes = {0xF8, 0xFE};
  // Counts data bytes after F0, not F0 itself: F8 follows the 4 and FE follows the 8, taking the
  // real-time bytes in turn. The 9 starts a new count that F7 ends before it is full. The six note
  // bytes in front neither receive an insertion nor advance the count.
  shape.realtimeEvery = 4;
  SetLinkShape(VirtualSource(rig.device, 0), shape);
  std::vector<Byte> m = {0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00, 0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xF7};
  VirtualDeviceSend(rig.device, 0, m.data(), m.size());
  ASSERT_TRUE(WaitEndpointIdle(VirtualSource(rig.device, 0), testsupport::kGenerousMicros));
  std::vector<Byte> expect = {0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00, 0xF0, 1, 2, 3, 4, 0xF8, 5, 6, 7, 8, 0xFE, 9, 0xF7};
  EXPECT_EQ(rig.BytesIn(), expect);
}

TEST(MIDISystem, DroppedPacketsNeverArrive) {
  Rig rig;
  LinkShape shape;
  // Every third packet is lost. Each note is sent on its own as one packet, so of keys 0 to 9 the
  // third, sixth and ninth go missing: 2, 5 and 8.
  shape.dropEvery = 3;
  SetLinkShape(VirtualSource(rig.device, 0), shape);
  for (Byte key = 0; key < 10; ++key) {
    Byte note[] = {0x90, key, 0x40};
    VirtualDeviceSend(rig.device, 0, note, 3);
  }
  ASSERT_TRUE(WaitEndpointIdle(VirtualSource(rig.device, 0), testsupport::kGenerousMicros));
  std::vector<Byte> keys;
  for (auto& p : rig.packetsIn) keys.push_back(p[1]);
  EXPECT_EQ(keys, (std::vector<Byte>{0, 1, 3, 4, 6, 7, 9}));
}

TEST(MIDISystem, ByteRateLimitTakesTheTimeItImplies) {
  Rig rig;
  LinkShape shape;
  shape.bytesPerSecond = kDinBytesPerSecond;
  SetLinkShape(VirtualDestination(rig.device, 0), shape);
  std::vector<Byte> m = SysEx(6250);  // two seconds of DIN MIDI
  // The request points into m and is polled below, so both must outlive the send. It has no
  // completion procedure; the complete flag alone tells when it ends.
  MIDISysexSendRequest request{VirtualDestination(rig.device, 0), m.data(), uint32_t(m.size()), false, {}, nullptr, nullptr};
  uint64_t start = compat::NowMicros();
  ASSERT_EQ(MIDISendSysex(&request), noErr);
  // The flag is a plain Boolean that the sending side sets while this thread polls it, so it is
  // read through an atomic_ref.
  ASSERT_TRUE(WaitFor([&] { return std::atomic_ref<Boolean>(request.complete).load() != 0; }));
  uint64_t took = compat::NowMicros() - start;
  // The two seconds less 50 ms of tolerance.
  EXPECT_GE(took, 1950000u);
  // Each packet's lateness adds up on a loaded machine, so the upper bound only catches a stuck link.
  EXPECT_LT(took, 8000000u);
  EXPECT_EQ(rig.DeviceCount(), m.size());
}

TEST(MIDISystem, DelayHoldsTheFirstByte) {
  Rig rig;
  LinkShape shape;
  shape.delayMicros = 300000;
  SetLinkShape(VirtualSource(rig.device, 0), shape);
  Byte note[] = {0x90, 0x3C, 0x64};
  // Taken before the send, so the measured time contains the whole delay. A slow machine can only
  // lengthen it, which leaves the lower bound valid.
  uint64_t start = compat::NowMicros();
  VirtualDeviceSend(rig.device, 0, note, 3);
  ASSERT_TRUE(WaitFor([&] { return rig.BytesIn().size() == 3; }));
  EXPECT_GE(compat::NowMicros() - start, 300000u);
}

// Counts completions through the request's completionRefCon, so that a second call for the same
// request would show as 2.
struct Completion {
  static void Proc(MIDISysexSendRequest* r) { static_cast<std::atomic<int>*>(r->completionRefCon)->fetch_add(1); }
};

TEST(MIDISystem, SysExSendCompletesOnceAndCanBeAbandoned) {
  Rig rig;
  LinkShape slow;
  slow.bytesPerSecond = 50;
  // Small packets make progress visible early: 16 bytes at 50 a second take about a third of a
  // second, whereas the whole message takes 625 seconds.
  slow.packetSizes = {16};
  SetLinkShape(VirtualDestination(rig.device, 0), slow);
  // Ten minutes of scaled time on the wire: a quarter of it takes longer than any starved thread.
  std::vector<Byte> m = SysEx(31250);
  std::atomic<int> calls{0};
  MIDISysexSendRequest request{VirtualDestination(rig.device, 0), m.data(), uint32_t(m.size()), false, {}, &Completion::Proc, &calls};
  ASSERT_EQ(MIDISendSysex(&request), noErr);
  // Waits until the transfer has begun, so the abort strikes in the middle and not before the
  // first byte.
  ASSERT_TRUE(WaitFor([&] { return rig.DeviceCount() > 0; }));
  // Setting complete from outside is how a caller abandons a send; the completion procedure must
  // still run, once.
  std::atomic_ref<Boolean>(request.complete).store(true);
  ASSERT_TRUE(WaitFor([&] { return calls.load() == 1; }));
  size_t got = rig.DeviceCount();
  EXPECT_GT(got, 0u);
  EXPECT_LT(got, m.size() / 4);
  // A clock byte sent behind it: once the device has it, nothing of the abandoned send is still on its way.
  alignas(MIDIPacketList) Byte buffer[MIDIPacketListSize(1)];
  auto* list = reinterpret_cast<MIDIPacketList*>(buffer);
  const Byte clock = 0xF8;
  MIDIPacketListAdd(list, sizeof buffer, MIDIPacketListInit(list), 0, 1, &clock);
  ASSERT_EQ(MIDISend(rig.out, VirtualDestination(rig.device, 0), list), noErr);
  ASSERT_TRUE(WaitFor([&] { return rig.DeviceCount() > got; })) << "the clock byte never came";
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(rig.DeviceCount(), got + 1) << "the abandoned send went on";
}

TEST(MIDISystem, PendingSendsCompleteWhenTheDeviceGoes) {
  // Held by pointer so that the device can be destroyed while the requests, their data and the
  // counter are still alive.
  auto rig = std::make_unique<Rig>();
  LinkShape slow;
  slow.bytesPerSecond = 100;
  SetLinkShape(VirtualDestination(rig->device, 0), slow);
  std::vector<Byte> m = SysEx(1000);
  std::atomic<int> calls{0};
  MIDISysexSendRequest a{VirtualDestination(rig->device, 0), m.data(), uint32_t(m.size()), false, {}, &Completion::Proc, &calls};
  // Copied before either is sent, so b also starts with complete false. At 100 bytes a second each
  // message needs ten seconds, so both are unfinished when the rig goes.
  MIDISysexSendRequest b = a;
  ASSERT_EQ(MIDISendSysex(&a), noErr);
  ASSERT_EQ(MIDISendSysex(&b), noErr);
  rig.reset();
  // Checked without waiting: both completions must have run by the time the rig's destructor
  // returns.
  EXPECT_EQ(calls.load(), 2);
}

TEST(MIDISystem, DisposedPortReceivesNothingMore) {
  Rig rig;
  std::atomic<int> calls{0};
  MIDIClientRef c;
  MIDIPortRef p;
  // A client of its own, so that disposing it leaves the rig's input port connected as a witness.
  MIDIClientCreate(nullptr, nullptr, nullptr, &c);
  MIDIInputPortCreate(c, nullptr, [](const MIDIPacketList*, void* n, void*) { static_cast<std::atomic<int>*>(n)->fetch_add(1); },
                      &calls, &p);
  ASSERT_EQ(MIDIPortConnectSource(p, VirtualSource(rig.device, 0), nullptr), noErr);
  Byte clock = 0xF8;
  VirtualDeviceSend(rig.device, 0, &clock, 1);
  ASSERT_TRUE(WaitFor([&] { return calls.load() == 1; }));
  EXPECT_EQ(MIDIPortDisconnectSource(p, VirtualSource(rig.device, 0)), noErr);
  EXPECT_EQ(MIDIPortDisconnectSource(p, VirtualSource(rig.device, 0)), kMIDINoConnection);
  MIDIClientDispose(c);
  VirtualDeviceSend(rig.device, 0, &clock, 1);
  // The rig's port has now seen both clock bytes, so the second one was delivered; only then does
  // an unchanged count show that the disposed port was passed over.
  ASSERT_TRUE(WaitFor([&] { return rig.BytesIn().size() == 2; }));
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(MIDIPortConnectSource(p, VirtualSource(rig.device, 0), nullptr), kMIDIInvalidPort);
}

TEST(MIDISystem, SendRefusesUnknownTargets) {
  Rig rig;
  Byte buffer[MIDIPacketListSize(1)];
  auto* list = reinterpret_cast<MIDIPacketList*>(buffer);
  Byte note[] = {0x90, 0x3C, 0x64};
  MIDIPacketListAdd(list, sizeof(buffer), MIDIPacketListInit(list), 0, 3, note);
  // An input port cannot send, and below a source is no destination. The third call sends the same
  // list with a matching pair, which shows that the references and not the list caused the
  // refusals.
  EXPECT_EQ(MIDISend(rig.in, VirtualDestination(rig.device, 0), list), kMIDIInvalidPort);
  EXPECT_EQ(MIDISend(rig.out, VirtualSource(rig.device, 0), list), kMIDIUnknownEndpoint);
  EXPECT_EQ(MIDISend(rig.out, VirtualDestination(rig.device, 0), list), noErr);
  // A full list buffer takes no further packet.
  EXPECT_EQ(MIDIPacketListAdd(list, sizeof(buffer), &list->packet[0], 0, 3, note), nullptr);
}

TEST(MIDISystemAlsa, SequencerRoundTrip) {
  struct stat st;
  if (stat("/dev/snd/seq", &st) != 0) GTEST_SKIP() << "no ALSA sequencer here (/dev/snd/seq is missing)";
  // Where a sequencer exists its ports are enumerated beside the virtual ones; a through port, when there is
  // one, carries a system-exclusive message back to an input.
  MIDIEndpointRef through = 0, back = 0;
  for (ItemCount i = 0; i < MIDIGetNumberOfDestinations(); ++i) {
    MIDIEndpointRef d = MIDIGetDestination(i);
    if (Property(d, kMIDIPropertyName).find("Through") != std::string::npos) through = d;
  }
  for (ItemCount i = 0; i < MIDIGetNumberOfSources(); ++i) {
    MIDIEndpointRef s = MIDIGetSource(i);
    if (Property(s, kMIDIPropertyName).find("Through") != std::string::npos) back = s;
  }
  if (!through || !back) GTEST_SKIP() << "the ALSA sequencer has no through port to loop back over";
  std::mutex lock;
  std::vector<Byte> got;
  auto read = [](const MIDIPacketList* list, void* self, void*) {
    // The callback must be a plain function, so the lambda captures nothing and gets the lock and
    // the vector through this pair of pointers.
    auto* v = static_cast<std::pair<std::mutex*, std::vector<Byte>*>*>(self);
    std::lock_guard<std::mutex> g(*v->first);
    const MIDIPacket* p = &list->packet[0];
    for (uint32_t i = 0; i < list->numPackets; ++i, p = MIDIPacketNext(p)) v->second->insert(v->second->end(), p->data, p->data + p->length);
  };
  std::pair<std::mutex*, std::vector<Byte>*> ctx{&lock, &got};
  MIDIClientRef c;
  MIDIPortRef in;
  MIDIClientCreate(nullptr, nullptr, nullptr, &c);
  MIDIInputPortCreate(c, nullptr, read, &ctx, &in);
  ASSERT_EQ(MIDIPortConnectSource(in, back, nullptr), noErr);
  std::vector<Byte> m = SysEx(1000);
  MIDISysexSendRequest r{through, m.data(), uint32_t(m.size()), false, {}, nullptr, nullptr};
  ASSERT_EQ(MIDISendSysex(&r), noErr);
  EXPECT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> g(lock);
    // At least, not exactly: surplus bytes also end the wait and are then caught by the comparison
    // below.
    return got.size() >= m.size();
  }));
  // Disposed before got is compared and while the lock is free, since the read callback takes that
  // lock.
  MIDIClientDispose(c);
  std::lock_guard<std::mutex> g(lock);
  EXPECT_EQ(got, m);
}

// Another program's port coming and going is told to every client at once, before anyone asks for the
// list again (the sequencer announces it).
TEST(MIDISystemAlsa, AnotherProgramsPortIsToldAsItComesAndGoes) {
  struct stat st;
  if (stat("/dev/snd/seq", &st) != 0)
    GTEST_SKIP() << "no ALSA sequencer here (/dev/snd/seq is missing): its announcements cannot be watched";
  std::atomic<int> notices{0};
  MIDIClientRef client = 0;
  // Counts every notification whatever its kind, so the checks below ask only for more than
  // before, not for an exact number.
  ASSERT_EQ(noErr, MIDIClientCreate(nullptr, [](const void*, void* n) { ++*static_cast<std::atomic<int>*>(n); },
                                    &notices, &client));
  const ItemCount before = MIDIGetNumberOfSources();  // the backend runs from here
  // Asks for the list itself, so it is called only after the wait for a notice has ended; earlier,
  // the question could be what brought the change to light.
  const auto listed = [] {
    for (ItemCount i = 0; i < MIDIGetNumberOfSources(); ++i)
      if (Property(MIDIGetSource(i), kMIDIPropertyName) == "Zemra Test Keys Out") return true;
    return false;
  };
  snd_seq_t* other = nullptr;
  // A second sequencer client within this process plays the other program.
  ASSERT_GE(snd_seq_open(&other, "default", SND_SEQ_OPEN_DUPLEX, 0), 0);
  snd_seq_set_client_name(other, "Zemra Test Keys");
  // Read after the client is opened and named, right before the port is made, so that earlier
  // notices do not count.
  int told = notices;
  // Readable and open to subscription, the port is one that others receive from, so it appears
  // among the sources.
  ASSERT_GE(snd_seq_create_simple_port(other, "Zemra Test Keys Out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                       SND_SEQ_PORT_TYPE_MIDI_GENERIC),
            0);
  EXPECT_TRUE(WaitFor([&] { return notices > told; })) << "told without asking for the list";
  EXPECT_TRUE(listed());
  EXPECT_EQ(before + 1, MIDIGetNumberOfSources());
  told = notices;
  // Closing the client takes its port away with it; no separate deletion is needed.
  snd_seq_close(other);
  EXPECT_TRUE(WaitFor([&] { return notices > told; }));
  EXPECT_FALSE(listed());
  MIDIClientDispose(client);
}

}  // namespace
