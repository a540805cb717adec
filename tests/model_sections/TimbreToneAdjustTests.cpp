// The tone adjust of combination timbres and multi tracks over the real tables and a full image:
// where its ids live, what a timbre's program change loads into it, and that its rules read the
// timbre's own program without ever touching the shared program edit buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "SoundWorld.h"
#include "model/InitChunks.h"
#include "model/ParamTable.h"
#include "model/TimbreToneAdjustSection.h"
#include "model/ToneAdjustUtil.h"
#include "model/TrackSection.h"

using namespace Q52230;
using namespace sectiontest;

namespace {

constexpr int kProgramA10 = 10;  // bank A, number 10: a stored program, not the current one

// The two flavours: the sound's mode, its timbre 0 and tone-adjust 0 id bases, its load switch.
struct Flavour {
  const char* name;
  eMode mode;
  int timbre0, tone0, loadSwitch;
  uint32_t record;  // offset of the sound record in the image
};
const Flavour kFlavours[] = {
    {"combination", eModeCombiPlay, 0x0C00, 0x1C00, 0x0112, OFS_COMBIEDIT},
    {"multi", eModeMulti, 0x0B00, 0x2B00, 0x000F, OFS_SEQEDIT},
};

// A plain section over a record, to write a stored program's rows as the instrument would.
struct RecordWriter {
  PlainSoundSection section;
  RecordWriter(Host& host, const TABLEDESC& table, uint8_t* data, unsigned size) {
    section.Init(&host, table, eModeNoSend, 0, data, size, nullptr);
  }
  void Put(int pid, int value) { ASSERT_EQ(section.PutParamIEx(pid, value, PUTFLAG_OVERRIDE, eChgEdit), value) << Hex(pid); }
  int Get(int pid) { return section.GetParamI(pid); }
};

struct TimbreToneAdjustTest : ::testing::TestWithParam<Flavour> {
  const Flavour& f = GetParam();
  SoundWorld w{GetParam().mode};
  ISoundSection& sound = f.mode == eModeCombiPlay ? static_cast<ISoundSection&>(w.combi) : w.multi;

