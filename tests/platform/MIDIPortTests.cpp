// The instrument's MIDI ports: the read procedure's split and reassembly, enumeration by maker and model,
// opening by key, system-exclusive sends with a time limit, and port names.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "compat/Clock.h"
#include "compat/midi/VirtualMIDI.h"
#include "platform/MIDIPorts.h"
#include "tests/support/Wait.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Copies each message as it comes, in order, tagged by kind. Messages from a virtual device may
// arrive while the test thread is polling, so the list is guarded and Calls gives back a copy that
// later messages cannot change.
struct Recorder : IMIDIInCallback {
  std::mutex lock;
  std::vector<std::pair<char, Bytes>> calls;  // 'S' short, 'L' long
  void OnMIDIShort(IMIDIIn*, long long time, const void* d, unsigned int n) override { Add('S', time, d, n); }
  void OnMIDILong(IMIDIIn*, long long time, const void* d, unsigned int n) override { Add('L', time, d, n); }
  void Add(char kind, long long time, const void* d, unsigned int n) {
    EXPECT_EQ(time, 0);
    std::lock_guard<std::mutex> g(lock);
    auto* b = static_cast<const unsigned char*>(d);
    calls.emplace_back(kind, Bytes(b, b + n));
  }
  std::vector<std::pair<char, Bytes>> Calls() {
    std::lock_guard<std::mutex> g(lock);
    return calls;
  }
  // A large message comes in several 'L' calls, and this puts it together again. The borders
  // between pieces, and between messages, are lost: only the order of the bytes is left to
  // compare.
  Bytes JoinedLong() {
    std::lock_guard<std::mutex> g(lock);
    Bytes all;
    for (auto& [k, b] : calls)
      if (k == 'L') all.insert(all.end(), b.begin(), b.end());
    return all;
  }
};

using testsupport::WaitFor;

// The data bytes run 0, 7, 14 and on, cut to 7 bits so that none looks like a status byte. As 7 is
// odd, the pattern repeats only after 128 bytes, so a byte lost or moved within a piece shows in a
// comparison. size must be at least 2, for the F0 and the F7.
Bytes SysEx(size_t size) {
  Bytes m(size);
  for (size_t i = 0; i < size; ++i) m[i] = (i * 7) & 0x7F;
  m.front() = 0xF0;
  m.back() = 0xF7;
  return m;
}

// Packet lists built in memory, handed straight to the read procedure.
class ReadProc : public ::testing::Test {
 protected:
  void SetUp() override {
    // The port is opened on a source that exists, so a device is registered although Feed never
    // sends through it.
    MIDIDeviceRef d = compat::midi::RegisterVirtualDevice({"R", "VAEL INC.", "ZEMRA", {"P"}}, nullptr);
    device = d;
    MIDIEndpointRef src = compat::midi::VirtualSource(d, 0);
    MIDIDevKey key(eDevType_Zemra, "R:P", &src, sizeof(src));
    ASSERT_TRUE(in.Open(&key, &rec, 0, 0));
  }
  void TearDown() override {
    in.Close();
    compat::midi::UnregisterVirtualDevice(device);
  }
  // Calls the read procedure on the test's own thread, with the port as its context, so the tests
  // read the record straight after it without waiting. MIDIPacketListAdd returns the pointer its
  // next call needs, which is why p is passed along.
  void Feed(const std::vector<Bytes>& packets) {
    std::vector<unsigned char> buffer(MIDIPacketListSize(packets.size()));
    auto* list = reinterpret_cast<MIDIPacketList*>(buffer.data());
    MIDIPacket* p = MIDIPacketListInit(list);
    for (const Bytes& b : packets) p = MIDIPacketListAdd(list, buffer.size(), p, 0, b.size(), b.data());
    CCoreMIDIIn::MIDIReadProcStatic(list, &in, nullptr);
  }
  MIDIDeviceRef device = 0;
  CCoreMIDIIn in;
  Recorder rec;
};

