// The plug-in's rules that need no host: the MIDI rings, message lengths and bank rules, the host's
// parameter values, host kinds, and the reader of chunks.
#include <gtest/gtest.h>

#include <cstring>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "plugin/ChunkReader.h"
#include "plugin/HostKind.h"
#include "plugin/MidiFifo.h"
#include "plugin/MidiRules.h"
#include "framework/Parameter.h"

namespace {

TEST(MidiFifo, HoldsItsCapacityInOrderAndRefusesMore) {
  CMidiFifo fifo(1024);
  // The counter is split over the two data bytes so that each stays below 128: message 1023
  // carries 127 and 7. The time holds it whole, and that is what the pops compare.
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(1, fifo.Push(0x90, uint8_t(i & 127), uint8_t(i >> 7), uint32_t(i)));
  // The ring takes as many messages as its constructor was given, with no slot kept free. The
  // refused push leaves the count at 1024 and overwrites nothing, as the pops below show by
  // starting at time 0.
  EXPECT_EQ(0, fifo.Push(0x80, 1, 2, 3)) << "the 1025th message";
  EXPECT_EQ(1024, fifo.Count());
  for (int i = 0; i < 1024; ++i) {
    tagMidiData m{};
    ASSERT_EQ(1, fifo.Pop(&m));
    ASSERT_EQ(uint32_t(i), m.time) << "out of order";
  }
  // The loop has drained the ring, so there is no message to copy out and the pop must answer 0
  // even with nowhere to put one.
  EXPECT_EQ(0, fifo.Pop(nullptr));
  // Something must be waiting when the reset comes, or the count of 0 after it would prove
  // nothing.
  fifo.Push(0x90, 1, 1, 0);
  fifo.Reset();
  EXPECT_EQ(0, fifo.Count());
  EXPECT_EQ(1, fifo.Push(0x90, 2, 2, 0)) << "usable after a reset";
}

// The editor's ring is filled from three threads at once and drained by a fourth.
TEST(MidiFifo, ManyWritersAndAReaderLoseNothingTheRingTook) {
  CMidiFifo fifo(1024);
  // Three writers offer 60000 messages to a ring of 1024, so it wraps many times and may be full
  // at moments; a push refused then is dropped, not tried again.
  constexpr int kPerWriter = 20000;
  std::atomic<int> accepted{0};
  std::atomic<bool> done{false};
  std::vector<std::thread> writers;
  for (int w = 0; w < 3; ++w)
    writers.emplace_back([&, w] {
      // Push answers 1 or 0, so the sum counts the messages taken. The status names the writer
      // (0x90 to 0x92) and the time is that writer's own running number, which together make each
      // message unique.
      for (int i = 0; i < kPerWriter; ++i) accepted += fifo.Push(uint8_t(0x90 + w), 0, 0, uint32_t(i));
    });
  // A set, so a message delivered twice counts once. Both a loss and a repeat therefore make its
  // size differ from the number accepted.
  std::set<std::pair<int, uint32_t>> seen;
  // These start at -1 so that a writer's first message, time 0, passes the strict comparison. The
  // reader alone touches them, the set and the flag until it is joined, so they need no lock.
  int last[3] = {-1, -1, -1};
  bool ordered = true;
  std::thread reader([&] {
    tagMidiData m;
    for (;;) {
      if (fifo.Pop(&m)) {
        const int w = m.status - 0x90;
        // Order is promised within one writer, not between writers. Gaps are allowed, since
        // refused messages leave them: 9 after 4 passes, while 4 after 4 or 3 after 4 fails.
        ordered &= int(m.time) > last[w];
        last[w] = int(m.time);
        seen.insert({w, m.time});
      } else if (done) {
        // A writer may have pushed its last message between the failed pop above and the reading
        // of the flag. Once the flag is set nobody writes any more, so a second empty pop means
        // the ring is really empty.
        if (!fifo.Pop(&m)) break;
        seen.insert({m.status - 0x90, m.time});
      }
    }
  });
  for (auto& t : writers) t.join();
  // Set only after every writer is joined; the reader's last look at the ring relies on no push
  // coming later.
  done = true;
  reader.join();
  EXPECT_EQ(size_t(accepted.load()), seen.size());
  EXPECT_TRUE(ordered) << "one writer's messages came out of order";
}

// The length counts the status byte itself, and the channel in the low four bits makes no
// difference: 0x80 and 0x9F both give 3. Zero marks what has no fixed length here: the start of a
// system exclusive, the statuses not handled, and 0x40, which is a data byte and no status.
TEST(MidiRules, MessageLengths) {
  struct Case {
    uint8_t status;
    unsigned length;
  } cases[] = {{0x80, 3}, {0x9F, 3}, {0xA0, 3}, {0xB5, 3}, {0xE0, 3}, {0xC0, 2}, {0xD3, 2}, {0xF2, 3},
               {0xF3, 2}, {0xF6, 1}, {0xF8, 1}, {0xFA, 1}, {0xFC, 1}, {0xFE, 1}, {0xFF, 1}, {0xF0, 0},
               {0xF1, 0}, {0xF4, 0}, {0xF5, 0}, {0xF7, 0}, {0xF9, 0}, {0xFD, 0}, {0x40, 0}};
  for (const Case& c : cases) EXPECT_EQ(c.length, vstmidi::MessageLength(c.status)) << std::hex << int(c.status);
}

TEST(MidiRules, BanksOfMultiTracksAndOfTheGlobalChannel) {
  using vstmidi::kUnknownBank;
  // With MSB 0x79 the bank is the LSB plus 6: 3 gives 9 and 10 gives 16, the last one. MSB 0x78
  // gives 16 with LSB 55. The plain banks 0 to 5 answer to MSB 0x00 under map 0 and to 0x3F under
  // map 1, and each is unknown under the other map.
  struct MultiCase {
    uint8_t msb, lsb;
    int bankMap;
    uint8_t bank;
  } multi[] = {
      {0x78, 55, 0, 16},           {0x79, 3, 0, 9},           {0x79, 10, 0, 16},
      {0x79, 11, 0, kUnknownBank},  // would be bank 17
      {0x79, 200, 0, kUnknownBank}, {0x00, 5, 0, 5},           {0x00, 6, 0, kUnknownBank},
      {0x3F, 2, 1, 2},             {0x3F, 2, 0, kUnknownBank}, {0x00, 2, 1, kUnknownBank},
      {0xFF, 0xFF, 0, kUnknownBank},
  };
  for (const MultiCase& c : multi)
    EXPECT_EQ(c.bank, vstmidi::MultiTrackBank(c.msb, c.lsb, c.bankMap))
        << "MSB " << int(c.msb) << " LSB " << int(c.lsb) << " map " << c.bankMap;

  // Unlike a multi track, the global channel gets a usable bank in each of these rows: where the
  // select is unknown the answer is 0. Those rows pass a current bank of 5 or 2, so that falling
  // back to the first bank cannot be mistaken for keeping the current one.
  struct GlobalCase {
    uint8_t msb, lsb;
    int mode;
    int bankMap;
    uint8_t current;
    uint8_t bank;
  } global[] = {
      {0xFF, 3, 2, 0, 4, 4},   {0x00, 0xFF, 0, 0, 3, 3},  // no bank select: the current sound's bank
      {0x00, 9, 0, 0, 0, 8},   {0x55, 3, 1, 0, 0, 3},     // combinations: the LSB, less one past 7
      {0x00, 127, 0, 0, 2, 0},                            // no such combination bank
      {0x00, 2, 2, 0, 5, 2},   {0x79, 3, 3, 0, 0, 9},     {0x78, 9, 2, 0, 0, 16},
      {0x3F, 2, 2, 0, 5, 0},                              // unknown in program modes: the first bank
      {0x79, 100, 2, 0, 5, 0}, {0x00, 3, 4, 0, 5, 0},     {0x00, 3, 6, 0, 5, 0},
  };
  for (const GlobalCase& c : global)
    EXPECT_EQ(c.bank, vstmidi::GlobalChannelBank(c.msb, c.lsb, c.mode, c.bankMap, c.current))
        << "MSB " << int(c.msb) << " LSB " << int(c.lsb) << " mode " << c.mode;
}

TEST(CParameter, HostValuesAndIntegersConvertBothWays) {
  EXPECT_EQ(127, CParameter::QuantizeToInt(1.0f, 128, 0));
  EXPECT_EQ(0, CParameter::QuantizeToInt(0.0f, 128, 0));
  // Halfway between two values still gives the lower one, whereas SwitchOn below takes 0.5 as on.
  // The two conversions disagree there and cannot stand in for each other.
  EXPECT_EQ(0, CParameter::QuantizeToInt(0.5f, 2, 0));
  EXPECT_EQ(1, CParameter::QuantizeToInt(1.0f, 2, 0));
  // The range is divided by the count less one, so that the highest value lands on exactly 1.0: 64
  // of 128 values becomes 64/127, not 64/128.
  EXPECT_FLOAT_EQ(64.f / 127.f, CParameter::RegulateFromInt(64, 128, 0));
  EXPECT_EQ(7, CParameter::Quantize(1.0f, 8, 0));
  EXPECT_TRUE(CParameter::SwitchOn(0.5f));
  EXPECT_FALSE(CParameter::SwitchOn(0.49f));
  // Each integer must survive the trip to a float and back. Count 128 with offset -64 runs from
  // -64 to 63. A float may land just under its step, where plain truncation would come back one
  // lower.
  for (int count : {2, 100, 128}) {
    for (int offset : {-64, 0, 1}) {
      for (int v = offset; v < offset + count; ++v) {
        const float x = CParameter::RegulateFromInt(v, count, offset);
        ASSERT_EQ(v, CParameter::QuantizeToInt(x, count, offset)) << "count " << count << " offset " << offset;
      }
    }
  }
}

TEST(HostKind, ProductStringsAndVersionsGiveTheKindAndTheSkipCounts) {
  // The wrappers and the standalone host are known by this name with a suffix straight after it:
  // Host, RTAS or AU.
  const char* name = "Zemra Plug-In Editor";
  struct Case {
    const char* product;
    int32_t version;
    bool standalone, au, rtas;
    // Cubase gives 2 from version 0x2008 and 1 at 0x2007. The longer product strings show that the
    // name may stand inside other text, and that Live gives 2 at version 0 and at 7 alike.
    int set, get;
  } cases[] = {
      {"Zemra Plug-In EditorHost", 0, true, false, false, 0, 0},
      {"Plain Host", 0x3000, false, false, false, 0, 0},
      {"", 0, false, false, false, 0, 0},
      {"Cubase VST", 0x2008, false, false, false, 2, 0},
      {"Cubase VST", 0x2007, false, false, false, 1, 0},
      {"Steinberg Cubase VST 5", 0x9000, false, false, false, 2, 0},
      {"Live", 0, false, false, false, 2, 0},
      {"Ableton Live 8", 7, false, false, false, 2, 0},
      {"Zemra Plug-In EditorRTAS", 0, false, false, true, 0, 0},
      {"Zemra Plug-In EditorAU", 0, false, true, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    const HostKind k = ClassifyHost(c.product, c.version, name);
    EXPECT_EQ(c.standalone, k.standalone);
    EXPECT_EQ(c.au, k.auWrapper);
    EXPECT_EQ(c.rtas, k.rtasWrapper);
    EXPECT_EQ(c.set, k.setChunkBaseCount);
    EXPECT_EQ(c.get, k.getChunkBaseCount);
  }
}

TEST(ChunkReader, RefusesWhatIsNoChunkAndReadsOnlyTheHostsBytes) {
  const char bytes[] = "0123456789";
  // CheckChunk answers null for a chunk it accepts and a text with the reason otherwise, so a
  // non-null result below means refused.
  EXPECT_STREQ("no chunk", vstchunk::CheckChunk(nullptr, 10, vstchunk::Kind::Bank));
  EXPECT_NE(nullptr, vstchunk::CheckChunk(bytes, 0, vstchunk::Kind::Bank));
  EXPECT_NE(nullptr, vstchunk::CheckChunk(bytes, -1, vstchunk::Kind::Preset));
  EXPECT_NE(nullptr, vstchunk::CheckChunk(bytes, 10, vstchunk::Kind::Bank)) << "no stream of ours";

  // The reader is told of 4 bytes although 10 are there, so anything past the '3' would show it
  // reading beyond its limit.
  vstchunk::BoundedReader in(bytes, 4);
  char out[8] = {};
  in.read(out, 8);
  EXPECT_EQ(4, in.gcount());
  EXPECT_EQ("0123", std::string(out, 4));
  // The short read left the stream in its failed state, in which tellg answers -1 anyway. Cleared
  // first, the -1 below can only come from the seek.
  in.clear();
  EXPECT_EQ(-1, in.seekg(5).tellg()) << "a seek past the end";
  in.clear();
  // The end is the given size, 4, so two back from it is offset 2. Counted from the whole text it
  // would be the '8'.
  in.seekg(-2, std::ios::end);
  EXPECT_EQ('2', in.get());
}

// A chunk's frame, bare or behind a VST chunk header: the tags of the kind the call names, and lengths that
// name every byte after their first 8, not one more or less.
TEST(ChunkReader, AFrameNamesEveryByteOfItsKindAndNoMore) {
  using vstchunk::Kind;
  // Highest byte first, as the lengths in a chunk are stored: 64 goes in as 0, 0, 0, 0x40.
  auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
  };
  // A stream of `tag` with `body` bytes after its 32-byte header; `claim` moves its length.
  auto native = [&](const char* tag, size_t body, int claim) {
    std::vector<uint8_t> b(32 + body, 0x11);
    std::memcpy(b.data(), tag, 4);
    std::memcpy(b.data() + 16, "VZMR", 4);
    // A body of 40 makes 72 bytes and a true length of 64. A claim of 1 writes 65, one byte more
    // than is there, and -1 writes 63. The sum is signed so that a claim below zero works.
    put32(b, 4, uint32_t(int64_t(b.size()) - 8 + claim));
    return b;
  };
  // Behind a VST chunk header of `kind` ("FBCh" 160 bytes, "FPCh" 60).
  auto wrapped = [&](const char* kind, std::vector<uint8_t> inner, int claim) {
    const size_t header = std::string(kind) == "FBCh" ? 160 : 60;
    std::vector<uint8_t> b(header, 0);
    std::memcpy(b.data(), "Ccnk", 4);
    std::memcpy(b.data() + 8, kind, 4);
    std::memcpy(b.data() + 16, "VZMR", 4);
    b.insert(b.end(), inner.begin(), inner.end());
    // The outer length is counted over the header and the stream inside it: 160 and 72 bytes give
    // 224. It is claimed apart from the inner one, so a case can make either of them wrong alone.
    put32(b, 4, uint32_t(int64_t(b.size()) - 8 + claim));
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    Kind kind;
    bool read;
  };
  const Case cases[] = {
      {"a bank stream, every byte", native("trx ", 40, 0), Kind::Bank, true},
      {"a bank stream, one byte more named", native("trx ", 40, 1), Kind::Bank, false},
      {"a bank stream, one byte less named", native("trx ", 40, -1), Kind::Bank, false},
      {"a bank stream to a preset call", native("trx ", 40, 0), Kind::Preset, false},
      {"a program stream to a preset call", native("trp ", 40, 0), Kind::Preset, true},
      {"a multi stream to a preset call", native("trm ", 40, 0), Kind::Preset, true},
      {"a program stream to a bank call", native("trp ", 40, 0), Kind::Bank, false},
      {"a whole-memory file's stream to a bank call", native("tra ", 40, 0), Kind::Bank, false},
      {"a bank chunk header, every byte", wrapped("FBCh", native("trx ", 40, 0), 0), Kind::Bank, true},
      {"a bank chunk header, one byte more", wrapped("FBCh", native("trx ", 40, 0), 1), Kind::Bank, false},
      {"a bank chunk header, one byte less", wrapped("FBCh", native("trx ", 40, 0), -1), Kind::Bank, false},
      {"a bank chunk header, its stream a byte short", wrapped("FBCh", native("trx ", 40, 1), 0), Kind::Bank, false},
      {"a preset chunk header to a bank call", wrapped("FPCh", native("trp ", 40, 0), 0), Kind::Bank, false},
      {"a preset chunk header, every byte", wrapped("FPCh", native("trc ", 40, 0), 0), Kind::Preset, true},
      {"a header alone", native("trx ", 0, 0), Kind::Bank, true},
      {"a header cut", std::vector<uint8_t>(native("trx ", 0, 0).begin(), native("trx ", 0, 0).end() - 1), Kind::Bank,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.read, vstchunk::CheckChunk(c.bytes.data(), int64_t(c.bytes.size()), c.kind) == nullptr);
  }
  // The size a host names, at each end.
  static std::vector<uint8_t> big(vstchunk::kMaxChunkSize + 1, 0);
  // Only the tag, the mark at 16 and the length are filled in; the rest stays zero, so the checks
  // on size are reached with a frame that is otherwise in order.
  std::memcpy(big.data(), "trx ", 4);
  std::memcpy(big.data() + 16, "VZMR", 4);
  put32(big, 4, uint32_t(vstchunk::kMaxChunkSize - 8));
  EXPECT_EQ(nullptr, vstchunk::CheckChunk(big.data(), int64_t(vstchunk::kMaxChunkSize), Kind::Bank));
  // The length is true for the buffer with its one byte more, so the frame agrees with itself and
  // the refusal can only come from the size limit.
  put32(big, 4, uint32_t(vstchunk::kMaxChunkSize - 7));
  EXPECT_NE(nullptr, vstchunk::CheckChunk(big.data(), int64_t(vstchunk::kMaxChunkSize) + 1, Kind::Bank));
}

}  // namespace
