// The macro knobs' list browsers: what each lists, hides and greys from the preset store and the knobs'
// current choices, and a knob preset number that names no stored preset.
#include <gtest/gtest.h>

#include <cstring>

#include "Source/Common/Controls/CTRZCtrlList.h"
#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Layers/browsers/HiLevelBrowsers.h"
#include "framework/CLumCtrlListItem.h"
#include "highlevel/HiLevelStorage.h"
#include "highlevel/HighLevelIds.h"
#include "model/XEUtils.h"
#include "tests/layers/dialogs/MacroStoreFixture.h"

using namespace pagetest;
namespace id = Q52230::hlid;
using Q52230::theHiLevelParamStorage;

namespace {

struct Item {
  std::string caption;
  bool visible, enabled;
  int value;
};

class MacroBrowserTest : public MacroStoreTest {
 protected:
  template <class Browser>
  Browser* Open(int pid, const char* background) {
    auto* b = new Browser(model.get(), Q52230::eModeProgEdit, pid, "Select");
    pages.push_back(b);
    EXPECT_TRUE(b->Create(CTabPageLayerCreateParam{0, 0, XEControlCreater::Image(background)}, window));
    b->DoModal();
    return b;
  }
  static std::vector<Item> Items(ListBrowserBase* b) {
    std::vector<Item> out;
    for (int i = 0; i < b->GetList()->GetNumItems(); ++i) {
      const CLumCtrlListItem* it = b->GetList()->GetItem(i);
      out.push_back({it->Caption(), it->m_bVisible != 0, it->m_bEnabled != 0, it->m_iIndex});
    }
    return out;
  }
  static void Select(ListBrowserBase* b, int index) {
    b->OnLumCtrlEvent(b->GetList(), CLumCtrlList::kEvSelect, 1, b->GetList()->GetItem(index));
  }
  // Preset n (0-63) of a half holds these targets in its first slots.
  static void Preset(bool dbl, int n, std::initializer_list<uint32_t> targets) {
    Q52230::SHilevelParamSet& p = theHiLevelParamStorage[size_t((dbl ? 64 : 0) + n)];
    p = Q52230::INIT_PRESET_HILVLPARAMSET;
    int s = 0;
    for (uint32_t t : targets) p.slot[s++].SetTarget(t);
  }
};

// A knob's target browser lists the targets of the knob's preset, in the program's half, hiding those the
// knob's four slots already hold and leaving out entries without a target.
TEST_F(MacroBrowserTest, TheTargetBrowserListsTheKnobPresetsTargetsNotYetTaken) {
  const auto name = [&](int index) { return XEUtils::GetHiLevelPidName(model.get(), index); };
  struct Case {
    int oscMode, preset;
    std::vector<Item> items;
  };
  const std::vector<Case> cases = {
      {0, 0, {{"off", true, true, 0}}},
      // The engine puts the preset's first four targets (5, none, none, 12) on the knob's slots.
      {0, 3, {{"off", true, true, 0}, {"", false, true, -1}, {"", false, true, -1}, {name(40), true, true, 40},
              {name(764), true, true, 764}}},
      {1, 3, {{"off", true, true, 0}, {"", false, true, -1}, {name(41), true, true, 41}}},
      // Drums play one oscillator: the single half.
      {2, 3, {{"off", true, true, 0}, {"", false, true, -1}, {"", false, true, -1}, {name(40), true, true, 40},
              {name(764), true, true, 764}}},
  };
  Preset(false, 2, {5, 0, 765, 12, 40, 0xFFFFFFFF, 764});
  Preset(true, 2, {6, 0, 0, 0, 41});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "oscillator mode " << c.oscMode << ", preset " << c.preset);
    Put(3, 0, c.oscMode);
    macro->PutParamI(id::KnobPresetPID(1), 0);  // the engine takes only a new number
    macro->PutParamI(id::KnobPresetPID(1), c.preset);
    auto* b = Open<HiLevelParamIdBrowser>(id::KnobPresetTargetPID(1, 2), "Background_RedBrowser");
    const std::vector<Item> items = Items(b);
    ASSERT_EQ(items.size(), c.items.size());
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].caption, c.items[i].caption) << i;
      EXPECT_EQ(items[i].visible, c.items[i].visible) << i;
      EXPECT_EQ(items[i].value, c.items[i].value) << i;
    }
  }
}

// A knob's preset number is a byte; the store holds 64 presets a half. A number past the last preset reads as
// the last one, and the list never reads past the store (record 63 or 127 at most).
TEST_F(MacroBrowserTest, AKnobPresetNumberBeyondTheStoreReadsNoFurtherThanItsLastPreset) {
  Preset(false, 63, {33});
  Preset(true, 63, {34});
  for (int number : {64, 65, 200, 255}) {
    Q52230::PARAMDESC d;
    ASSERT_TRUE(macro->GetParamDesc(id::KnobPresetPID(0), &d));
    Q52230::sectiondetail::IntAccessor(d)->PutRaw(d.data, d.offset, number);
    for (int oscMode : {0, 1}) {
      Put(3, 0, oscMode);
      auto* b = Open<HiLevelParamIdBrowser>(id::KnobPresetTargetPID(0, 0), "Background_RedBrowser");
      const std::vector<Item> items = Items(b);
      ASSERT_EQ(items.size(), 2u) << number;
      EXPECT_EQ(items[1].value, oscMode == 0 ? 33 : 34) << number;
    }
  }
}

