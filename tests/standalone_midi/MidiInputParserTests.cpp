// One input's bytes into whole messages: running status, system exclusive per source, real-time
// bytes as themselves; the clock's tempo and the sample offsets of received packets.
#include <gtest/gtest.h>

#include <string>

#include "standalone/midi/MidiClockTempo.h"
#include "standalone/midi/MidiInputParser.h"

using namespace standalone;

namespace {

// Records every message as text: "90 3C 64", "rt FA", "sx F0 42 .. F7".
struct Log : MidiInputSink {
  std::vector<std::string> events;
  static std::string Hex(const uint8_t* b, size_t n) {
    std::string s;
    // Room for a space, two digits and the NUL.
    char buf[4];
    for (size_t i = 0; i < n; ++i) {
      std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", b[i]);
      s += buf;
    }
    return s;
  }
  void OnShortMessage(uint8_t st, uint8_t d1, uint8_t d2) override {
    const uint8_t b[3] = {st, d1, d2};
    // The text holds only as many data bytes as the status calls for, so a program change reads
    // "C1 05" and whatever came as d2 is not shown.
    events.push_back(Hex(b, 1 + size_t(MidiDataBytes(st))));
  }
  void OnRealtime(uint8_t st) override { events.push_back("rt " + Hex(&st, 1)); }
  void OnSysEx(const uint8_t* m, size_t n) override { events.push_back("sx " + Hex(m, n)); }
};

// The total counts F0 and F7 and must be at least 2. The end byte is written last on purpose: at a
// total of 2 it replaces the 0x42 and leaves the shortest message, F0 F7.
std::vector<uint8_t> SysEx(size_t total) {
  std::vector<uint8_t> m(total, 0x11);
  m.front() = 0xF0;
  m[1] = 0x42;
  m.back() = 0xF7;
  return m;
}

}  // namespace

TEST(MidiInputParser, TurnsBytesIntoWholeMessages) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<std::string> events;
  };
  // A real-time byte is reported at once, so it comes out ahead of the message it interrupts and
  // leaves that message and the running status intact. Other status bytes end what was open: F3
  // stops running status, so the 3E 64 after it is dropped, and 90 inside a system exclusive
  // message discards the part collected so far.
  const Case cases[] = {
      {"two notes in one packet", {0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00}, {"90 3C 64", "80 3C 00"}},
      {"running status", {0x90, 0x3C, 0x64, 0x3E, 0x64, 0x40, 0x00}, {"90 3C 64", "90 3E 64", "90 40 00"}},
      {"one data byte messages run on", {0xC1, 0x05, 0x06, 0xD2, 0x40}, {"C1 05", "C1 06", "D2 40"}},
      {"clock inside a note", {0x90, 0x3C, 0xF8, 0x64}, {"rt F8", "90 3C 64"}},
      {"start and stop as themselves", {0xFA, 0xB0, 0x07, 0xFC, 0x7F}, {"rt FA", "rt FC", "B0 07 7F"}},
      {"system common ends running status", {0x90, 0x3C, 0x64, 0xF3, 0x02, 0x3E, 0x64}, {"90 3C 64", "F3 02"}},
      {"song position and tune request", {0xF2, 0x10, 0x20, 0xF6}, {"F2 10 20", "F6"}},
      {"data without status", {0x3C, 0x64, 0x90, 0x3C, 0x64}, {"90 3C 64"}},
      {"system exclusive with a clock inside", {0xF0, 0x42, 0xF8, 0x30, 0xF7}, {"rt F8", "sx F0 42 30 F7"}},
      {"system exclusive cut by a status byte", {0xF0, 0x42, 0x30, 0x90, 0x3C, 0x64}, {"90 3C 64"}},
      {"a stray end and undefined bytes", {0xF7, 0xF4, 0x3C, 0xF5, 0xB0, 0x01, 0x02}, {"B0 01 02"}},
  };
  for (const Case& c : cases) {
    // Each case needs a new parser, since running status and half-read messages carry over from
    // one Parse call to the next.
    MidiInputParser p;
    Log log;
    p.Parse(c.bytes.data(), c.bytes.size(), log);
    EXPECT_EQ(log.events, c.events) << c.name;
  }
}

TEST(MidiInputParser, MessagesSpanPacketsAndOverlongSystemExclusiveIsDropped) {
  MidiInputParser p;
  Log log;
  // The first piece leaves a note waiting for its velocity. The second supplies 64 and starts
  // another note by running status, and the third finishes that one with 00.
  const uint8_t a[] = {0x90, 0x3C}, b[] = {0x64, 0x3E}, c[] = {0x00};
  p.Parse(a, 2, log);
  p.Parse(b, 2, log);
  p.Parse(c, 1, log);
  EXPECT_EQ(log.events, (std::vector<std::string>{"90 3C 64", "90 3E 00"}));

  // The parser from above is used for all three sizes, so a dropped message that left something
  // behind would spoil the next. The largest message kept is 128 bytes, F0 and F7 included.
  for (size_t total : {size_t(128), size_t(129), size_t(130)}) {
    Log l;
    const std::vector<uint8_t> m = SysEx(total);
    p.Parse(m.data(), m.size(), l);
    EXPECT_EQ(l.events.size(), total <= 128 ? 1u : 0u) << total;
    // The parser is ready for the next message either way.
    const uint8_t note[] = {0x90, 0x3C, 0x64};
    p.Parse(note, 3, l);
    EXPECT_EQ(l.events.back(), "90 3C 64") << total;
  }
}