  ISection* Owner(int pid) { return SoundWorld::Owner(sound, pid); }
  void Receive(int pid, int value) {
    if (f.mode == eModeMulti) w.multi.OnRcvMIDIParam(pid, value, eChgReceived);
    else w.combi.OnRcvMIDIParam(pid, value, eChgReceived);
  }
  void Reinitialize() {
    if (f.mode == eModeMulti) w.multi.OnReinitialized(nullptr);
    else w.combi.OnReinitialized(nullptr);
  }
  int Tone(int t, int sub) const { return f.tone0 + 0x100 * t + sub; }
  int Timbre(int t, int sub) const { return f.timbre0 + 0x100 * t + sub; }
  CHUNK_PROG& StoredA10() { return w.image->prog[0][kProgramA10]; }
  std::vector<uint8_t> EditBuffer() { return {w.image->progEdit.b, w.image->progEdit.b + SIZE_PROG}; }
  std::vector<uint8_t> Block(int t) {
    const uint8_t* at = reinterpret_cast<uint8_t*>(w.image.get()) + f.record + OFS_COMBI_TIMBRE + SIZE_TIMBRE * t +
                        OFS_TIMBRE_TONEADJUST;
    return {at, at + SIZE_TONEADJUST};
  }
};

TEST_P(TimbreToneAdjustTest, IdsReachTheirTimbresBlockAndAnEditIsSentInTheSoundsMode) {
  for (int t : {0, 7, 15}) {
    auto* tone = dynamic_cast<CTimbreToneAdjustSectionImpl*>(Owner(Tone(t, 0)));
    ASSERT_NE(tone, nullptr) << f.name << " timbre " << t;
    EXPECT_EQ(Owner(Tone(t, 39)), tone);
    EXPECT_EQ(tone->GetTimbre(), t);
    EXPECT_EQ(tone->GetToneAdjustSysExPId(24), Tone(t, 24));
  }
  // Knob 1's assign of timbre 3: its own byte changes, nothing of timbre 2 or 4; the assign goes out
  // alone (the value it resets to is the instrument's own rule).
  const std::vector<uint8_t> before2 = Block(2), before4 = Block(4), before3 = Block(3);
  w.Clear();
  EXPECT_EQ(Owner(Tone(3, 24))->PutParamI(Tone(3, 24), 19), 19);
  EXPECT_NE(Block(3), before3);
  EXPECT_EQ(Block(2), before2);
  EXPECT_EQ(Block(4), before4);
  EXPECT_EQ(w.Sent(), (std::vector<fake::SentChange>{{static_cast<unsigned char>(f.mode), Tone(3, 24), 19}}));
}

TEST_P(TimbreToneAdjustTest, AProgramChangeLoadsTheProgramsToneAdjustOnlyWithTheLoadSwitchOn) {
  RecordWriter play(w.host, TABLEDESC_PROGPLAY, StoredA10().b, SIZE_PROG);
  play.Put(0x0100, 42);  // switch 1: OSC1 Min #, which starts "On"
  play.Put(0x0102, 3);
  play.Put(0x0103, 5);  // switch 2: a relative assign, whose switch stays as loaded
  play.Put(0x0105, -7);
  play.Put(0x0118, 19);  // knob 1
  ISection* timbre2 = Owner(Timbre(2, 0));
  ISection* tone = Owner(Tone(2, 0));
  const std::vector<uint8_t> editBuffer = EditBuffer();

  struct Case {
    int loadSwitch;
    bool loaded;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}}) {
    SCOPED_TRACE(std::string(f.name) + " load switch " + std::to_string(c.loadSwitch));
    sound.PutParamIEx(f.loadSwitch, c.loadSwitch, 0, eChgEdit);
    timbre2->PutParamIEx(Timbre(2, 0), 0, 0, eChgEdit);
    for (int sub : {0, 1, 3, 4, 24}) tone->PutParamIEx(Tone(2, sub), 0, PUTFLAG_OVERRIDE, eChgEdit);
    const std::vector<uint8_t> block = Block(2);
    w.Clear();

    EXPECT_EQ(timbre2->PutParamI(Timbre(2, 0), kProgramA10), kProgramA10);
    if (!c.loaded) {
      EXPECT_EQ(Block(2), block);
    } else {
      EXPECT_EQ(tone->GetParamI(Tone(2, 0)), 42);
      EXPECT_EQ(tone->GetParamI(Tone(2, 1)), 1) << "Min # starts on";
      EXPECT_EQ(tone->GetParamI(Tone(2, 3)), 5);
      EXPECT_EQ(tone->GetParamI(Tone(2, 4)), 0);
      EXPECT_EQ(tone->GetParamI(Tone(2, 5)), -7);
      EXPECT_EQ(tone->GetParamI(Tone(2, 24)), 19);
    }
    // Loading is stored and notified, never sent: only the program change goes out.
    EXPECT_EQ(w.Sent(), (std::vector<fake::SentChange>{{static_cast<unsigned char>(f.mode), Timbre(2, 0), kProgramA10}}));
    EXPECT_EQ(EditBuffer(), editBuffer);
  }
}