TEST_F(ReadProc, SplitsPacketsIntoMessages) {
  using Calls = std::vector<std::pair<char, Bytes>>;
  // A short message is held until its last byte, while real-time bytes go out at once: 90 F8 3C FE
  // 64 gives F8, FE, then the note. Another status byte drops an unfinished message, so B0 07
  // followed by C0 01 gives only C0 01, and a system-exclusive message cut off by a note is never
  // handed on. Data bytes after a finished message are dropped, as no running status is kept.
  struct Case {
    const char* what;
    std::vector<Bytes> packets;
    Calls calls;
  } cases[] = {
      {"two notes", {{0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00}}, {{'S', {0x90, 0x3C, 0x64}}, {'S', {0x80, 0x3C, 0x00}}}},
      {"no running status", {{0x90, 0x3C, 0x64, 0x3C, 0x40}}, {{'S', {0x90, 0x3C, 0x64}}}},
      {"program change then clock", {{0xC0, 0x05, 0xF8}}, {{'S', {0xC0, 0x05}}, {'S', {0xF8}}}},
      {"undefined status", {{0xF1, 0x10}}, {}},
      {"note then sysex in one packet", {{0x90, 0x3C, 0x64, 0xF0, 0x42, 0xF7}}, {{'S', {0x90, 0x3C, 0x64}}, {'L', {0xF0, 0x42, 0xF7}}}},
      {"sysex then note in one packet", {{0xF0, 0x42, 0xF7, 0xC0, 0x05}}, {{'L', {0xF0, 0x42, 0xF7}}, {'S', {0xC0, 0x05}}}},
      {"message split over packets", {{0xB0}, {0x07, 0x64}}, {{'S', {0xB0, 0x07, 0x64}}}},
      {"message cut short", {{0xB0, 0x07}, {0xC0, 0x01}}, {{'S', {0xC0, 0x01}}}},
      {"clock inside a note", {{0x90, 0xF8, 0x3C, 0xFE, 0x64}}, {{'S', {0xF8}}, {'S', {0xFE}}, {'S', {0x90, 0x3C, 0x64}}}},
      {"song position and select", {{0xF2, 0x01, 0x02, 0xF3, 0x05}}, {{'S', {0xF2, 0x01, 0x02}}, {'S', {0xF3, 0x05}}}},
      {"real-time bytes inside sysex, one a packet",
       {{0xF0}, {0x42}, {0xF8}, {0x30}, {0xFA}, {0xFB}, {0xFC}, {0xFE}, {0xFF}, {0xF7}},
       {{'S', {0xF8}}, {'S', {0xFA}}, {'S', {0xFB}}, {'S', {0xFC}}, {'S', {0xFE}}, {'S', {0xFF}}, {'L', {0xF0, 0x42, 0x30, 0xF7}}}},
      {"undefined real-time byte inside sysex", {{0xF0, 0x42, 0xF9, 0xFD, 0x30, 0xF7}}, {{'L', {0xF0, 0x42, 0x30, 0xF7}}}},
      {"sysex that lost its F7", {{0xF0, 0x42, 0x30}, {0x80, 0x3C, 0x00}, {0xF0, 0x01, 0xF7}},
       {{'S', {0x80, 0x3C, 0x00}}, {'L', {0xF0, 0x01, 0xF7}}}},
      {"stray F7 and data", {{0xF7, 0x10, 0x20}}, {}},
  };
  for (const Case& c : cases) {
    rec.calls.clear();
    // Each packet goes in a list of its own, so a split message also spans calls of the read
    // procedure. Only the record is cleared between rows, not the port: a message left unfinished
    // by one row would carry over into the next.
    for (const Bytes& packet : c.packets) Feed({packet});
    EXPECT_EQ(rec.Calls(), c.calls) << c.what;
  }
}

TEST_F(ReadProc, HandsOnLargeMessagesInPiecesJustOver4096) {
  Bytes m = SysEx(10000);
  for (size_t at = 0; at < m.size(); at += 256) {
    Feed({Bytes(m.begin() + at, m.begin() + std::min(m.size(), at + 256))});
  }
  auto calls = rec.Calls();
  // Sixteen packets make 4096 bytes, which is not yet over the mark; the seventeenth makes 17 *
  // 256 = 4352 and sends the piece. Two pieces take 8704 bytes, and the F7 sends the remaining
  // 1296.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].second.size(), 4352u);
  EXPECT_EQ(calls[1].second.size(), 4352u);
  EXPECT_EQ(calls[2].second.back(), 0xF7);
  EXPECT_EQ(rec.JoinedLong(), m);
}

