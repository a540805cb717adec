#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ProgDoubles.h"
#include "model/ProgEditSection.h"
#include "model/ProgToneAdjustSection.h"

using namespace Q52230;
using namespace sectiontest;

namespace {

constexpr int kName = static_cast<int>(0xFFFF0000u);
enum { Single = 0, Double = 1, Drums = 2, DoubleDrums = 3 };

// The play section as far as the oscillator section uses it: its descriptors that follow the
// oscillator mode, and the tone adjust it routes to.
class PlayStub : public CSectionImplBaseT<PlayStub, ISoundSectionWithoutFX>, public IParamPropsSource {
 public:
  explicit PlayStub(Log& log) : log(log) {}
  void Init(IHostProxy* h, CHUNK_REMOTESYNTH* image) {
    CSectionImplBaseT::Init(h, TABLEDESC_PROGPLAY, eModeProgPlay, 0, image->progEdit.b, SIZE_PROG, INITCHUNK_PROG.b);
  }
  bool FindSectionByPID(int pid, ISection** found) override {
    *found = (pid & 0xFF00) == 0x0100 && toneAdjust ? toneAdjust : static_cast<ISection*>(this);
    return true;
  }
  ISection* GetOSC() override { return nullptr; }
  ISectionList* GetTrack() override { return nullptr; }
  int GetOSCMode() override { return 0; }
  using ISection::GetOSCMode;
  void RefreshParamProps(int pid) override { log.push_back("play props " + Hex(pid)); }

  ISection* toneAdjust = nullptr;

 private:
  Log& log;
};

struct ProgEditTest : ::testing::Test {
  Image image;
  Host host;
  Log& log = host.log;
  std::vector<fake::SentChange>& sent = host.loggingLink.sent;
  RTC rtc{log};
  Macro macro{log};
  CProgToneAdjustSectionImpl toneAdjust;
  PlayStub play{log};
  CStringConverterEnumDKit kits;
  CProgEditSectionImpl edit;
  CProgEditOSCSectionImpl& osc = edit.OSC();
  Sink sink{log};

  void SetUp() override {
    kits.Init(image->drumkit, NUM_DRUMKITS);
    host.kitNames = &kits;
    host.highLevel = &macro;
    toneAdjust.Init(&host, TABLEDESC_PROGPLAY, eModeProgPlay, 0, image->progEdit.b, SIZE_PROG, INITCHUNK_PROG.b,
                    &edit);
    play.Init(&host, image.get());
    play.toneAdjust = &toneAdjust;
    ASSERT_TRUE(edit.Init(&host, &rtc, &play, &macro, image.get(), nullptr));
    sink.Watch(&osc, "osc");
    sink.Watch(&edit, "edit");
  }

