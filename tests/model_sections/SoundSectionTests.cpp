// The combination play and multi sections over the real tables and a full image. Their shared rules
// run once for each, the multi under its own ids.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "SoundWorld.h"
#include "model/TrackSection.h"

using namespace Q52230;
using namespace sectiontest;

namespace {

// A combination id as the multi numbers it.
int MultiId(int id) {
  // Global ids such as 0x8000010C are negative as int, so they miss the second range and come back
  // unchanged.
  const int block = id & 0xFF00;
  // Both bounds are whole blocks, so 0x2C00 becomes 0x6500, 0x2D05 becomes 0x6605 and the last
  // block, 0x3600, becomes 0x6F00.
  if (block >= 0x2C00 && block <= 0x3600) return id + 0x3900;  // effect settings and slots
  // Only this part of block 0x0100 moves: 0x0106 becomes 0x0003 and 0x0116 becomes 0x0013.
  if (id >= 0x0106 && id <= 0x0116) return id - 0x0103;       // common settings
  // The shift down by one block frees 0x0B00, which in the multi is track 0; the drum track's
  // 0x0B00 therefore turns into 0x0A00.
  if (block >= 0x0600 && block <= 0x0B00) return id - 0x0100;  // modulators, arpeggiators, drum track
  return id;
}

// One pass of a shared test; the name goes into the failure trace and the mode picks both the
// section and its id numbering.
struct SoundCase {
  const char* name;
  eMode mode;
};
const SoundCase kSounds[] = {{"combination", eModeCombiPlay}, {"multi", eModeMulti}};

// Both sections live in one world and one image, but each edits its own record. Tests name a
// parameter by its combination id and leave the translation to Id().
struct SoundTest : ::testing::Test {
  SoundWorld w{eModeCombiPlay};

