/*
 * Drives a pattern section through edits, selections and reported changes, then reads the outcome
 * in three places: the bytes of the image, the notification log and the texts the link recorded.
 * Patterns 0 to 4 are presets read from a ROM table, and user patterns start at 5, so selection 7
 * is arppattern[2] in the image. Selection is tied to the global section in both directions, which
 * is why the fixture initialises the two with each other's address. Selecting itself notifies and
 * can send, so tests call Clear after it and before the step they measure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArrayLinkDouble.h"
#include "model/ArpPatSection.h"
#include "model/GlobalSection.h"
#include "model/InitChunks.h"
#include "model/Tables.h"

using namespace Q52230;
using namespace sectiontest;

namespace {

// log is a reference into host, and link, rtc and sink are built from it, so host has to be
// declared before them.
struct ArpPatTest : ::testing::Test {
  Image image;
  Host host;
  Log& log = host.log;
  ArrayLink link{log};
  RTC rtc{log};
  PlainSection progPlay;
  CGlobalSectionImpl global;
  CArpPatSectionImpl patterns;
  Sink sink{log};

  void SetUp() override {
    host.remote = &link;
    host.virtualMode = host.soundMode = eModeCombiPlay;
    progPlay.Init(&host, TABLEDESC_PROGPLAY, eModeProgPlay, 0, image->progEdit.b, SIZE_PROG, INITCHUNK_PROG.b);
    PlainSection* none = nullptr;
    ASSERT_TRUE(global.Init(&host, &rtc, &patterns, &progPlay, none, &progPlay, none, none, image.get()));
    ASSERT_TRUE(patterns.Init(&host, image->arppattern, &global));
    // Initialisation runs in combination play; the tests themselves start from program play.
    host.virtualMode = host.soundMode = eModeProgPlay;
    sink.Watch(&patterns, "patterns");
  }
  bool ReadOnly(int pid) {
    PARAMDESC d;
    EXPECT_TRUE(patterns.GetParamDesc(pid, &d)) << std::hex << pid;
    return d.flags & PFLAG_READONLY;
  }
  void Clear() {
    log.clear();
    link.sentArray.clear();
    link.sent.clear();
  }
};

// 2000 is cut to 1032, the highest pattern number, and the same number lands in the global
// parameter.
TEST_F(ArpPatTest, SelectLimitsAndSetsTheGlobalPattern) {
  EXPECT_EQ(patterns.Select(2000, 3), std::make_pair(1032u, 0u));
  EXPECT_EQ(global.GetParamI(0x7300), 1032);
  EXPECT_EQ(log, (Log{"reinit patterns"}));
  ASSERT_EQ(link.sent.size(), 1u);  // the current pattern went to the instrument
  EXPECT_EQ(link.sent[0].value, 1032);
  // The global pattern moving elsewhere brings the selection along.
  global.PutParamI(0x7300, 6);
  EXPECT_EQ(patterns.GetCurSel(), 6u);
}

TEST_F(ArpPatTest, PresetPatternsAreReadOnlyAndNeverSent) {
  patterns.Select(2, 0);
  EXPECT_EQ(shorttext(patterns.GetParamS(int(0xFFFF0000))).substr(0, 4), "ALT1");
  Clear();
  for (int pid : {0x00, 0x02, 0x0208, 0x2F15}) {
    EXPECT_TRUE(ReadOnly(pid)) << std::hex << pid;
    patterns.PutParamI(pid, 1);
  }
  EXPECT_TRUE(link.sentArray.empty());
  EXPECT_EQ(patterns.GetArpPatData(2), VINITCHUNK_ARPPATTERN_ROM[2].b);
}

// The high byte of an id is the step counted from 0 and the low byte the parameter: 0x0208 is step
// index 2, parameter 8.
TEST_F(ArpPatTest, UserPatternStepParameterIsAddressedByPatternAndStep) {
  patterns.Select(7, 0);
  Clear();
  patterns.PutParamI(0x0208, 100);  // step 3 velocity
  EXPECT_EQ(link.sentArray, (std::vector<std::string>{"pattern 2 p 8 step 2 = 100 arp 0"}));
  // Steps begin at byte 40 and take 8 bytes each, so this is byte 40 + 16 + 2 = 58.
  EXPECT_EQ(image->arppattern[2].b[40 + 8 * 2 + 2], 100);
  patterns.PutParamI(0x02, 12);  // length: not per step
  EXPECT_EQ(link.sentArray.back(), "pattern 2 p 2 step 0 = 12 arp 0");
}

TEST_F(ArpPatTest, ArpeggiatorChoiceOnlyBesideACombinationOrMulti) {
  PARAMDESC d;
  ASSERT_TRUE(patterns.GetParamDesc(0x16, &d));
  EXPECT_EQ(d.maxValue, 0);
  // virtualMode stays at program play, so the range is shown to follow soundMode.
  host.soundMode = eModeCombiPlay;
  ASSERT_TRUE(patterns.GetParamDesc(0x16, &d));
  EXPECT_EQ(d.maxValue, 1);
}

// A pattern has 48 steps, 0 to 47; a step outside is moved to the nearer end.
TEST_F(ArpPatTest, CurrentStepIsLimited) {
  struct Case {
    int step, stored;
  } cases[] = {{60, 47}, {-1, 0}, {12, 12}};
  for (const Case& c : cases) {
    patterns.SetCurrentArpStep(c.step);
    EXPECT_EQ(patterns.GetCurStep(), c.stored) << c.step;
  }
}

TEST_F(ArpPatTest, FixedNotesOpenWithFixedNoteMode) {
  patterns.Select(5, 0);
  // Written straight into the image: the locks are worked out from this byte when a description is
  // asked for.
  image->arppattern[0].b[24] = 0;
  EXPECT_TRUE(ReadOnly(0x05));
  EXPECT_TRUE(ReadOnly(0x0B05));
  EXPECT_TRUE(ReadOnly(0x04));
  Clear();
  patterns.PutParamI(0x03, 1);
  // The mode changes the locks of other rows, so a reinit follows its own change.
  EXPECT_EQ(log, (Log{"changed patterns 3", "reinit patterns"}));
  EXPECT_FALSE(ReadOnly(0x0B05));
  EXPECT_FALSE(ReadOnly(0x04));
}

TEST_F(ArpPatTest, ReportedChangeForAnotherPatternSelectsIt) {
  patterns.Select(5, 0);
  Clear();
  patterns.OnRcvMIDIGlobalArrayParam(0x0306, 9, -5, eChgReceived);  // step 4 pitch of user pattern 4
  EXPECT_EQ(patterns.GetCurSel(), 9u);
  // -5 is kept as a signed byte at 40 + 24 = 64 of user pattern 9 - 5 = 4.
  EXPECT_EQ(int8_t(image->arppattern[4].b[40 + 8 * 3]), -5);
  EXPECT_EQ(log, (Log{"reinit patterns"}));
  EXPECT_TRUE(link.sentArray.empty());
}

}  // namespace