  // Writes as a received program would hold it: no rule runs, nothing is sent.
  void Store(int pid, int value) { osc.PutParamIEx(pid, value, PUTFLAG_OVERRIDE, eChgEdit); }
  void LoadProgram(int oscMode) {
    Store(0x0000, oscMode);
    edit.OnReinitialized(nullptr);
    log.clear();
    sent.clear();
  }
  std::vector<uint8_t> Record() { return {image->progEdit.b, image->progEdit.b + SIZE_PROG}; }
  bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
  PARAMDESC Desc(int pid) {
    PARAMDESC d;
    EXPECT_TRUE(osc.GetParamDesc(pid, &d)) << Hex(pid);
    return d;
  }
};

bool ReadOnly(const PARAMDESC& d) { return (d.flags & (PFLAG_READONLY | PFLAG_READONLY2)) != 0; }
bool Hidden(const PARAMDESC& d) { return (d.flags & PFLAG_HIDDEN) != 0; }

TEST_F(ProgEditTest, ModeRoundTripBringsBackMultisamplesOffsetsAndKits) {
  struct Case {
    int pcm, drum;
    bool bothOscillators;  // oscillator 2 takes part only in the double modes
  };
  for (const Case& c : {Case{Single, Drums, false}, Case{Double, DoubleDrums, true}}) {
    SCOPED_TRACE("modes " + std::to_string(c.pcm) + "/" + std::to_string(c.drum));
    Store(0x0000, c.pcm);
    // Multisamples 50 and 200 of the mono bank have five and two extra start points.
    Store(0x0302, 50), Store(0x0304, 3);
    Store(0x1302, 200), Store(0x1304, 2);
    LoadProgram(c.pcm);

    EXPECT_EQ(edit.PutParamI(0x0000, c.drum), c.drum);
    EXPECT_EQ(osc.GetParamI(0x0302), 0) << "no kit remembered yet";
    osc.PutParamI(0x0302, 5);
    if (c.bothOscillators) osc.PutParamI(0x1302, 6);

    sent.clear();
    EXPECT_EQ(edit.PutParamI(0x0000, c.pcm), c.pcm);
    EXPECT_EQ(osc.GetParamI(0x0302), 50);
    EXPECT_EQ(osc.GetParamI(0x0304), 3);
    EXPECT_EQ(osc.GetParamI(0x1302), 200);
    EXPECT_EQ(osc.GetParamI(0x1304), 2);
    std::vector<fake::SentChange> expected = {{3, 0x0000, c.pcm}, {3, 0x0302, 50}};
    if (c.bothOscillators) expected.push_back({3, 0x1302, 200});
    expected.push_back({3, 0x0304, 3});
    if (c.bothOscillators) expected.push_back({3, 0x1304, 2});
    EXPECT_EQ(sent, expected) << "the multisamples first, the start offsets after the pause";

    EXPECT_EQ(edit.PutParamI(0x0000, c.drum), c.drum);
    EXPECT_EQ(osc.GetParamI(0x0302), 5);
    if (c.bothOscillators) {
      EXPECT_EQ(osc.GetParamI(0x1302), 6);
    }
  }
}

TEST_F(ProgEditTest, ReceivedModeChangeWritesOnlyTheModeAndRefreshesTheOscillatorBlocks) {
  LoadProgram(Single);
  Store(0x0302, 50);
  const auto before = Record();
  osc.OnRcvMIDIParam(0x0000, 2, eChgReceived);
  const auto after = Record();
  for (size_t i = 0; i < SIZE_PROG; ++i)
    if (i != OFS_PROG_OSC) {
      EXPECT_EQ(after[i], before[i]) << "byte " << i << " changed";
    }
  EXPECT_EQ(after[OFS_PROG_OSC] & 7, 2);
  EXPECT_EQ(after[OFS_PROG_OSC] & ~7, before[OFS_PROG_OSC] & ~7);
  EXPECT_TRUE(sent.empty());
  for (int pid = 0x0300; pid <= 0x2206; ++pid) {
    if (osc.GetIndexByParamID(pid) < 0 || (pid > 0x0348 && pid < 0x1300)) continue;
    EXPECT_TRUE(Logged("props osc " + Hex(pid))) << Hex(pid) << " not refreshed";
  }
  EXPECT_FALSE(Logged("props osc 200")) << "the common LFO does not follow the mode";
  for (const char* line : {"play props c0b", "play props 5", "play props 19", "macro props 98000000"})
    EXPECT_TRUE(Logged(line)) << line;
}

TEST_F(ProgEditTest, TriggerBankChangeStartsTheSelectionOverAndSendsOnlyTheSelection) {
  LoadProgram(Single);
  Store(0x030C, 1);  // trigger 3 in use
  Store(0x030E, 50), Store(0x0310, 4), Store(0x0311, 1);
  sent.clear();
  EXPECT_EQ(osc.PutParamI(0x030D, 1), 1);
  EXPECT_EQ(sent, (std::vector<fake::SentChange>{{3, 0x030D, 1}, {3, 0x030E, 0}}));
  EXPECT_EQ(osc.GetParamI(0x030E), 0);
  EXPECT_EQ(osc.GetParamI(0x0310), 0);
  EXPECT_EQ(osc.GetParamI(0x0311), 0);

  // The instrument made the same change itself: nothing follows.
  Store(0x030E, 2);
  sent.clear();
  osc.OnRcvMIDIParam(0x030D, 0, eChgReceived);
  EXPECT_EQ(osc.GetParamI(0x030D), 0);
  EXPECT_EQ(osc.GetParamI(0x030E), 2);
  EXPECT_TRUE(sent.empty());
}

// The velocity splits after the triggers are no trigger's words: an edit of a split changes that split alone (a
// cross-fade range once started the next zone's range and curve over, as a trigger's bank does its selection).
TEST_F(ProgEditTest, AVelocitySplitEditChangesThatSplitAlone) {
  LoadProgram(Double);
  for (int first : {0x0330, 0x1330}) {
    // Bottom, range and curve of zones 1 to 7; a curve is 0 to 2.
    const auto held = [&](int id) { return (id - first) % 3 == 2 ? 1 : 40; };
    for (int id = first; id <= first + 0x14; ++id) Store(id, held(id));
    for (int edited = first; edited <= first + 0x14; ++edited) {
      sent.clear();
      osc.PutParamI(edited, held(edited) + 1);
      for (int id = first; id <= first + 0x14; ++id) {
        if (id != edited) {
          EXPECT_EQ(osc.GetParamI(id), held(id)) << Hex(edited) << " moved " << Hex(id);
        }
      }
      EXPECT_EQ(sent, (std::vector<fake::SentChange>{{3, edited, held(edited) + 1}})) << Hex(edited);
      Store(edited, held(edited));
    }
  }
}

TEST_F(ProgEditTest, ReceivedValuesAreCorrectedAsTheInstrumentNumbersThem) {
  struct Case {
    int mode, pid, received, stored;
  };
  const Case cases[] = {
      {Drums, 0x0302, 150, 54},      {Drums, 0x0302, 60, 44},       {Drums, 0x0302, 20, 20},
      {Single, 0x0302, 150, 150},    {DoubleDrums, 0x1302, 150, 54}, {Double, 0x1302, 150, 150},
      {Single, 0x0000, 5, DoubleDrums}, {Single, 0x0000, 2, Drums},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " " + Hex(c.pid) + " <- " + std::to_string(c.received));
    LoadProgram(c.mode);
    osc.OnRcvMIDIParam(c.pid, c.received, eChgReceived);
    EXPECT_EQ(osc.GetParamI(c.pid), c.stored);
    EXPECT_TRUE(sent.empty());
  }
  // Oscillator 2 is read-only outside the double modes: its received kit is dropped.
  LoadProgram(Drums);
  const auto before = Record();
  osc.OnRcvMIDIParam(0x1302, 150, eChgReceived);
  EXPECT_EQ(Record(), before);
}

