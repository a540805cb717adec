// Timbre rules over the real tables and a full image: the bus select and its drum-kit patches, tempo
// sync, the controller filter, bus codes on the wire, the program hook, and what the combination
// timbres and multi tracks add.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "SoundWorld.h"
#include "model/Accessor.h"
#include "model/ParamTable.h"
#include "model/TimbreStdSection.h"
#include "model/TrackSection.h"

using namespace Q52230;
using namespace sectiontest;

namespace {

constexpr int kProgramA10 = 10;  // bank A, number 10: a stored program, not the current one

// Makes stored program A `number` a program of oscillator mode `osc` whose oscillators play `kits`.
void MakeProgram(CHUNK_REMOTESYNTH* image, int number, int osc, std::vector<int> kits = {}) {
  // The first index is the bank, with 0 for bank A; this is the stored program, not the edit
  // buffer.
  CHUNK_PROG& p = image->prog[0][number];
  // The mode occupies the low three bits and the other five are kept. The new mode is not masked,
  // so it must be within 0 to 7.
  p.b[OFS_PROG_OSC] = static_cast<uint8_t>((p.b[OFS_PROG_OSC] & ~7) | osc);
  const CParamTable* table = CParamTable::GetInstance(TABLEDESC_PROGEDITPCM, 0);
  for (size_t o = 0; o < kits.size(); ++o) {
    // The first kit goes to oscillator 1's row and any later one to oscillator 2's, so a third kit
    // would overwrite the second.
    const PARAMDESC* row = table->GetAt(static_cast<uint32_t>(table->PIDToIndex(o == 0 ? 0x0302 : 0x1302)));
    CAcccessorU16LSampleNumWithDKIT writer(0, row->firstBit, row->lastBit);
    // The field can hold a sample or a drum kit number, so kit mode must be selected before the
    // write.
    writer.SetDKITSelectMode(true);
    // The row's offset counts from the oscillator part of the program, not from the start of the
    // record.
    writer.PutRaw(p.b + OFS_PROG_OSC, row->offset, kits[o]);
  }
}

// Routes the given keys of user kit `kit` to `bus` (1-5 IFX1-5) and every other key to L/R.
void RouteKit(CHUNK_REMOTESYNTH* image, int kit, std::vector<std::pair<int, int>> keysToBus) {
  // Works directly on the stored kit; each key has a record of SIZE_DRUMKIT_KEY bytes with the bus
  // in its low five bits.
  uint8_t* keys = image->drumkit[kit].b + OFS_DRUMKIT_KEYS;
  // Clears the bus of all 128 keys and keeps the upper three bits. Keys that are not listed stay
  // at 0, which is L/R.
  for (int key = 0; key < 128; ++key) keys[SIZE_DRUMKIT_KEY * key + OFS_DRUMKEY_BUS] &= 0xE0;
  // The OR relies on the bits cleared above. Listing a key twice would mix its buses, for example
  // 1 and 2 into 3.
  for (auto [key, bus] : keysToBus) keys[SIZE_DRUMKIT_KEY * key + OFS_DRUMKEY_BUS] |= static_cast<uint8_t>(bus);
}

// Members are initialized in declaration order, so the world must stay ahead of the timbre pointer
// taken from it.
struct TimbreTest : ::testing::Test {
  SoundWorld w{eModeCombiPlay};
  CCombiTimbreSectionImpl* timbre0 = w.combi.Timbre(0);

