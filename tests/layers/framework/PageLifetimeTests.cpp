// A page's registrations with its sections: counted per section, so unbinding one control leaves its
// siblings updated, and all gone when the page is destroyed, so a section that keeps changing never calls
// a page that no longer exists.
#include <gtest/gtest.h>

#include "Source/Common/Controls/XEControlCreater.h"
#include "tests/layers/framework/PageFixture.h"

using namespace pagetest;

namespace {

constexpr int kCutoff = 0x806, kTrim = 0x802;

TEST_F(PageTest, UnbindingOneControlKeepsItsSiblingsOfTheSameSectionUpdated) {
  CTabPageLayer* page = FormPage(0x41A);
  Q52230::ISection* section = Edit(kCutoff);
  ASSERT_EQ(section, Edit(kTrim));
  const int links = page->GetLinkCount(section);
  ASSERT_GT(links, 1);
  page->UnlinkControlWithParam(Control(page, kTrim));
  EXPECT_EQ(page->GetLinkCount(section), links - 1);
  section->PutParamI(kCutoff, section->GetParamI(kCutoff) == 7 ? 8 : 7);
  ASSERT_TRUE(Notified(page)) << "the page still hears its section";
  page->Idle(16);
  EXPECT_EQ(Control(page, kCutoff)->GetIntValue(), section->GetParamI(kCutoff));
}

// A change finds its controls through an index by parameter: a control bound again answers only to its new
// parameter, and an unbound one to none.
TEST_F(PageTest, AControlBoundAgainFollowsOnlyItsNewParameter) {
  CTabPageLayer* page = FormPage(0x41A);
  Q52230::ISection* section = Edit(kCutoff);
  CLumControl* bar = Control(page, kTrim);
  page->LinkControlWithParam(bar, section, kCutoff);
  // Moves the parameter to a new value other than `avoid` and runs the page's tick; returns the value.
  const auto change = [&](int pid, int avoid = -1) {
    int value = 9;
    while (value == section->GetParamI(pid) || value == avoid) ++value;
    section->PutParamI(pid, value);
    EXPECT_TRUE(Notified(page, pid));
    page->Idle(16);
    return value;
  };
  const int cutoff = change(kCutoff);
  ASSERT_EQ(bar->GetIntValue(), cutoff);
  change(kTrim, cutoff);
  EXPECT_EQ(bar->GetIntValue(), cutoff) << "the old parameter still reaches the control";
  page->UnlinkControlWithParam(bar);
  const int unbound = change(kCutoff, cutoff);
  EXPECT_EQ(bar->GetIntValue(), cutoff) << "an unbound control still follows";
  EXPECT_EQ(Control(page, kCutoff)->GetIntValue(), unbound);
}

// A control taken off the page before the page goes kept the original unlinking from finishing, which left
// the page registered: the next change called a deleted page (the address sanitizer's use after free).
TEST_F(PageTest, ADestroyedPageIsNeverCalledAgain) {
  CTabPageLayer* page = FormPage(0x41A);
  Q52230::ISection* section = Edit(kCutoff);
  CLumControl* stray = Control(page, kTrim);
  page->RemoveControl(stray, false);  // still bound
  pages.clear();
  Discard(page);
  delete stray;
  for (int v = 10; v < 14; ++v) section->PutParamI(kCutoff, v);
  section->PutParamI(kTrim, 3);
  compat::PumpPendingEvents();
  ASSERT_TRUE(Received(3, kTrim, 3)) << "the section went on working";
}

// The instrument's names may change with a bank list: a plain page resynchronises at its next idle tick.
TEST_F(PageTest, ABankListEventResynchronisesAPlainPage) {
  CTabPageLayer* page = FormPage(0x41A);
  Q52230::ISection* section = Edit(kCutoff);
  CLumControl* bar = Control(page, kCutoff);
  const int target = bar->GetIntValue() == 20 ? 21 : 20;
  // Changed behind the page's back, as a received bank would.
  Q52230::PARAMDESC d;
  ASSERT_TRUE(section->GetParamDesc(kCutoff, &d));
  Q52230::sectiondetail::IntAccessor(d)->Put(d.data, d.offset, target);
  page->Idle(16);
  ASSERT_NE(bar->GetIntValue(), target);
  page->OnRemoteSynthBankListChanged(model.get(), Q52230::eModeProgPlay, {0, 255});
  page->Idle(16);
  EXPECT_EQ(bar->GetIntValue(), target);
}

// Hidden pages get no idle ticks: a flood of changes must not grow the queue without end.
TEST_F(PageTest, AHiddenPagesQueueStaysBoundedAndCatchesUpWhenShown) {
  CTabPageLayer* page = FormPage(0x41A);
  Q52230::ISection* section = Edit(kCutoff);
  page->Hide(false);
  for (int i = 0; i < int(XERemoteSynthEventHandler::kQueueBound) + 100; ++i)
    page->OnSectionParamChanged(section, kCutoff);
  EXPECT_LE(page->GetQueuedEventCount(), XERemoteSynthEventHandler::kQueueBound);
  section->PutParamI(kCutoff, section->GetParamI(kCutoff) == 30 ? 31 : 30);
  compat::PumpPendingEvents();
  page->Idle(16);  // a hidden page only notes the reinitialised section
  EXPECT_FALSE(page->GetPendingSections().empty());
  page->Show(false);
  EXPECT_EQ(Control(page, kCutoff)->GetIntValue(), section->GetParamI(kCutoff));
}

// A page built at its first showing is whole before it hears that it shows: the hook that brings its controls
// up to date finds them.
TEST_F(PageTest, APageBuiltAtItsFirstShowingIsWholeWhenItHearsItShows) {
  struct Lazy : CTabPageLayer {
    Lazy(Q52230::IRemoteSynth* synth, zemra::test::CallLog* calls) : CTabPageLayer(synth, ""), calls(calls) {}
    int OnCreate() override {
      auto* control = new zemra::test::RecordingControl("control", calls);
      control->Create(0, 0, 10, 10, 1);
      AddControl(control, false);
      return CTabPageLayer::OnCreate();
    }
    void OnShowing() override { controlsWhenShowing = int(GetControls().size()); }
    zemra::test::CallLog* calls;
    int controlsWhenShowing = -1;
  };
  auto* page = new Lazy(model.get(), &log);
  pages.push_back(page);
  page->BuildAtFirstShow();
  ASSERT_TRUE(page->Create(CTabPageLayerCreateParam{100, 50, nullptr}, window));
  EXPECT_FALSE(page->IsBuilt());
  EXPECT_TRUE(page->GetControls().empty());
  page->Show(false);
  EXPECT_TRUE(page->IsBuilt());
  EXPECT_EQ(page->controlsWhenShowing, 1);
}

}  // namespace