TEST_P(TimbreToneAdjustTest, RulesReadTheTimbresOwnProgramAndLeaveTheEditBufferAlone) {
  // Stored A10 plays Drums with OSC1 amplitude (absolute assign 45 -> 0x0C01) unlike the edit buffer.
  RecordWriter osc(w.host, TABLEDESC_PROGEDITPCM, StoredA10().b + OFS_PROG_OSC, SIZE_PROG_OSC);
  RecordWriter edit(w.host, TABLEDESC_PROGEDITPCM, w.image->progEdit.b + OFS_PROG_OSC, SIZE_PROG_OSC);
  osc.Put(0x0000, 2);
  osc.Put(0x0C01, edit.Get(0x0C01) == 90 ? 60 : 90);
  const int stored = osc.Get(0x0C01);
  ISection* timbre5 = Owner(Timbre(5, 0));
  auto* tone = dynamic_cast<CTimbreToneAdjustSectionImpl*>(Owner(Tone(5, 0)));
  ASSERT_NE(tone, nullptr);
  const std::vector<uint8_t> editBuffer = EditBuffer();

  timbre5->PutParamIEx(Timbre(5, 0), kProgramA10, 0, eChgEdit);
  EXPECT_EQ(tone->GetOSCMode(), 2);
  EXPECT_EQ(tone->PutParamI(Tone(5, 26), 45), 45);  // knob 2 -> OSC1 amplitude
  EXPECT_EQ(tone->GetParamI(Tone(5, 27)), stored) << "reset to the timbre's program, not the edit buffer";
  osc.Put(0x0008, 3);  // the program keeps 5 voices as 3; the slot holds the count
  EXPECT_EQ(tone->PutParamI(Tone(5, 30), 32), 32);
  EXPECT_EQ(tone->GetParamI(Tone(5, 31)), 5);
  EXPECT_EQ(tone->GetProgEditSection(), nullptr) << "the view of the program is held only while a rule runs";
  EXPECT_EQ(EditBuffer(), editBuffer);

  // A switch slot's reset never touches the switch values the current program keeps aside.
  CToneAdjustUtil::sm_asProgSwitchValueBuffer.Set(0, 1234);
  EXPECT_EQ(tone->PutParamI(Tone(5, 0), 45), 45);
  EXPECT_EQ(CToneAdjustUtil::sm_asProgSwitchValueBuffer.Get(0), 1234);
  CToneAdjustUtil::sm_asProgSwitchValueBuffer.Set(0, 0);

  // A program with no record: mode 0, reset values 0.
  w.host.storage = nullptr;
  EXPECT_EQ(tone->GetOSCMode(), 0);
  EXPECT_EQ(tone->PutParamI(Tone(5, 28), 45), 45);
  EXPECT_EQ(tone->GetParamI(Tone(5, 29)), 0);
}

// The rules of a timbre playing a stored program run while dumps land in the edit buffer on
// another thread: the buffer must end as the last dump left it.
TEST_P(TimbreToneAdjustTest, RulesRunningWhileDumpsLandNeverRewriteTheEditBuffer) {
  ISection* tone = Owner(Tone(1, 0));
  Owner(Timbre(1, 0))->PutParamIEx(Timbre(1, 0), kProgramA10, 0, eChgEdit);
  w.host.notify = false;
  CHUNK_PROG dumps[2] = {INITCHUNK_PROG, INITCHUNK_PROG};
  dumps[1].b[0] = 'Z', dumps[1].b[OFS_PROG_OSC] = static_cast<uint8_t>((dumps[1].b[OFS_PROG_OSC] & ~7) | 3);
  std::atomic<bool> done{false};
  std::thread rules([&] {
    for (int n = 0; !done; ++n) {
      tone->PutParamIEx(Tone(1, 24 + 2 * (n & 7)), n & 1 ? 45 : 40, PUTFLAG_NOTIFY, eChgEdit);
      tone->PutParamIEx(Tone(1, 3 * (n & 7)), n & 1 ? 41 : 65, PUTFLAG_NOTIFY, eChgEdit);
    }
  });
  for (int n = 0; n < 2000; ++n) std::memcpy(w.image->progEdit.b, dumps[n & 1].b, SIZE_PROG);
  done = true;
  rules.join();
  EXPECT_EQ(std::memcmp(w.image->progEdit.b, dumps[1].b, SIZE_PROG), 0);
}

TEST_P(TimbreToneAdjustTest, ReceivedEditsAreStoredAndNotifiedButNotSentBack) {
  ISection* tone = Owner(Tone(9, 0));
  w.sink.Watch(tone, "tone9");
  w.Clear();
  Receive(Tone(9, 24), 19);
  EXPECT_EQ(tone->GetParamI(Tone(9, 24)), 19);
  ASSERT_FALSE(w.log.empty());
  EXPECT_EQ(w.log.front(), "changed tone9 " + Hex(Tone(9, 24)));
  EXPECT_TRUE(w.Sent().empty());
}

TEST_P(TimbreToneAdjustTest, ReinitialisationReachesEveryToneAdjust) {
  ISection* first = Owner(Tone(0, 0));
  ISection* last = Owner(Tone(15, 0));
  w.sink.Watch(first, "tone0");
  w.sink.Watch(last, "tone15");
  w.Clear();
  Reinitialize();
  EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "reinit tone0"), 1);
  EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "reinit tone15"), 1);
}

INSTANTIATE_TEST_SUITE_P(Sounds, TimbreToneAdjustTest, ::testing::ValuesIn(kFlavours),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
