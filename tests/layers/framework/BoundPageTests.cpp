// Form 0x41A as a page bound to the program edit section of a model connected to the simulated instrument:
// edits travel from a control's own input handler to the instrument, and changes made at the instrument
// reach the controls at the page's next idle tick and at no other time.
#include <gtest/gtest.h>

#include <array>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Controls/CXBCtrlHorizontalValueBar.h"
#include "Source/Common/Controls/XESelector.h"
#include "Source/Common/Controls/XEStaticText.h"
#include "model/SectionImpl.h"
#include "model/TableData.h"
#include "tests/layers/framework/PageDoubles.h"
#include "tests/layers/framework/PageFixture.h"
#include "tests/support/Wait.h"

using namespace pagetest;

namespace {

constexpr int kCutoff = 0x806, kBypass = 0x801, kAMSSource = 0x808;

// Counts the preparations of its descriptions.
class CountingSection : public Q52230::CSectionImplBaseT<CountingSection, Q52230::ISection> {
 public:
  mutable int prepared = 0;
  bool PrepareParamDesc(unsigned index, Q52230::PARAMDESC* out) const {
    ++prepared;
    return CSectionImplBaseT::PrepareParamDesc(index, out);
  }
};

TEST_F(PageTest, AValueChangeResyncsItsBarFromOnePreparationOfTheDescription) {
  static const Q52230::TABLEDESC kRow = Q52230::TableData::Make(
      {{.pid = 0x10, .ptype = Q52230::PTYPE_NUMBER, .atype = Q52230::ATYPE_UBF8, .maxValue = 99, .format = "%.0f,v"}});
  uint8_t record[4] = {};
  CountingSection counting;
  counting.Init(nullptr, kRow, Q52230::eModeNoSend, 0, record, sizeof record, nullptr);
  CTabPageLayer* page = FormPage(0x41A);
  CLumControl* bar = Control(page, kCutoff);
  page->LinkControlWithParam(bar, &counting, 0x10);
  record[0] = 42;
  counting.prepared = 0;
  page->OnSectionParamChanged(&counting, 0x10);
  page->Idle(16);
  EXPECT_EQ(bar->GetIntValue(), 42);
  EXPECT_EQ(counting.prepared, 1);
  page->LinkControlWithParam(bar, Edit(kCutoff), kCutoff);  // the page outlives the section
}

TEST_F(PageTest, APressOnTheBarWritesTheInstrumentAndTheBarFollowsAtIdle) {
  CTabPageLayer* page = FormPage(0x41A);
  Track(kCutoff);
  auto* bar = static_cast<CXBCtrlHorizontalValueBar*>(Control(page, kCutoff));
  ASSERT_EQ(bar->GetMaxIntValue(), 99) << "the bar takes its range from the parameter when it is bound";
  const int before = bar->GetIntValue();
  int left = -1, right = 0;  // the bar area's ends, in control points
  for (int x = 0; x < bar->GetWidth(); ++x)
    if (bar->IsBarArea(x, 5)) right = x, left = left < 0 ? x : left;
  const bool low = before > 50;  // a press at the far end asks for a new value
  Click(bar, low ? left : right - 1, 5);
  const int written = Edit(kCutoff)->GetParamI(kCutoff);
  if (low) EXPECT_LE(written, 4) << "a press at the bar's left end asks for a value near the bottom";
  else EXPECT_GE(written, 95) << "a press at the bar's right end asks for a value near the top";
  EXPECT_EQ(bar->GetIntValue(), before) << "a control shows nothing new before the model has taken it";
  ASSERT_TRUE(Received(3, kCutoff, written));
  const auto [instrument, image] = Bytes(kCutoff);
  EXPECT_EQ(instrument, image) << "the instrument's byte holds what the model's image holds";
  ASSERT_TRUE(Notified(page));
  page->Idle(16);
  EXPECT_EQ(bar->GetIntValue(), written);
}

// The bar keeps what its parameter's description says of resets and sign; the form's bars show both kinds.
TEST_F(PageTest, ABoundBarKeepsItsParametersDefaultAndSign) {
  CTabPageLayer* page = FormPage(0x41A);
  int signedBars = 0, unsignedBars = 0, setDefaults = 0;
  for (CLumControl* c : page->GetControls()) {
    auto* bar = dynamic_cast<CXBCtrlHorizontalValueBar*>(c);
    const SParamIdInfo info = page->GetParameterIdByControl(c);
    Q52230::PARAMDESC d;
    if (!bar || !info.section || !info.section->GetParamDesc(info.paramId, &d)) continue;
    SCOPED_TRACE(testing::Message() << "parameter " << std::hex << info.paramId);
    const bool isSigned = d.atype == Q52230::ATYPE_SBF8 || d.atype == Q52230::ATYPE_SBF16L;
    EXPECT_EQ(bar->IsSigned(), isSigned);
    EXPECT_EQ(bar->GetDefaultIntValue(), d.defaultValue);
    (isSigned ? signedBars : unsignedBars) += 1;
    setDefaults += d.defaultValue != 0;
  }
  EXPECT_GT(signedBars, 0);
  EXPECT_GT(unsignedBars, 0);
  EXPECT_GT(setDefaults, 0) << "no bar shows that a default was set";
}

TEST_F(PageTest, AChangeAtTheInstrumentMovesTheBarAtTheNextIdleTickOnly) {
  CTabPageLayer* page = FormPage(0x41A);
  CLumControl* bar = Control(page, kCutoff);
  const int target = bar->GetIntValue() == 42 ? 43 : 42;
  sim.SendParamChange(3, kCutoff, target);
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return Edit(kCutoff)->GetParamI(kCutoff) == target; },
                                      testsupport::kGenerousMillis));
  ASSERT_TRUE(Notified(page));
  EXPECT_NE(bar->GetIntValue(), target) << "nothing moves inside the notification";
  page->Idle(16);
  EXPECT_EQ(bar->GetIntValue(), target);
}