  // The two branches have different class types, so the cast gives the conditional a common
  // reference type.
  ISoundSection& Sound(eMode m) { return m == eModeMulti ? static_cast<ISoundSection&>(w.multi) : w.combi; }
  int Id(eMode m, int combiId) { return m == eModeMulti ? MultiId(combiId) : combiId; }
  // Stored and nothing else.
  void Store(eMode m, int combiId, int value) { Sound(m).PutParamIEx(Id(m, combiId), value, 0, eChgEdit); }
  // The descriptor is fetched anew on each call, so it reflects whatever was stored just before.
  uint32_t Flags(eMode m, int combiId) { return w.Desc(&Sound(m), Id(m, combiId)).flags; }
  int Max(eMode m, int combiId) { return w.Desc(&Sound(m), Id(m, combiId)).maxValue; }
  void Receive(eMode m, int pid, int value) {
    if (m == eModeMulti) w.multi.OnRcvMIDIParam(pid, value, eChgReceived);
    else w.combi.OnRcvMIDIParam(pid, value, eChgReceived);
  }
};

// Ids are written out in each section's own numbering here, without MultiId, so the table also
// checks that mapping's targets. Block 0x1B00 shows why the mode matters: it is timbre 15 in the
// combination and the extension of track 0 in the multi.
TEST_F(SoundTest, IdsFindTheirSections) {
  struct Case {
    eMode mode;
    int pid;
    ISection* expected;
  };
  const Case cases[] = {
      {eModeCombiPlay, 0x2D05, w.combi.GetIFX1()},     {eModeCombiPlay, 0x3100, w.combi.GetIFX5()},
      {eModeCombiPlay, 0x3300, w.combi.GetMFX1()},     {eModeCombiPlay, 0x3436, w.combi.GetMFX2()},
      {eModeCombiPlay, 0x3600, w.combi.GetTFX()},      {eModeCombiPlay, 0x0C00, w.combi.GetTrack()->GetAt(0)},
      {eModeCombiPlay, 0x1B3F, w.combi.GetTrack()->GetAt(15)}, {eModeCombiPlay, int(0x8000010Cu), &w.global},
      {eModeCombiPlay, int(0xFFFF0000u), &w.combi},    {eModeCombiPlay, 0x0112, &w.combi},
      {eModeCombiPlay, 0x3200, &w.combi},              {eModeMulti, 0x1B05, w.multi.GetTrackExt()->GetAt(0)},
      {eModeMulti, 0x2A01, w.multi.GetTrackExt()->GetAt(15)}, {eModeMulti, 0x1A3F, w.multi.GetTrack()->GetAt(15)},
      {eModeMulti, 0x0B00, w.multi.GetTrack()->GetAt(0)}, {eModeMulti, 0x6600, w.multi.GetIFX1()},
      {eModeMulti, 0x6F00, w.multi.GetTFX()},          {eModeMulti, 0x3B01, &w.multi},
      {eModeMulti, int(0x80000403u), &w.global},
  };
  for (const Case& c : cases) {
    // Reset for each id, so that a lookup that leaves the pointer alone cannot pass on the
    // previous result.
    ISection* found = nullptr;
    EXPECT_TRUE(Sound(c.mode).FindSectionByPID(c.pid, &found)) << Hex(c.pid);
    EXPECT_EQ(found, c.expected) << Hex(c.pid);
  }
}

// Types up to 171 fit one slot; larger ones, up to 193, also occupy the following slot. The rule
// works both ways: the swallowed slot is locked, and a slot whose successor already holds a double
// effect loses the double types from its own range.
TEST_F(SoundTest, DoubleSizeEffectsTakeTheNextSlot) {
  // Insert 2's settings, and insert 3's as the multi numbers them: swallowed by a double effect before them.
  const int ifx2[] = {0x2C0B, 0x2C10, 0x2C15, 0x2C1A, 0x2C1F, 0x2C29, 0x2C2D, 0x2C30};
  const int ifx3[] = {0x2C0C, 0x2C11, 0x2C16, 0x2C1B, 0x2C20, 0x2C2A, 0x2C2E, 0x2C31};
  for (const SoundCase& s : kSounds) {
    SCOPED_TRACE(s.name);
    const eMode m = s.mode;
    // 175 is above 171, so insert 1 now covers insert 2 while insert 3 stays free.
    Store(m, 0x2C00, 175);
    EXPECT_EQ(Flags(m, 0x2C01) & 6, 6u);
    EXPECT_EQ(Flags(m, 0x2C06) & 6, 6u);
    for (int id : ifx2) EXPECT_EQ(Flags(m, id) & 7, 7u) << Hex(Id(m, id));
    EXPECT_EQ(Max(m, 0x2C00), 193) << "insert 1 keeps its whole range";
    for (int id : ifx3) EXPECT_EQ(Flags(m, id) & 7, 0u) << Hex(Id(m, id));
    EXPECT_EQ(Flags(m, 0x2C23 + 1), 0u) << "the output assignment has no rule";

    // Insert 1 returns to a single type first, so that insert 2 is a slot of its own again when it
    // takes type 180.
    Store(m, 0x2C00, 0);
    Store(m, 0x2C01, 180);
    // Insert 2 is double now, so insert 1 may not grow into it and its maximum drops from 193 to
    // 171.
    EXPECT_EQ(Max(m, 0x2C00), 171);
    EXPECT_EQ(Flags(m, 0x2C02) & 6, 6u);
    EXPECT_EQ(Flags(m, 0x2C07) & 6, 6u);
    for (int id : ifx3) EXPECT_EQ(Flags(m, id) & 7, 7u) << Hex(Id(m, id));
    Store(m, 0x2C01, 0);

    // These slots have no following slot to take over, so they are limited to single types
    // whatever the others hold.
    for (int id : {0x2C04, 0x3201, 0x3500}) EXPECT_EQ(Max(m, id), 171) << Hex(Id(m, id));
    // The master effects follow the same pattern: a double type in the first one locks the type,
    // switch and settings of the second.
    Store(m, 0x3200, 190);
    EXPECT_EQ(Flags(m, 0x3201) & 6, 6u);
    EXPECT_EQ(Flags(m, 0x3203) & 6, 6u);
    EXPECT_EQ(Flags(m, 0x3205) & 7, 7u);
    for (int id : {0x3206, 0x3207, 0x3208, 0x320A}) EXPECT_EQ(Flags(m, id) & 3, 3u) << Hex(Id(m, id));
    Store(m, 0x3200, 0);
  }
}

TEST_F(SoundTest, AChainedInsertHandsItsOutputOnOnlyToASingleTarget) {
  for (const SoundCase& s : kSounds) {
    SCOPED_TRACE(s.name);
    const eMode m = s.mode;
    Store(m, 0x2C28, 1);  // insert 1 chained
    Store(m, 0x2C2C, 3);  // to insert 3
    // Insert 1 stays chained throughout and only the type of insert 2 varies: at 180, a double
    // type, insert 1's output settings stay open, while at 171 and 0 they are locked.
    for (auto [ifx2Type, locked] : {std::pair{180, false}, {171, true}, {0, true}}) {
      Store(m, 0x2C01, ifx2Type);
      // The lock counts only when both low bits are set; one bit alone would compare as unlocked.
      for (int id : {0x2C0A, 0x2C0F, 0x2C14, 0x2C19}) EXPECT_EQ((Flags(m, id) & 3) == 3, locked) << ifx2Type << " " << Hex(id);
    }
    // The last pass left insert 2 at type 0, which locks, so the settings can only open here
    // because the chain switch went off.
    Store(m, 0x2C28, 0);
    for (int id : {0x2C0A, 0x2C0F, 0x2C14, 0x2C19}) EXPECT_EQ(Flags(m, id) & 3, 0u) << "unchained " << Hex(id);
    // Insert 4 always chains to insert 5.
    Store(m, 0x2C2B, 1);
    // Insert 4's ids lie three above insert 1's: switch 0x2C28 + 3 and output 0x2C0A + 3.
    EXPECT_EQ(Flags(m, 0x2C0D) & 3, 3u);
    Store(m, 0x2C2B, 0);
  }
}

TEST_F(SoundTest, ChainTargetsAndBusSwitchesTravelInTheInstrumentsCodes) {
  // A chain target's value is its position in the list ("IFX3" is 0 of insert 2's), stored as the
  // slot number (3) and sent counted from the list's first slot.
  struct Case {
    // The value is what the section's getters and setters use, the wire number what is sent and
    // received.
    int id, value, wire;
  };
  // For 0x2C2D, value 2 is the third entry of a list starting at IFX3, so it is stored as 5 and
  // sent as 5 - 3 = 2. The bus switch 0x2C0F differs: on is sent as 7, off as 0.
  const Case cases[] = {{0x2C2D, 0, 0}, {0x2C2D, 2, 2}, {0x2C2C, 0, 0}, {0x2C2E, 1, 1}, {0x2C0F, 1, 7}, {0x2C0F, 0, 0}};
  for (const SoundCase& s : kSounds) {
    for (const Case& c : cases) {
      const eMode m = s.mode;
      const int pid = Id(m, c.id);
      SCOPED_TRACE(std::string(s.name) + " " + Hex(pid) + " = " + std::to_string(c.value));
      // Starts from a different value, so that the put below is a real change: 0 is preceded by 1,
      // and 1 or 2 by 0.
      Store(m, c.id, c.value == 0 ? 1 : 0);
      w.Clear();
      EXPECT_EQ(Sound(m).PutParamI(pid, c.value), c.value);
      // An assertion, not an expectation, because the next line indexes the first entry.
      ASSERT_EQ(w.Sent().size(), 1u);
      EXPECT_EQ(w.Sent()[0], (fake::SentChange{uint8_t(m), pid, c.wire}));
      // Moved away again, otherwise the value left by the put would satisfy the check even if the
      // received code were ignored.
      Store(m, c.id, c.value == 0 ? 1 : 0);
      w.Clear();
      Receive(m, pid, c.wire);
      EXPECT_EQ(Sound(m).GetParamI(pid), c.value);
      EXPECT_TRUE(w.Sent().empty()) << "sent back";
    }
  }
}

TEST_F(SoundTest, SlotSwitchesAreReceivedEvenWhileHidden) {
  for (const SoundCase& s : kSounds) {
    SCOPED_TRACE(s.name);
    const eMode m = s.mode;
    // Known values go in while insert 2 is still visible; the double type that hides it comes
    // last.
    Store(m, 0x2C06, 0);
    Store(m, 0x2C0B, 10);
    Store(m, 0x2C00, 175);
    Receive(m, Id(m, 0x2C06), 1);
    EXPECT_EQ(Sound(m).GetParamI(Id(m, 0x2C06)), 1);
    // The 10 stored earlier must survive, which tells a refusal apart from a value that was
    // accepted or reset.
    Receive(m, Id(m, 0x2C0B), 99);
    EXPECT_EQ(Sound(m).GetParamI(Id(m, 0x2C0B)), 10) << "a swallowed pan is refused";
    Store(m, 0x2C00, 0);
  }
}

TEST_F(SoundTest, AnInsertTypeChangeResetsItsBlockAndRenotifiesTheNextSlot) {
  for (const SoundCase& s : kSounds) {
    SCOPED_TRACE(s.name);
    const eMode m = s.mode;
    ISection* ifx3 = Sound(m).GetIFX3();
    w.sink.Watch(&Sound(m), "sound");
    w.sink.Watch(ifx3, "ifx3");
    uint8_t* record = m == eModeMulti ? w.image->seqEdit.b : w.image->combiEdit.b;
    // Fills insert 3's 64 bytes with a marker, so the comparison with the template below shows
    // that the whole block was rewritten.
    std::memset(record + 176, 0x5A, 64);
    w.Clear();
    EXPECT_EQ(Sound(m).PutParamI(Id(m, 0x2C02), 30), 30);
    // The templates lie one after another, 64 bytes per type, so type 30 starts at byte 1920.
    EXPECT_EQ(std::memcmp(record + 176, VINITCHUNK_FX + 64 * 30, 64), 0);
    // Order counts in this comparison: the type reports its change, the effect section is
    // reinitialized, and only then are the dependent ids announced.
    Log expected = {"changed sound " + Hex(Id(m, 0x2C02)), "reinit ifx3"};
    // These all belong to insert 4, one above insert 3's ids. Its type, switch and settings may
    // lock or open with insert 3's size, so their properties have to be read again.
    for (int id : {0x2C03, 0x2C08, 0x2C2B, 0x2C0D, 0x2C12, 0x2C17, 0x2C1C, 0x2C21, 0x2C32})
      expected.push_back("props sound " + Hex(Id(m, id)));
    EXPECT_EQ(w.log, expected);
    PARAMDESC d;
    // The insert's parameter list must now be that of effect type 30, not the one in use before
    // the change.
    EXPECT_EQ(ifx3->GetParamCount(), CParamTable::GetInstance(TABLEARRAY_FX[30], 0)->GetCount());
    EXPECT_TRUE(ifx3->GetParamDescByIndex(0, &d));
    w.sink.Watch(&Sound(m), "");
  }
}

TEST_F(SoundTest, DrumPatternBankPresetCapsThePatternAt605) {
  for (const SoundCase& s : kSounds) {
    SCOPED_TRACE(s.name);
    const eMode m = s.mode;
    // The user bank goes in before the pattern, because 800 is beyond the preset bank's limit of
    // 605.
    Store(m, 0x0B00, 1);  // user bank
    Store(m, 0x0B01, 800);
    Store(m, 0x0B0A, 1);
    w.Clear();
    EXPECT_EQ(Sound(m).PutParamI(Id(m, 0x0B00), 0), 0);
    EXPECT_EQ(Sound(m).GetParamI_AvoidToCallISectionsPrepareParamDesc(Id(m, 0x0B01)), 605);
    // The corrected pattern is sent too, after the bank that caused the correction.
    const std::vector<fake::SentChange> sent = {{uint8_t(m), Id(m, 0x0B00), 0}, {uint8_t(m), Id(m, 0x0B01), 605}};
    EXPECT_EQ(w.Sent(), sent);
    EXPECT_EQ(w.Desc(&Sound(m), Id(m, 0x0B01)).maxValue, 605);
    // Pattern 0 of the preset bank is "Off": the drum track switches off.
    EXPECT_EQ(Sound(m).PutParamI(Id(m, 0x0B01), 0), 0);
    EXPECT_EQ(Sound(m).GetParamI(Id(m, 0x0B0A)), 0);
  }
}

TEST_F(SoundTest, MomentarySwitchModeClearsAndLocksTheLockWithoutSendingIt) {
  for (const SoundCase& s : kSounds) {
    SCOPED_TRACE(s.name);
    const eMode m = s.mode;
    // Starts in the other mode with the lock on, so that both the clearing and the locking are
    // visible.
    Store(m, 0x010A, 0);
    Store(m, 0x0108, 1);
    w.Clear();
    EXPECT_EQ(Sound(m).PutParamI(Id(m, 0x010A), 1), 1);
    EXPECT_EQ(Sound(m).GetParamI(Id(m, 0x0108)), 0);
    // Exactly one change goes out. Unlike the drum pattern above, the value corrected as a side
    // effect is not sent.
    EXPECT_EQ(w.Sent(), (std::vector<fake::SentChange>{{uint8_t(m), Id(m, 0x010A), 1}}));
    EXPECT_EQ(Flags(m, 0x0108) & 3, 3u);
  }
}

TEST_F(SoundTest, SettingRulesOfModulatorsArpeggiatorsAndDrumTrack) {
  struct Case {
    int control, value, id;
    bool readOnly;
  };
  // Each row stores a control value and then asks whether the dependent id is read-only.
  const Case cases[] = {{0x0601, 0, 0x0602, true},  {0x0601, 1, 0x0602, false}, {0x0606, 0, 0x0605, true},
                        {0x0706, 1, 0x0707, false}, {0x0B02, 0, 0x0B05, true},  {0x0B02, 1, 0x0B08, false}};
  for (const SoundCase& s : kSounds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(s.name) + " " + Hex(c.control) + "=" + std::to_string(c.value));
      Store(s.mode, c.control, c.value);
      EXPECT_EQ((Flags(s.mode, c.id) & 3) == 3, c.readOnly);
    }
    // The value of 0x0900 also sets a range: 0x0903 ends at 100 for value 2 and at 101 for value
    // 7.
    Store(s.mode, 0x0900, 2);
    EXPECT_EQ(Max(s.mode, 0x0903), 100);
    EXPECT_EQ(Max(s.mode, 0x0904), 128);
    Store(s.mode, 0x0900, 7);
    EXPECT_EQ(Max(s.mode, 0x0903), 101);
    // 0x090B is the lower bound of 0x090A, so storing 30 raises that minimum to 30.
    Store(s.mode, 0x090B, 30);
    EXPECT_EQ(w.Desc(&Sound(s.mode), Id(s.mode, 0x090A)).minValue, 30);
  }
}