TEST(MidiInputParser, TwoSourcesSendingSystemExclusiveAtOnceGiveTwoWholeMessages) {
  // Each source needs a parser of its own: with a single one, the second F0 would break into the
  // first message.
  MidiInputParser one, two;
  Log log;
  const std::vector<uint8_t> a = {0xF0, 0x42, 0x01, 0x02, 0x03, 0xF7}, b = {0xF0, 0x7E, 0x0A, 0x0B, 0xF7};
  // The bytes alternate. The shorter message gets its F7 on the fifth turn and the longer one on
  // the sixth, so the shorter is logged first.
  for (size_t i = 0; i < a.size(); ++i) {
    one.Parse(&a[i], 1, log);
    if (i < b.size()) two.Parse(&b[i], 1, log);
  }
  EXPECT_EQ(log.events, (std::vector<std::string>{"sx F0 7E 0A 0B F7", "sx F0 42 01 02 03 F7"}));
}

TEST(MidiClockTempo, ASteadyClockSettlesAtItsTempo) {
  for (double bpm : {60.0, 120.0, 174.0, 250.0}) {
    MidiClockTempo t;
    // Microseconds between ticks at 24 ticks a beat: 60,000,000 / (120 * 24) = 20833.3.
    const double interval = 60e6 / (bpm * 24);
    uint64_t at = 5000000;
    for (int tick = 0; tick < 24 * 16; ++tick) {
      // Each stamp is worked out from the tick's number, so cutting it to whole microseconds
      // doesn't add up over the 384 ticks. Single intervals still differ by one, and the tempo
      // must nevertheless read exactly.
      t.Tick(at + uint64_t(tick * interval));
      t.Update();
    }
    EXPECT_EQ(t.Tempo(), bpm);
  }
}

TEST(MidiClockTempo, UnusableIntervalsAreNotMeasuredAndTheTempoStaysInRange) {
  MidiClockTempo t;
  t.Tick(1000);
  t.Update();
  EXPECT_EQ(t.Tempo(), 120.0) << "one tick is no interval";
  // Equal stamps give intervals of zero, which must neither be divided by nor move the tempo.
  for (int i = 0; i < 50; ++i) t.Tick(1000);  // unstamped or equal stamps
  t.Update();
  EXPECT_EQ(t.Tempo(), 120.0);

  MidiClockTempo fast;
  for (uint64_t i = 1; i < 200; ++i) {
    // Ten microseconds a tick would be 60,000,000 / (10 * 24) = 250,000 BPM, so the reading stops
    // at the upper limit.
    fast.Tick(i * 10);  // 10 us a tick: far beyond any real clock
    fast.Update();
  }
  EXPECT_EQ(fast.Tempo(), MidiClockTempo::kMaxTempo);

  MidiClockTempo gap;
  uint64_t at = 1000;
  for (int i = 0; i < 200; ++i) {
    gap.Tick(at += 20833);
    gap.Update();
  }
  // Taken as a measurement, this interval would mean 0.25 BPM. It is left out, and the tempo from
  // before the pause holds.
  gap.Tick(at += 10000000);  // the clock stopped for ten seconds
  gap.Update();
  gap.Tick(at += 20833);
  gap.Update();
  EXPECT_EQ(gap.Tempo(), 120.0);
}

TEST(MidiSampleOffset, PlacesPacketsWithinTheCycle) {
  struct Case {
    const char* name;
    uint64_t stamp, start;
    uint32_t offset;
  };
  // Stamps are in nanoseconds and the cycle has 512 frames at 48 kHz. One millisecond is 48
  // frames; 899 ms would be frame 43152 and is held to the last one, 511. A start of 0 means no
  // cycle has begun, and a stamp of 0 means now; both give 0.
  const Case cases[] = {
      {"no cycle yet", 5000000, 0, 0},
      {"stamped now", 0, 1000000, 0},
      {"at the start", 1000000, 1000000, 0},
      {"one millisecond in", 2000000, 1000000, 48},
      {"older than the cycle", 900000, 1000000, 0},
      {"beyond the cycle", 900000000, 1000000, 511},
  };
  for (const Case& c : cases) EXPECT_EQ(CalcMIDISampleOffset(c.stamp, c.start, 48000, 512), c.offset) << c.name;
}

// An input may hold system-exclusive messages to a smaller size than the largest; asking for more than the
// largest gets the largest. At the size a message is whole, one byte more and it is dropped.
TEST(MidiInputParser, ASystemExclusiveMessageIsWholeUpToTheInputsSizeAndDroppedPastIt) {
  struct Case {
    size_t limit, total;
    bool whole;
  };
  // With a limit of 2 only the bare F0 F7 fits. A limit of 1000 behaves as 128.
  for (const Case c : {Case{10, 9, true}, Case{10, 10, true}, Case{10, 11, false}, Case{2, 2, true}, Case{2, 3, false},
                       Case{1000, 128, true}, Case{1000, 129, false}}) {
    SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", " << c.total << " bytes");
    MidiInputParser p(c.limit);
    Log log;
    const std::vector<uint8_t> m = SysEx(c.total);
    p.Parse(m.data(), m.size(), log);
    // This stops the test when the count is wrong, since the check below reads the first event.
    ASSERT_EQ(log.events.size(), c.whole ? 1u : 0u);
    if (c.whole) {
      EXPECT_EQ(log.events[0], "sx " + Log::Hex(m.data(), m.size()));
    }
  }
}
