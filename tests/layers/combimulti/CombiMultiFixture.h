#pragma once
// Combination and multi pages against the simulated instrument, in the instrument's combination or multi
// mode: pages built as the main window builds them, every bound control driven through its own input, and
// the instrument's changes followed at the page's next idle tick.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Controls/CTRZCtrlFlash.h"
#include "Source/Common/Controls/CXBCtrlFxRoutingGraph.h"
#include "Source/Common/Controls/CXBCtrlHorizontalValueBar.h"
#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/Controls/XEKnob.h"
#include "Source/Common/Controls/XESelector.h"
#include "Source/Common/Controls/XEStaticText.h"
#include "Source/Common/Layers/combimulti/CombiMultiLayerBase.h"
#include "compat/window/HeadlessWindows.h"
#include "framework/CLumCtrlCharEditText.h"
#include "framework/CLumCtrlSwitch.h"
#include "tests/layers/framework/PageDoubles.h"
#include "tests/layers/framework/PageFixture.h"
#include "tests/support/TestWindows.h"
#include "tests/support/Wait.h"

namespace combimultitest {

class CombiMultiTest : public pagetest::PageTest, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    if (HasFatalFailure()) return;
    // The instrument applies every tracked row, whatever mode its message names.
    sim.SetParamApplier([this](zemra::sim::SimMemory& m, const Q52230::SysEx::RxMessage& r) {
      if (r.type != Q52230::SysEx::RxType::kParamChange) return;
      std::lock_guard<std::mutex> hold(lock);
      received.push_back({r.mode, int(r.paramId), r.value});
      const auto row = rows.find(int(r.paramId));
      if (row == rows.end()) return;
      const Q52230::PARAMDESC& d = row->second;
      auto* base = reinterpret_cast<uint8_t*>(&m.image) + (static_cast<uint8_t*>(d.data) - ModelImage());
      Q52230::sectiondetail::IntAccessor(d)->Put(base, d.offset, r.value);
    });
    // As the base's: the wait ends when the model has told its sinks of the mode, not when it holds it.
    XERemoteSynthEventHandler told;
    model->AdviseSink(&told);
    sim.SendModeChange(uint8_t(Mode()));
    const bool modeTold =
        compat::PumpEventsUntil([&] { return told.GetQueuedEventCount() > 0; }, testsupport::kGenerousMillis);
    model->UnadviseSink(&told);
    ASSERT_TRUE(modeTold);
    ASSERT_EQ(model->GetMode(), Mode());
    window->Resize(810, 420, false);
  }
  int Mode() const { return GetParam(); }
  bool Multi() const { return Mode() == 4; }

  Q52230::ISection* Section(int pid) {
    Q52230::ISection* s = nullptr;
    model->GetEditBuffer(Mode())->FindSectionByPID(pid, &s);
    return s;
  }
  int Value(int pid) { return Section(pid) ? Section(pid)->GetParamI(pid) : -1; }
  void TrackRow(int pid) {
    Q52230::PARAMDESC d;
    ASSERT_TRUE(Section(pid) && Section(pid)->GetParamDesc(pid, &d)) << std::hex << pid;
    std::lock_guard<std::mutex> hold(lock);
    rows[pid] = d;
  }
  // The row's field in the instrument's memory and in the model's image (the model did not receive the
  // instrument's memory, so the other bits of a shared byte may differ).
  std::pair<int, int> Fields(int pid) {
    Q52230::PARAMDESC d;
    {
      std::lock_guard<std::mutex> hold(lock);
      d = rows.at(pid);
    }
    std::vector<uint8_t> instrument = sim.ImageCopy();
    const size_t at = size_t(static_cast<uint8_t*>(d.data) - ModelImage());
    const auto* field = Q52230::sectiondetail::IntAccessor(d);
    return {field->Get(instrument.data() + at, d.offset), field->Get(static_cast<uint8_t*>(d.data), d.offset)};
  }
  // Waits until the instrument has taken the value, in whatever mode the model sent it.
  bool Took(int pid, int value) {
    const bool took = compat::PumpEventsUntil(
        [&] {
          std::lock_guard<std::mutex> hold(lock);
          for (const pagetest::Change& c : received)
            if (c.pid == pid && c.value == value) return true;
          return false;
        },
        testsupport::kGenerousMillis);
    if (!took) {
      std::lock_guard<std::mutex> hold(lock);
      for (const pagetest::Change& c : received) ADD_FAILURE() << "took " << c.mode << " " << std::hex << c.pid << " " << c.value;
    }
    return took;
  }
  bool TookAny(int pid) {
    std::lock_guard<std::mutex> hold(lock);
    for (const pagetest::Change& c : received)
      if (c.pid == pid) return true;
    return false;
  }
  // A page as the main window builds it: on the main tab's background, shown.
  template <class Page>
  Page* Build(Page* page) {
    pages.push_back(page);
    CLumBmp* back = ResourceManager::GetInstance()->LoadImage("Background_MainTab_Large");
    EXPECT_TRUE(page->Create(CTabPageLayerCreateParam{0, 0, back}, window));
    page->Show(false);
    return page;
  }
  // The page of the test's mode, as their shared base: the combination leaf or the multi leaf.
  template <class Base, class CombiPage, class MultiPage>
  Base* Leaf() {
    return Multi() ? static_cast<Base*>(Build(new MultiPage(model.get())))
                   : static_cast<Base*>(Build(new CombiPage(model.get())));
  }
  // A press and release at (dx, dy) of the control, in the window.
  void Press(CLumControl* c, int dx, int dy) {
    const tagLumPoint p = XEControlToWindow(c, dx, dy);
    zemra::test::Click(window, p.x, p.y);
  }
  // The control's own input asks for another value; false for a control the sweep cannot drive.
  bool Drive(CLumControl* c) {
    const int v = c->GetIntValue(), lo = c->GetMinIntValue(), hi = c->GetMaxIntValue();
    if (auto* bar = dynamic_cast<CXBCtrlHorizontalValueBar*>(c)) {
      int left = -1, right = 0;
      for (int x = 0; x < bar->GetWidth(); ++x)
        if (bar->IsBarArea(x, 5)) right = x, left = left < 0 ? x : left;
      Press(bar, v > (lo + hi) / 2 ? left : right - 1, 5);
    } else if (typeid(*c) == typeid(CLumCtrlSwitch)) {
      Press(c, c->GetWidth() / 2, c->GetHeight() / 2);
    } else if (auto* list = dynamic_cast<XEDropdownList*>(c)) {
      std::string caption;
      int target = v == lo ? lo + 1 : lo;
      if (!list->IsItemEnabled(target - lo)) target = v + 1 < hi ? v + 1 : v - 1;  // "DKit" offered to drums only
      EXPECT_TRUE(list->GetItemText(caption, target - lo));
      compat::headless::ExpectPopupItem(caption);
      Press(c, 5, 5);
    } else if (auto* edit = dynamic_cast<CLumCtrlCharEditText*>(c)) {
      const std::string text = std::to_string(v == lo ? v + 1 : v - 1);
      edit->EnterEdit(text.c_str());
      edit->OnLumEditTextEngineReturn(edit->GetEngine());
      // A field whose text is not the plain number (tempo, sends) steps with the arrow keys instead.
      if (c->GetIntValue() == v) c->OnKeyDown(v == lo ? 0x1E : 0x1F, 0, 0);
    } else if (dynamic_cast<XEKnob*>(c)) {
      c->OnKeyDown(v == lo ? 0x1E : 0x1F, 0, 0);
    } else {
      return false;
    }
    return true;
  }
  // Every bound control of the page: its input reaches the instrument's byte, and a change made at the
  // instrument shows on it at the next idle tick. Selectors open browsers and are left to their own tests.
  // `only`, when given, picks the parameters to sweep.
  // `expectedControls` kAnyControls: as many as the page shows, at least one.
  static constexpr size_t kAnyControls = size_t(-1);
  void Sweep(CTabPageLayer* page, size_t expectedControls, const std::function<bool(int pid)>& only = {}) {
    std::vector<int64_t> keys;
    for (CLumControl* c : page->GetControls()) {
      const SParamIdInfo info = page->GetParameterIdByControl(c);
      const tagLumRect& r = c->GetRect();
      // Graphs' hidden stand-by bars are driven by the graph tests; fields off the page are never seen.
      if (info.paramId == -1 || !info.section || typeid(*c) == typeid(XESoundSelector) ||
          typeid(*c) == typeid(XEStaticText) || typeid(*c) == typeid(CXBCtrlFxRoutingGraph) ||
          c->m_iUserValue != 0 || !c->IsVisible() || !c->IsEnabled() || r.left >= page->GetWidth() ||
          (only && !only(info.paramId)))
        continue;
      keys.push_back(XELayerBase::GetLongId(c));
    }
    if (expectedControls == kAnyControls) EXPECT_FALSE(keys.empty());
    else EXPECT_EQ(keys.size(), expectedControls);
    for (int64_t key : keys) {
      CLumControl* c = page->GetControlById(int(key >> 32), int(key & 0xFFFFFFFF));
      ASSERT_TRUE(c);
      const int pid = page->GetParameterIdByControl(c).paramId;
      SCOPED_TRACE(testing::Message() << "parameter " << std::hex << pid << " " << typeid(*c).name());
      TrackRow(pid);
      const int before = Value(pid);
      {
        std::lock_guard<std::mutex> hold(lock);
        received.clear();
      }
      ASSERT_TRUE(Drive(c));
      const int written = Value(pid);
      ASSERT_NE(written, before) << "the control's input wrote nothing";
      Q52230::PARAMDESC d;
      ASSERT_TRUE(Section(pid)->GetParamDesc(pid, &d));
      if (d.flags & (Q52230::PFLAG_FXBUS1 | Q52230::PFLAG_FXBUS2 | Q52230::PFLAG_FXBUS3)) {
        // Buses travel in the instrument's own codes, the link's to translate (tested with the model).
        ASSERT_TRUE(compat::PumpEventsUntil([&] { return TookAny(pid); }, testsupport::kGenerousMillis));
        ASSERT_TRUE(Notified(page, pid));
        page->Idle(16);
        EXPECT_EQ(c->GetIntValue(), written);
        continue;
      }
      ASSERT_TRUE(Took(pid, written));
      const auto [instrument, image] = Fields(pid);
      EXPECT_EQ(instrument, image) << "the instrument's field holds what the model's image holds";
      ASSERT_TRUE(Notified(page, pid));
      page->Idle(16);
      EXPECT_EQ(c->GetIntValue(), written);

      const int fromInstrument = written == c->GetMinIntValue() ? written + 1 : written - 1;
      sim.SendParamChange(uint8_t(Mode()), uint32_t(pid), fromInstrument);
      ASSERT_TRUE(compat::PumpEventsUntil([&] { return Value(pid) == fromInstrument; }, testsupport::kGenerousMillis));
      ASSERT_TRUE(Notified(page, pid));
      EXPECT_NE(c->GetIntValue(), fromInstrument) << "nothing moves inside the notification";
      page->Idle(16);
      EXPECT_EQ(c->GetIntValue(), fromInstrument);
    }
  }
};

inline std::string ModeName(const testing::TestParamInfo<int>& info) { return info.param == 4 ? "Multi" : "Combi"; }

}  // namespace combimultitest
