// The page standard for every combination and multi page, in both modes: every bound control, driven
// through its own input, changes the instrument's byte, and a change made at the instrument shows on the
// control at the next idle tick.
#include "Source/Common/Layers/combimulti/CombiMultiCommonLayer.h"
#include "Source/Common/Layers/combimulti/CombiMultiEQLayer.h"
#include "Source/Common/Layers/combimulti/CombiMultiKeyVelZoneLayer.h"
#include "Source/Common/Layers/framework/CToneAdjustTabPageLayer.h"
#include "Source/Common/Layers/combimulti/CombiMultiPlayLayer.h"
#include "tests/layers/combimulti/CombiMultiFixture.h"

using namespace combimultitest;

namespace {

class Sweep : public CombiMultiTest {
 protected:
  CombiMultiLayerBase* PlayPage() {
    return Leaf<CombiMultiLayerBase, CombiPlayLayer, MultiPlayLayer>();
  }
};

// Pan and volume of sixteen tracks, the eight effect switches; programs and effect types are selectors.
TEST_P(Sweep, PlayPageOverview) { CombiMultiTest::Sweep(PlayPage(), 40); }

TEST_P(Sweep, PlayPageMixerArpeggiatorAndToneAdjustTabs) {
  // Every tone-adjust slot of timbre 1 assigned, so that its on/off and value take input.
  const int block = Multi() ? 0x2B00 : 0x1C00;
  for (int s : CToneAdjustUtil::sm_aiToneAdjustAssignSId) Section(block + s)->PutParamI(block + s, 1);
  CombiMultiLayerBase* page = PlayPage();
  CTabControl* tabs = page->GetSublevelTab();
  ASSERT_TRUE(tabs);
  ASSERT_EQ(tabs->GetTabPageCount(), 3);
  // Mixer: pan, volume (and in a combination the mute) of every track; arpeggiator: run switches, four
  // switches and the octave of each; tone adjust: timbre select, auto load, eight on/off switches and the
  // sixteen values.
  const size_t expected[3] = {Multi() ? 32u : 48u, 12u, 26u};
  for (int tab = 0; tab < 3; ++tab) {
    SCOPED_TRACE("tab " + std::to_string(tab));
    auto* sub = dynamic_cast<CTabPageLayer*>(tabs->GetTabPageLayer(tab));
    ASSERT_TRUE(sub);
    tabs->SetActivePageByIndex(tab);
    tabs->Idle(16);
    sub->Idle(16);
    CombiMultiTest::Sweep(sub, expected[tab]);
  }
}

TEST_P(Sweep, CommonPage) {
  CTabPageLayer* page = Leaf<CTabPageLayer, CombiCommonLayer, MultiCommonLayer>();
  CombiMultiTest::Sweep(page, Multi() ? 15 : 14);
}

TEST_P(Sweep, EQPage) {
  CTabPageLayer* page = Leaf<CTabPageLayer, CombiEQLayer, MultiEQLayer>();
  CombiMultiTest::Sweep(page, 16 * 7);
}

TEST_P(Sweep, KeyAndVelocityZonePage) {
  CTabPageLayer* page = Leaf<CTabPageLayer, CombiKeyVelZoneLayer, MultiKeyVelZoneLayer>();
  CombiMultiTest::Sweep(page, 16 * 8);
}

INSTANTIATE_TEST_SUITE_P(BothModes, Sweep, testing::Values(0, 4), ModeName);

}  // namespace