TEST_F(SoundTest, ReloadReachesEveryPartThenTheSectionThenTheRealtimeControls) {
  w.sink.Watch(&w.combi, "combi");
  w.sink.Watch(w.combi.GetIFX1(), "ifx1");
  w.sink.Watch(w.combi.GetTrack()->GetAt(15), "timbre15");
  w.sink.Watch(&w.rtc, "rtc");
  std::vector<uint8_t> dump(w.image->combiEdit.b, w.image->combiEdit.b + SIZE_COMBI);
  // Changed in the copy only; the edit record gets the new type through RawPut.
  dump[24 + 64] = 40;  // insert 1 holds type 40
  w.Clear();
  EXPECT_EQ(w.combi.RawPut(dump.data(), 0, SIZE_COMBI), SIZE_COMBI);
  // Only the four watched sections show up here. The parts come before the section that owns them,
  // and the realtime controls come last.
  EXPECT_EQ(w.log, (Log{"reinit ifx1", "reinit timbre15", "reinit combi", "reinit rtc"}));
  // The insert has to take its type from the new bytes, not keep the one it had before the reload.
  EXPECT_EQ(static_cast<CFXSectionImpl*>(w.combi.GetIFX1())->GetFXType(), 40u);
}

// ---- Multi only --------------------------------------------------------------------------------------