  void SetUp() override { w.sink.Watch(timbre0, "timbre0"); }
  // Stored and nothing else: no notification, nothing sent.
  void Store(ISection* s, int pid, int value) { s->PutParamIEx(pid, value, 0, eChgEdit); }
  // Copies the complete combination record, for tests that must show that nothing in it changed.
  std::vector<uint8_t> Record() { return {w.image->combiEdit.b, w.image->combiEdit.b + SIZE_COMBI}; }
};

// A stored bus select of 0 (DKit) holds only if the timbre's program plays drum kits; otherwise it
// reads as 1. With DKit in force, the patch for an insert is editable only if some key of the
// program's kits is routed to that insert.
TEST_F(TimbreTest, DKitBusAndDrumKitPatchesFollowTheTimbresProgram) {
  struct Case {
    const char* name;
    int osc;
    std::vector<int> kits;
    // What the bus select reads after 0 has been stored.
    int busReads;
    bool fxCtrlBusReadOnly;
    std::set<int> editablePatches;
  };
  const Case cases[] = {
      {"single program", 0, {}, 1, false, {}},
      {"drum program, kit to IFX2 and IFX4", 2, {5}, 0, true, {2, 4}},
      {"double drums, second kit to IFX5", 3, {5, 6}, 0, true, {2, 4, 5}},
  };
  // Two keys share IFX2, yet only patches 2 and 4 open: what counts is whether an insert is used,
  // not by how many keys.
  RouteKit(w.image.get(), 5, {{36, 2}, {38, 4}, {40, 2}});
  // With double drums the kits are combined: {2, 4} from kit 5 and {5} from kit 6 give {2, 4, 5}.
  RouteKit(w.image.get(), 6, {{60, 5}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeProgram(w.image.get(), kProgramA10, c.osc, c.kits);
    // The program goes in before the bus select, whose meaning depends on it.
    Store(timbre0, TimbreId(0, timbre::kProgram), kProgramA10);
    Store(timbre0, TimbreId(0, timbre::kBusSelect), 0);
    EXPECT_EQ(timbre0->GetParamI(TimbreId(0, timbre::kBusSelect)), c.busReads);
    EXPECT_EQ(w.ReadOnly(timbre0, TimbreId(0, timbre::kFxCtrlBus)), c.fxCtrlBusReadOnly);
    EXPECT_FALSE(w.ReadOnly(timbre0, TimbreId(0, timbre::kSend1)));
    EXPECT_FALSE(w.ReadOnly(timbre0, TimbreId(0, timbre::kSend2)));
    std::set<int> editable;
    // Patches are numbered from 1 like the inserts, so patch m sits at the first id plus m - 1.
    for (int m = 1; m <= 5; ++m)
      if (!w.ReadOnly(timbre0, TimbreId(0, timbre::kFirstKitPatch + m - 1))) editable.insert(m);
    EXPECT_EQ(editable, c.editablePatches);
  }
  // The test reads the program's own record and leaves the shared edit buffer alone.
  const auto editBuffer = std::vector<uint8_t>(w.image->progEdit.b, w.image->progEdit.b + SIZE_PROG);
  // Program play works on this same edit buffer, so a lookup that used it as scratch space would
  // disturb that section.
  timbre0->GetParamI(TimbreId(0, timbre::kBusSelect));
  EXPECT_EQ(std::vector<uint8_t>(w.image->progEdit.b, w.image->progEdit.b + SIZE_PROG), editBuffer);
}

TEST_F(TimbreTest, BusSelectOfAnInsertLocksTheSendsAndEveryPatch) {
  // Bus 0 is left out, since DKit is the one setting that can open patches and the test above
  // covers it.
  for (int bus = 1; bus <= 7; ++bus) {
    SCOPED_TRACE("bus " + std::to_string(bus));
    Store(timbre0, TimbreId(0, timbre::kBusSelect), bus);
    // Inserts 1 to 5 are bus values 2 to 6 here, one higher than in a drum kit's keys. On an
    // insert the timbre's own sends are locked.
    const bool insert = bus >= 2 && bus <= 6;
    EXPECT_EQ(w.ReadOnly(timbre0, TimbreId(0, timbre::kSend1)), insert);
    EXPECT_EQ(w.ReadOnly(timbre0, TimbreId(0, timbre::kSend2)), insert);
    EXPECT_FALSE(w.ReadOnly(timbre0, TimbreId(0, timbre::kFxCtrlBus)));
    for (int k = timbre::kFirstKitPatch; k <= timbre::kLastKitPatch; ++k) EXPECT_TRUE(w.ReadOnly(timbre0, TimbreId(0, k)));
  }
}

TEST_F(TimbreTest, TempoSyncSwapsTheDelayAndTheNoteRows) {
  // Both directions are run because exactly one group is editable at a time: the delay without
  // sync, the base note and its multiplier with it.
  for (int sync : {1, 0}) {
    SCOPED_TRACE("tempo sync " + std::to_string(sync));
    w.Clear();
    EXPECT_EQ(timbre0->PutParamI(TimbreId(0, timbre::kTempoSync), sync), sync);
    EXPECT_EQ(w.ReadOnly(timbre0, TimbreId(0, timbre::kDelay)), sync == 1);
    EXPECT_EQ(w.ReadOnly(timbre0, TimbreId(0, timbre::kBaseNote)), sync == 0);
    EXPECT_EQ(w.ReadOnly(timbre0, TimbreId(0, timbre::kNoteTimes)), sync == 0);
    // The switch reports its own change first, then the three rows whose read-only state depends
    // on it. The comparison is exact, so an extra or reordered notification fails.
    const Log expected = {"changed timbre0 c10", "props timbre0 c0e", "props timbre0 c0f", "props timbre0 c11"};
    EXPECT_EQ(w.log, expected);
  }
}

// Global foot controllers: the pedal's list position 9 is "Foot Pedal (CC#04)", the switch's 5
// "Foot SW (CC#82)" and 1 "Sustain (CC#64)".
constexpr int kFootSwitchAssign = static_cast<int>(0x8000010Bu), kFootPedalAssign = static_cast<int>(0x8000010Cu);

// A controller passes when the filter switch that governs it is on. Where several could claim it
// the specific one wins: 64 follows Damper even if a knob or the foot switch is assigned to it,
// and Other CC covers only controllers without a switch of their own.
TEST_F(TimbreTest, ControllerFilterFollowsTheSwitchesThatGovernEachController) {
  struct Case {
    const char* name;
    // An empty list stands for all switches on, not for none.
    std::vector<int> enabled;  // filter switches "ENA"; all others "DIS"
    int footSwitch;            // global foot switch assignment
    std::vector<int> passed, refused;
  };
  using namespace timbre;
  // Each knob page has four knobs, so index 4 is the first knob of page B.
  const int knob1B = kFirstKnobFilter + 4;
  const Case cases[] = {
      {"knob on 64 enabled, Damper disabled", {knob1B}, 0, {}, {64}},
      {"Damper enabled", {kDamper}, 0, {64}, {}},
      {"Other CC alone", {kOtherCC}, 0, {3, 30, 95}, {74, 71, 79, 72, 64, 65, 1, 2, 16, 80, 100}},
      {"page A knob 1 enabled", {kFirstKnobFilter}, 0, {74}, {71, 3}},
      {"panel switch 1 enabled", {kFirstSwitchFilter}, 0, {80}, {81}},
      {"every switch", {}, 0, {74, 64, 80, 3}, {100, 127}},
      // Each foot controller answers to its own switch, through the controller its assignment names.
      {"Foot Pedal enabled", {kFootPedal}, 5, {4}, {82}},
      {"Foot Switch enabled", {kFootSwitch}, 5, {82}, {4}},
      {"foot switch on Sustain, Damper disabled", {kFootSwitch}, 1, {}, {64}},
  };
  // Assignment 93 is 29 + 64. It puts a knob on the damper's controller, the conflict the first
  // two cases look at.
  Store(&w.combi, 0x010C, 29 + 64);  // page B knob 1: controller 64
  Store(&w.combi, 0x0106, 1);        // panel switch 1: SW1 (controller 80)
  Store(&w.combi, 0x0107, 0);
  // The pedal stays on controller 4 for all cases, while the foot switch assignment changes with
  // each.
  Store(&w.global, kFootPedalAssign, 9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store(&w.global, kFootSwitchAssign, c.footSwitch);
    const bool all = c.enabled.empty();
    // Writes the whole range of switches every time, so nothing enabled by the previous case is
    // left on.
    for (int k = kFirstFilter; k <= kOtherCC; ++k) Store(timbre0, TimbreId(0, k), all ? 1 : 0);
    for (int k : c.enabled) Store(timbre0, TimbreId(0, k), 1);
    // The stores above notify nobody, so the filter would still be that of the previous case
    // without this call.
    timbre0->SetupControlChangeFilter(TimbreId(0, 0));
    for (int cc : c.passed) EXPECT_TRUE(timbre0->IsEnableControlChange(unsigned(cc))) << cc;
    for (int cc : c.refused) EXPECT_FALSE(timbre0->IsEnableControlChange(unsigned(cc))) << cc;
  }
}

TEST_F(TimbreTest, FilterIsRecomputedWhenASwitchChangesEditedOrReceived) {
  // Has to come before the first computation, since it checks the state a timbre starts with.
  EXPECT_FALSE(timbre0->IsEnableControlChange(64)) << "nothing passes before the first computation";
  Store(timbre0, TimbreId(0, timbre::kDamper), 0);
  timbre0->SetupControlChangeFilter(TimbreId(0, 0));
  // No explicit setup from here on: an edit and a received value must each recompute the filter
  // themselves.
  timbre0->PutParamI(TimbreId(0, timbre::kDamper), 1);
  EXPECT_TRUE(timbre0->IsEnableControlChange(64));
  w.combi.OnRcvMIDIParam(TimbreId(0, timbre::kDamper), 0, eChgReceived);
  EXPECT_FALSE(timbre0->IsEnableControlChange(64));
}

TEST_F(TimbreTest, BusCodesOnTheWire) {
  // One key on IFX1 is enough to open the first patch, which the patch cases need in order to
  // accept a value.
  RouteKit(w.image.get(), 5, {{36, 1}});
  MakeProgram(w.image.get(), kProgramA10, 2, {5});
  Store(timbre0, TimbreId(0, timbre::kProgram), kProgramA10);
  struct Case {
    int k, value, sent;
  };
  // Bus select "Off" 7 <-> 13, drum-kit patch "Off" 6 <-> 12; other values travel as they are.
  const Case cases[] = {{timbre::kBusSelect, 7, 13}, {timbre::kBusSelect, 3, 3}, {timbre::kFirstKitPatch, 6, 12},
                        {timbre::kFirstKitPatch, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("k " + Hex(c.k) + " value " + std::to_string(c.value));
    // Needed for every case, because the bus select cases leave another value behind and that
    // would lock the patches.
    Store(timbre0, TimbreId(0, timbre::kBusSelect), 0);  // DKit: the first patch is editable
    w.Clear();
    EXPECT_EQ(timbre0->PutParamI(TimbreId(0, c.k), c.value), c.value);
    ASSERT_FALSE(w.Sent().empty());
    EXPECT_EQ(w.Sent().back(), (fake::SentChange{eModeCombiPlay, TimbreId(0, c.k), c.sent}));
    // Moves the parameter off the expected value, so that only the received code can bring it
    // back.
    Store(timbre0, TimbreId(0, c.k), c.k == timbre::kBusSelect ? 1 : 0);
    // The patch accepts a value only under DKit. In the bus select cases this replaces the 1 just
    // stored, and 0 still differs from the 3 and 7 expected.
    Store(timbre0, TimbreId(0, timbre::kBusSelect), 0);
    w.Clear();
    w.combi.OnRcvMIDIParam(TimbreId(0, c.k), c.sent, eChgReceived);
    EXPECT_EQ(timbre0->GetParamI_AvoidToCallISectionsPrepareParamDesc(TimbreId(0, c.k)), c.value);
    EXPECT_TRUE(w.Sent().empty()) << "a received value went back";
  }
}

// Records which hook a received value reaches.
class HookTimbre : public CTimbreStdSectionImpl {
 public:
  Log log;
  // These three stubs return -1, so no knob, switch or global setting takes part in the test.
  int GetKnobControlChange(int) override { return -1; }
  int GetSwitchControlChange(int) override { return -1; }
  int GetGlobalParameter(int) override { return -1; }
  // Must match the base id given to Init below.
  int GetTimbre0ParamIdBase() override { return 0x0C00; }
  // Left empty so that the log holds nothing but the two hooks being told apart.
  void PutParamPropsChangedForTimbreParam(int) override {}
  void OnParamChangedForTimbreProgNum(int pid, int value, int old, eChgSource) override {
    log.push_back("program hook " + Hex(pid) + " " + Hex(value) + " from " + Hex(old));
  }
  void OnParamChanged(int pid, eChgSource) override { log.push_back("changed " + Hex(pid)); }
};

TEST(TimbreStd, AReceivedProgramIsStoredUncorrectedAndCallsTheProgramHookOnly) {
  Image image;
  Host host;
  HookTimbre t;
  // The timbre runs alone on its piece of the combination record, without the combination section
  // around it.
  uint8_t* record = image->combiEdit.b + OFS_COMBI_TIMBRE;
  t.Init(&host, TABLEDESC_COMBIPLAYTRK, eModeCombiPlay, 0x0C00, record, SIZE_TIMBRE, nullptr, nullptr, nullptr, 0);
  // Read before the value arrives, because the program hook also reports the previous number.
  const int old = t.GetParamI(0x0C00);
  t.OnRcvMIDIParam(0x0C00, 0x0185, eChgReceived);
  EXPECT_EQ(t.GetParamI(0x0C00), 0x0185);
  t.OnRcvMIDIParam(0x0C39, 13, eChgReceived);
  // Each value reaches one hook: the program only the program hook, the other parameter only the
  // general one.
  EXPECT_EQ(t.log, (Log{"program hook c00 185 from " + Hex(old), "changed c39"}));
  EXPECT_TRUE(host.loggingLink.sent.empty());
}

TEST_F(TimbreTest, StatusEX2FreesTheBankBytes) {
  // With INT the bank bytes are locked; the test then moves to EX2, value 3 for a combination
  // timbre.
  Store(timbre0, TimbreId(0, timbre::kStatus), 1);  // INT
  EXPECT_TRUE(w.ReadOnly(timbre0, TimbreId(0, timbre::kBankMsb)));
  EXPECT_TRUE(w.ReadOnly(timbre0, TimbreId(0, timbre::kBankLsb)));
  w.Clear();
  EXPECT_EQ(timbre0->PutParamI(TimbreId(0, timbre::kStatus), 3), 3);
  // Both bank bytes are announced because their read-only state has just changed.
  EXPECT_EQ(w.log, (Log{"changed timbre0 c03", "props timbre0 c05", "props timbre0 c06"}));
  EXPECT_FALSE(w.ReadOnly(timbre0, TimbreId(0, timbre::kBankMsb)));
  EXPECT_FALSE(w.ReadOnly(timbre0, TimbreId(0, timbre::kBankLsb)));
}

TEST_F(TimbreTest, SoloLivesInTheSectionUntilInitSolo) {
  // Solo is kept in the section, so the record must be byte for byte the same afterwards.
  const auto before = Record();
  EXPECT_EQ(timbre0->PutParamI(TimbreId(0, timbre::kSolo), 1), 1);
  EXPECT_EQ(Record(), before);
  EXPECT_EQ(timbre0->GetParamI(TimbreId(0, timbre::kSolo)), 1);
  // Each timbre holds its own solo state, and switching one on leaves its neighbour alone.
  EXPECT_EQ(w.combi.Timbre(1)->GetParamI(TimbreId(1, timbre::kSolo)), 0);
  w.combi.InitSolo();
  EXPECT_EQ(timbre0->GetParamI(TimbreId(0, timbre::kSolo)), 0);
}

TEST_F(TimbreTest, ProgramChangeLoadsTheProgramsEQWhenAsked) {
  CHUNK_PROG& p = w.image->prog[0][kProgramA10];
  const uint8_t eq[6] = {0x80 | 42, 0x55, 120, 0xF4, 7, 0xDC};
  std::copy(eq, eq + 6, p.b + OFS_PROG_EQ);
  for (int follow : {1, 0}) {
    SCOPED_TRACE("EQ follows program " + std::to_string(follow));
    // Zeroed before each pass, so that copied values stand out and the pass without following can
    // expect plain zeros.
    for (int k = timbre::kFirstEq; k < timbre::kFirstEq + 6; ++k) Store(timbre0, TimbreId(0, k), 0);
    Store(timbre0, TimbreId(0, timbre::kEqFollowsProgram), follow);
    // Goes back to program 0, so that choosing number 10 is a real change in both passes.
    Store(timbre0, TimbreId(0, timbre::kProgram), 0);
    w.Clear();
    EXPECT_EQ(timbre0->PutParamI(TimbreId(0, timbre::kProgram), kProgramA10), kProgramA10);
    std::vector<int> got;
    for (int k = timbre::kFirstEq; k < timbre::kFirstEq + 6; ++k) got.push_back(timbre0->GetParamI(TimbreId(0, k)));
    // Gains come back signed: 0xF4 is 244 - 256 = -12 and 0xDC is 220 - 256 = -36.
    const std::vector<int> expected = follow ? std::vector<int>{42, 1, 120, -12, 7, -36} : std::vector<int>(6, 0);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(w.Sent().size(), 1u) << "only the program is sent";
  }
}

TEST_F(TimbreTest, KnobAndSwitchControllersComeFromTheCombination) {
  struct Case {
    int assign, knob, expected;
  };
  // The assignment at 0x010C belongs to knob 4 alone: 13 gives controller 74, 93 gives 93 - 29 =
  // 64, and 0 or 5 give none. Knobs 0 and 3 are on page A and keep 74 and 72 while it is 0.
  const Case cases[] = {{5, 4, -1}, {13, 4, 74}, {0, 4, -1}, {93, 4, 64}, {0, 0, 74}, {0, 3, 72}};
  for (const Case& c : cases) {
    Store(&w.combi, 0x010C, c.assign);
    EXPECT_EQ(timbre0->GetKnobControlChange(c.knob), c.expected) << "assignment " << c.assign << " knob " << c.knob;
  }
  // Value 1 gives each panel switch its own controller, 80 for switch 0 and 81 for switch 1; value
  // 2 on switch 0 gives 65.
  Store(&w.combi, 0x0107, 1);
  EXPECT_EQ(timbre0->GetSwitchControlChange(1), 81);
  Store(&w.combi, 0x0106, 2);
  EXPECT_EQ(timbre0->GetSwitchControlChange(0), 65);
}

struct TrackTest : ::testing::Test {
  SoundWorld w{eModeMulti};
  // Looked up by id 0x0E00, which is 0x0B00 + 3 * 0x100, and declared after the world because the
  // lookup needs it ready.
  ISection* track3 = w.Multi(TrackId(3, 0));
  void Store(ISection* s, int pid, int value) { s->PutParamIEx(pid, value, 0, eChgEdit); }
};

TEST_F(TrackTest, ARunningSongLocksStatusChannelAndFilter) {
  std::vector<int> locked = {timbre::kStatus, timbre::kChannel, 0x42};
  for (int k = timbre::kFirstFilter; k <= timbre::kOtherCC; ++k) locked.push_back(k);
  // The lock is read from the host each time: flipping the flag is enough, with no store or
  // notification in between.
  for (bool running : {true, false}) {
    w.host.songRunning = running;
    for (int k : locked) EXPECT_EQ(w.ReadOnly(track3, TrackId(3, k)), running) << Hex(k);
    EXPECT_FALSE(w.ReadOnly(track3, TrackId(3, timbre::kProgram)));
    EXPECT_FALSE(w.ReadOnly(track3, TrackId(3, timbre::kPan)));
  }
}

TEST_F(TrackTest, StatusEX2OfAMultiTrackIsFour) {
  // Value 3 frees the bank bytes on a combination timbre but not on a multi track, where EX2 is 4.
  for (auto [status, free] : {std::pair{4, true}, {3, false}, {1, false}}) {
    Store(track3, TrackId(3, timbre::kStatus), status);
    EXPECT_EQ(w.ReadOnly(track3, TrackId(3, timbre::kBankMsb)), !free) << status;
    EXPECT_EQ(w.ReadOnly(track3, TrackId(3, timbre::kBankLsb)), !free) << status;
  }
}

TEST_F(TrackTest, AnExtensionSwitchNotifiesButStartsNoProgramCascade) {
  ISection* ext = w.Multi(0x1B00 + 0x300);
  w.sink.Watch(ext, "ext3");
  // The track itself is watched too, so a change spreading from the extension to its track would
  // show in the log.
  w.sink.Watch(track3, "track3");
  for (int bit : {0, 1}) {
    w.Clear();
    EXPECT_EQ(ext->PutParamI(0x1B00 + 0x300 + bit, 1), 1);
    EXPECT_EQ(w.log, (Log{"changed ext3 " + Hex(0x1B00 + 0x300 + bit)}));
    w.Clear();
    // Receives 0 after the put stored 1, so this is a change again and must notify exactly once,
    // like the edit.
    w.multi.OnRcvMIDIParam(0x1B00 + 0x300 + bit, 0, eChgReceived);
    EXPECT_EQ(w.log, (Log{"changed ext3 " + Hex(0x1B00 + 0x300 + bit)}));
    EXPECT_TRUE(w.Sent().empty());
  }
}

TEST_F(TrackTest, KnobsFollowTheMultisAssignments) {
  // The multi's 0x000B is the combination's 0x010E, the assignment of knob 6; 13 means controller
  // 74 in both.
  Store(&w.multi, 0x000B, 13);
  // The controller getters are reached through the standard timbre class, so the track must prove
  // to be one before it is used.
  auto* track = dynamic_cast<CTimbreStdSectionImpl*>(track3);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->GetKnobControlChange(6), 74);
  // 0x0004 is the combination's 0x0107, so panel switch 1 gives controller 81 here as well.
  Store(&w.multi, 0x0004, 1);
  EXPECT_EQ(track->GetSwitchControlChange(1), 81);
}

}  // namespace