TEST_F(ReadProc, NeverEndingMessageIsDroppedAtItsLimit) {
  Bytes start = {0xF0, 0x42};
  Feed({start});
  Bytes filler(256, 0x11);
  // sent starts at the two bytes already fed and runs past the limit by at least 4096, so the
  // message is dropped inside this loop.
  for (size_t sent = 2; sent < CCoreMIDIIn::kMaxSysExSize + 4096; sent += filler.size()) Feed({filler});
  size_t handedOn = rec.JoinedLong().size();
  // Pieces handed on before the limit was reached cannot be taken back; what counts is that their
  // sum stays within it.
  EXPECT_LE(handedOn, CCoreMIDIIn::kMaxSysExSize);
  // The dropped message's tail and F7 go nowhere; the next message arrives whole.
  Feed({filler, {0x11, 0xF7}});
  Feed({{0xF0, 0x01, 0xF7}});
  EXPECT_EQ(rec.JoinedLong().size(), handedOn + 3);
  EXPECT_EQ(rec.Calls().back().second, (Bytes{0xF0, 0x01, 0xF7}));
}

// A message of exactly the largest size arrives whole, F7 included; one byte longer and it is dropped, no piece
// of it ending a message, and the next message still arrives whole.
TEST_F(ReadProc, TheLargestSystemExclusiveMessageArrivesWholeAndOneByteMoreIsDropped) {
  const Bytes next = {0xF0, 0x01, 0xF7};
  for (const size_t size : {CCoreMIDIIn::kMaxSysExSize - 1, CCoreMIDIIn::kMaxSysExSize, CCoreMIDIIn::kMaxSysExSize + 1}) {
    SCOPED_TRACE(size);
    rec.calls.clear();
    const Bytes m = SysEx(size);
    for (size_t at = 0; at < m.size(); at += 256)
      Feed({Bytes(m.begin() + std::ptrdiff_t(at), m.begin() + std::ptrdiff_t(std::min(m.size(), at + 256)))});
    Feed({next});
    const auto calls = rec.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().second, next);
    if (size <= CCoreMIDIIn::kMaxSysExSize) {
      Bytes whole = m;
      whole.insert(whole.end(), next.begin(), next.end());
      EXPECT_EQ(rec.JoinedLong(), whole);
    } else {
      // An F7 would tell the receiver that the message is complete. The data bytes are below 0x80,
      // so a piece ending in F7 could only carry the dropped message's own end.
      for (size_t i = 0; i + 1 < calls.size(); ++i) EXPECT_NE(calls[i].second.back(), 0xF7) << "piece " << i;
    }
  }
}

TEST(MIDIPorts, OpenRefusesBadKeys) {
  CCoreMIDIIn in;
  CoreMIDIOut out;
  Recorder rec;
  unsigned char three[3] = {1, 2, 3};
  unsigned char zero[4] = {0, 0, 0, 0};
  // A key must hold a four-byte reference that is not zero: three bytes, a zero reference and a
  // null key are refused, and ports that never opened refuse to send.
  MIDIDevKey shortKey(eDevType_Zemra, "x", three, 3);
  MIDIDevKey zeroKey(eDevType_Zemra, "x", zero, 4);
  EXPECT_FALSE(in.Open(&shortKey, &rec, 0, 0));
  EXPECT_FALSE(in.Open(&zeroKey, &rec, 0, 0));
  EXPECT_FALSE(in.Open(nullptr, &rec, 0, 0));
  EXPECT_FALSE(out.Open(&zeroKey, 0, 0));
  EXPECT_FALSE(in.IsOpen());
  EXPECT_FALSE(out.IsOpen());
  EXPECT_FALSE(out.SendShort("\x90\x3C\x64", 3));
  EXPECT_FALSE(out.SendLong("\xF0\xF7", 2, 100));
}

TEST(MIDIPorts, EnumerationFindsOnlyTheInstrument) {
  // The refused rows are near misses: a model with a letter missing, a maker without its full
  // stop. One model is accepted with a hyphen and a suffix, while the same letter without the
  // hyphen is refused, so comparing only the start of the name would not do.
  struct Dev {
    const char* maker;
    const char* model;
    bool instrument;
  } devs[] = {
      {"VAEL INC.", "ZEMRA", true}, {"VAEL", "ZEMRA-X", true}, {"VAEL", "ZEMRA", true},
      {"VAEL INC.", "ZEMRAX", false}, {"VAEL", "ZEMR", false}, {"VAEL INC", "ZEMRA", false}, {"", "", false},
  };
  std::vector<MIDIDeviceRef> refs;
  std::vector<MIDIEndpointRef> expectIn;
  for (const Dev& d : devs) {
    refs.push_back(compat::midi::RegisterVirtualDevice({std::string(d.maker) + " box", d.maker, d.model, {"Port"}}, nullptr));
    if (d.instrument) expectIn.push_back(compat::midi::VirtualSource(refs.back(), 0));
  }
  CCoreMIDIIn in;
  CoreMIDIOut out;
  // An entry already in the list must survive: enumeration appends, so the ports found start at
  // index 1.
  std::vector<MIDIDevKey> ins = {MIDIDevKey(eDevType_None, "kept", nullptr, 0)};
  std::vector<MIDIDevKey> outs;
  in.AppendEnumDevices(&ins);
  out.AppendEnumDevices(&outs);
  // Done before the first assertion, which could return early and leave the devices registered for
  // later tests.
  for (MIDIDeviceRef r : refs) compat::midi::UnregisterVirtualDevice(r);

  ASSERT_EQ(ins.size(), expectIn.size() + 1);
  EXPECT_EQ(ins[0].name, "kept");
  EXPECT_EQ(outs.size(), expectIn.size());
  for (size_t i = 0; i < expectIn.size(); ++i) {
    EXPECT_EQ(ins[i + 1].type, eDevType_Zemra);
    EXPECT_EQ(ins[i + 1].inst, Bytes(reinterpret_cast<unsigned char*>(&expectIn[i]),
                                     reinterpret_cast<unsigned char*>(&expectIn[i]) + 4));
  }
  EXPECT_EQ(ins[1].name, "VAEL INC. box:Port");
}

