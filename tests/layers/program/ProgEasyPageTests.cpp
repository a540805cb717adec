// The easy play and easy edit pages against the simulated instrument. Their controls are the macro knobs'
// parameters, which only the editor holds: what reaches the instrument is what the knobs write to the program
// being edited. Each knob drives program parameters of its own, so every control the sweep drives must leave
// the instrument holding what the model's image holds for every driven parameter, and the sliders and the
// value bar must move their knob's parameter at the instrument. A value put into the macro section from
// elsewhere (the other page, a preset) shows at the next idle tick and not before; the oscillator mode the
// instrument changes shows on the easy edit page.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Source/Common/Controls/CLumCtrlHorizontalSlider.h"
#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/Controls/XESelector.h"
#include "Source/Common/Controls/XEStaticText.h"
#include "Source/Common/Layers/main/MainPages.h"
#include "compat/window/HeadlessWindows.h"
#include "framework/CLumCtrlCharEditText.h"
#include "framework/LumMenu.h"
#include "highlevel/HighLevelIds.h"
#include "model/HighLevelParamSection.h"
#include "tests/layers/program/ProgPageFixture.h"
#include "tests/support/Wait.h"

using namespace pagetest;
namespace id = Q52230::hlid;

namespace {

constexpr int kKeyLeft = 28, kKeyRight = 29;

class EasyPageTest : public ProgPageTest {
 protected:
  void SetUp() override {
    ProgPageTest::SetUp();
    if (HasFatalFailure()) return;
    macro = model->GetHighLevelParams();
    ASSERT_NE(macro, nullptr);
  }

  // Program parameters for knob targets: distinct, writable, with room to move.
  std::vector<std::pair<int, int>> Targets(size_t count) {
    std::vector<std::pair<int, int>> out;  // {assign index, parameter id}
    std::set<int> seen;
    const auto& ids = Q52230::CHighLevelParamSectionImpl::m_PID_convert_tbl;
    for (int i = 1; i < int(ids.size()) && out.size() < count; ++i) {
      Q52230::PARAMDESC d;
      Q52230::ISection* s = Section(3, ids[size_t(i)]);
      if (ids[size_t(i)] <= 0 || !s || !s->GetParamDesc(ids[size_t(i)], &d) || d.maxValue - d.minValue < 100 ||
          (d.flags & 3) || !seen.insert(ids[size_t(i)]).second)
        continue;
      out.push_back({i, ids[size_t(i)]});
    }
    return out;
  }
  // Every knob drives a parameter of its own through slot 0; knob 1 drives one through each of its 16 slots.
  // The instrument first takes each of them from the model, so both memories agree from the start.
  void GiveTheKnobsTargets() {
    const auto targets = Targets(id::kSlots + 3);
    ASSERT_EQ(targets.size(), size_t(id::kSlots + 3));
    for (size_t n = 0; n < targets.size(); ++n) {
      const int pid = targets[n].second;
      TrackIn(3, pid);
      Q52230::PARAMDESC d;
      ASSERT_TRUE(Section(3, pid)->GetParamDesc(pid, &d));
      Put(3, pid, Value(3, pid) == d.minValue + 40 ? d.minValue + 41 : d.minValue + 40);
      ASSERT_TRUE(ReceivedAnyMode(3, pid));
      driven.push_back(pid);
      const int knob = n < size_t(id::kSlots) ? 0 : int(n) - id::kSlots + 1;
      const int slot = n < size_t(id::kSlots) ? int(n) : 0;
      macro->PutParamI(id::TargetPID(knob, slot), targets[n].first);
    }
    for (int k = 0; k < id::kKnobs; ++k) macro->PutParamI(id::KnobPID(k), 30);
    for (int pid : driven) ASSERT_TRUE(ReceivedAnyMode(3, pid));
  }
  // The instrument holds what the image holds for every parameter the knobs drive (one copy of its memory a look).
  bool InstrumentAgrees() {
    const std::vector<uint8_t> memory = sim.ImageCopy();
    for (int pid : driven) {
      const Q52230::PARAMDESC& d = modeRows.at({3, pid});
      const auto* field = Q52230::sectiondetail::IntAccessor(d);
      if (field->Get(memory.data() + (static_cast<uint8_t*>(d.data) - ModelImage()), d.offset) != field->Get(d.data, d.offset))
        return false;
    }
    return true;
  }
  void ExpectTheInstrumentAgrees() {
    EXPECT_TRUE(compat::PumpEventsUntil([&] { return InstrumentAgrees(); }, testsupport::kGenerousMillis));
  }
  // A press, a move to the far side of the slider's value and a release, through the window.
  void Drag(CTabPageLayer* page, CLumCtrlHorizontalSlider* slider) {
    const tagLumRect& r = slider->GetRect();
    const tagLumRect& at = page->GetRect();
    const int x0 = at.left + r.left, y = at.top + (r.top + r.bottom) / 2;
    const int to = slider->GetIntValue() > 0 ? 20 : slider->GetWidth() - 25;
    zemra::test::MouseDown(window, x0 + slider->GetWidth() / 2, y);
    zemra::test::MouseMove(window, x0 + to, y);
    zemra::test::MouseUp(window, x0 + to, y);
  }
  // The control's own input asking for another value; false for a control the user does not drive.
  bool Drive(CTabPageLayer* page, CLumControl* c) {
    if (auto* slider = dynamic_cast<CLumCtrlHorizontalSlider*>(c)) {
      Drag(page, slider);
    } else if (auto* list = dynamic_cast<XEDropdownList*>(c)) {
      std::string text;
      list->GetItemText(text, list->GetSelectedItemIndex() == 0 ? 1 : 0);
      compat::headless::ExpectPopupItem(text);
      list->OnLumMouseLButtonDown(nullptr, 5, 5, 0);
    } else if (auto* field = dynamic_cast<CLumCtrlCharEditText*>(c); field && !field->m_bDoubleClickEdits) {
      return false;  // a display
    } else if (dynamic_cast<XESelectorBase*>(c) || dynamic_cast<XEStaticText*>(c)) {
      return false;  // selectors open browsers; captions carry their id
    } else {
      c->OnKeyDown(c->GetIntValue() >= c->GetMaxIntValue() ? kKeyLeft : kKeyRight, 0, 0);
    }
    return true;
  }

