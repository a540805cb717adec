// The effect slot: type swaps over the real effect tables, the time-over indicators, the graphic
// EQ's captions, the auto reverse's range, and the bus codes the sound sections put on the wire.
#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "model/FXBus.h"
#include "model/FXSection.h"
#include "model/InitChunks.h"
#include "model/StringUtils.h"
#include "model/Tables.h"
#include "model/TimeOverTable.h"

using namespace Q52230;

namespace {

// Row ids in these tests are this base plus the row's number within the slot.
constexpr int kIFX1 = 0x2D00;

// Logs every notification in arrival order. Kind 1 is a reinitialisation, which carries no id and
// is stored with 0; kind 2 is a change of a parameter's properties, such as its range; kind 3 is a
// change of its value.
struct Sink : ISectionSink {
  struct Call {
    int kind;
    int pid;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  void OnSectionReinitialized(ISection*) override { calls.push_back({1, 0}); }
  void OnSectionParamPropsChanged(ISection*, int pid) override { calls.push_back({2, pid}); }
  void OnSectionParamChanged(ISection*, int pid) override { calls.push_back({3, pid}); }
  // Looks for one call anywhere in the log, so it proves neither order nor count.
  bool Saw(Call c) const { return std::find(calls.begin(), calls.end(), c) != calls.end(); }
};

struct FXSectionTest : ::testing::Test {
  fake::Host host;
  uint8_t slot[SIZE_FXSET] = {};
  CFXSectionImpl fx;
  Sink sink;