TEST(MIDIPorts, PortNames) {
  unsigned char a[4] = {1, 0, 0, 0}, b[4] = {2, 0, 0, 0};
  // other shares its bytes with first but has another type, so it is not counted: first is #1 and
  // second #2, although they stand second and third in the list. A single port gets no number, and
  // a key of the right type that is not in the list gets an empty name.
  MIDIDevKey first(eDevType_Zemra, "Z:1", a, 4), second(eDevType_Zemra, "Z:2", b, 4), other(eDevType_None, "O", a, 4);
  std::vector<MIDIDevKey> two = {other, first, second};
  EXPECT_EQ(MIDIPortName(two, first), "USB-MIDI #1");
  EXPECT_EQ(MIDIPortName(two, second), "USB-MIDI #2");
  EXPECT_EQ(MIDIPortName({first}, first), "USB-MIDI");
  EXPECT_EQ(MIDIPortName(two, other), "Unknown");
  EXPECT_EQ(MIDIPortName({first}, second), "");
}

// A device and the two ports opened on it through enumeration.
class OverVirtual : public ::testing::Test {
 protected:
  void SetUp() override {
    device = compat::midi::RegisterVirtualDevice({"Zemra", "VAEL INC.", "ZEMRA", {"USB-MIDI"}},
                                                 [this](unsigned, const unsigned char* d, size_t n) {
                                                   // The device may receive bytes while the test thread
                                                   // polls AtDevice, so both take the lock.
                                                   std::lock_guard<std::mutex> g(lock);
                                                   atDevice.insert(atDevice.end(), d, d + n);
                                                 });
    src = compat::midi::VirtualSource(device, 0);
    dst = compat::midi::VirtualDestination(device, 0);
    // The names are left empty: a port is opened by the endpoint reference in the key's bytes.
    MIDIDevKey inKey(eDevType_Zemra, "", &src, 4), outKey(eDevType_Zemra, "", &dst, 4);
    ASSERT_TRUE(in.Open(&inKey, &rec, 0, 0));
    ASSERT_TRUE(out.Open(&outKey, 4, 1024));
  }
  void TearDown() override {
    in.Close();
    out.Close();
    // The device's callback holds a pointer to this fixture, so the device has to go before the
    // fixture does.
    compat::midi::UnregisterVirtualDevice(device);
  }
  size_t AtDevice() {
    std::lock_guard<std::mutex> g(lock);
    return atDevice.size();
  }
  MIDIDeviceRef device = 0;
  MIDIEndpointRef src = 0, dst = 0;
  CCoreMIDIIn in;
  CoreMIDIOut out;
  Recorder rec;
  std::mutex lock;
  Bytes atDevice;
};

