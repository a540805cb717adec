// Every selector of the effect pages, clicked through the editor window as the platform delivers a click,
// opens the browser of what it holds, on the parameter clicked: the effect browser for a slot's type, the
// parameter's own value list for everything else (modulation sources, note values, the effect LFO's source).
#include <cstring>
#include <set>

#include "Source/Common/Layers/browsers/CategoryBrowsers.h"
#include "model/Tables.h"
#include "tests/plugin/PickBrowserFixture.h"

namespace pickbrowsertest {
namespace {

// The slots' type parameters: insert effects 1-5, master effects 1-2 and the total effect.
struct ModeSlots {
  eMode mode;
  int insertPage, masterPage;
  std::vector<int> typeIds;
  std::vector<int> lfoSyncs;  // the common effect LFOs' switches that enable their source and base note
};
const ModeSlots kModes[] = {
    {eModeProgPlay, 7, 8, {0x0D00, 0x0D01, 0x0D02, 0x0D03, 0x0D04, 0x1300, 0x1301, 0x1600},
     {0x901, 0x906, 0xA01, 0xA06}},
    {eModeCombiPlay, 6, 7, {0x2C00, 0x2C01, 0x2C02, 0x2C03, 0x2C04, 0x3200, 0x3201, 0x3500},
     {0x601, 0x606, 0x701, 0x706}},
    {eModeMulti, 6, 7, {0x6500, 0x6501, 0x6502, 0x6503, 0x6504, 0x6B00, 0x6B01, 0x6E00},
     {0x501, 0x506, 0x601, 0x606}},
};

constexpr int kStereoCompressor = 1;  // ends with a modulation "Source"

// The first single-size effect type with a note-value list.
int TypeWithNoteValues() {
  for (int type = 1; type < 172; ++type) {
    const TABLEDESC& t = TABLEARRAY_FX[type];
    for (uint32_t i = 0; i < t.count; ++i)
      if (t.entries[i].ptype == PTYPE_LIST2 && std::strstr(t.entries[i].caption, "Base Note")) return type;
  }
  return -1;
}

class EffectPageSelectors : public PickBrowsers {
 protected:
  // Clicks every shown selector of the page (whose sub-level tab is in front) through the window.
  void ClickAll(CTabPageLayer* page, const std::set<int>& typeIds) {
    std::vector<CLumControl*> controls;
    page->GetControlVec(controls);
    for (CLumControl* c : controls) {
      const int pid = page->GetParameterIdByControl(c).paramId;
      if (typeid(*c) != typeid(XESoundSelector) || !c->IsVisible() || pid == -1) continue;
      SCOPED_TRACE(testing::Message() << "selector of " << std::hex << pid);
      ClickOne(page, c, pid, typeIds.count(pid) != 0);
    }
  }
  void ClickOne(CTabPageLayer* page, CLumControl* c, int pid, bool type) {
    const tagLumRect& r = c->GetRect();
    const tagLumRect& at = page->GetRect();
    zemra::test::Click(editor, at.left + (r.left + r.right) / 2, at.top + (r.top + r.bottom) / 2);
    Idle();
    CTabPageLayer* open = menu->GetModalPage();
    if (!c->IsEnabled()) {
      EXPECT_EQ(nullptr, open) << "a disabled selector opened a browser";
      return;
    }
    ASSERT_TRUE(open) << "the click opened nothing";
    ++clicked;
    auto* b = dynamic_cast<ListBrowserBase*>(open);
    ASSERT_TRUE(b) << typeid(*open).name();
    EXPECT_EQ(pid, b->GetParamId());
    if (type) {
      EXPECT_EQ(typeid(EffectBrowser), typeid(*b)) << typeid(*b).name();
      EXPECT_EQ("Select Effect", b->GetCaption());
    } else {
      ++lists;
      EXPECT_EQ(typeid(ParamBrowser), typeid(*b)) << "the value list, not " << typeid(*b).name();
      EXPECT_EQ("Select Parameter", b->GetCaption());
      // Every value of the parameter, by its own converter's text.
      PARAMDESC d{};
      ASSERT_TRUE(SectionOf(page->GetTargetMode(), pid)->GetParamDesc(pid, &d));
      EXPECT_EQ(Run(d.minValue, d.maxValue), Offered(b));
      std::vector<std::string> texts, shown;
      for (int v = d.minValue; v <= d.maxValue; ++v) texts.push_back(d.converter->Format(v).c_str());
      for (int i = 0; i < b->GetList()->GetNumItems(); ++i) shown.push_back(b->GetList()->GetItem(i)->Caption());
      EXPECT_EQ(texts, shown);
    }
    Cancel(b);
  }
  int clicked = 0, lists = 0;
};

TEST_F(EffectPageSelectors, EachClickOpensTheBrowserOfWhatTheSelectorHolds) {
  const int notes = TypeWithNoteValues();
  ASSERT_GT(notes, 0);
  for (const ModeSlots& m : kModes) {
    // Sources and note values on the editors of both kinds of slot; the others keep their types.
    for (int slot : {0, 1, 5, 6, 7}) {
      ISection* s = SectionOf(m.mode, m.typeIds[slot]);
      s->PutParamI(m.typeIds[slot], slot == 1 || slot == 6 ? notes : kStereoCompressor);
    }
    for (int pid : m.lfoSyncs) SectionOf(m.mode, pid)->PutParamI(pid, 1);
    const std::set<int> typeIds(m.typeIds.begin(), m.typeIds.end());
    for (int index : {m.insertPage, m.masterPage}) {
      SCOPED_TRACE(testing::Message() << "mode " << m.mode << " page " << index);
      ShowPage(m.mode, index);
      auto* page = dynamic_cast<CTabPageLayer*>(layer->GetMainTab(GuiModeOf(m.mode))->GetTabPageLayer(index));
      ASSERT_TRUE(page);
      clicked = lists = 0;
      ClickAll(page, typeIds);
      CTabControl* tabs = page->GetSublevelTab();
      for (int k = 0; tabs && k < tabs->GetTabPageCount(); ++k) {
        SCOPED_TRACE("tab " + std::to_string(k));
        tabs->SetActivePageByIndex(k);
        Idle(2);
        ClickAll(dynamic_cast<CTabPageLayer*>(tabs->GetTabPageLayer(k)), typeIds);
      }
      EXPECT_GE(lists, 3) << "the editors' sources and note values were not all reached";
      EXPECT_GT(clicked, lists) << "no type selector was reached";
    }
  }
}

}  // namespace
}  // namespace pickbrowsertest
