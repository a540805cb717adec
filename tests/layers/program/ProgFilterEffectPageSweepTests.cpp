// The program filter, LFO, AMS mixer and effect pages as the main window builds them, against the simulated
// instrument: every bound control on the page and on each of its sub-level tabs, both ways.
#include <gtest/gtest.h>

#include "Source/Common/Layers/program/ProgAMSMixKTrkLayer.h"
#include "Source/Common/Layers/program/ProgFilterLayer.h"
#include "Source/Common/Layers/program/ProgInsertFXLayer.h"
#include "Source/Common/Layers/program/ProgLFOsLayer.h"
#include "Source/Common/Layers/program/ProgMasterFXLayer.h"
#include "tests/layers/framework/PageSweep.h"

using namespace pagetest;

namespace {

class FilterEffectPageSweep : public PageSweepTest {
 protected:
  void SetUp() override {
    PageSweepTest::SetUp();
    // Every control in use: double mode, both filters of both oscillators.
    Edit(0)->PutParamI(0, 1);
    Edit(0x700)->PutParamI(0x700, 1);
    Edit(0x1700)->PutParamI(0x1700, 2);
  }
  // The page itself, then each sub-level tab shown in turn.
  void SweepAll(CTabPageLayer* page, int least) {
    int driven = Sweep(page);
    for (int tab = 0; tab < page->GetSublevelTab()->GetTabPageCount(); ++tab) {
      SCOPED_TRACE("tab " + std::to_string(tab));
      driven += Sweep(ShowTab(page, tab));
    }
    EXPECT_GE(driven, least);
  }
};

TEST_F(FilterEffectPageSweep, FilterPage) { SweepAll(MainPage<ProgFilterLayer>(), 150); }
TEST_F(FilterEffectPageSweep, LFOsPage) { SweepAll(MainPage<ProgLFOsLayer>(), 60); }
TEST_F(FilterEffectPageSweep, AMSMixerAndKeyTrackPage) { SweepAll(MainPage<ProgAMSMixKTrkLayer>(), 20); }
TEST_F(FilterEffectPageSweep, InsertEffectPage) { SweepAll(MainPage<ProgInsertFXLayer>(true), 40); }
TEST_F(FilterEffectPageSweep, MasterEffectPage) { SweepAll(MainPage<ProgMasterFXLayer>(), 15); }

}  // namespace
