// The page standard over the Global tab control's pages, each built as the main window builds it: every bound
// control on the page (and on the drum kit page's sub-level tabs), driven through its own input, changes the
// instrument's row as the model's row says; every value changed at the instrument shows on its control at the
// next idle tick, and not before. The editor's own options (the setup section) have no instrument behind them:
// they are driven and shown the same way.
#include <gtest/gtest.h>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/Controls/XESelector.h"
#include "Source/Common/Controls/XESlider.h"
#include "Source/Common/Controls/XEStaticText.h"
#include "compat/toolbox/Headless.h"
#include "compat/window/HeadlessWindows.h"
#include "framework/CLumCtrlCharEditText.h"
#include "framework/CLumCtrlSlideSwitch.h"
#include "framework/CLumCtrlSwitch.h"
#include "framework/LumMenu.h"
#include "tests/layers/framework/ControlDrive.h"
#include "tests/layers/global/GlobalPageFixture.h"
#include "tests/support/Wait.h"

using namespace pagetest;

namespace {

class GlobalPageSweep : public GlobalPageTest {
 protected:
  struct Tally {
    int driven = 0, skipped = 0;
    std::vector<int> globalRows;  // driven rows of the global section
  };

  // Every bound control of `layer` both ways.
  void Sweep(CTabPageLayer* layer, Tally* tally) {
    for (CLumControl* c : std::vector<CLumControl*>(layer->GetControls())) {
      const SParamIdInfo info = layer->GetParameterIdByControl(c);
      const int mode = ModeOfSection(info.section);
      // Selectors open browsers (their own tests); captions carry their id; names are typed (their own test).
      if (info.paramId == -1 || mode < 0 || !c->IsVisible() || dynamic_cast<XESoundSelector*>(c) ||
          dynamic_cast<XEStaticText*>(c))
        continue;
      Q52230::PARAMDESC d;
      if (!info.section->GetParamDesc(info.paramId, &d) || d.ptype == Q52230::PTYPE_TEXT) continue;
      // The step grid's 576 switches are one row kind: the first, a middle and the last step stand for them.
      const int sub = info.paramId & 0xFF, step = info.paramId >> 8;
      if (mode == kPatterns && sub >= 10 && sub <= 21 && step != 0 && step != 23 && step != 47) continue;
      compat::PumpPendingEvents();
      layer->Idle(16);
      if (!c->IsEnabled() || !c->m_pListener || (d.flags & (Q52230::PFLAG_READONLY | Q52230::PFLAG_READONLY2))) {
        ++tally->skipped;
        continue;
      }
      const int pid = info.paramId;
      SCOPED_TRACE(testing::Message() << "mode " << mode << " parameter 0x" << std::hex << pid << " "
                                      << typeid(*c).name());
      if (mode == kGlobal) TrackGlobal(pid);
      const int before = info.section->GetParamI(pid);
      DriveControl(c);
      const int written = info.section->GetParamI(pid);
      ASSERT_NE(written, before) << "the control's input wrote nothing";
      // Global rows reach the instrument with the global dump (below); kit and pattern rows at once.
      if (mode == kKits || mode == kPatterns) {
        ASSERT_TRUE(Took(mode, pid));
        ASSERT_TRUE(compat::PumpEventsUntil(
            [&] {
              const auto values = RowValues(mode, pid);
              return values && values->first == values->second;
            },
            testsupport::kGenerousMillis))
            << "the instrument holds what the model's image holds";
      }
      // The setup section reports a change of most of its switches as a reinitialisation.
      ASSERT_TRUE(mode == kSetup ? Notified(layer) : Notified(layer, pid));
      layer->Idle(16);
      EXPECT_EQ(c->GetIntValue(), ShownValue(c, written));
      // The arpeggiator's rows of the current sound are shown under global ids; both ways they are the sound's
      // own (the program pages' sweeps drive them).
      if (mode == kGlobal && pid >= 0x7300 && pid <= 0x7314) {
        ++tally->driven;
        continue;
      }
      if (mode == kGlobal) tally->globalRows.push_back(pid);

      const int other = written > d.minValue ? written - 1 : written + 1;
      if (mode == kSetup) info.section->PutParamI(pid, other);
      else SendFromInstrument(mode, pid, RawOf(info.section, pid, other));
      ASSERT_TRUE(
          compat::PumpEventsUntil([&] { return info.section->GetParamI(pid) == other; }, testsupport::kGenerousMillis));
      // A dump from the instrument reinitialises the whole section.
      ASSERT_TRUE(mode == kSetup || mode == kGlobal ? Notified(layer) : Notified(layer, pid));
      EXPECT_NE(c->GetIntValue(), ShownValue(c, other)) << "nothing moves inside the notification";
      layer->Idle(16);
      EXPECT_EQ(c->GetIntValue(), ShownValue(c, other));
      ++tally->driven;
    }
  }

  Tally SweepPage(EditTabPageLayerBase* page) {
    Tally tally;
    SweepPageAndTabs(page, [&](CTabPageLayer* layer) { Sweep(layer, &tally); });
    return tally;
  }
};

struct SweptPage {
  const char* name;
  int atLeast;  // the fewest controls the sweep must drive
};
class EveryGlobalPage : public GlobalPageSweep, public testing::WithParamInterface<SweptPage> {};

TEST_P(EveryGlobalPage, BothWays) {
  const SweptPage& p = GetParam();
  EditTabPageLayerBase* page = Build<EditTabPageLayerBase>(p.name);
  ASSERT_NE(page, nullptr);
  if (auto* patterns = dynamic_cast<GlobalArpeggioPatternLayer*>(page)) {
    patterns->ChangeSelectedArpPattern(GlobalArpeggioPatternLayer::kFirstUserPattern);  // a pattern one may edit
    Tick(page);
  }
  if (dynamic_cast<GlobalSoftwareSetupLayer*>(page)) model->GetSetup()->PutParamI(int(0x80008100u), 0);  // ALL off
  const Tally tally = SweepPage(page);
  EXPECT_GE(tally.driven, p.atLeast) << tally.skipped << " skipped";
  if (tally.globalRows.empty() || HasFatalFailure()) return;
  // The page's dump switch brings every global row to the instrument.
  auto* base = dynamic_cast<GlobalPageLayerBase*>(page);
  ASSERT_TRUE(base && base->HasDumpSwitch());
  compat::headless::ExpectAlert("Dump Global Setting", 1);
  page->OnLumCtrlIntValueChanged(Control(page, GlobalPageLayerBase::kDumpSwitchId), CLumCtrlSwitch::kPressed);
  for (int pid : tally.globalRows) {
    SCOPED_TRACE(testing::Message() << "global parameter 0x" << std::hex << pid);
    EXPECT_TRUE(compat::PumpEventsUntil(
        [&] {
          const auto values = RowValues(kGlobal, pid);
          return values && values->first == values->second;
        },
        testsupport::kGenerousMillis));
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, EveryGlobalPage,
                         testing::Values(SweptPage{"GlobalSoftwareSetupLayer", 18}, SweptPage{"GlobalSystemLayer", 25},
                                         SweptPage{"GlobalUserScaleLayer", 24},
                                         SweptPage{"GlobalCategoryNameLayer", 1},
                                         SweptPage{"GlobalDrumKitLayer", 20},
                                         SweptPage{"GlobalArpeggioPatternLayer", 30}),
                         [](const testing::TestParamInfo<SweptPage>& info) { return std::string(info.param.name); });

}  // namespace