TEST_F(OverVirtual, ProgramBankDumpIn48BytePacketsWithClockBytesArrivesWhole) {
  compat::midi::LinkShape shape;
  shape.packetSizes = {48};
  shape.realtimeBytes = {0xF8};
  shape.realtimeEvery = 500;
  compat::midi::SetLinkShape(src, shape);
  // 241,152 bytes are 34,450 groups of seven and 2 over; each group takes 8 bytes packed and the
  // rest 3, together 275,603. Only the size matters here, as SysEx fills the message with its own
  // pattern.
  Bytes dump = SysEx(12 + 275603 + 1);  // a program-bank dump message: head, packed 241,152 bytes, F7
  compat::midi::VirtualDeviceSend(device, 0, dump.data(), dump.size());
  ASSERT_TRUE(WaitFor([&] { auto c = rec.Calls(); return !c.empty() && c.back().second.back() == 0xF7; }));
  auto calls = rec.Calls();
  EXPECT_GT(calls.size(), 60u);
  // A piece goes out at the first packet that takes it past 4096, so it is at most one 48-byte
  // packet longer. The last call ends the message and may be shorter, so it is left out.
  for (size_t i = 0; i + 1 < calls.size(); ++i) {
    if (calls[i].first != 'L') continue;
    EXPECT_GT(calls[i].second.size(), 4096u);
    EXPECT_LE(calls[i].second.size(), 4096u + 48u);
  }
  EXPECT_EQ(rec.JoinedLong(), dump) << "the clock bytes stay out of the message";
  size_t clocks = 0;
  for (auto& [kind, bytes] : calls) clocks += kind == 'S' && bytes == Bytes{0xF8};
  // The message has 275,616 bytes, so 275614 / 500 = 551 clock bytes are expected, each in a short
  // call of its own.
  EXPECT_EQ(clocks, (dump.size() - 2) / 500);
}

TEST_F(OverVirtual, ShortMessagesBetweenSystemExclusiveKeepTheirOrder) {
  compat::midi::LinkShape shape;
  shape.packetSizes = {32};
  compat::midi::SetLinkShape(src, shape);
  Bytes expect;
  for (int i = 0; i < 20; ++i) {
    Bytes note = {0x90, Byte(i), 0x40};
    // The longest is 100 + 19 * 37 = 803 bytes, well under 4096, so each comes in a single call
    // and 20 rounds give 40 calls. With packets of 32 bytes the port still has to put them
    // together.
    Bytes sx = SysEx(100 + i * 37);
    compat::midi::VirtualDeviceSend(device, 0, note.data(), note.size());
    compat::midi::VirtualDeviceSend(device, 0, sx.data(), sx.size());
  }
  ASSERT_TRUE(WaitFor([&] { return rec.Calls().size() == 40; }));
  auto calls = rec.Calls();
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(calls[2 * i], std::make_pair('S', Bytes{0x90, Byte(i), 0x40}));
    EXPECT_EQ(calls[2 * i + 1], std::make_pair('L', SysEx(100 + i * 37)));
  }
}

TEST_F(OverVirtual, SendLongTimesOutOnASlowInterfaceAndTheNextSendWorks) {
  // Ten bytes a second: the message needs five minutes, so no pause of the sender on a loaded machine can let
  // it arrive whole inside the millisecond the send waits. The carrier looks for the sender's give-up between
  // packets: small ones end the abandoned message soon after.
  compat::midi::LinkShape slow;
  slow.bytesPerSecond = 10;
  slow.packetSizes = {4};
  compat::midi::SetLinkShape(dst, slow);
  Bytes big = SysEx(3000);
  EXPECT_FALSE(out.SendLong(big.data(), unsigned(big.size()), 1));
  // An empty shape lifts the limit of 10 bytes a second for the next send.
  compat::midi::SetLinkShape(dst, {});
  Bytes small = SysEx(20);
  EXPECT_TRUE(out.SendLong(small.data(), unsigned(small.size()), 5000));
  // The abandoned transfer stopped part-way; the second one arrived whole after it.
  ASSERT_TRUE(compat::midi::WaitEndpointIdle(dst, 5000000));
  std::lock_guard<std::mutex> g(lock);
  ASSERT_GE(atDevice.size(), small.size());
  // The count covers both sends, so the first left fewer than 2980 bytes; the last 20 being the
  // small message shows that nothing of the first came after it.
  EXPECT_LT(atDevice.size(), big.size());
  EXPECT_EQ(Bytes(atDevice.end() - 20, atDevice.end()), small);
}

TEST_F(OverVirtual, ShortAndLongSendsReachTheDevice) {
  EXPECT_TRUE(out.SendShort("\xB0\x07\x64", 3));
  Bytes sx = SysEx(5000);
  EXPECT_TRUE(out.SendLong(sx.data(), unsigned(sx.size()), 5000));
  EXPECT_FALSE(out.SendShort("", 0));
  // 3 + 5000 bytes: the refused empty send added nothing.
  ASSERT_TRUE(WaitFor([&] { return AtDevice() == 5003; }));
  out.Close();
  EXPECT_FALSE(out.SendShort("\xB0\x07\x64", 3));
}

}  // namespace
