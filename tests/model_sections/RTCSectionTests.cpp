// The realtime controls over the real sections: panel targets, knobs that send their controller or
// the master volume, received controllers, the saved state and the mode-change reset rules.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SoundWorld.h"

using namespace Q52230;
using namespace sectiontest;

namespace {

constexpr int kKnobA = CRTCSectionImpl::kKnobA, kKnobB = CRTCSectionImpl::kKnobB;
// The flags of a user's edit: tell the sinks and send to the instrument.
constexpr unsigned kSend = PUTFLAG_NOTIFY | PUTFLAG_SEND;

// Each test gets a fresh world in program play mode. The rtc reference points into it, so w has to
// be declared first.
struct RTCTest : ::testing::Test {
  std::unique_ptr<SoundWorld> w = std::make_unique<SoundWorld>(eModeProgPlay);
  CRTCSectionImpl& rtc = w->rtc;

  // Flags of 0 ask for neither notification nor sending, which keeps preparation out of the log.
  void Store(ISection* s, int pid, int value) { s->PutParamIEx(pid, value, 0, eChgEdit); }
  // Program play: page B, knob j assigned `assign`.
  void ProgramKnob(int j, int assign) { Store(&w->progPlay, 0x000C + j, assign); }
  RTCSTAT State() {
    RTCSTAT s;
    rtc.SaveStat(&s);
    return s;
  }
};

TEST_F(RTCTest, PanelIdsReachTheTargetsOfTheModeAndPage) {
  struct Case {
    eMode mode, soundMode;
    int page, pid, target;  // -1: no target
  };
  // The same panel id means different things by page: 0x8011 is a page B knob on page 1 but 0x602
  // on page 2. In global mode the sound mode decides, so 0x8012 on page 2 reaches 0x705 of the
  // multi.
  const Case cases[] = {
      {eModeProgPlay, eModeProgPlay, 1, 0x8011, kKnobB},      {eModeProgEdit, eModeProgEdit, 0, 0x8012, kKnobA + 1},
      {eModeProgPlay, eModeProgPlay, 2, 0x8011, 0x602},       {eModeProgPlay, eModeProgPlay, 0, 0x8019, 0x0D05},
      {eModeProgPlay, eModeProgPlay, 1, 0x8020, 0x1601},      {eModeCombiPlay, eModeCombiPlay, 2, 0x8013, 0x806},
      {eModeCombiEdit, eModeCombiPlay, 0, 0x801E, 0x3202},    {eModeMulti, eModeMulti, 1, 0x8020, 0x6E01},
      {eModeMulti, eModeMulti, 2, 0x8011, 0x704},             {eModeGlobal, eModeMulti, 2, 0x8012, 0x705},
      {eModeGlobal, eModeCombiPlay, 1, 0x8019, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " page " + std::to_string(c.page) + " id " + Hex(c.pid));
    w->host.mode = w->host.virtualMode = c.mode;
    w->host.soundMode = c.soundMode;
    EXPECT_EQ(rtc.PutParamIEx(CRTCSectionImpl::kPage, c.page, PUTFLAG_NOTIFY, eChgEdit), c.page);
    EXPECT_EQ(rtc.GetParamI(CRTCSectionImpl::kPage), c.page);
    PARAMDESC d;
    // A panel id without a target must fail here, which is why the descriptor is looked at only in
    // the other cases. Its pid is the target's, not the panel's.
    EXPECT_EQ(rtc.GetParamDesc(c.pid, &d), c.target != -1);
    if (c.target != -1) {
      EXPECT_EQ(d.pid, c.target);
    }
  }
}

TEST_F(RTCTest, PageBKnobSendsItsAssignedControllerOrTheMasterVolume) {
  struct Case {
    int assign;
    Log sent;
    int stored;
  };
  // Assignment 36 is 29 + 7 and sends controller 7. Assignment 5 goes out as master volume, and 0
  // sends nothing and leaves the knob at 0.
  const Case cases[] = {{9, {"cc 3 10 100"}, 100}, {5, {"master volume 100"}, 100}, {0, {}, 0}, {29 + 7, {"cc 3 7 100"}, 100}};
  // Channels count from 0 here but from 1 in the log, hence "cc 3".
  w->host.loggingLink.globalChannel = 2;
  Store(&w->progPlay, 0x10, 1);  // page B
  for (const Case& c : cases) {
    SCOPED_TRACE("assignment " + std::to_string(c.assign));
    ProgramKnob(0, c.assign);
    // Clears the value left by the case before, so that a leftover 100 cannot pass for a stored
    // one.
    rtc.PutParamIEx(kKnobB, 0, PUTFLAG_OVERRIDE, eChgEdit);
    w->Clear();
    rtc.PutParamIEx(0x8011, 100, kSend, eChgEdit);
    EXPECT_EQ(w->log, c.sent);
    EXPECT_EQ(rtc.GetParamI(kKnobB), c.stored);
  }
}

TEST_F(RTCTest, PageBKnobsWithOneAssignmentFollowEachOther) {
  ProgramKnob(0, 9);
  ProgramKnob(1, 10);
  ProgramKnob(2, 9);
  ProgramKnob(3, 5);
  w->sink.Watch(&rtc, "rtc");
  w->Clear();
  EXPECT_EQ(rtc.PutParamIEx(kKnobB + 2, 90, kSend, eChgEdit), 90);
  // The follower is announced but sends no message of its own, so the shared controller goes out
  // once.
  EXPECT_EQ(w->log, (Log{"changed rtc 8007", "cc 1 10 90", "changed rtc 8005"}));
  EXPECT_EQ(rtc.GetParamI(kKnobB), 90);
  EXPECT_NE(rtc.GetParamI(kKnobB + 1), 90);
  // Bytes 0 to 3 hold the page A knobs and 4 to 7 those of page B, so knob index 2 is byte 6. Bit
  // 7 marks a knob that was moved itself.
  EXPECT_EQ(State().b[6], 0x80 | 90) << "the knob put is marked";
  EXPECT_EQ(State().b[4] & 0x80, 0) << "the follower is not";
}

TEST_F(RTCTest, ReceivedControllersMoveTheKnobsWithoutSendingAnything) {
  w->host.loggingLink.globalChannel = 4;
  ProgramKnob(1, 13);  // controller 74 on page B knob 2 as well
  w->sink.Watch(&rtc, "rtc");
  w->Clear();
  // The low nibble of 0xB4 is channel 4, the global channel set above; 0xB5 below is the next one
  // and is ignored.
  rtc.OnRcvMIDICC(0xB4, 74, 33, eChgShortMsg);
  EXPECT_EQ(rtc.GetParamI(kKnobA), 33);
  EXPECT_EQ(rtc.GetParamI(kKnobB + 1), 33);
  EXPECT_EQ(w->log, (Log{"changed rtc 8001", "changed rtc 8006"}));
  w->Clear();
  rtc.OnRcvMIDICC(0xB5, 74, 99, eChgShortMsg);
  EXPECT_EQ(rtc.GetParamI(kKnobA), 33) << "another channel";
  EXPECT_TRUE(w->log.empty());
}

TEST_F(RTCTest, ReceivedPanReachesTheEnabledTimbresOnItsChannel) {
  w->SetMode(eModeCombiPlay);
  w->host.loggingLink.globalChannel = 2;
  struct Timbre {
    int status, channel, otherCC;
    bool follows;
  };
  // Channel 16 stands for the global channel, so the fourth timbre follows. The others fail on
  // channel, status or their controller filter, one reason each.
  const Timbre timbres[] = {{1, 2, 1, true}, {1, 3, 1, false}, {0, 2, 1, false}, {1, 16, 1, true}, {1, 2, 0, false}};
  for (int t = 0; t < 5; ++t) {
    ISection* s = w->Combi(TimbreId(t, 0));
    Store(s, TimbreId(t, timbre::kStatus), timbres[t].status);
    Store(s, TimbreId(t, timbre::kChannel), timbres[t].channel);
    Store(s, TimbreId(t, timbre::kOtherCC), timbres[t].otherCC);
    Store(s, TimbreId(t, timbre::kPan), 64);
  }
  w->combi.OnReinitialized(nullptr);  // the filters are computed
  // Controller value 0 arrives as pan 1, the value the following timbres are checked for.
  rtc.OnRcvMIDICC(0xB2, 10, 0, eChgShortMsg);
  for (int t = 0; t < 5; ++t)
    EXPECT_EQ(w->Combi(TimbreId(t, 0))->GetParamI(TimbreId(t, timbre::kPan)), timbres[t].follows ? 1 : 64) << t;
  EXPECT_TRUE(w->Sent().empty());
}

// A plain TEST, because each case needs its own world with no history from the case before.
TEST(RTCModes, ModeChangesKeepOrResetTheState) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> changes;
    bool reset;
  };
  // A visit to global keeps the state if the old sound mode returns: 2, 6, 2 keeps it while 2, 6,
  // 0 resets it. The last step starts from 6 in both, so the mode before the visit has to be
  // remembered.
  const Case cases[] = {
      {"program play to edit", {{2, 3}}, false},       {"program edit to play", {{3, 2}}, false},
      {"program to combination", {{2, 0}}, true},      {"combination play to edit", {{0, 1}}, false},
      {"into global and back", {{2, 6}, {6, 2}}, false}, {"into drum kits and back", {{0, 8}, {8, 0}}, false},
      {"through global to another", {{2, 6}, {6, 0}}, true}, {"combination to multi", {{1, 4}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundWorld w(eModeProgPlay);
    w.rtc.PutParamIEx(kKnobA, 100, PUTFLAG_NOTIFY, eChgEdit);
    for (auto [from, to] : c.changes) {
      SModeChangeInfo info{uint8_t(from), uint8_t(to)};
      w.rtc.OnReinitialized(&info);
    }
    RTCSTAT s;
    w.rtc.SaveStat(&s);
    // A reset leaves the centre value 0x40 without the mark; a kept knob still reads 0x80 | 100 =
    // 228.
    EXPECT_EQ(s.b[0], c.reset ? 0x40 : 0x80 | 100);
  }
}

TEST_F(RTCTest, MultiKnobsLiveInTheCurrentTracksRecordAndSendOnItsChannel) {
  w->SetMode(eModeMulti);
  Store(&w->multi, 0x3B00, 3);
  Store(w->Multi(TrackId(3, 0)), TrackId(3, timbre::kChannel), 4);  // channel 5
  w->Clear();
  EXPECT_EQ(rtc.PutParamIEx(kKnobA, 50, kSend, eChgEdit), 50);
  EXPECT_EQ(w->log, (Log{"cc 5 74 50"}));
  // Every track has eight bytes of state, so track 3 starts at byte 24, and track 0 stays as it
  // was.
  EXPECT_EQ(State().b[3 * 8], 0x80 | 50);
  EXPECT_EQ(State().b[0], 0x40);
  EXPECT_EQ(rtc.GetParamI(kKnobA), 50);
  Store(&w->multi, 0x3B00, 0);
  EXPECT_EQ(rtc.GetParamI(kKnobA), 0x40);
}

TEST_F(RTCTest, RestoreStatReplaysOnlyMarkedBytes) {
  w->sink.Watch(&rtc, "rtc");
  RTCSTAT state;
  // 0x40 has bit 7 clear, so the first restore finds nothing to replay.
  std::fill(std::begin(state.b), std::end(state.b), 0x40);
  w->Clear();
  rtc.RestoreStat(&state, kSend);
  EXPECT_TRUE(w->log.empty());
  state.b[1] = 0x80 | 20;
  rtc.RestoreStat(&state, kSend);
  EXPECT_EQ(w->log, (Log{"changed rtc 8002", "cc 1 71 20"}));
}

TEST_F(RTCTest, MultiReplayVisitsEveryTrackAndNotifiesOnlyTheCurrentOne) {
  w->SetMode(eModeMulti);
  Store(&w->multi, 0x3B00, 2);
  // Gives each track its own channel, so the log shows which track a message came from.
  for (int t = 0; t < 16; ++t) Store(w->Multi(TrackId(t, 0)), TrackId(t, timbre::kChannel), t);
  RTCSTAT state;
  std::fill(std::begin(state.b), std::end(state.b), 0x40);
  state.b[2 * 8] = 0x80 | 11;
  state.b[5 * 8] = 0x80 | 12;
  w->sink.Watch(&rtc, "rtc");
  w->Clear();
  rtc.RestoreStat(&state, kSend);
  // Track 2 is current and is announced as well as sent on channel 3; track 5 only sends, on
  // channel 6.
  EXPECT_EQ(w->log, (Log{"changed rtc 8001", "cc 3 74 11", "cc 6 74 12"}));
  // The replay must not leave another track selected.
  EXPECT_EQ(w->multi.GetParamI(0x3B00), 2);
}

TEST_F(RTCTest, AssignmentChangesMoveTheKnobToItsNeutralValue) {
  w->SetMode(eModeCombiPlay);
  struct Case {
    int assign, value;
    Log sent;
  };
  // The neutral value depends on the target: 64, the centre, for controller 10, 127 for the two
  // volumes, and 0 with no message when nothing is assigned.
  const Case cases[] = {{9, 64, {"cc 1 10 64"}}, {5, 127, {"master volume 127"}}, {0, 0, {}}, {29 + 7, 127, {"cc 1 7 127"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("assignment " + std::to_string(c.assign));
    // Starts from another assignment, so that the put below is a real change in each case.
    Store(&w->combi, 0x010D, c.assign == 9 ? 10 : 9);
    w->Clear();
    EXPECT_EQ(w->combi.PutParamI(0x010D, c.assign), c.assign);
    EXPECT_EQ(rtc.GetParamI(kKnobB + 1), c.value);
    EXPECT_EQ(w->log, c.sent);
  }
}

TEST_F(RTCTest, MasterVolumeReachesTheKnobsAssignedToIt) {
  ProgramKnob(0, 5);
  ProgramKnob(1, 9);
  ProgramKnob(2, 5);
  // The top bit is not part of the level: 0x80 | 77 is 205, and the knobs read 77.
  rtc.OnRcvMasterVolume(0x80 | 77);
  EXPECT_EQ(rtc.GetParamI(kKnobB), 77);
  EXPECT_NE(rtc.GetParamI(kKnobB + 1), 77);
  EXPECT_EQ(rtc.GetParamI(kKnobB + 2), 77);
  EXPECT_TRUE(w->log.empty()) << "nothing is sent back";
}

}  // namespace
