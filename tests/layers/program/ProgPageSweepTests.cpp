// The page standard over the program play, basic, pitch and amplifier pages, each built as the main window
// builds it: every bound control on the page and on each of its sub-level tabs, driven through its own input
// handler, changes the instrument's byte; every value changed at the instrument shows on its control at the
// next idle tick, and not before.
#include <gtest/gtest.h>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/Controls/XESelector.h"
#include "Source/Common/Controls/XEStaticText.h"
#include "Source/Common/Layers/main/MainPages.h"
#include "compat/window/HeadlessWindows.h"
#include "framework/CLumCtrlCharEditText.h"
#include "framework/CLumCtrlSlideSwitch.h"
#include "framework/CLumCtrlSwitch.h"
#include "framework/LumMenu.h"
#include "tests/layers/framework/ControlDrive.h"
#include "tests/layers/program/ProgPageFixture.h"
#include "tests/support/Wait.h"

using namespace pagetest;

namespace {

class ProgPageSweep : public ProgPageTest {
 protected:
  struct Tally {
    int driven = 0, disabled = 0;
  };

  // Every bound control of `layer` both ways; the driven and the disabled are counted.
  void Sweep(CTabPageLayer* layer, Tally* tally) {
    for (CLumControl* c : std::vector<CLumControl*>(layer->GetControls())) {
      const SParamIdInfo info = layer->GetParameterIdByControl(c);
      // Selectors open browsers; captions carry their id; hidden helpers are not the user's.
      const bool offPage = c->GetRect().left >= 1000 || c->GetRect().top >= 1000;
      auto* field = dynamic_cast<CLumCtrlCharEditText*>(c);
      if (field && !field->m_bDoubleClickEdits) continue;  // a display
      // The drum track's bus goes on the wire in the instrument's own numbering, which the model translates
      // (its own tests hold that); the rule this page adds to it is tested with the basic page.
      if (info.paramId == CProgBasicDrumTrackTabPageLayer::kBusSelectId && layer->GetTargetMode() == 2) continue;
      if (info.paramId == -1 || !info.section || !c->IsVisible() || offPage || dynamic_cast<XESoundSelector*>(c) ||
          dynamic_cast<XEImageSelector*>(c) || dynamic_cast<XEStaticText*>(c))
        continue;
      // What an earlier change did to this control's availability shows first.
      compat::PumpPendingEvents();
      layer->Idle(16);
      Q52230::PARAMDESC row;
      const bool readOnly = info.section->GetParamDesc(info.paramId, &row) &&
                            (row.flags & (Q52230::PFLAG_READONLY | Q52230::PFLAG_READONLY2));
      if (!c->IsEnabled() || readOnly) {
        ++tally->disabled;
        continue;
      }
      const int pid = info.paramId;
      int mode = -1;
      for (int m : {2, 3})
        if (layer->GetParamSection(m, pid) == info.section) mode = m;
      SCOPED_TRACE(testing::Message() << "mode " << mode << " parameter 0x" << std::hex << pid);
      ASSERT_NE(mode, -1);
      TrackIn(mode, pid);
      const int before = Value(mode, pid);
      DriveControl(c);
      const int written = Value(mode, pid);
      ASSERT_NE(written, before) << "the control's input wrote nothing; " << compat::headless::PopupLog().back();
      ASSERT_TRUE(ReceivedAnyMode(mode, pid));
      if (const auto values = ValuesIn(mode, pid)) {
        EXPECT_EQ(values->first, values->second) << "the instrument holds what the model's image holds";
      }
      ASSERT_TRUE(Notified(layer, pid));
      layer->Idle(16);
      EXPECT_EQ(c->GetIntValue(), ShownValue(c, written));

      Q52230::PARAMDESC d;
      ASSERT_TRUE(info.section->GetParamDesc(pid, &d));
      const int fromInstrument = written > d.minValue ? written - 1 : written + 1;
      sim.SendParamChange(uint8_t(mode), uint32_t(pid), Raw(mode, pid, fromInstrument));
      ASSERT_TRUE(
          compat::PumpEventsUntil([&] { return Value(mode, pid) == fromInstrument; }, testsupport::kGenerousMillis));
      ASSERT_TRUE(Notified(layer, pid));
      EXPECT_NE(c->GetIntValue(), ShownValue(c, fromInstrument)) << "nothing moves inside the notification";
      layer->Idle(16);
      EXPECT_EQ(c->GetIntValue(), ShownValue(c, fromInstrument));
      ++tally->driven;
    }
  }

  Tally SweepPage(EditTabPageLayerBase* page) {
    Tally tally;
    SweepPageAndTabs(page, [&](CTabPageLayer* layer) { Sweep(layer, &tally); });
    return tally;
  }
  // The sound the sweeps start from: both oscillators in use, serial filters.
  void UseEverything() {
    Put(3, 0x0000, 1);
    Put(3, 0x0700, 1);
    Put(3, 0x1700, 1);
  }
};

// Each page, with the fewest controls its sweep must reach (the rest are disabled in the sound it starts from).
struct SweptPage {
  const char* name;
  int atLeast;
};
class EveryProgPage : public ProgPageSweep, public testing::WithParamInterface<SweptPage> {};

TEST_P(EveryProgPage, AndItsTabsBothWays) {
  UseEverything();
  auto* page = Build<EditTabPageLayerBase>(GetParam().name);
  ASSERT_NE(page, nullptr);
  const Tally t = SweepPage(page);
  EXPECT_GT(t.driven, GetParam().atLeast) << t.disabled << " disabled";
}

INSTANTIATE_TEST_SUITE_P(ProgPages, EveryProgPage,
                         testing::Values(SweptPage{"ProgPitchLayer", 100}, SweptPage{"ProgAmpLayer", 80},
                                         SweptPage{"ProgBasicLayer", 50}, SweptPage{"ProgPlayLayer", 30}),
                         [](const testing::TestParamInfo<SweptPage>& info) { return std::string(info.param.name); });

}  // namespace