  void SetUp() override {
    ASSERT_TRUE(fx.Init(&host, 0, eModeCombiPlay, kIFX1, slot));
    // The sink is attached after Init, so whatever Init reports is not in the log.
    fx.AdviseSink(&sink);
  }
  // Sets a type as an owner does, then forgets what that told the sinks and the link.
  void Type(unsigned type) {
    // Resetting notifies the sinks, so the logs are cleared afterwards and a test sees the effects
    // of its own edits alone.
    fx.ResetFXType(type);
    sink.calls.clear();
    host.link.sent.clear();
  }
  static int Pid(int sub) { return kIFX1 + sub; }
  // Stores a value quietly: no notification, nothing sent.
  void Quiet(int sub, int value) { fx.PutParamIEx(Pid(sub), value, 0, eChgEdit); }
  // Asks for a fresh description each time, because a row's caption can depend on values stored in
  // the slot.
  std::string Caption(int sub) {
    PARAMDESC d;
    return fx.GetParamDesc(Pid(sub), &d) ? d.caption : "<no row>";
  }
  // Initial blocks lie back to back, 64 bytes per type, so type 78 starts at byte 4992.
  const uint8_t* InitialBlock(unsigned type) { return VINITCHUNK_FX + 64 * type; }
};

TEST_F(FXSectionTest, ATypeChangeResetsTheBlockAndSwapsTheTable) {
  // Fills the slot with a recognisable byte, so the checks below can tell reset bytes from
  // untouched ones.
  std::memset(slot, 0xA5, sizeof(slot));
  fx.ResetFXType(78);
  EXPECT_EQ(fx.GetFXType(), 78u);
  EXPECT_EQ(std::memcmp(slot, InitialBlock(78), 64), 0) << "the block is the type's initial block";
  EXPECT_EQ(slot[64], 0xA5) << "bytes past the 64-byte block are not the slot's";
  EXPECT_EQ(fx.GetParamCount(), TABLEARRAY_FX[78].count);
  EXPECT_EQ(Caption(11), "Time Over?>");
  EXPECT_TRUE(sink.Saw({1, 0}));
  EXPECT_TRUE(host.link.sent.empty()) << "a type change sends no parameter";

  // InitFXType alone swaps the table only; the owner resets the block and notifies.
  sink.calls.clear();
  // The new fill proves that InitFXType writes nothing into the block, which still starts with
  // 0x11 afterwards.
  std::memset(slot, 0x11, 64);
  fx.InitFXType(8);
  EXPECT_EQ(fx.GetParamCount(), TABLEARRAY_FX[8].count);
  EXPECT_EQ(slot[0], 0x11);
  EXPECT_TRUE(sink.calls.empty());

  // Reset values come from the new type's initial block.
  PARAMDESC d;
  ASSERT_TRUE(fx.GetParamDesc(Pid(1), &d));
  // Reads the row's value straight out of type 8's initial block. The slot holds 0x11 throughout,
  // so a reset value taken from the slot would show up here.
  EXPECT_EQ(d.resetValue, static_cast<const IAccessorI*>(d.accessor)->Get(InitialBlock(8), d.offset));
}

TEST_F(FXSectionTest, ATypeFromADamagedRecordSelectsTheLastType) {
  fx.ResetFXType(250);
  EXPECT_EQ(fx.GetFXType(), 193u);
  EXPECT_EQ(std::memcmp(slot, InitialBlock(193), 64), 0);
  EXPECT_EQ(fx.GetParamCount(), TABLEARRAY_FX[193].count);
  CFXSectionImpl fresh;
  // Init takes the type as its second argument and limits it in the same way as ResetFXType.
  ASSERT_TRUE(fresh.Init(&host, 1000, eModeCombiPlay, kIFX1, slot));
  EXPECT_EQ(fresh.GetFXType(), 193u);
}

// Type 78 at 40.00 BPM, a whole note, once: 6000 ms, 288000 samples, over 262143; at 60.00 BPM
// 4000 ms, 192000 samples, within.
TEST_F(FXSectionTest, LCRBpmDelayShowsTimeOverAndNeverSendsIt) {
  Type(78);
  for (int base : {2, 5, 8}) Quiet(base, 0);  // the other taps: a thirty-second note
  // Row 3 multiplies the note length of row 2. One whole note is the case worked out above.
  Quiet(3, 1);
  ASSERT_EQ(fx.PutParamI(Pid(2), 9), 9);
  ASSERT_EQ(fx.PutParamI(Pid(0), 4000), 4000);
  EXPECT_EQ(fx.GetParamI(Pid(11)), 1);
  EXPECT_EQ(shorttext(fx.GetParamS(Pid(11))), "OVER!");
  // The indicator is announced to the sinks as a value change of its own, although the edit was
  // made to the BPM row.
  EXPECT_TRUE(sink.Saw({3, Pid(11)}));

  fx.PutParamI(Pid(0), 6000);
  EXPECT_EQ(fx.GetParamI(Pid(11)), 0);
  EXPECT_EQ(shorttext(fx.GetParamS(Pid(11))), "----");

  // One indicator for three taps: the third tap alone sets it.
  fx.PutParamI(Pid(2), 0);
  fx.PutParamI(Pid(8), 9);
  fx.PutParamI(Pid(0), 4000);
  EXPECT_EQ(fx.GetParamI(Pid(11)), 1);

  for (const fake::SentChange& c : host.link.sent) EXPECT_NE(c.pid, Pid(11)) << "an indicator went to the instrument";
  // Shows that the link did carry the edits, so the loop above did not pass merely because the
  // list was empty.
  EXPECT_EQ(host.link.sent.back(), (fake::SentChange{eModeCombiPlay, Pid(0), 4000}));

  // The indicator is read-only to edits and to the instrument.
  EXPECT_EQ(fx.PutParamI(Pid(11), 0), 0);
  fx.OnRcvMIDIParam(Pid(11), 0, eChgReceived);
  EXPECT_EQ(fx.GetParamI(Pid(11)), 1);
}

TEST_F(FXSectionTest, MidiBpmFollowsTheSoundsTempo) {
  Type(78);
  for (int base : {2, 5, 8}) Quiet(base, 0);
  Quiet(3, 1);
  Quiet(2, 9);
  host.tempo = 4000;
  // 3999, one step below 40.00 BPM, is the value shown as "MIDI"; it makes the delay follow the
  // host's tempo.
  fx.PutParamI(Pid(0), 3999);
  EXPECT_EQ(shorttext(fx.GetParamS(Pid(0))), "MIDI");
  EXPECT_EQ(fx.GetParamI(Pid(11)), 1) << "40.00 BPM from the sound";
  host.tempo = 6000;
  // Setting host.tempo tells the section nothing. Writing the same note count again is what makes
  // it work the indicator out afresh.
  fx.PutParamI(Pid(3), 1);
  EXPECT_EQ(fx.GetParamI(Pid(11)), 0) << "60.00 BPM from the sound";
}

TEST(TimeOverHelper, Cases) {
  // The length is the note's milliseconds at the given BPM, times the count, times 48 samples per
  // millisecond, then scaled by the adjustment in hundredths of a percent. A whole note at 60.00
  // BPM is 4000 ms or 192000 samples, and an adjustment of 250 multiplies that by 1.025 to give
  // 196800. The tempo column matters just where the BPM is 3999.
  struct Case {
    int limit, tempo, bpm, baseNote, times, adjust;
    bool over;
    const char* why;
  } cases[] = {
      {262143, 12000, 4000, 9, 1, 0, true, "288000 samples at 40.00 BPM"},
      {262143, 4000, 6000, 9, 1, 0, false, "192000 samples at 60.00 BPM"},
      {262143, 4000, 3999, 9, 1, 0, true, "3999 follows the sound's 40.00 BPM"},
      {262143, 6000, 3999, 9, 1, 0, false, "3999 follows the sound's 60.00 BPM"},
      {195000, 12000, 6000, 9, 1, 0, false, "192000 samples"},
      {195000, 12000, 6000, 9, 1, 250, true, "+2.50 percent: 196800 samples"},
      {190000, 12000, 6000, 9, 1, 0, true, "192000 samples"},
      {190000, 12000, 6000, 9, 1, -250, false, "-2.50 percent: 187200 samples"},
      {131071, 12000, 12000, 6, 16, 0, true, "16 quarter notes at 120: 8000 ms"},
      {131071, 12000, 12000, 0, 16, 0, false, "16 thirty-second notes at 120: 1000 ms"},
      {192000, 12000, 6000, 9, 1, 0, false, "exactly at the limit is not over"},
      {262143, 0, 3999, 9, 1, 0, true, "no tempo at all: no end to the delay"},
      {131071, 12000, 12000, 200, 1, 0, false, "a stray base note counts as a whole note, 2000 ms"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CFXSectionImpl::timeoverhelper(c.limit, c.tempo, c.bpm, c.baseNote, c.times, c.adjust), c.over) << c.why;
}

TEST_F(FXSectionTest, StereoBpmDelayHasAnIndicatorPerTapWithAdjust) {
  Type(79);  // taps (2, 3, 4) and (6, 7, 8), indicators 5 and 9, limit 131071
  Quiet(0, 12000);
  Quiet(2, 6), Quiet(3, 5), Quiet(4, 0);  // 5 quarter notes at 120: 2500 ms, 120000 samples
  // The second tap stays at one thirty-second note, so its indicator must remain 0 while the first
  // one changes.
  Quiet(6, 0), Quiet(7, 1), Quiet(8, 0);
  // The first edit that is not quiet, and so the one that makes the section compute the
  // indicators.
  fx.PutParamI(Pid(4), 250);
  EXPECT_EQ(fx.GetParamI(Pid(5)), 0) << "123000 samples";
  // The adjustment of +2.50 percent still applies, which makes it 147600 samples, above the limit
  // of 131071.
  fx.PutParamI(Pid(3), 6);  // 144000 samples
  EXPECT_EQ(fx.GetParamI(Pid(5)), 1);
  EXPECT_EQ(fx.GetParamI(Pid(9)), 0);
  fx.PutParamI(Pid(4), -250);
  EXPECT_EQ(fx.GetParamI(Pid(5)), 1) << "140400 samples";
}

TEST_F(FXSectionTest, OnlyTypes78And79AreRecomputedOnReinitialisation) {
  // Both types have a time-over rule, but a reinitialisation recomputes the indicator for 79 and
  // leaves it alone for 80.
  for (unsigned type : {79u, 80u}) {
    Type(type);
    const TimeOverRule* rule = FindTimeOverRule(type);
    ASSERT_NE(rule, nullptr);
    const TimeOverDelay& d = rule->delays[0];
    Quiet(d.bpm, 4000);
    Quiet(d.taps[0].baseNote, 9);
    // 32 whole notes at 40.00 BPM last 192 seconds, far over the limit, yet the indicator still
    // reads 0 because quiet writes do not recompute it.
    Quiet(d.taps[0].times, 32);
    ASSERT_EQ(fx.GetParamI(Pid(d.indicators[0])), 0) << type;
    fx.OnReinitialized(nullptr);
    EXPECT_EQ(fx.GetParamI(Pid(d.indicators[0])), type == 79 ? 1 : 0) << type;
    // The notification is passed on to the sinks for either type, recomputed or not.
    EXPECT_TRUE(sink.Saw({1, 0}));
  }
}

TEST_F(FXSectionTest, EveryTimeOverTypeHasItsRowsWhereTheSectionLooks) {
  for (unsigned type = 0; type < CMIDIFXUtil::get_NumOfFX(); ++type) {
    const TimeOverRule* rule = FindTimeOverRule(type);
    // Types without a rule have no delay to watch and are skipped.
    if (!rule) continue;
    // Swapping the table is enough here, since the checks read row descriptions and no stored
    // values.
    fx.InitFXType(type);
    // The rule's counts say how many entries of its arrays are in use, so the spans stop there.
    for (const TimeOverDelay& d : std::span(rule->delays, rule->delayCount)) {
      EXPECT_TRUE(Caption(d.bpm).starts_with("BPM")) << type;
      for (const TimeOverTap& t : std::span(d.taps, d.tapCount)) {
        PARAMDESC base;
        ASSERT_TRUE(fx.GetParamDesc(Pid(t.baseNote), &base)) << type;
        EXPECT_EQ(base.maxValue, 9) << type << ": a base note indexes the note lengths";
      }
      for (int8_t i : std::span(d.indicators, d.indicatorCount)) {
        PARAMDESC ind;
        ASSERT_TRUE(fx.GetParamDesc(Pid(i), &ind)) << type;
        EXPECT_TRUE(std::string(ind.caption).ends_with("Time Over?>")) << type << ": " << ind.caption;
        EXPECT_TRUE(ind.flags & PFLAG_READONLY) << type;
      }
    }
  }
}

TEST_F(FXSectionTest, GraphicEQBandsAreCaptionedByLayout) {
  Type(8);
  // Rows 2 to 8 are the seven bands. Each case checks the two outer ones, which tell a wide layout
  // from one confined to low or high frequencies.
  struct Case {
    int layout;
    const char* band1;
    const char* band7;
  } cases[] = {{0, "80Hz", "16kHz"}, {6, "80Hz", "630Hz"}, {11, "1kHz", "16kHz"}};
  for (const Case& c : cases) {
    fx.PutParamI(Pid(0), c.layout);
    EXPECT_EQ(Caption(2), c.band1) << "layout " << c.layout;
    EXPECT_EQ(Caption(8), c.band7) << "layout " << c.layout;
  }
  EXPECT_TRUE(sink.Saw({1, 0})) << "a layout change rebuilds the listeners' view";
  EXPECT_EQ(Caption(1), "Trim") << "other rows keep their captions";

  // A damaged layout byte never reaches past the caption rows: no item carries it, so it reads as
  // the first layout.
  PARAMDESC layout;
  ASSERT_TRUE(fx.GetParamDesc(Pid(0), &layout));
  // Written straight into the record at the row's own offset, because a put would go through the
  // row's limits.
  slot[layout.offset] = 200;
  EXPECT_EQ(Caption(2), "80Hz");
  EXPECT_EQ(Caption(8), "16kHz");
}

TEST_F(FXSectionTest, AutoReverseTimeIsShorterInMultiRecMode) {
  Type(76);
  fx.PutParamI(Pid(0), 1);  // "Multi"
  EXPECT_TRUE(sink.Saw({2, Pid(8)})) << "Reverse Time's range changed";
  // The put answers with the value it stored: 354 is cut to 222 while "Multi" is selected, and
  // fits again once "Single" is back.
  EXPECT_EQ(fx.PutParamI(Pid(8), 354), 222);
  fx.PutParamI(Pid(0), 0);  // "Single"
  EXPECT_EQ(fx.PutParamI(Pid(8), 354), 354);
  EXPECT_EQ(fx.PutParamI(Pid(8), 400), 354);
}

TEST_F(FXSectionTest, EditsAndReceivedChangesUseTheFrameworksRules) {
  Type(29);
  PARAMDESC d;
  int sub = -1;
  // Finds the first row that has an id and holds a value. The loop tests sub before it fetches
  // another row, so d still describes the row that was found.
  for (unsigned i = 0; i < fx.GetParamCount() && sub < 0; ++i)
    if (fx.GetParamDescByIndex(i, &d) && d.pid != -1 && d.ptype >= PTYPE_NUMBER) sub = d.pid - kIFX1;
  ASSERT_GE(sub, 0);
  fx.PutParamI(Pid(sub), d.maxValue);
  ASSERT_EQ(host.link.sent.size(), 1u);
  EXPECT_EQ(host.link.sent[0].pid, Pid(sub));
  // Takes the row from its maximum to its minimum, so the next read shows that the received value
  // was stored.
  fx.OnRcvMIDIParam(Pid(sub), d.minValue, eChgReceived);
  EXPECT_EQ(fx.GetParamI(Pid(sub)), d.minValue);
  EXPECT_EQ(host.link.sent.size(), 1u) << "a received change is not sent back";
  EXPECT_EQ(fx.GetParamI(Pid(63) + 0x100), 0) << "the next slot's ids are not this slot's";
}

// The list value on the editor's side, the instrument's code on the wire.
TEST(FXBus, SendAndReceiveTranslations) {
  // The last column is what the wire code reads back as, which need not be the list value sent.
  // With the first flag, list values 1 and 7 both go out as 7, and 7 comes back as 1.
  struct Case {
    uint32_t flags;
    int list, wire, back;
  } cases[] = {
      {PFLAG_FXBUS1, 0, 0, 0},   {PFLAG_FXBUS1, 1, 7, 1},  {PFLAG_FXBUS1, 7, 7, 1},
      {PFLAG_FXBUS2, 5, 5, 5},   {PFLAG_FXBUS2, 6, 12, 6}, {PFLAG_FXBUS2, 12, 12, 6},
      {PFLAG_FXBUS3, 6, 6, 6},   {PFLAG_FXBUS3, 7, 13, 7}, {PFLAG_FXBUS3, 13, 13, 7},
      {PFLAG_FXBUS1 | PFLAG_READONLY, 1, 1, 1},  // the whole flag word decides
      {0, 9, 9, 9},
  };
  for (const Case& c : cases) {
    // std::hex stays in force on a stream, so std::dec has to follow before the value is printed.
    EXPECT_EQ(FXBusToInstrument(c.flags, c.list), c.wire) << std::hex << c.flags << std::dec << " value " << c.list;
    EXPECT_EQ(FXBusFromInstrument(c.flags, c.wire), c.back) << std::hex << c.flags << std::dec << " code " << c.wire;
  }
}

}  // namespace