TEST_F(SoundTest, MultiTempoLivesInTheSectionAndGoesToTheSynthModel) {
  // A copy of the whole record, to prove that the tempo is kept outside the image.
  const auto before = std::vector<uint8_t>(w.image->seqEdit.b, w.image->seqEdit.b + SIZE_SEQTIMBRE);
  w.Clear();
  EXPECT_EQ(w.multi.PutParamI(0x3B01, 9000), 9000);
  EXPECT_EQ(w.multi.GetParamI(0x3B01), 9000);
  EXPECT_EQ(std::vector<uint8_t>(w.image->seqEdit.b, w.image->seqEdit.b + SIZE_SEQTIMBRE), before);
  EXPECT_EQ(w.log, (Log{"synth tempo 9000"}));
  EXPECT_TRUE(w.Sent().empty());
  // On reinitialization the multi takes its tempo from the host, replacing the 9000 it held.
  w.host.seqTempo = 13300;
  w.multi.OnReinitialized(nullptr);
  EXPECT_EQ(w.multi.GetParamI(0x3B01), 13300);
  EXPECT_EQ(w.multi.PutParamI(0x3B00, 7), 7);
  EXPECT_EQ(w.log.back(), "synth track 7");
}

TEST_F(SoundTest, PutTrackSoundStoresAndNotifiesButNeverSends) {
  w.sink.Watch(w.multi.GetTrack()->GetAt(3), "track3");
  // The number is wider than seven bits on purpose: 130 is cut to 2, and bank 2 gives 2 * 128 + 2
  // = 258. The caller's struct is updated as well.
  SSoundIndex sound{.bank = 2, .number = 130};
  w.Clear();
  w.multi.PutTrackSound(3, sound);
  EXPECT_EQ(sound.number, 2);
  EXPECT_EQ(w.Multi(0x0E00)->GetParamI(0x0E00), 258);
  EXPECT_EQ(w.log.front(), "changed track3 e00");
  EXPECT_TRUE(w.Sent().empty());
  // 0x0185 is bank 3, number 5. A call with a plain number replaces the low seven bits and keeps
  // the bank, giving 0x0189.
  w.Multi(0x0E00)->PutParamIEx(0x0E00, 0x0185, 0, eChgEdit);
  w.multi.PutTrackSound(3, 9);
  EXPECT_EQ(w.Multi(0x0E00)->GetParamI(0x0E00), 0x0189);
  // Tracks run from 0 to 15; calls with 16 and -1 must be ignored without sending anything.
  w.multi.PutTrackSound(16, sound);
  w.multi.PutTrackSound(-1, 3);
  EXPECT_EQ(w.multi.GetTrackMIDICh(16), -1);
  EXPECT_TRUE(w.Sent().empty());
}

TEST_F(SoundTest, TypingTheCurrentTrackSendsTheWholeMultiOnce) {
  // The fixture starts in combination mode, so the multi has to be made the current mode first.
  w.SetMode(eModeMulti);
  w.rtc.PutParamIEx(CRTCSectionImpl::kKnobA, 90, PUTFLAG_NOTIFY, eChgEdit);  // track 0's knob is marked
  w.Clear();
  // Typed track numbers count from 1 and stored ones from 0, so "5" is stored as 4 and still reads
  // back as "5".
  EXPECT_EQ(shorttext(w.multi.PutParamSEx(0x3B00, "5", PUTFLAG_NOTIFY | PUTFLAG_SEND, eChgEdit)), "5");
  EXPECT_EQ(w.multi.GetParamI(0x3B00), 4);
  EXPECT_EQ(w.log.front(), "song timbre dump 2628");
  // Checking the front alone would miss a second dump later in the log.
  EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "song timbre dump 2628"), 1);
  EXPECT_TRUE(w.Sent().empty()) << "no parameter change";
  EXPECT_EQ(w.log.back(), "cc 1 74 90") << "the knob state is replayed for the track it belongs to";
}

}  // namespace