  struct Tally {
    int driven = 0, readOnly = 0;
  };
  void Sweep(CTabPageLayer* page, Tally* tally) {
    for (CLumControl* c : std::vector<CLumControl*>(page->GetControls())) {
      const SParamIdInfo info = page->GetParameterIdByControl(c);
      if (info.paramId == -1 || info.section != macro || !c->IsVisible()) continue;
      const int pid = info.paramId;
      SCOPED_TRACE(testing::Message() << "parameter 0x" << std::hex << pid);
      Q52230::PARAMDESC d;
      ASSERT_TRUE(macro->GetParamDesc(pid, &d));
      if (d.flags & 3) {
        EXPECT_FALSE(c->IsEnabled()) << "a read-only parameter's control takes no input";
        ++tally->readOnly;
        continue;
      }
      const int knob = int(static_cast<uint32_t>(pid) - id::kKnobBase);
      const bool isKnob = knob >= 0 && knob < id::kKnobs;
      const auto before = isKnob ? ValuesIn(3, driven[size_t(knob == 0 ? 0 : id::kSlots + knob - 1)]) : std::nullopt;
      const int was = macro->GetParamI(pid);
      if (!Drive(page, c)) continue;
      const int written = macro->GetParamI(pid);
      ASSERT_NE(written, was) << "the control's input wrote nothing";
      ASSERT_TRUE(Notified(page, pid));
      page->Idle(16);
      EXPECT_EQ(c->GetIntValue(), written);
      ExpectTheInstrumentAgrees();
      if (isKnob) {
        const auto after = ValuesIn(3, driven[size_t(knob == 0 ? 0 : id::kSlots + knob - 1)]);
        EXPECT_NE(before->first, after->first) << "the knob moved its target at the instrument";
      }

      const int elsewhere = written > d.minValue ? written - 1 : written + 1;
      macro->PutParamI(pid, elsewhere);
      ASSERT_TRUE(Notified(page, pid));
      EXPECT_NE(c->GetIntValue(), elsewhere) << "nothing moves inside the notification";
      page->Idle(16);
      EXPECT_EQ(c->GetIntValue(), elsewhere);
      ++tally->driven;
    }
  }

  Q52230::ISection* macro = nullptr;
  std::vector<int> driven;  // knob 1's sixteen targets, then knobs 2 to 4's
};

TEST_F(EasyPageTest, EasyPlayPageSweepsItsFourKnobsBothWays) {
  GiveTheKnobsTargets();
  auto* page = Build<ProgEasyPlayLayer>("ProgEasyPlayLayer");
  ASSERT_NE(page, nullptr);
  Tally t;
  Sweep(page, &t);
  EXPECT_EQ(t.driven, 4) << "one slider a knob";
}

TEST_F(EasyPageTest, EasyEditPageAndItsTabsSweepKnobOnesSlotsBothWays) {
  GiveTheKnobsTargets();
  auto* page = Build<ProgEasyLayer>("ProgEasyLayer");
  ASSERT_NE(page, nullptr);
  Tally t;
  Sweep(page, &t);
  CTabControl* tabs = page->GetSublevelTab();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->GetTabPageCount(), 4);
  std::set<int> slots;
  for (int i = 0; i < tabs->GetTabPageCount() && !HasFatalFailure(); ++i) {
    SCOPED_TRACE(testing::Message() << "tab " << i);
    page->SetActiveSublevelTabIndex(i, false);
    tabs->Idle(16);
    auto* sub = dynamic_cast<CTabPageLayer*>(tabs->GetTabPageLayer(i));
    ASSERT_NE(sub, nullptr);
    sub->Idle(16);
    Sweep(sub, &t);
    for (CLumControl* c : sub->GetControls())
      if (dynamic_cast<XESoundSelector*>(c)) slots.insert(sub->GetParameterIdByControl(c).paramId);
  }
  // The value bar, and per slot the translator and the first link's options 1 to 3; options 4 to 6 are the
  // engine's to keep.
  EXPECT_EQ(t.driven, 1 + 4 * id::kSlots);
  EXPECT_EQ(t.readOnly, 3 * id::kSlots);
  std::set<int> knobOne;
  for (int j = 0; j < id::kSlots; ++j) knobOne.insert(id::TargetPID(0, j));
  EXPECT_EQ(slots, knobOne) << "the four tabs edit exactly knob 1's sixteen target slots";
}