// Each browser's scroll bar ends where the list's last item stands on its last row: all of a long list is
// reached, and no page of empty rows lies past it.
TEST_F(MacroBrowserTest, EachBrowsersScrollBarEndsWithTheLastItemOnTheLastRow) {
  const auto check = [](ListBrowserBase* b) {
    CLumControl* bar = nullptr;
    for (CLumControl* c : b->GetControls())
      if (c->m_iId == ListBrowserBase::kIdScrollBar) bar = c;
    ASSERT_NE(bar, nullptr);
    const CTRZCtrlList* list = b->GetList();
    ASSERT_GT(list->GetNumLines(), list->GetNumViewLines());
    EXPECT_EQ(bar->GetMaxIntValue() + list->GetNumViewLines(), list->GetNumLines());
    EXPECT_EQ(bar->GetIntValue(), 0);
  };
  {
    SCOPED_TRACE("presets");
    check(Open<HiLevelPresetBrowser>(int(id::kPresetSelector), "Background_RedBrowser"));
  }
  {
    SCOPED_TRACE("knob presets");
    check(Open<HiLevelPresetBrowser2>(id::KnobPresetPID(1), "Background_RedBrowser"));
  }
  {
    SCOPED_TRACE("easy-edit targets");
    check(Open<ParamBrowserForEasyEditPID>(id::TargetPID(0, 2), "Background_ParamBrowser"));
  }
}

// The knob preset browser hides the presets other knobs (and this one) use; "none" stays; the captions name
// the program's half.
TEST_F(MacroBrowserTest, TheKnobPresetBrowserHidesPresetsInUse) {
  std::memcpy(theHiLevelParamStorage[64 + 4].name, "Warm Double", 11);
  Put(3, 0, 1);
  macro->PutParamI(id::KnobPresetPID(0), 2);
  macro->PutParamI(id::KnobPresetPID(2), 5);
  auto* b = Open<HiLevelPresetBrowser2>(id::KnobPresetPID(1), "Background_RedBrowser");
  const std::vector<Item> items = Items(b);
  ASSERT_EQ(items.size(), 65u);
  for (const Item& i : items) {
    const bool inUse = i.caption.rfind("(D)01", 0) == 0 || i.caption.rfind("(D)04", 0) == 0;
    EXPECT_EQ(i.visible, !inUse) << i.caption;
  }
  EXPECT_TRUE(items[0].visible);
  EXPECT_EQ(items[0].value, 0);
  EXPECT_EQ(items[5].caption.substr(0, 18), "(D)04  Warm Double");
  EXPECT_EQ(items[5].value, -1);
}

// The easy-edit target browser: targets another slot holds are hidden, the excluded ones greyed, 0 always
// offered; Escape keeps the target picked last.
TEST_F(MacroBrowserTest, TheEasyEditTargetBrowserHidesTakenTargetsAndGreysExcludedOnes) {
  macro->PutParamI(id::TargetPID(0, 0), 100);
  macro->PutParamI(id::TargetPID(0, 1), 200);
  auto* b = Open<ParamBrowserForEasyEditPID>(id::TargetPID(0, 2), "Background_ParamBrowser");
  const std::vector<Item> items = Items(b);
  ASSERT_EQ(items.size(), 765u);
  struct Case {
    int v;
    bool visible, enabled;
  };
  for (const Case c : {Case{0, true, true}, Case{1, true, false}, Case{81, true, false}, Case{537, true, false},
                       Case{100, false, true}, Case{200, false, true}, Case{300, true, true}}) {
    EXPECT_EQ(items[size_t(c.v)].visible, c.visible) << c.v;
    EXPECT_EQ(items[size_t(c.v)].enabled, c.enabled) << c.v;
    EXPECT_EQ(items[size_t(c.v)].value, c.visible && c.enabled ? c.v : -1) << c.v;
  }
  EXPECT_EQ(items[300].caption, "300: " + XEUtils::GetHiLevelPidName(model.get(), 300));
  Select(b, 300);
  EXPECT_EQ(macro->GetParamI(id::TargetPID(0, 2)), 300);
  b->OnLumKeyChar(nullptr, 27, 0);
  EXPECT_FALSE(b->IsModal());
  EXPECT_EQ(macro->GetParamI(id::TargetPID(0, 2)), 300);
}

// The preset selector's browser lists the program half's 64 presets and closes itself when the program's
// oscillator mode changes under it.
TEST_F(MacroBrowserTest, ThePresetBrowserCancelsItselfOnAProgramModeChange) {
  auto* b = Open<HiLevelPresetBrowser>(int(id::kPresetSelector), "Background_RedBrowser");
  const std::vector<Item> items = Items(b);
  ASSERT_EQ(items.size(), 64u);
  EXPECT_EQ(items[63].caption.substr(0, 10), "(S)63  S63");
  b->OnIdleRemoteSynthProgramModeChanged(model.get(), 1);
  EXPECT_TRUE(b->IsCancelDone());
  EXPECT_FALSE(b->IsModal());
}

}  // namespace