TEST_F(ProgEditTest, SentValuesUseTheInstrumentsNumbers) {
  struct Case {
    int mode, pid, value, onWire;
  };
  const Case cases[] = {
      {Drums, 0x0302, 50, 146},       {Single, 0x0302, 50, 50},   {DoubleDrums, 0x1302, 50, 146},
      {Double, 0x1302, 50, 50},       {DoubleDrums, 0x0302, 20, 20}, {Single, 0x0000, DoubleDrums, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " " + Hex(c.pid) + " = " + std::to_string(c.value));
    LoadProgram(c.mode);
    Store(c.pid, c.value);
    PARAMDESC d = Desc(c.pid);
    osc.SendMIDIParam(d);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (fake::SentChange{3, c.pid, c.onWire}));
  }
}

TEST_F(ProgEditTest, NameAndReinitialisationReachTheMacroSection) {
  edit.PutParamS(kName, "Bright Pad");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(image->progEdit.b), 10), "Bright Pad");
  EXPECT_TRUE(Logged("macro changed ffff0000 source 0"));
  log.clear();
  edit.OnReinitialized(nullptr);
  EXPECT_EQ(log, (Log{"reinit edit", "reinit osc", "rtc", "macro reinit"}));
}

TEST_F(ProgEditTest, MacroIdsRouteToTheMacroSectionAndTheRestToTheOscillators) {
  ISection* found = nullptr;
  for (uint32_t id : {0x91000000u, 0x91003FFFu, 0x9100404Fu, 0x98000000u, 0x9800FFFFu}) {
    EXPECT_TRUE(edit.FindSectionByPID(static_cast<int>(id), &found));
    EXPECT_EQ(found, &macro) << Hex(static_cast<int>(id));
  }
  for (int id : {0x0000, 0x0302, 0x2206, static_cast<int>(0x91004100u)}) {
    EXPECT_TRUE(edit.FindSectionByPID(id, &found));
    EXPECT_EQ(found, &osc) << Hex(id);
  }
  host.highLevel = nullptr;
  EXPECT_FALSE(edit.FindSectionByPID(static_cast<int>(0x91000000u), &found));
}

