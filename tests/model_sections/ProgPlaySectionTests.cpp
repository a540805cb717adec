/*
 * Checks how the program play section turns edits, received values and dumps into record bytes,
 * descriptor limits and outgoing changes. The fixture joins real play and edit sections to one
 * in-memory image and surrounds them with doubles that write to a shared log, while the logging
 * link collects the sent changes. A test usually prepares state with Store or raw record bytes,
 * acts through PutParamI or OnRcvMIDIParam, then looks at descriptors, the log and the sent list.
 * SetUp has to run first, since it gives the sections the image and each other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ProgDoubles.h"
#include "model/ProgEditSection.h"
#include "model/ProgPlaySection.h"

using namespace Q52230;
using namespace sectiontest;

namespace {

// First of five consecutive ids, one per IFX. The cast is needed because ids are passed as int and
// this one lies above INT_MAX as an unsigned number.
constexpr int kKitFX = static_cast<int>(0xFFFF0003u);
constexpr uint32_t kTrig1Select = OFS_PROG_OSC + 170;  // record byte of OSC1's trigger-1 kit, low byte first

bool ReadOnly(const PARAMDESC& d) { return (d.flags & (PFLAG_READONLY | PFLAG_READONLY2)) != 0; }

// Member order matters: log and sent refer into host, and the doubles below take log in their
// constructors, so host has to be built before them.
struct ProgPlayTest : ::testing::Test {
  Image image;
  Host host;
  Log& log = host.log;
  std::vector<fake::SentChange>& sent = host.loggingLink.sent;
  RTC rtc{log};
  ArpPat arpPat{log};
  Macro macro{log};
  CStringConverterEnumDKit kits;
  CProgEditSectionImpl edit;
  CProgPlaySectionImpl play;
  Sink sink{log};

  void SetUp() override {
    kits.Init(image->drumkit, NUM_DRUMKITS);
    host.kitNames = &kits;
    host.highLevel = &macro;
    host.storage = image.get();
    arpPat.Init(&host);
    ASSERT_TRUE(edit.Init(&host, &rtc, &play, &macro, image.get(), nullptr));
    ASSERT_TRUE(play.Init(&host, &rtc, &arpPat, &edit, nullptr, image.get()));
    // Runs before the sink is attached, so the section's own start-up notifications stay out of
    // the log; Quiet then drops what the other doubles wrote.
    play.OnReinitialized(nullptr);
    sink.Watch(&play, "play");
    Quiet();
  }

  void Quiet() {
    log.clear();
    sent.clear();
  }
  // Writes as a received program would hold it: no rule runs, nothing is sent.
  void Store(int pid, int value) { play.PutParamIEx(pid, value, PUTFLAG_OVERRIDE, eChgEdit); }
  // Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a
  // function that returns one.
  PARAMDESC Desc(int pid) {
    PARAMDESC d;
    EXPECT_TRUE(play.GetParamDesc(pid, &d)) << Hex(pid);
    return d;
  }
  bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

  // A program record in drum mode whose OSC1 kit is user kit `kit`.
  static void MakeDrumProgram(CHUNK_PROG& program, int kit) {
    // Only the low three bits choose the oscillator mode; the upper five belong to other settings
    // and are kept.
    program.b[OFS_PROG_OSC] = static_cast<uint8_t>((program.b[OFS_PROG_OSC] & ~7) | 2);
    program.b[kTrig1Select] = static_cast<uint8_t>(kit);
    program.b[kTrig1Select + 1] &= 0xC0;
  }
  // User kit `kit` routes only `key` to IFX `ifx`.
  void RouteOneKey(int kit, int key, int ifx) {
    // Every other key gets bus 0, so exactly one key leads to an effect. The high nibble of the
    // byte is preserved.
    for (int k = 0; k < 128; ++k) {
      uint8_t& bus = image->drumkit[kit].b[OFS_DRUMKIT_KEYS + SIZE_DRUMKIT_KEY * k + OFS_DRUMKEY_BUS];
      bus = static_cast<uint8_t>((bus & 0xF0) | (k == key ? ifx : 0));
    }
  }
};

TEST_F(ProgPlayTest, DoubleSizeEffectResetsItsBlockAndTakesTheNextSlot) {
  EXPECT_EQ(play.PutParamI(0x0D01, 172), 172);
  // Each type has 64 initial bytes in the table, so type 172 starts at 172 * 64 = 11008.
  EXPECT_EQ(std::memcmp(image->progEdit.b + 100, VINITCHUNK_FX + 172 * 64, 64), 0) << "IFX2's block is type 172's";
  EXPECT_EQ(play.GetIFX2()->GetParamCount(), TABLEARRAY_FX[172].count);
  EXPECT_EQ(sent, (std::vector<fake::SentChange>{{2, 0x0D01, 172}})) << "the instrument resets its own block";
  // Ids run in groups with one id per slot. For IFX3 that gives type 0x0D02, on/off 0x0D07, pan
  // 0x0D0C and bus 0x0D11; these rows change because the effect in IFX2 now occupies IFX3.
  for (int pid : {0x0D02, 0x0D07, 0x0D2A, 0x0D2E, 0x0D0C, 0x0D11, 0x0D16, 0x0D1B, 0x0D20})
    EXPECT_TRUE(Logged("props play " + Hex(pid))) << Hex(pid) << " not refreshed";

  EXPECT_EQ(Desc(0x0D00).maxValue, 171) << "IFX1 cannot take IFX2 as well";
  // A taken slot's type and on/off carry 6 in the low flag bits where its other rows carry 7. The
  // difference matters on receipt: a taken slot still stores its on/off but drops its pan.
  for (int pid : {0x0D02, 0x0D07}) EXPECT_EQ(Desc(pid).flags & 7, 6u) << Hex(pid);
  for (int pid : {0x0D0C, 0x0D11, 0x0D16, 0x0D1B, 0x0D20, 0x0D2A, 0x0D2E})
    EXPECT_EQ(Desc(pid).flags & 7, 7u) << Hex(pid);
  EXPECT_EQ(Desc(0x0D03).flags & 7, 0u) << "IFX4 stays free";
}

TEST_F(ProgPlayTest, LastSlotsNeverHoldADoubleSizeEffect) {
  // No slot follows these, so their range ends at 171, the highest single-size type, even while
  // they are free.
  for (int pid : {0x0D04, 0x1301, 0x1600}) EXPECT_EQ(Desc(pid).maxValue, 171) << Hex(pid);
  EXPECT_EQ(Desc(0x0D04).flags & 7, 0u);
  // Type 180 in IFX4 occupies IFX5, whose type row goes from 0 to 6 while its range stays the
  // same.
  play.PutParamI(0x0D03, 180);
  EXPECT_EQ(Desc(0x0D04).flags & 7, 6u);
  EXPECT_EQ(Desc(0x0D04).maxValue, 171);

  play.PutParamI(0x1300, 190);
  for (int pid : {0x1301, 0x1303}) EXPECT_EQ(Desc(pid).flags & 7, 6u) << Hex(pid);
  EXPECT_EQ(Desc(0x1305).flags & 7, 7u);
  for (int pid : {0x1306, 0x1307, 0x1308}) EXPECT_TRUE(ReadOnly(Desc(pid))) << Hex(pid);
}

TEST_F(ProgPlayTest, ChainedSlotsLockTheirOutputsUnlessTheTargetFollowsADoubleSizeEffect) {
  Store(0x0D28, 1);  // IFX1 chained ...
  image->progEdit.b[88 + 2] = 4;  // ... to IFX4 (its raw target)
  EXPECT_TRUE(ReadOnly(Desc(0x0D0A))) << "IFX3 holds a single-size effect";
  // Type 175 in IFX3 occupies IFX4, the chain's target. IFX1 then has nowhere to chain to, and its
  // pan opens again.
  Store(0x0D02, 175);
  EXPECT_FALSE(ReadOnly(Desc(0x0D0A)));
  image->progEdit.b[88 + 2] = 9;  // a damaged target changes nothing
  // With IFX3 back at a single-size type, target 4 would lock the pan again. It stays open because
  // 9 names none of the five slots.
  Store(0x0D02, 0);
  EXPECT_FALSE(ReadOnly(Desc(0x0D0A)));
}

TEST_F(ProgPlayTest, DrumPatternBankFollowsThePresetRange) {
  struct Case {
    int number;
    std::vector<fake::SentChange> sent;
    int storedNumber, storedSwitch;
  };
  // Returning to the presets limits the number to 605, so 900 becomes 605 and is sent. Pattern 0
  // switches 0x0B0A off and sends that too; 12 already fits, so only the bank change goes out.
  const Case cases[] = {
      {900, {{2, 0x0B00, 0}, {2, 0x0B01, 605}}, 605, 1},
      {0, {{2, 0x0B00, 0}, {2, 0x0B0A, 0}}, 0, 0},
      {12, {{2, 0x0B00, 0}}, 12, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("pattern " + std::to_string(c.number));
    Store(0x0B00, 1), Store(0x0B01, c.number), Store(0x0B0A, 1);
    Quiet();
    play.PutParamI(0x0B00, 0);
    EXPECT_EQ(sent, c.sent);
    PARAMDESC number = Desc(0x0B01);
    // Reads the field through its accessor to see what the record really holds, not what a
    // parameter read might make of it.
    EXPECT_EQ(static_cast<const IAccessorI*>(number.accessor)->GetRaw(number.data, number.offset), c.storedNumber);
    EXPECT_EQ(play.GetParamI(0x0B0A), c.storedSwitch);
    EXPECT_EQ(Desc(0x0B01).maxValue, 605);
  }
}

TEST_F(ProgPlayTest, SwitchModeReleasesTheSwitchWithoutSendingIt) {
  Store(0x0008, 1);
  EXPECT_EQ(play.PutParamI(0x000A, 1), 1);
  EXPECT_EQ(play.GetParamI(0x0008), 0);
  EXPECT_EQ(sent, (std::vector<fake::SentChange>{{2, 0x000A, 1}}));
  // Hex writes neither prefix nor padding, so id 0x0008 appears as a plain 8.
  EXPECT_TRUE(Logged("props play 8"));
  EXPECT_TRUE(ReadOnly(Desc(0x0008))) << "a momentary switch is not set on the page";
  EXPECT_FALSE(ReadOnly(Desc(0x0009)));
}

// A chain target is sent as its distance from the first slot it may name: IFX1 holding 4 sends 4 -
// 2 = 2, IFX2 holding 5 sends 5 - 3 = 2, and IFX3 holding 4 sends 4 - 4 = 0.
TEST_F(ProgPlayTest, WireCodesOfChainTargetsAndBuses) {
  struct Case {
    int pid, raw, onWire;
  };
  // Raw codes as the record holds them; the chain targets count from the slot after their own.
  const Case cases[] = {
      {0x0D2C, 4, 2}, {0x0D2D, 5, 2}, {0x0D2E, 4, 0},
      {0x0D0F, 1, 7}, {0x0D0F, 0, 0},   // effect-slot bus: L/R, Off
      {0x0003, 6, 12}, {0x0003, 5, 5},  // oscillator bus: Off, IFX5
      {0x0C0B, 7, 13}, {0x0C0B, 6, 6},  // drum-track bus: Off, IFX5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.pid) + " raw " + std::to_string(c.raw));
    PARAMDESC d = Desc(c.pid);
    const auto* field = static_cast<const IAccessorI*>(d.accessor);
    field->PutRaw(d.data, d.offset, c.raw);
    Quiet();
    play.SendMIDIParam(d);
    // Stops the test here when nothing was sent, because the next line indexes the list.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value, c.onWire);
    // What the instrument reports comes back as the same raw code, without an echo.
    field->PutRaw(d.data, d.offset, c.raw == 0 ? 1 : 0);
    sent.clear();
    play.OnRcvMIDIParam(c.pid, c.onWire, eChgReceived);
    // The field was given a different code just before, so finding the old one again proves that
    // the receipt wrote it.
    EXPECT_EQ(field->GetRaw(d.data, d.offset), c.raw);
    EXPECT_TRUE(sent.empty());
  }
}

TEST_F(ProgPlayTest, ReceivedValuesOfLockedRowsAreDroppedButTakenOnOffsAreKept) {
  play.PutParamI(0x0D00, 180);  // IFX2 taken
  play.OnRcvMIDIParam(0x0D06, 0, eChgReceived);
  EXPECT_EQ(play.GetParamI(0x0D06), 0) << "the on/off of a taken slot is still stored";
  // The received value is chosen to differ from the current pan, otherwise a dropped value could
  // not be told from a stored one.
  const int pan = play.GetParamI(0x0D0B);
  play.OnRcvMIDIParam(0x0D0B, pan == 0 ? 1 : 0, eChgReceived);
  EXPECT_EQ(play.GetParamI(0x0D0B), pan) << "a taken slot's pan is read-only";
  // The only message is the test's own type edit; neither receipt caused one.
  EXPECT_TRUE(sent.size() == 1 && sent[0].pid == 0x0D00);
}

TEST_F(ProgPlayTest, IdsRouteToSlotsToneAdjustMacroOrThePlaySection) {
  struct Case {
    int pid;
    ISection* section;
  };
  // The second-lowest byte selects the slot, for example 0x0E for IFX1 and 0x12 for IFX5. Ids such
  // as 0x1300, which hold a slot's type, stay with the play section, and the 0x91 and 0x98 ids go
  // to the macro section.
  const Case cases[] = {
      {0x0E05, play.GetIFX1()}, {0x0F00, play.GetIFX2()}, {0x1000, play.GetIFX3()}, {0x1110, play.GetIFX4()},
      {0x1201, play.GetIFX5()}, {0x1400, play.GetMFX1()}, {0x1522, play.GetMFX2()}, {0x1701, play.GetTFX()},
      {0x0105, &play.ToneAdjust()}, {0x0C00, &play}, {0x1300, &play}, {static_cast<int>(0x91000010u), &macro},
      {static_cast<int>(0x9800FFFFu), &macro}, {static_cast<int>(0xFFFF0000u), &play},
  };
  for (const Case& c : cases) {
    ISection* found = nullptr;
    EXPECT_TRUE(play.FindSectionByPID(c.pid, &found)) << Hex(c.pid);
    EXPECT_EQ(found, c.section) << Hex(c.pid);
  }
}

TEST_F(ProgPlayTest, DrumTrackPatchesFollowTheKitsOfItsProgram) {
  CHUNK_PROG& stored = image->prog[0][7];  // A007, not the current program
  MakeDrumProgram(stored, 5);
  RouteOneKey(5, 40, 3);
  // Makes program 0 current, so that program 7 is taken from storage and not from the edit buffer.
  image->curState.b[0] = 0, image->curState.b[1] = 0;
  Store(0x0C00, 7);
  Store(0x0C0B, 0);  // DKit
  EXPECT_EQ(play.GetParamI(0x0C0B), 0);
  // Key 40 leads to IFX3, which leaves 0x0C0F + 3 = 0x0C12 as the one open patch.
  for (int m = 1; m <= 5; ++m) EXPECT_EQ(ReadOnly(Desc(0x0C0F + m)), m != 3) << "IFX patch " << m;
  EXPECT_TRUE(ReadOnly(Desc(0x0C0C)));

  // Not a drum program (and no program at all): DKit reads as L/R and the patches lock.
  for (int program : {8, 6 * 128}) {
    Store(0x0C00, program);
    EXPECT_EQ(play.GetParamI(0x0C0B), 1) << program;
    EXPECT_TRUE(ReadOnly(Desc(0x0C12))) << program;
  }

  // The current program is read from the edit buffer.
  image->curState.b[1] = 7;
  Store(0x0C00, 7);
  EXPECT_EQ(play.GetParamI(0x0C0B), 1) << "the edit buffer holds a Single program";
  MakeDrumProgram(image->progEdit, 5);
  // The 0 stored at the start comes back without another write: L/R was only the reading for a
  // program without drums, and the record kept its value.
  EXPECT_EQ(play.GetParamI(0x0C0B), 0);
}

TEST_F(ProgPlayTest, KitEffectFlagsNeedDrumsTheKitBusAndAKeyOnTheEffect) {
  MakeDrumProgram(image->progEdit, 9);
  RouteOneKey(9, 60, 2);
  Store(0x0005, 1);
  // Key 60 leads to IFX2, so only kKitFX + 1 is open.
  for (int m = 1; m <= 5; ++m) EXPECT_EQ(ReadOnly(Desc(kKitFX + m - 1)), m != 2) << "IFX " << m;
  Store(0x0005, 0);
  EXPECT_TRUE(ReadOnly(Desc(kKitFX + 1)));
  Store(0x0005, 1);
  MakeDrumProgram(image->progEdit, 9);
  image->progEdit.b[OFS_PROG_OSC] &= ~7;  // Single: the kit bus switch itself locks
  EXPECT_TRUE(ReadOnly(Desc(0x0005)));
}

TEST_F(ProgPlayTest, ArpeggiatorGateAndVelocityRangesFollowThePattern) {
  struct Case {
    int pattern, gateMax, velocityMax;
  };
  // The limits change between patterns 4 and 5, where both ranges gain one value.
  for (const Case& c : {Case{4, 100, 128}, Case{5, 101, 129}, Case{1032, 101, 129}}) {
    Store(0x0700, c.pattern);
    EXPECT_EQ(Desc(0x0703).maxValue, c.gateMax) << c.pattern;
    EXPECT_EQ(Desc(0x0704).maxValue, c.velocityMax) << c.pattern;
  }
  Quiet();
  play.PutParamI(0x0700, 7);
  // The double prints -1 because no global section is attached; the line only shows that the
  // selection was told to update.
  EXPECT_TRUE(Logged("pattern selection -1"));
  play.PutParamI(0x000D, 30);
  EXPECT_TRUE(Logged("rtc knob 1 assign 30 page 3"));
}

TEST_F(ProgPlayTest, AutoLoadEQTakesTheDrumTrackProgramsEQWithoutSendingIt) {
  CHUNK_PROG& stored = image->prog[1][3];
  stored.b[856] = 0x80 | 40;  // bypass bit, trim 40
  // The record's order differs from the ids': byte 858 feeds 0x0C08 and byte 859 feeds 0x0C07.
  // Gains are signed bytes, so -12 is held as 244.
  stored.b[858] = 120, stored.b[859] = uint8_t(-12), stored.b[860] = 30, stored.b[861] = uint8_t(-36);
  Store(0x0C04, 1);
  // Program ids count 128 per bank, so bank 1, number 3 is 131.
  play.PutParamI(0x0C00, 128 + 3);
  EXPECT_EQ(play.GetParamI(0x0C06), 40);
  EXPECT_EQ(play.GetParamI(0x0C07), -12);
  EXPECT_EQ(play.GetParamI(0x0C08), 120);
  EXPECT_EQ(play.GetParamI(0x0C09), 30);
  EXPECT_EQ(play.GetParamI(0x0C0A), -36);
  EXPECT_EQ(sent, (std::vector<fake::SentChange>{{2, 0x0C00, 128 + 3}}));

  // A value of its own for the next step: without a program to load from, the EQ must be left
  // alone.
  Store(0x0C07, 5);
  play.PutParamI(0x0C00, 6 * 128);  // a preset program the host does not hand out
  EXPECT_EQ(play.GetParamI(0x0C07), 5);
}

TEST_F(ProgPlayTest, ReinitialisationReachesSlotsRealtimeControlsAndToneAdjust) {
  sink.Watch(play.GetIFX1(), "ifx1");
  sink.Watch(play.GetTFX(), "tfx");
  sink.Watch(&play.ToneAdjust(), "tone adjust");
  // Written straight into the record, so the slot learns its type only from the reinitialisation
  // below.
  image->progEdit.b[88] = 12;  // IFX1 type from a dump
  play.OnReinitialized(nullptr);
  EXPECT_EQ(static_cast<CFXSectionImpl*>(play.GetIFX1())->GetFXType(), 12u);
  // The comparison fixes the order too: the slots come before the play section's own notice, and
  // the realtime controls and tone adjust follow it.
  EXPECT_EQ(log, (Log{"reinit ifx1", "reinit tfx", "reinit play", "rtc", "reinit tone adjust"}));
}

// Descriptor rules read stored programs while dumps land in the edit buffer on another thread:
// whatever the rules read, the buffer must end as the last dump left it.
TEST_F(ProgPlayTest, PreparingDescriptorsNeverRewritesTheEditBuffer) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the test's own writer races the descriptor reads on purpose";
#endif
  CHUNK_PROG& stored = image->prog[0][7];
  MakeDrumProgram(stored, 5);
  image->curState.b[0] = 0, image->curState.b[1] = 0;
  Store(0x0C00, 7);
  Store(0x0C0B, 0);
  Store(0x0005, 1);
  // Without a dispatcher no notification is delivered from either thread.
  host.notify = false;
  CHUNK_PROG dumps[2] = {INITCHUNK_PROG, INITCHUNK_PROG};
  MakeDrumProgram(dumps[0], 3);
  // The two dumps differ in the first byte and in the oscillator mode, so a stale byte written
  // back by the reader would show.
  dumps[1].b[0] = 'Z', dumps[1].b[OFS_PROG_OSC] = static_cast<uint8_t>((dumps[1].b[OFS_PROG_OSC] & ~7) | 3);
  std::atomic<bool> done{false};
  std::thread reader([&] {
    PARAMDESC d;
    while (!done)
      for (unsigned i = 0; i < play.GetParamCount(); ++i) play.GetParamDescByIndex(i, &d);
  });
  // The last pass has n = 1999, which is odd, so dumps[1] is what must remain.
  for (int n = 0; n < 2000; ++n) std::memcpy(image->progEdit.b, dumps[n & 1].b, SIZE_PROG);
  // Has to precede the join, as the reader loops until it sees this flag.
  done = true;
  reader.join();
  EXPECT_EQ(std::memcmp(image->progEdit.b, dumps[1].b, SIZE_PROG), 0);
}

}  // namespace
