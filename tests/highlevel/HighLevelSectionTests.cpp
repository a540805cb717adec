/*
 * Drives the macro section through parameter puts and watches what reaches the edit section, a
 * double that records each write. Setting a slot's target ties a knob to a synth parameter through
 * a chain of links; a knob move or a link option change then computes a result from the stored
 * value and writes it. Target n stands for AssignPID(n), and 0 for none. Since linking can write
 * by itself, tests clear the recorded puts before checking that a later step writes nothing.
 */
#include <gtest/gtest.h>

#include <set>

#include "tests/highlevel/MacroFixture.h"

using namespace hl;
namespace id = Q52230::hlid;

namespace {

TEST(MacroTable, EveryIdOnceWithItsOffsetAndInitialValue) {
  EXPECT_EQ(TABLEDESC_HIGHLEVEL.count, 4185u);
  std::set<int> ids;
  for (unsigned i = 0; i < TABLEDESC_HIGHLEVEL.count; ++i) ids.insert(TABLEDESC_HIGHLEVEL.entries[i].pid);
  EXPECT_EQ(ids.size(), TABLEDESC_HIGHLEVEL.count);
  // Entries 0 to 3 are the knobs. Then come 4 x 16 = 64 targets and eight parameters for each of
  // the 4 x 16 x 8 = 512 links, so the next group starts at 4 + 64 + 4096 = 4164.
  EXPECT_EQ(TABLEDESC_HIGHLEVEL.entries[4].pid, id::TargetPID(0, 0));
  EXPECT_EQ(TABLEDESC_HIGHLEVEL.entries[4164].pid, int(0x98000000u));

  Macro m;
  const struct {
    int pid, value;
  } initial[] = {{id::KnobPID(3), 0},           {id::TargetPID(2, 5), 0},       {id::LinkPID(id::kType, 1, 2, 3), 0},
                 {id::LinkPID(id::kOpt2, 3, 15, 7), 127}, {id::LinkPID(id::kOpt3, 0, 0, 0), 10},
                 {id::LinkPID(id::kOpt6, 3, 15, 7), 0}};
  for (const auto& c : initial) EXPECT_EQ(m.Get(c.pid), c.value) << std::hex << c.pid;
  EXPECT_EQ(INIT_HIGHLEVELPARAM[4368], 127);
  EXPECT_EQ(INIT_HIGHLEVELPARAM[6416 + 511], 10);
  // Option 6 of link 7 is routed to this section by the program sections.
  EXPECT_TRUE(IsHighLevelPID(int(0x9100404Fu)));
  EXPECT_FALSE(IsHighLevelPID(int(0x91010000u)));
}

TEST(MacroSection, KnobMovesWriteTheEditSectionOnlyInProgramEdit) {
  Macro m;
  m.stored.values[AssignPID(1)] = 64;
  m.Set(id::TargetPID(0, 0), 1);
  m.edit.puts.clear();
  // In play mode the knob still keeps its new position, but nothing is written or left queued for
  // dispatch.
  m.host.synthMode = eModeProgPlay;
  m.Set(id::KnobPID(0), 10);
  EXPECT_EQ(m.Get(id::KnobPID(0)), 10);
  EXPECT_TRUE(m.edit.puts.empty());
  EXPECT_EQ(m.host.dispatch.Flush(), 0u);

  m.host.synthMode = eModeProgEdit;
  // The knob already stands at 10 from play mode, so it goes to 11 first to make the next put a
  // real change. That one gives 64 + 63 * 0.10 = 70.3, cut to 70.
  m.Set(id::KnobPID(0), 11);
  m.Set(id::KnobPID(0), 10);  // Linear 1, 0..127, amount 10: 64 -> 70
  ASSERT_FALSE(m.edit.puts.empty());
  EXPECT_EQ(m.edit.puts.back(), std::make_pair(AssignPID(1), 70));
}

TEST(MacroSection, AnOffSlotHasNoChainAndItsLinksOnlyStore) {
  Macro m;
  // Slot 3 has no target here, so these values are kept without a translator to apply them to.
  m.Set(id::LinkPID(id::kOpt3, 0, 3, 0), 50);
  m.Set(id::LinkPID(id::kType, 0, 3, 0), eTRANS_Relative);
  m.Set(id::KnobPID(0), 40);
  EXPECT_EQ(m.Get(id::LinkPID(id::kOpt3, 0, 3, 0)), 50);
  EXPECT_TRUE(m.edit.puts.empty());
}

TEST(MacroSection, ChainSwitchesGiveAtMostEightLinks) {
  Macro m;
  m.Set(id::TargetPID(1, 2), 2);
  // The switch of link l admits link l + 1, so switches 0 to 6 open all eight links, 0 to 7.
  // Switch 7 has no link left to admit.
  for (int l = 0; l < 7; ++l) m.Set(id::LinkPID(id::kChain, 1, 2, l), 1);
  EXPECT_NE(m.Knob(1).getValueTranslator(AssignPID(2), 7), nullptr);
  m.Set(id::LinkPID(id::kChain, 1, 2, 7), 1);
  EXPECT_EQ(m.Knob(1).getValueTranslator(AssignPID(2), 8), nullptr);
  m.Set(id::LinkPID(id::kChain, 1, 2, 3), 0);  // cut after link 3
  EXPECT_NE(m.Knob(1).getValueTranslator(AssignPID(2), 3), nullptr);
  EXPECT_EQ(m.Knob(1).getValueTranslator(AssignPID(2), 4), nullptr);
}

TEST(MacroSection, LinkParametersFollowTheChainAndTheTargetsLimits) {
  Macro m;
  // The bounds of option 1 are taken from the target parameter's limits, so these must be in place
  // before the description is asked for.
  m.stored.limits[AssignPID(1)] = {0, 127};
  m.Set(id::TargetPID(0, 0), 1);
  PARAMDESC d;
  ASSERT_TRUE(m.section.GetParamDesc(id::LinkPID(id::kType, 0, 0, 1), &d));
  EXPECT_TRUE(d.flags & PFLAG_READONLY) << "link 1 while the chain of link 0 is off";
  m.Set(id::LinkPID(id::kType, 0, 0, 1), 5);
  EXPECT_EQ(m.Get(id::LinkPID(id::kType, 0, 0, 1)), 0) << "a read-only put lands nowhere";
  ASSERT_TRUE(m.section.GetParamDesc(id::LinkPID(id::kOpt1, 0, 0, 0), &d));
  EXPECT_EQ(std::make_pair(d.minValue, d.maxValue), std::make_pair(0, 127));
  EXPECT_FALSE(d.flags & PFLAG_READONLY);
  // Which options can be edited depends on the link type: option 4 is locked under the initial
  // type 0, and the amount becomes locked once the type is pass-through.
  ASSERT_TRUE(m.section.GetParamDesc(id::LinkPID(id::kOpt4, 0, 0, 0), &d));
  EXPECT_TRUE(d.flags & PFLAG_READONLY);
  m.Set(id::LinkPID(id::kType, 0, 0, 0), eTRANS_Default);
  ASSERT_TRUE(m.section.GetParamDesc(id::LinkPID(id::kOpt3, 0, 0, 0), &d));
  EXPECT_TRUE(d.flags & PFLAG_READONLY) << "amount of a pass-through link";
}

TEST(MacroSection, OptionsChangeTheLinkInPlace) {
  Macro m;
  m.stored.values[AssignPID(1)] = 64;
  m.Set(id::TargetPID(0, 0), 1);
  // The full knob at the initial amount of 10 reaches the upper bound: 64 + 63 = 127. The knob
  // then stays put, so the later writes come from the option changes alone.
  m.Set(id::KnobPID(0), 100);
  EXPECT_EQ(m.edit.puts.back().second, 127);
  // Half the amount gives half the way: 64 + 63 * 0.5 = 95.5, cut to 95. This amount still holds
  // when the bound changes below.
  m.Set(id::LinkPID(id::kOpt3, 0, 0, 0), 5);  // amount 5: 95
  EXPECT_EQ(m.edit.puts.back().second, 95);
  m.Set(id::LinkPID(id::kOpt2, 0, 0, 0), 100);  // upper bound 100: 64 + 36 * 0.5 = 82
  EXPECT_EQ(m.edit.puts.back().second, 82);
}

TEST(MacroSection, SlotTargetsRelinkOnlyWhenTheyChange) {
  Macro m;
  m.Set(id::TargetPID(0, 0), 1);
  m.edit.puts.clear();
  m.Set(id::TargetPID(0, 0), 1);
  EXPECT_TRUE(m.edit.puts.empty()) << "the same target again changes nothing";
  m.Set(id::TargetPID(0, 0), 2);
  EXPECT_FALSE(m.Knob(0).drives(AssignPID(1)));
  EXPECT_TRUE(m.Knob(0).drives(AssignPID(2)));
  // The registry outlives this test, and a knob left in it would still count in the average for
  // that parameter.
  EXPECT_EQ(SynthParameter::getInstance(AssignPID(1)).knobs().count(&m.Knob(0)), 0u);
  m.Set(id::TargetPID(0, 0), 0);
  EXPECT_FALSE(m.Knob(0).drives(AssignPID(2)));
}

TEST(MacroSection, KnobPresetZeroClearsItsTargetsAndLoadsNothing) {
  Macro m;
  theHiLevelParamStorage[2].slot[0].SetTarget(7);
  // Value 0 means no preset, so value 3 selects record 3 - 1 = 2, the one given target 7 above.
  m.Set(id::KnobPresetPID(1), 3);  // preset 2 of the single half
  PARAMDESC d;
  ASSERT_TRUE(m.section.GetParamDesc(id::KnobPresetPID(1), &d));
  EXPECT_EQ(d.maxValue, 64) << "knob presets: none, then 64 presets";
  ASSERT_TRUE(m.section.GetParamDesc(id::KnobPresetTargetPID(1, 0), &d));
  EXPECT_EQ(d.maxValue, 764) << "knob preset targets: assign-list indices";
  EXPECT_EQ(m.Get(id::KnobPresetTargetPID(1, 0)), 7);
  // Recording starts after the preset load, so the list holds only what clearing writes.
  m.section.recording = true;
  m.Set(id::KnobPresetPID(1), 0);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(m.Get(id::KnobPresetTargetPID(1, j)), 0);
  for (const Put& p : m.section.puts) {
    // These ids have the top bit set and are negative as int, so the ranges are compared unsigned.
    // They admit 1 + 16 + 4 = 21 ids; a put to a link option such as 0x9100404F would fail.
    const auto u = uint32_t(p.pid);
    EXPECT_TRUE(u == 0x98000020u || (u >= 0x91000020u && u <= 0x9100002Fu) || (u >= 0x98000021u && u <= 0x98000024u))
        << std::hex << p.pid << " written";
  }
}

}  // namespace
