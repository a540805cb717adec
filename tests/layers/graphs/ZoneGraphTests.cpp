// Key-tracking and velocity-zone graphs built from form items: the instrument's changes reach the graph
// that shows them at the next idle tick, and a reported entry lands on the instrument unchanged.
#include <gtest/gtest.h>

#include "Source/Common/Controls/CXBCtrlKeyTrkGraph.h"
#include "Source/Common/Controls/CXBCtrlVeloZoneGraph.h"
#include "Source/Common/Layers/graphs/VeloZoneGraphManager.h"
#include "tests/layers/graphs/GraphManagerFixture.h"

using namespace pagetest;

namespace {

// Puts graphs on a page, changes one parameter at a time at the simulated instrument and reads the
// entry back through the two helpers. Where two graphs share a page, the sibling's same word is
// compared as well, so an id bound to the wrong oscillator is noticed. Managers are fetched by
// position, in the order of the form items, and are called directly to test reports and refusals.
tagKeyTrkValue Entry(CXBCtrlKeyTrkGraph* g, int k) {
  tagKeyTrkValue v{};
  EXPECT_TRUE(g->GetKeyTrkValue(&v, k));
  return v;
}

tagVeloZoneValue Zone(CXBCtrlVeloZoneGraph* g, int k) {
  tagVeloZoneValue v{};
  EXPECT_TRUE(g->GetVeloZoneValue(&v, k));
  return v;
}

TEST_F(GraphTest, KeyTrackingGraphsFollowTheirOwnBreakKeysRampsAndMode) {
  CTabPageLayer* page = GraphPage({{"keytrk", 0x12502, 10, 10, 0}, {"keytrk", 0x12503, 300, 10, 0}});
  auto* osc1 = Graph<CXBCtrlKeyTrkGraph>(page, 0x12502);
  auto* osc2 = Graph<CXBCtrlKeyTrkGraph>(page, 0x12503);
  ASSERT_TRUE(osc1 && osc2);
  // Taken before the mode may change, to show later that the first graph's mode word stays as it
  // was.
  const int osc1Mode = Entry(osc1, 0).oscMode;
  if (Edit(0)->GetParamI(0) != 1) FromInstrument(page, 0, 1);  // double: oscillator 2's parameters count
  EXPECT_EQ(Entry(osc2, 0).oscMode, 1) << "oscillator 2's graph is veiled by the mode";
  EXPECT_EQ(Entry(osc1, 0).oscMode, osc1Mode) << "the first graph has no mode";
  const tagKeyTrkValue before = Entry(osc1, 1);
  // Other gives -100, or -99 if -100 is already held, since FromInstrument needs a change.
  const int ramp = Other(0x1B04, -100);
  FromInstrument(page, 0x1B04, ramp);
  EXPECT_EQ(Entry(osc2, 1).ramp, ramp);
  EXPECT_EQ(Entry(osc1, 1).ramp, before.ramp) << "the first graph shows oscillator 1";
  const int key = Other(0xB02, 96);
  FromInstrument(page, 0xB02, key);
  EXPECT_EQ(Entry(osc1, 2).key, key);
  const int ramp3 = Other(0xB06, 37);
  FromInstrument(page, 0xB06, ramp3);
  EXPECT_EQ(Entry(osc1, 3).ramp, ramp3);

  // Entry 0 owns the key at 0xB00 and the ramp at 0xB03, and a single report writes both. The cast
  // is there because ControlToParam takes a pointer to non-const.
  const tagKeyTrkValue low{0, 40, -20, 0};
  page->GetGraphManagers(kGraphKeyTrk)[0]->ControlToParam(osc1, const_cast<tagKeyTrkValue*>(&low));
  EXPECT_TRUE(Received(3, 0xB00, 40));
  EXPECT_TRUE(Received(3, 0xB03, -20));
  // The same values are refused by the second manager, because the reporting graph is not its own.
  EXPECT_FALSE(page->GetGraphManagers(kGraphKeyTrk)[1]->ControlToParam(osc1, const_cast<tagKeyTrkValue*>(&low)));
}

TEST_F(GraphTest, VelocityZoneGraphsFollowTheirZonesAndWindow) {
  CTabPageLayer* page = GraphPage({{"velozone", 0x12600, 10, 10, 0}, {"velozone", 0x12601, 300, 10, 0}});
  auto* osc1 = Graph<CXBCtrlVeloZoneGraph>(page, 0x12600);
  auto* osc2 = Graph<CXBCtrlVeloZoneGraph>(page, 0x12601);
  ASSERT_TRUE(osc1 && osc2);
  // The report further down is for zone 2, so three zones must exist.
  ASSERT_GE(osc1->ZoneCount(), 3);
  if (Edit(0)->GetParamI(0) != 1) FromInstrument(page, 0, 1);  // double: oscillator 2's parameters count
  struct Case {
    CXBCtrlVeloZoneGraph* graph;
    int pid, wanted, zone;
    int tagVeloZoneValue::*word;
  };
  // Zone switches lie 6 apart, and bottom, range and curve form groups of 3 from 0x330. Zone 1
  // thus has its switch at 0x306 and its range at 0x334; zone 2 has 0x30C and 0x336 to 0x338.
  const Case cases[] = {
      {osc1, 0x330, 64, 0, &tagVeloZoneValue::bottomVelocity},
      {osc1, 0x306, 1, 1, &tagVeloZoneValue::zoneOn},
      {osc1, 0x334, 20, 1, &tagVeloZoneValue::xfadeRange},
      {osc1, 0x335, 2, 1, &tagVeloZoneValue::xfadeCurve},
      {osc2, 0x1347, 10, 0, &tagVeloZoneValue::velocityLow},
      {osc2, 0x1348, 100, 0, &tagVeloZoneValue::velocityHigh},
  };
  for (const Case& c : cases) {
    CXBCtrlVeloZoneGraph* other = c.graph == osc1 ? osc2 : osc1;
    const int untouched = Zone(other, c.zone).*c.word;
    // Stepping down keeps a switch within its range: if zoneOn already holds 1, 0 is sent.
    const int value = Edit(c.pid)->GetParamI(c.pid) == c.wanted ? c.wanted - 1 : c.wanted;
    FromInstrument(page, c.pid, value);
    EXPECT_EQ(Zone(c.graph, c.zone).*c.word, value) << std::hex << c.pid;
    EXPECT_EQ(Zone(other, c.zone).*c.word, untouched) << std::hex << c.pid << " is not the other graph's";
  }

  tagVeloZoneValue zone{};
  zone.index = 2, zone.zoneOn = 1, zone.bottomVelocity = 50, zone.xfadeRange = 9, zone.xfadeCurve = 1;
  EXPECT_TRUE(page->GetGraphManagers(kGraphVeloZone)[0]->ControlToParam(osc1, &zone));
  for (const auto& [pid, value] : {std::pair{0x30C, 1}, {0x336, 50}, {0x337, 9}, {0x338, 1}})
    EXPECT_TRUE(Received(3, pid, value));
  // The mode is 1 by now, so 2 and then 0 are both real changes, as FromInstrument requires.
  for (int mode : {2, 0}) {
    FromInstrument(page, 0, mode);
    EXPECT_EQ(Zone(osc1, 0).oscMode, mode);
    EXPECT_EQ(Zone(osc2, 0).oscMode, mode) << "every manager sees every control";
  }
}

TEST_F(GraphTest, OnADrumKitPageOnlyTheLowByteOfAZoneParameterCounts) {
  CTabPageLayer* page = GraphPage({{"velozonedr", 0x12602, 10, 10, 0}});
  auto* drums = Graph<CXBCtrlVeloZoneGraph>(page, 0x12602);
  ASSERT_TRUE(drums);
  XEGraphManager* m = page->GetGraphManagers(kGraphVeloZone)[0];
  CLumControl bar;
  // User numbers are grouped by kind of word, and the first number of the kBottom group stands for
  // zone 0.
  bar.m_iUserValue = VeloZoneGraphManager::kFirstUser[VeloZoneGraphManager::kBottom];
  const int before = Zone(drums, 0).bottomVelocity;
  bar.SetIntValue(before == 77 ? 78 : 77, false);
  // The id 0x3C1E has key 60 (0x3C) in its high byte and 0x1E in its low byte. Mode 3 compares the
  // whole id and finds no match; mode 8 compares 0x1E alone and finds the bottom velocity.
  EXPECT_FALSE(m->ParamToControl(&bar, 0x3C1E, 3)) << "outside the drum kit the whole id counts";
  EXPECT_EQ(Zone(drums, 0).bottomVelocity, before);
  EXPECT_TRUE(m->ParamToControl(&bar, 0x3C1E, 8)) << "key 60's bottom velocity is sample 1's";
  EXPECT_EQ(Zone(drums, 0).bottomVelocity, bar.GetIntValue());
  bar.m_iUserValue = 0;
  EXPECT_FALSE(m->ParamToControl(&bar, 0x3C1E, 8)) << "a control beside the graph names no zone";
}

}  // namespace
