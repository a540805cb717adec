#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeHost.h"
#include "model/AutomationSection.h"
#include "model/TableData.h"

using namespace Q52230;

namespace {

// One table for every target: the knobs and the effect switches of each sound mode, one byte each.
std::vector<PARAMDESC> TargetRows() {
  std::vector<PARAMDESC> rows;
  // Three groups of eight. Switch 0 in program play resolves to the first id of the first group,
  // and switch 7 in multi mode to the last id of the last group.
  std::vector<int> ids = {0x0D05, 0x0D06, 0x0D07, 0x0D08, 0x0D09, 0x1302, 0x1303, 0x1601, 0x2C05, 0x2C06, 0x2C07,
                          0x2C08, 0x2C09, 0x3202, 0x3203, 0x3501, 0x6505, 0x6506, 0x6507, 0x6508, 0x6509, 0x6B02,
                          0x6B03, 0x6E01};
  for (int k = 0; k < 8; ++k)
    rows.push_back({.pid = 0x8001 + k, .ptype = PTYPE_NUMBER, .atype = ATYPE_UBF8,
                    .offset = static_cast<uint32_t>(k), .maxValue = 127, .format = "%.0f,v"});
  // Switch i is bit 6 of byte 8 + i, so "on" is stored as 0x40. The last id, 0x6E01, has i = 23
  // and sits in byte 31.
  for (size_t i = 0; i < ids.size(); ++i)
    rows.push_back({.pid = ids[i], .ptype = PTYPE_SWITCH, .atype = ATYPE_UBF8, .offset = static_cast<uint32_t>(8 + i),
                    .firstBit = 6, .lastBit = 6, .format = "0\tOff\n1\tOn"});
  return rows;
}

const TABLEDESC kTargets = TableData::Make(TargetRows());

class Target : public CSectionImplBaseT<Target, ISection> {};

struct AutomationTest : ::testing::Test {
  fake::Host host;
  uint8_t rtcRecord[64] = {}, progRecord[64] = {}, combiRecord[64] = {}, multiRecord[64] = {};
  Target rtc, prog, combi, multi;
  CAutomationSectionImpl automation;

  void SetUp() override {
    // rtc and prog are both set up for program play, so their records are what tells them apart.
    rtc.Init(&host, kTargets, eModeProgPlay, 0, rtcRecord, 64, nullptr);
    prog.Init(&host, kTargets, eModeProgPlay, 0, progRecord, 64, nullptr);
    combi.Init(&host, kTargets, eModeCombiPlay, 0, combiRecord, 64, nullptr);
    multi.Init(&host, kTargets, eModeMulti, 0, multiRecord, 64, nullptr);
    automation.Init(&host, &rtc, &prog, &combi, &multi);
  }
  // 0xA0000000 does not fit a positive int, so row ids are negative numbers; adding k still counts
  // up through the rows.
  static int Row(int k) { return static_cast<int>(0xA0000000u) + k; }
};

}  // namespace

TEST_F(AutomationTest, SixteenRowsFromTheTable) {
  EXPECT_EQ(automation.GetParamCount(), 16u);
  PARAMDESC d;
  ASSERT_TRUE(automation.GetParamDescByIndex(15, &d));
  EXPECT_STREQ(d.caption, "TFX On/Off");
  EXPECT_EQ(d.maxValue, 1);
  ASSERT_TRUE(automation.GetParamDesc(Row(0), &d));
  EXPECT_STREQ(d.caption, "Filter Cutoff");
  EXPECT_EQ(d.maxValue, 127);
}

TEST_F(AutomationTest, ProgramPlaySwitchGoesToTheProgramAndIsSent) {
  // Sets bit 6 of byte 8, the first switch of the first group.
  progRecord[8] = 0x40;
  host.mode = eModeProgPlay;
  EXPECT_EQ(automation.GetParamI(Row(8)), 1);
  EXPECT_EQ(automation.PutParamI(Row(8), 0), 0);
  EXPECT_EQ(progRecord[8], 0);
  ASSERT_EQ(host.link.sent.size(), 1u);
  // The change travels under the target's own id, not under the automation row's.
  EXPECT_EQ(host.link.sent[0].pid, 0x0D05);
}

TEST_F(AutomationTest, MultiModeReadsTheMultiSection) {
  host.mode = eModeMulti;
  multiRecord[8 + 23] = 0x40;
  EXPECT_EQ(automation.GetParamI(Row(15)), 1);
  // The explicit length keeps the embedded zeros: short text and long text, each with its
  // terminator.
  EXPECT_EQ(automation.GetParamS(Row(15)), std::string("On\0On\0", 6));
  int id = 0;
  EXPECT_EQ(automation.GetSwitchTargetSection(&id, 9), &multi);
  EXPECT_EQ(id, 0x6E01) << "above 7 counts as 7";
}

TEST_F(AutomationTest, ModesWithoutSwitchesAnswerErrorButKnobsWork) {
  host.mode = eModeCombiEdit;
  // A marker value, so that the check below proves the id is left alone when no section is found.
  int id = 77;
  EXPECT_EQ(automation.GetSwitchTargetSection(&id, 0), nullptr);
  EXPECT_EQ(id, 77);
  for (int k = 8; k < 16; ++k) {
    EXPECT_EQ(automation.GetParamI(Row(k)), 0);
    EXPECT_EQ(automation.GetParamS(Row(k)), "error");
    EXPECT_EQ(automation.PutParamI(Row(k), 1), 0);
  }
  EXPECT_EQ(automation.PutParamI(Row(0), 200), 127);
  EXPECT_EQ(rtcRecord[0], 127) << "the target's limit";
  EXPECT_EQ(automation.GetParamI(Row(0)), 127);
  // The literal is split because "\00" would be read as one octal escape and lose a character.
  EXPECT_EQ(automation.GetParamS(Row(3)), std::string("0\0" "0\0", 4));
}

// Writes reach a target through PutParamI alone here; the Ex and text variants answer zero or
// empty texts and leave both the records and the link untouched.
TEST_F(AutomationTest, FrameworkWritesOnRecordlessRowsDoNothing) {
  host.link.sent.clear();
  EXPECT_EQ(automation.PutParamIEx(Row(0), 5, 0xFF, eChgEdit), 0);
  EXPECT_EQ(automation.PutParamSEx(Row(0), "5", 0xFF, eChgEdit), std::string(2, '\0'));
  EXPECT_EQ(automation.PutParamS(Row(9), "On"), std::string(2, '\0'));
  EXPECT_EQ(automation.GetParamI_AvoidToCallISectionsPrepareParamDesc(Row(0)), 0);
  uint8_t b[4] = {};
  EXPECT_EQ(automation.RawPut(b, 0, 4), 0u);
  EXPECT_EQ(rtcRecord[0], 0);
  EXPECT_TRUE(host.link.sent.empty());
}

TEST(AutomationWithoutTargets, ReadsZeroAndError) {
  fake::Host host;
  CAutomationSectionImpl automation;
  automation.Init(&host, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(automation.GetParamI(static_cast<int>(0xA0000000u)), 0);
  EXPECT_EQ(automation.GetParamS(static_cast<int>(0xA0000009u)), "error");
  EXPECT_EQ(automation.PutParamI(static_cast<int>(0xA0000001u), 3), 0);
  // 5 is no automation row, so the answer is two empty texts rather than "error".
  EXPECT_EQ(automation.GetParamS(5), std::string(2, '\0'));
}
