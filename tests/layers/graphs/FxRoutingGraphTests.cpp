// The program's effect routing graph against the instrument: slot, source and shared words follow the
// parameters they show at the next idle tick, and a report writes only the ids its entry has.
#include <gtest/gtest.h>

#include "Source/Common/Controls/CXBCtrlFxRoutingGraph.h"
#include "Source/Common/Layers/graphs/FxRoutingGraphManager.h"
#include "tests/layers/graphs/GraphManagerFixture.h"
#include "tests/support/Wait.h"

using namespace pagetest;

namespace {

class FxRoutingTest : public GraphTest {
 protected:
  void SetUp() override {
    GraphTest::SetUp();
    page = FormPage(0x41A);
    page->SetTargetMode(2);  // the effects are the played program's
    graph = ProgramRouting(page, 10, 150, &manager);
    page->SynchronizeAllControlWithParam(nullptr, true);
  }
  tagFxRoutingValue Entry(int k) {
    tagFxRoutingValue v{};
    EXPECT_TRUE(graph->GetFxRoutingValue(&v, k));
    return v;
  }
  CTabPageLayer* page = nullptr;
  CXBCtrlFxRoutingGraph* graph = nullptr;
  FxRoutingGraphManager* manager = nullptr;
};

TEST_F(FxRoutingTest, TheInstrumentsRoutingChangesReachTheGraphsEntries) {
  struct Case {
    int pid, wanted, entry;
    int32_t tagFxRoutingValue::*word;
    int shownAbove = 0;  // the word's value above the parameter's
    int mode = 2;
  };
  const Case cases[] = {
      {0xD00, 12, 0, &tagFxRoutingValue::slotEffectType},
      {0xD08, 0, 3, &tagFxRoutingValue::slotAux},
      {0xD2B, 1, 3, &tagFxRoutingValue::slotChain},
      // IFX2's third choice of target, IFX5: slot 5 to the graph.
      {0xD2D, 2, 1, &tagFxRoutingValue::slotChainTo, 3},
      {0xD11, 1, 2, &tagFxRoutingValue::slotOutputBus},
      {0xC0B, 3, 0, &tagFxRoutingValue::secondSourceBus},
  };

  for (const Case& c : cases) {
    const int value = Held(c.pid, c.mode) == c.wanted ? c.wanted - 1 : c.wanted;
    FromInstrument(page, c.pid, value, c.mode);
    EXPECT_EQ(Entry(c.entry).*c.word, value + c.shownAbove) << std::hex << c.pid;
  }
  // The kit routing is read-only, and so refused from the instrument, until the program plays drums.
  if (Held(0, 3) != 2) FromInstrument(page, 0, 2, 3);
  EXPECT_EQ(Entry(0).sourceMode, 2);
  const int routing = Held(5, 2) == 1 ? 0 : 1;
  FromInstrument(page, 5, routing, 2);
  EXPECT_EQ(Entry(0).kitRouting, routing);
}

// A chain target the graph reports as a slot's number is written as its place in the slot's list.
TEST_F(FxRoutingTest, AReportedChainTargetIsWrittenAsItsPlaceInTheSlotsList) {
  tagFxRoutingValue slot1 = Entry(1);
  const int place = Held(0xD2D, 2) == 0 ? 1 : 0;  // below the top of the range, which a wrong number reaches
  slot1.slotChainTo = place + 3;  // IFX2's list starts at IFX3
  EXPECT_TRUE(manager->ControlToParam(graph, &slot1));
  EXPECT_EQ(Held(0xD2D, 2), place);
}

TEST_F(FxRoutingTest, OnlyTheStandByBarsNameAnEntryAndAReadOnlyKitBusCountsAsNone) {
  const tagFxRoutingValue before = Entry(0);
  CLumControl knob;
  knob.SetIntValue(before.slotEffectType + 5, false);
  EXPECT_FALSE(manager->ParamToControl(&knob, 0xD00, 3)) << "a knob beside the graph names no entry";
  EXPECT_EQ(Entry(0).slotEffectType, before.slotEffectType);
  knob.m_iUserValue = FxRoutingGraphManager::kFirstUser;
  EXPECT_TRUE(manager->ParamToControl(&knob, 0xD00, 3));
  EXPECT_EQ(Entry(0).slotEffectType, before.slotEffectType + 5);
  knob.Disable(false);
  EXPECT_TRUE(manager->ParamToControl(&knob, 0xC11, 3));
  EXPECT_EQ(Entry(0).kitBus[1], -1) << "a read-only kit-bus word is none";
  EXPECT_FALSE(manager->ParamToControl(&knob, 0x2C00, 3)) << "not the program's";
}

TEST_F(FxRoutingTest, AReportWritesOnlyTheIdsItsEntryHas) {
  tagFxRoutingValue slot4{};
  slot4.index = 4, slot4.slotEffectType = 7, slot4.slotAux = 1, slot4.slotChainTo = 5, slot4.slotChain = 1;
  slot4.slotOutputBus = 1;
  EXPECT_TRUE(manager->ControlToParam(graph, &slot4));
  EXPECT_TRUE(Received(2, 0xD04, 7));
  EXPECT_TRUE(Received(2, 0xD09, 1));
  ASSERT_TRUE(compat::PumpEventsUntil(
      [&] {
        std::lock_guard<std::mutex> hold(lock);
        return std::any_of(received.begin(), received.end(), [](const Change& c) { return c.pid == 0xD13; });
      },
      testsupport::kGenerousMillis));
  std::lock_guard<std::mutex> hold(lock);
  for (const Change& c : received)
    EXPECT_TRUE(c.pid == 0xD04 || c.pid == 0xD09 || c.pid == 0xD13) << "slot 4 wrote " << std::hex << c.pid;
  tagFxRoutingValue other{};
  EXPECT_FALSE(manager->ControlToParam(page->GetControlById(0x806, 0), &other));
}

}  // namespace