TEST_F(PageTest, ACheckBoxPressTogglesBetweenZeroAndOne) {
  CTabPageLayer* page = FormPage(0x41A);
  CLumControl* box = Control(page, kBypass);
  const int start = Edit(kBypass)->GetParamI(kBypass);
  for (int press = 1; press <= 3; ++press) {
    SCOPED_TRACE("press " + std::to_string(press));
    Click(box);
    const int expected = (start + press) % 2;
    EXPECT_EQ(Edit(kBypass)->GetParamI(kBypass), expected);
    ASSERT_TRUE(Received(3, kBypass, expected));
    ASSERT_TRUE(Notified(page));
    page->Idle(16);
    EXPECT_EQ(box->GetIntValue(), expected) << "the box shows the value the model took";
  }
}

// Drum mode hides the zone's bank row: its control and its caption label hide together.
TEST_F(PageTest, AHiddenParameterHidesItsControlAndLabel) {
  CTabPageLayer* page = FormPage(0x41A);
  XEControlCreater factory;
  factory.m_pBackImage = page->GetBackground();
  CLumControl* bank = factory.CreateHorizontalValueBar(300, 40, 96, 0, 100, 0, 0x301, false);
  CLumControl* label = factory.CreateLabel(200, 40, "Bank", 90, 13, 0, 0, 1, 0x301 + XESynthLayer::kLabelIdOffset,
                                           nullptr);
  for (CLumControl* c : {bank, label}) {
    page->AddControl(c, false);
    c->Show(false);
  }
  page->LinkControlWithParam(bank, 3, 0x301);
  Edit(0)->PutParamI(0, 0);  // single oscillator
  page->SynchronizeControlWithParam(bank, true);
  ASSERT_TRUE(bank->IsVisible() && label->IsVisible());
  // The instrument plays drums: the model refreshes the zone rows' properties after it has told the change.
  sim.SendParamChange(3, 0, 2);
  EXPECT_TRUE(compat::PumpEventsUntil(
      [&] {
        page->Idle(16);
        return !bank->IsVisible();
      },
      testsupport::kGenerousMillis));
  EXPECT_FALSE(label->IsVisible()) << "the caption label goes with its control";
}

// The lower key of a pair limits the upper one: a new limit re-sizes the bound bar's steps.
TEST_F(PageTest, ARangeChangeResizesTheControlsSteps) {
  CTabPageLayer* page = FormPage(0x41A);
  XEControlCreater factory;
  factory.m_pBackImage = page->GetBackground();
  CLumControl* low = factory.CreateHorizontalValueBar(300, 60, 96, 0, 100, 0, 0x0D, false);
  page->AddControl(low, false);
  page->LinkControlWithParam(low, 3, 0x0D);
  Edit(0x0E)->PutParamI(0x0E, 127);
  Edit(0x0D)->PutParamI(0x0D, 10);
  page->SynchronizeControlWithParam(low, true);
  const int wide = low->GetMaxIntValue();
  Edit(0x0E)->PutParamI(0x0E, 60);
  ASSERT_TRUE(Notified(page));
  compat::PumpPendingEvents();
  page->Idle(16);
  page->SynchronizeControlWithParam(low, false);  // a value change alone carries the new range along
  EXPECT_NE(low->GetMaxIntValue(), wide);
  EXPECT_EQ(low->GetMaxIntValue(), 60);
}