TEST_F(ProgEditTest, DrumModesShowKitsAndHideTheZones) {
  LoadProgram(Drums);
  PARAMDESC kit = Desc(0x0302);
  EXPECT_EQ(kit.converter, &kits);
  EXPECT_EQ(kit.maxValue, static_cast<int>(kits.count()) - 1);
  for (int z = 0; z < 8; ++z) {
    const int zone = 0x0300 + 6 * z;
    EXPECT_TRUE(Hidden(Desc(zone)) && ReadOnly(Desc(zone))) << Hex(zone);
    EXPECT_TRUE(Hidden(Desc(zone + 1))) << Hex(zone + 1);
    if (z > 0) {
      EXPECT_TRUE(Hidden(Desc(zone + 2))) << Hex(zone + 2);
    }
  }
  // The sample setup and the velocity splits stay on their table, greyed: a kit has none of them.
  for (int z = 0; z < 8; ++z)
    for (int k = 3; k <= 5; ++k) {
      const int id = 0x0300 + 6 * z + k;
      EXPECT_TRUE(!Hidden(Desc(id)) && ReadOnly(Desc(id))) << Hex(id);
    }
  for (int split = 0x0330; split <= 0x0344; ++split) EXPECT_TRUE(!Hidden(Desc(split)) && ReadOnly(Desc(split))) << Hex(split);

  LoadProgram(Single);
  EXPECT_NE(Desc(0x0302).converter, &kits);
  EXPECT_FALSE(Hidden(Desc(0x0301)));
}

TEST_F(ProgEditTest, SingleModeLocksOscillatorTwoButNotTheSharedKeyTrack) {
  LoadProgram(Single);
  for (int pid = 0x1300; pid <= 0x21FF; ++pid)
    if (osc.GetIndexByParamID(pid) >= 0) {
      EXPECT_TRUE(ReadOnly(Desc(pid))) << Hex(pid);
    }
  for (int pid = 0x2200; pid <= 0x2206; ++pid) {
    const bool single = ReadOnly(Desc(pid));
    LoadProgram(Double);
    EXPECT_EQ(ReadOnly(Desc(pid)), single) << Hex(pid) << " follows the mode";
    LoadProgram(Single);
  }
}

TEST_F(ProgEditTest, StartOffsetAndReverseFollowTheSample) {
  LoadProgram(Single);
  struct Case {
    int bank, sample;
    bool startLocked, cleared;
  };
  // Mono multisample 7 has no extra start points, 50 has five; XL banks never offer them.
  for (const Case& c : {Case{0, 7, true, true}, Case{0, 50, false, false}, Case{2, 3, true, false}}) {
    SCOPED_TRACE("bank " + std::to_string(c.bank) + " sample " + std::to_string(c.sample));
    Store(0x0301, c.bank), Store(0x0302, c.sample);
    image->progEdit.b[OFS_PROG_OSC + 168 + 5] = 2;  // start offset 2 as a dump left it
    PARAMDESC start = Desc(0x0304);
    EXPECT_EQ(ReadOnly(start), c.startLocked);
    EXPECT_EQ(image->progEdit.b[OFS_PROG_OSC + 168 + 5] & 0x0F, c.cleared ? 0 : 2);
    if (!c.startLocked) {
      EXPECT_EQ(start.maxValue, 5);
    }
    if (c.bank == 2) {
      EXPECT_TRUE(ReadOnly(Desc(0x0305)));
    }
  }
}

TEST_F(ProgEditTest, MixerItemsFollowTheMixerType) {
  LoadProgram(Single);
  Store(0x1000, 6);  // Gate Control
  for (int item = 1; item <= 0x0B; ++item) EXPECT_TRUE(Hidden(Desc(0x1000 + item))) << item;
  for (int item = 0x0C; item <= 0x14; ++item) EXPECT_FALSE(Hidden(Desc(0x1000 + item))) << item;
  Store(0x100F, 1);  // "AMS" instead of a fixed value
  EXPECT_TRUE(ReadOnly(Desc(0x1010)));
  EXPECT_FALSE(ReadOnly(Desc(0x1013)));
  Store(0x1000, 0);  // A + B
  EXPECT_FALSE(Hidden(Desc(0x1002)));
  EXPECT_TRUE(Hidden(Desc(0x1005)));

  // A key-track intensity of +Inf locks its neighbour.
  Store(0x0B04, 100);
  EXPECT_TRUE(ReadOnly(Desc(0x0B03)));
  Store(0x0B04, 99);
  EXPECT_FALSE(ReadOnly(Desc(0x0B03)));
}