// The oscillator mode the instrument changes shows on the easy edit page at the idle tick.
TEST_F(EasyPageTest, TheInstrumentsOscillatorModeShowsOnTheEasyEditPage) {
  auto* page = Build<ProgEasyLayer>("ProgEasyLayer");
  ASSERT_NE(page, nullptr);
  auto* mode = dynamic_cast<CLumCtrlCharEditText*>(page->GetControlById(ProgEasyLayer::kOscModeId, 0));
  ASSERT_NE(mode, nullptr);
  const int next = Value(3, 0) == 1 ? 0 : 1;
  sim.SendParamChange(3, 0, next);
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return Value(3, 0) == next; }, testsupport::kGenerousMillis));
  ASSERT_TRUE(Notified(page, 0));
  page->Idle(16);
  EXPECT_STREQ(static_cast<const char*>(mode->GetPtrValue()), next == 1 ? "Double" : "Single");
}

}  // namespace

namespace {

// Each column of a slot's number boxes has a heading of its own above it: options 5 and 6 stood unnamed under the
// end of a "gradient" heading that spanned two columns.
TEST_F(EasyPageTest, EachColumnOfTheSlotsNumberBoxesHasItsOwnHeading) {
  auto* page = Build<ProgEasyLayer>("ProgEasyLayer");
  ASSERT_NE(page, nullptr);
  CTabControl* tabs = page->GetSublevelTab();
  ASSERT_NE(tabs, nullptr);
  page->SetActiveSublevelTabIndex(0, false);
  tabs->Idle(16);
  auto* sub = dynamic_cast<CTabPageLayer*>(tabs->GetTabPageLayer(0));
  ASSERT_NE(sub, nullptr);
  sub->Idle(16);
  std::map<int, const CLumControl*> columns;  // the topmost box of each column, by its left
  for (CLumControl* c : sub->GetControls())
    if (dynamic_cast<CLumCtrlCharEditText*>(c) && (!columns.count(c->GetRect().left) ||
                                                   c->GetRect().top < columns[c->GetRect().left]->GetRect().top))
      columns[c->GetRect().left] = c;
  std::vector<std::string> headings;
  for (const auto& [left, box] : columns) {
    const tagLumRect& r = box->GetRect();
    std::string heading = "(none)";
    for (CLumControl* c : sub->GetControls()) {
      const auto* text = dynamic_cast<XEStaticText*>(c);
      if (!text || text->GetRect().bottom > r.top || text->GetRect().left > r.left || text->GetRect().right < r.right)
        continue;
      // A heading over this column only: it ends before the next column begins.
      const auto next = columns.upper_bound(left);
      heading = next != columns.end() && text->GetRect().right > next->first ? "(spans two)" : text->GetText();
    }
    headings.push_back(heading);
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"min", "max", "gradient", "opt 5/6"}));
}

// The panel's three controls are named at their left, on their own rows, as the forms' rows are.
TEST_F(EasyPageTest, TheEasyEditPanelNamesEachOfItsControls) {
  auto* page = Build<ProgEasyLayer>("ProgEasyLayer");
  ASSERT_NE(page, nullptr);
  const struct {
    int id;
    const char* name;
  } rows[] = {{ProgEasyLayer::kOscModeId, "OSC Mode"}, {int(id::kPresetSelector), "Preset"}, {id::KnobPID(0), "Knob 1"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CLumControl* control = page->GetControlById(row.id, 0);
    ASSERT_NE(control, nullptr);
    const tagLumRect& r = control->GetRect();
    const XEStaticText* name = nullptr;
    for (CLumControl* c : page->GetControls())
      if (auto* text = dynamic_cast<XEStaticText*>(c); text && text->IsVisible() && text->GetRect().right <= r.left &&
                                                         text->GetRect().top < r.bottom && r.top < text->GetRect().bottom)
        name = text;
    ASSERT_NE(name, nullptr) << "nothing names the control at its left";
    EXPECT_EQ(name->GetText(), row.name);
  }
}

}  // namespace