TEST_F(PageTest, ASelectorClickAsksTheMainWindowForTheBrowserOfItsParameter) {
  MainWindowStandIn main;
  ASSERT_TRUE(main.Create(0, 0, 400, 300, nullptr, window));
  CTabPageLayer* page = FormPage(0x41A);
  CTabControl tabs;
  ASSERT_TRUE(tabs.Create(FilterStrip(), -1, 0));
  main.AddControl(&tabs, false);
  tabs.AddTabPageLayer(nullptr, page);
  page->OnLumCtrlMouseLButtonDown(Control(page, kAMSSource), 0, 0, 0);
  const MainWindowStandIn::Request expected = {1, 13, 3, kAMSSource};
  ASSERT_EQ(main.requests.size(), 1u);
  EXPECT_EQ(main.requests[0], expected) << "the parameter browser for AMS sources, in program edit";
  EXPECT_EQ(page->OnLumCtrlMouseLButtonDown(Control(page, kCutoff), 0, 0, 0), 0) << "a bar is no selector";
  tabs.RemoveTabPageLayer(page);
  main.RemoveControl(&tabs, false);
  window->RemoveLayer(&main, false);
}

// The tab control changes pages at its idle tick: the old page hides, the new one shows and redraws.
TEST_F(PageTest, TheTabSwitchRunsAtIdle) {
  CTabPageLayer* first = FormPage(0x41A);
  CTabPageLayer* second = FormPage(0x41E);
  XELayerBase owner;
  ASSERT_TRUE(owner.Create(0, 0, 400, 300, nullptr, window));
  CTabControl tabs;
  ASSERT_TRUE(tabs.Create(FilterStrip(), -1, 0));
  owner.AddControl(&tabs, false);
  tabs.Show(false);
  tabs.AddTabPageLayer(nullptr, first);
  tabs.AddTabPageLayer(nullptr, second);
  tabs.Idle(16);
  ASSERT_TRUE(first->IsVisible() && !second->IsVisible());
  tabs.SetActivePageByIndex(1);
  EXPECT_TRUE(first->IsVisible() && !second->IsVisible()) << "a request changes nothing before the idle tick";
  second->Idle(16);  // clears what showing it asked for
  tabs.Idle(16);
  EXPECT_FALSE(first->IsVisible());
  EXPECT_TRUE(second->IsVisible());
  EXPECT_TRUE(second->IsRefreshRequested()) << "the page shown redraws at its next tick";
  tabs.RemoveTabPageLayer(first);
  tabs.RemoveTabPageLayer(second);
  owner.RemoveControl(&tabs, false);
  window->RemoveLayer(&owner, false);
}

}  // namespace

namespace {

// The page standard over the whole form: every bound control, driven through its own input, changes the
// instrument's byte, and every value changed at the instrument shows on its control at the next idle tick.
TEST_F(PageTest, EveryBoundControlReachesTheInstrumentAndFollowsIt) {
  Edit(0x700)->PutParamI(0x700, 1);  // serial routing: filter B is in use
  CTabPageLayer* page = FormPage(0x41A);
  std::vector<CLumControl*> driven;
  for (CLumControl* c : page->GetControls()) {
    const SParamIdInfo info = page->GetParameterIdByControl(c);
    // Selectors open browsers; captions are bound to their id, which no section describes.
    if (info.paramId == -1 || typeid(*c) == typeid(XESoundSelector) || typeid(*c) == typeid(XEStaticText)) continue;
    driven.push_back(c);
  }
  ASSERT_EQ(driven.size(), 14u) << "bypass, frequency, trim and four bars per filter";
  for (CLumControl* c : driven) {
    const int pid = page->GetParameterIdByControl(c).paramId;
    SCOPED_TRACE(testing::Message() << "parameter " << std::hex << pid);
    ASSERT_TRUE(c->IsEnabled());
    Track(pid);
    const int before = Edit(pid)->GetParamI(pid);
    if (auto* bar = dynamic_cast<CXBCtrlHorizontalValueBar*>(c)) {
      int left = -1, right = 0;
      for (int x = 0; x < bar->GetWidth(); ++x)
        if (bar->IsBarArea(x, 5)) right = x, left = left < 0 ? x : left;
      Click(bar, before > (bar->GetMinIntValue() + bar->GetMaxIntValue()) / 2 ? left : right - 1, 5);
    } else {
      Click(c);
    }
    const int written = Edit(pid)->GetParamI(pid);
    ASSERT_NE(written, before) << "the control's input wrote nothing";
    ASSERT_TRUE(Received(3, pid, written));
    const auto [instrument, image] = Bytes(pid);
    EXPECT_EQ(instrument, image);
    ASSERT_TRUE(Notified(page));
    page->Idle(16);
    EXPECT_EQ(c->GetIntValue(), written);

    const int fromInstrument = written == c->GetMinIntValue() ? written + 1 : written - 1;
    sim.SendParamChange(3, uint32_t(pid), fromInstrument);
    ASSERT_TRUE(compat::PumpEventsUntil([&] { return Edit(pid)->GetParamI(pid) == fromInstrument; },
                                        testsupport::kGenerousMillis));
    ASSERT_TRUE(Notified(page, pid));
    EXPECT_NE(c->GetIntValue(), fromInstrument);
    page->Idle(16);
    EXPECT_EQ(c->GetIntValue(), fromInstrument);
  }
}

}  // namespace