TEST_F(ProgEditTest, EditsOfAdjustedParametersMirrorIntoTheToneAdjust) {
  LoadProgram(Single);
  auto assign = [&](int pid, int value) {
    toneAdjust.PutParamIEx(pid, value, PUTFLAG_OVERRIDE, eChgEdit);
    ASSERT_EQ(toneAdjust.GetParamI(pid), value) << Hex(pid);
  };
  assign(0x0100, 54);  // switch slot 0 on filter A's cutoff modulation 0x0812
  assign(0x0103, 36);  // switch slot 1 on Hold 0x0001, a two-state assign
  assign(0x0118, 45);  // knob slot 8 on the amp's drive 0x0C01
  toneAdjust.PutParamIEx(0x0101, 0, PUTFLAG_OVERRIDE, eChgEdit);
  toneAdjust.PutParamIEx(0x0102, 7, PUTFLAG_OVERRIDE, eChgEdit);

  osc.PutParamI(0x0812, 30);
  EXPECT_EQ(CToneAdjustUtil::sm_asProgSwitchValueBuffer.Get(0), 30) << "a switch that is off keeps the value aside";
  EXPECT_EQ(toneAdjust.GetParamI(0x0102), 7);

  toneAdjust.PutParamIEx(0x0101, 1, PUTFLAG_OVERRIDE, eChgEdit);
  osc.PutParamI(0x0812, 40);
  EXPECT_EQ(toneAdjust.GetParamI(0x0102), 40) << "a switch that is on follows";

  osc.PutParamI(0x0001, 1);
  EXPECT_EQ(toneAdjust.GetParamI(0x0104), 1) << "a two-state assign takes the switch";
  EXPECT_EQ(toneAdjust.GetParamI(0x0105), 1);

  osc.PutParamI(0x0C01, 33);
  EXPECT_EQ(toneAdjust.GetParamI(0x0119), 33) << "a knob always follows";

  // No assign targets the pitch EG's start level: the first unassigned slot (2) keeps its value.
  toneAdjust.PutParamIEx(0x0107, 1, PUTFLAG_OVERRIDE, eChgEdit);
  const int before = toneAdjust.GetParamI(0x0108);
  osc.PutParamI(0x0100, 50);
  EXPECT_EQ(toneAdjust.GetParamI(0x0108), before);
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                          [](const fake::SentChange& c) { return c.mode == eModeProgPlay; }),
            0)
      << "the instrument mirrors tone adjust itself";
  CToneAdjustUtil::sm_asProgSwitchValueBuffer.Set(0, 0);
}

// Settings the program stores otherwise than it shows: the voice count (0..4 for 2..6 voices, which the tone
// adjust holds as the count) and the pitch slopes (-10..20 for -1.0..+2.0, held alike by both). Whichever way
// a value goes, each side keeps its own units, and a program change leaves the program's setting as it was.
TEST_F(ProgEditTest, TheProgramAndItsToneAdjustEachKeepTheirOwnUnits) {
  struct Pair {
    int stored, slot;
  };
  struct Case {
    const char* what;
    int assign, target;
    Pair a, b;
  } cases[] = {
      {"Number of Voices, ends", 32, 0x0008, {0, 2}, {4, 6}},
      {"Number of Voices, between", 32, 0x0008, {1, 3}, {2, 4}},
      {"[OSC1] Pitch Slope", 47, 0x0605, {-10, -10}, {20, 20}},
      {"[OSC2] Pitch Slope", 67, 0x1605, {5, 5}, {-3, -3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store(0x0002, 1);  // Mono: the voice count can be edited
    LoadProgram(Double);
    Store(c.target, c.a.stored);
    toneAdjust.PutParamIEx(0x0100, c.assign, PUTFLAG_OVERRIDE, eChgEdit);  // switch slot 0
    toneAdjust.PutParamIEx(0x0118, c.assign, PUTFLAG_OVERRIDE, eChgEdit);  // knob slot 8
    toneAdjust.InitToneAdjust();
    EXPECT_EQ(osc.GetParamI(c.target), c.a.stored) << "a program change keeps the program's setting";
    EXPECT_EQ(toneAdjust.GetParamI(0x0119), c.a.slot);
    EXPECT_EQ(CToneAdjustUtil::sm_asProgSwitchValueBuffer.Get(0), c.a.slot) << "kept aside by the switch slot";

    osc.PutParamI(c.target, c.b.stored);  // slot 0 is the first and switched off
    EXPECT_EQ(CToneAdjustUtil::sm_asProgSwitchValueBuffer.Get(0), c.b.slot);
    toneAdjust.PutParamIEx(0x0100, 0, PUTFLAG_OVERRIDE, eChgEdit);
    osc.PutParamI(c.target, c.b.stored);
    EXPECT_EQ(toneAdjust.GetParamI(0x0119), c.b.slot);

    toneAdjust.PutParamI(0x0119, c.a.slot);
    EXPECT_EQ(osc.GetParamI(c.target), c.a.stored);
  }
  CToneAdjustUtil::sm_asProgSwitchValueBuffer.Set(0, 0);
}

}  // namespace
