#pragma once
// The page standard over whole pages: every bound control shown, driven through its own input, changes the
// instrument's byte as the model's row says, and every value changed at the instrument shows on its control
// at the next idle tick and not before.
#include <string>
#include <typeinfo>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Controls/CXBCtrlHorizontalValueBar.h"
#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/Controls/XEKnob.h"
#include "Source/Common/Controls/XESelector.h"
#include "Source/Common/Controls/XEStaticText.h"
#include "compat/window/HeadlessWindows.h"
#include "framework/CLumCtrlCharEditText.h"
#include "framework/CLumCtrlSwitch.h"
#include "tests/layers/graphs/GraphManagerFixture.h"
#include "tests/support/Wait.h"

namespace pagetest {

class PageSweepTest : public GraphTest {
 protected:
  static constexpr int kKeyUp = 30, kKeyDown = 31;

  void SetUp() override {
    GraphTest::SetUp();
    window->Resize(820, 420, false);  // a whole main-window page with its sub-level tab
  }

  // A main-window page: created on its background, shown.
  template <class Page, class... Args>
  Page* MainPage(Args... args) {
    auto* page = new Page(model.get(), args...);
    pages.push_back(page);
    CLumBmp* back = XEControlCreater::Image("Background_MainTab_Large");
    EXPECT_TRUE(page->Create(CTabPageLayerCreateParam{0, 0, back}, window));
    page->Show(false);
    return page;
  }
  CTabPageLayer* SubPage(CTabPageLayer* page, int tab) {
    auto* sub = dynamic_cast<CTabPageLayer*>(page->GetSublevelTab()->GetTabPageLayer(tab));
    EXPECT_NE(sub, nullptr) << "tab " << tab;
    return sub;
  }
  // The sub-level tab in front, as a click on its tab shows it.
  CTabPageLayer* ShowTab(CTabPageLayer* page, int tab) {
    CTabControl* tabs = page->GetSublevelTab();
    tabs->SetActivePageByIndex(tab);
    tabs->Idle(16);
    CTabPageLayer* sub = SubPage(page, tab);
    sub->Idle(16);
    return sub;
  }
  // A press and release on the control at (dx, dy) inside it, or its middle, wherever its page lies.
  void ClickOn(CTabPageLayer* page, CLumControl* c, int dx = -1, int dy = -1) {
    const tagLumRect& r = c->GetRect();
    const tagLumRect& at = page->GetRect();
    zemra::test::Click(window, at.left + r.left + (dx < 0 ? (r.right - r.left) / 2 : dx),
                       at.top + r.top + (dy < 0 ? (r.bottom - r.top) / 2 : dy));
  }
  // The mode whose edit buffer holds the control's section.
  int ModeOf(const SParamIdInfo& info) {
    for (int mode : {3, 2})
      if (Edit(info.paramId, mode) == info.section) return mode;
    return -1;
  }
  // Asks the control, through its own input, for a value other than `before`. False for a kind it does not drive.
  bool Drive(CTabPageLayer* page, CLumControl* c, int before, const Q52230::PARAMDESC& d) {
    if (auto* bar = dynamic_cast<CXBCtrlHorizontalValueBar*>(c)) {
      int left = -1, right = 0;
      for (int x = 0; x < bar->GetWidth(); ++x)
        if (bar->IsBarArea(x, 5)) right = x, left = left < 0 ? x : left;
      ClickOn(page, bar, before > (d.minValue + d.maxValue) / 2 ? left : right - 1, 5);
    } else if (auto* list = dynamic_cast<XEDropdownList*>(c)) {
      std::string item;
      const int index = list->GetSelectedItemIndex() == 0 ? 1 : 0;
      if (!list->GetItemText(item, index)) return false;
      compat::headless::ExpectPopupItem(item);
      ClickOn(page, list);
    } else if (dynamic_cast<CLumCtrlCharEditText*>(c) || dynamic_cast<XEKnob*>(c)) {
      c->OnKeyDown(before < d.maxValue ? kKeyUp : kKeyDown, 0, 0);
    } else if (typeid(*c) == typeid(CLumCtrlSwitch)) {
      ClickOn(page, c);
    } else {
      return false;
    }
    return true;
  }
  bool TookAny(int mode, int pid) {
    std::lock_guard<std::mutex> hold(lock);
    for (const Change& c : received)
      if (c.mode == mode && c.pid == pid) return true;
    return false;
  }
  // Sweeps the page's shown, enabled, bound controls; returns how many it drove.
  int Sweep(CTabPageLayer* page) {
    int driven = 0;
    std::vector<CLumControl*> controls(page->GetControls());
    for (CLumControl* c : controls) {
      const SParamIdInfo info = page->GetParameterIdByControl(c);
      // Selectors open browsers; captions are bound to their id, which no section describes.
      // Stand-by controls lie off the page on purpose: their graphs are driven instead.
      const tagLumRect& r = c->GetRect();
      const bool onPage = r.right <= page->GetWidth() && r.bottom <= page->GetHeight();
      if (info.paramId == -1 || !c->IsVisible() || !c->IsEnabled() || !onPage ||
          typeid(*c) == typeid(XESoundSelector) || typeid(*c) == typeid(XEStaticText))
        continue;
      const int pid = info.paramId, mode = ModeOf(info);
      SCOPED_TRACE(testing::Message() << "parameter " << std::hex << pid << " in mode " << mode << ", "
                                      << typeid(*c).name());
      Q52230::PARAMDESC d;
      if (mode < 0 || !info.section->GetParamDesc(pid, &d) || (d.flags & Q52230::PFLAG_READONLY)) continue;
      Track(pid, mode);
      const int before = info.section->GetParamI(pid);
      if (!Drive(page, c, before, d)) continue;
      const int written = info.section->GetParamI(pid);
      EXPECT_NE(written, before) << "the control's input wrote nothing (range " << d.minValue << " to " << d.maxValue
                                 << ", shown " << c->GetMinIntValue() << " to " << c->GetMaxIntValue() << ")";
      if (written == before) continue;
      ++driven;
      // Bus selectors travel in the instrument's own codes: their byte is what counts.
      const bool bus = d.flags & (Q52230::PFLAG_FXBUS1 | Q52230::PFLAG_FXBUS2 | Q52230::PFLAG_FXBUS3);
      if (bus) {
        EXPECT_TRUE(compat::PumpEventsUntil([&] { return TookAny(mode, pid); }, testsupport::kGenerousMillis));
        EXPECT_TRUE(Notified(page, pid));
        page->Idle(16);
        continue;  // its codes are the link's to translate, tested with the model
      }
      EXPECT_TRUE(Received(mode, pid, written));
      // The row's own bits: others of the byte belong to other rows.
      const int mask = d.lastBit - d.firstBit >= 7 ? 0xFF : ((1 << (d.lastBit - d.firstBit + 1)) - 1) << d.firstBit;
      EXPECT_TRUE(compat::PumpEventsUntil(
          [&] {
            const auto [instrument, image] = Bytes(pid, mode);
            return (instrument & mask) == (image & mask);
          },
          testsupport::kGenerousMillis))
          << "the instrument's byte holds what the model's image holds";
      EXPECT_TRUE(Notified(page, pid));
      page->Idle(16);
      const bool list = dynamic_cast<XEDropdownList*>(c) != nullptr;  // shows an item index, not the value
      if (!list) {
        EXPECT_EQ(c->GetIntValue(), written);
      }

      const int fromInstrument = written > d.minValue ? written - 1 : written + 1;
      sim.SendParamChange(uint8_t(mode), uint32_t(pid), fromInstrument);
      EXPECT_TRUE(compat::PumpEventsUntil([&] { return info.section->GetParamI(pid) == fromInstrument; },
                                          testsupport::kGenerousMillis));
      EXPECT_TRUE(Notified(page, pid));
      const int shown = c->GetIntValue();
      page->Idle(16);
      EXPECT_NE(c->GetIntValue(), shown) << "the control follows the instrument at the idle tick, not before";
      if (!list) {
        EXPECT_EQ(c->GetIntValue(), fromInstrument);
      }
    }
    return driven;
  }
};

}  // namespace pagetest
