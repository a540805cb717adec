// Captions read whole: the text, measured in its font as the font manager lays it out, fits its box, and no
// control of the page lies over it but a picture or label drawn before it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Controls/CXBCtrlArpPat.h"
#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Controls/XESelector.h"
#include "Source/Common/Controls/XEStaticBmp.h"
#include "Source/Common/Controls/XEStaticText.h"
#include "Source/Common/Layers/dialogs/CopyFromDialogs.h"
#include "Source/Common/Layers/framework/EffectEditLayer.h"
#include "Source/Common/Layers/main/PageRegistry.h"
#include "Source/Common/Layers/dialogs/ToneAdjustDialogs.h"
#include "framework/CLumDrawContext.h"
#include "style/BmpFontMetrics.h"
#include "tests/layers/framework/PageFixture.h"

namespace {

struct Box {
  int left, top, right, bottom;
  bool Meets(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

Box BoxOf(CLumControl* c) { return {c->GetRect().left, c->GetRect().top, c->GetRect().right, c->GetRect().bottom}; }

// The columns the caption's ink takes on the page; empty for an empty caption.
Box InkOf(XEStaticText* label) {
  const int width = LumGetBmpTextWidth(label->GetFont(), label->GetText().c_str()) - kBmpLetterSpacing;
  const tagLumPoint at = label->TextOrigin();
  const int height = label->GetFont() ? label->GetFont()->textHeight : 0;
  const tagLumRect& r = label->GetRect();
  return {r.left + at.x, r.top + at.y, r.left + at.x + std::max(width, 0), r.top + at.y + height};
}

bool OnPage(CLumControl* c) { return c->IsVisible() && c->GetWidth() > 0 && c->GetRect().left < 1000 && c->GetRect().top < 1000; }

// What is wrong with the captions of one layer, a line each. A control meets a caption's ink when it lies over it
// whatever the order; a label or picture does when it is drawn after it (a label paints its whole box).
std::string Faults(const std::string& where, CTabPageLayer* layer) {
  std::ostringstream out;
  const std::vector<CLumControl*>& controls = layer->GetControls();
  for (size_t i = 0; i < controls.size(); ++i) {
    CLumControl* c = controls[i];
    auto* label = dynamic_cast<XEStaticText*>(c);
    if (!label || !OnPage(label) || label->GetText().empty()) continue;
    const Box ink = InkOf(label), box = BoxOf(label);
    // The fixed five-column cell squeezes the wide letters out of shape ("Bottom" reads "Botton") and spreads
    // the narrow ones ("Ve lo city").
    if (label->GetFont() == FontManager::mInstance->GetBmpFontInfo(FontManager::FontName_W4H9) &&
        label->GetText().find_first_of("mwMWilI") != std::string::npos)
      out << where << " \"" << label->GetText() << "\" is set in the narrow cells\n";
    if (ink.left < box.left || ink.right > box.right)
      out << where << " \"" << label->GetText() << "\": " << ink.right - ink.left << " columns in a box of "
          << box.right - box.left << "\n";
    for (size_t j = 0; j < controls.size(); ++j) {
      CLumControl* other = controls[j];
      const bool flat = dynamic_cast<XEStaticText*>(other) || dynamic_cast<XEStaticBmp*>(other);
      if (j != i && OnPage(other) && (!flat || j > i) && BoxOf(other).Meets(ink))
        out << where << " \"" << label->GetText() << "\" lies under the control at (" << other->GetRect().left << ", "
            << other->GetRect().top << ")\n";
    }
  }
  return out.str();
}

// What is wrong with the other controls of one layer: one off the page, one partly over another, or one
// straddling a panel's edge (the panel drawn after it covers part of it).
std::string PlaceFaults(const std::string& where, CTabPageLayer* layer) {
  std::ostringstream out;
  const std::vector<CLumControl*>& controls = layer->GetControls();
  auto shown = [](CLumControl* c) { return OnPage(c) && !dynamic_cast<XEStaticText*>(c); };
  for (CLumControl* c : controls) {
    if (!shown(c) || dynamic_cast<XEStaticBmp*>(c)) continue;
    const Box box = BoxOf(c);
    const std::string name = std::string(typeid(*c).name()) + " at (" + std::to_string(box.left) + ", " +
                             std::to_string(box.top) + ")";
    if (box.right > layer->GetWidth() || box.bottom > layer->GetHeight())
      out << where << " " << name << " ends at (" << box.right << ", " << box.bottom << ") past the page\n";
    for (CLumControl* other : controls) {
      if (other == c || !shown(other)) continue;
      const Box o = BoxOf(other);
      const bool same = o.left == box.left && o.top == box.top && o.right == box.right && o.bottom == box.bottom;
      const bool holds = o.left <= box.left && o.top <= box.top && o.right >= box.right && o.bottom >= box.bottom;
      if (!same && o.Meets(box) && !(dynamic_cast<XEStaticBmp*>(other) && holds))
        out << where << " " << name << " meets the " << typeid(*other).name() << " at (" << o.left << ", " << o.top
            << ")\n";
    }
  }
  return out.str();
}

// A row caption whose last letter comes nearer than the effect editor's gap to the control right of it on its row
// reads as one word with the control's value.
std::string ClearOfItsControl(const std::string& where, CTabPageLayer* layer) {
  std::ostringstream out;
  for (CLumControl* c : layer->GetControls()) {
    auto* label = dynamic_cast<XEStaticText*>(c);
    if (!label || !OnPage(label) || label->GetText().empty()) continue;
    const Box ink = InkOf(label);
    for (CLumControl* other : layer->GetControls()) {
      const Box o = BoxOf(other);
      const bool flat = dynamic_cast<XEStaticText*>(other) || dynamic_cast<XEStaticBmp*>(other);
      if (flat || !OnPage(other) || o.left < ink.left || o.top >= ink.bottom || o.bottom <= ink.top) continue;
      if (o.left - ink.right < EffectEditLayer::kGapToControl)
        out << where << " \"" << label->GetText() << "\" ends " << o.left - ink.right << " columns before the "
            << typeid(*other).name() << " at (" << o.left << ", " << o.top << ")\n";
    }
  }
  return out.str();
}

class CaptionFit : public pagetest::PageTest {};

// The rows of the track parameter grids, of the key and velocity zones and of the EQ, the switch assignments, the
// master effects' routing (each effect's name left of its switch) and chain, the filter EGs' headings and the
// global system and setup pages,
// whose captions fill their room (tab -1: the page itself).
TEST_F(CaptionFit, TheGridRowsAndTheChainCaptionsReadWhole) {
  window->Resize(810, 420, false);
  const struct { const char* page; std::vector<int> tabs; } cases[] = {
      {"CombiTimbreParamLayer", {0, 1, 2, 3}}, {"MultiTimbreParamLayer", {0, 1, 2, 3}},
      {"ProgMasterFXLayer", {-1, 0}}, {"CombiMasterFXLayer", {-1, 0}}, {"MultiMasterFXLayer", {-1, 0}},
      {"CombiKeyVelZoneLayer", {-1}}, {"MultiKeyVelZoneLayer", {-1}}, {"CombiEQLayer", {-1}}, {"MultiEQLayer", {-1}},
      {"CombiCommonLayer", {-1}}, {"MultiCommonLayer", {-1}}, {"ProgFilterLayer", {3, 7}},
      {"GlobalSystemLayer", {-1}}, {"GlobalSoftwareSetupLayer", {-1}}};
  std::string faults;
  for (const auto& c : cases) {
    const PageRegistryEntry* entry = FindRegisteredPage(c.page);
    ASSERT_TRUE(entry) << c.page;
    EditTabPageLayerBase* page = BuildRegisteredPage(*entry, model.get(), window);
    ASSERT_TRUE(page) << c.page;
    pages.push_back(page);
    CTabControl* tabs = page->GetSublevelTab();
    for (int t : c.tabs) {
      if (t < 0) {
        faults += Faults(c.page, page);
        continue;
      }
      ASSERT_TRUE(tabs) << c.page;
      tabs->SetActivePageByIndex(t);
      tabs->Idle(16);
      auto* tab = dynamic_cast<CTabPageLayer*>(tabs->GetTabPageLayer(t));
      ASSERT_TRUE(tab) << c.page << " tab " << t;
      tab->Idle(16);
      faults += Faults(std::string(c.page) + " tab " + std::to_string(t), tab);
    }
    Discard(page);
    pages.pop_back();
  }
  EXPECT_EQ(faults, "");
}

// The arpeggiator tabs of the combination and multi play pages: both pattern displays show their 48 steps and the
// assignment display its two rows of cells, each inside its own panel.
TEST_F(CaptionFit, TheArpeggiatorTabsShowEveryStepOfBothPatterns) {
  window->Resize(810, 420, false);
  std::string faults;
  for (const char* name : {"CombiPlayLayer", "MultiPlayLayer"}) {
    const PageRegistryEntry* entry = FindRegisteredPage(name);
    ASSERT_TRUE(entry) << name;
    EditTabPageLayerBase* page = BuildRegisteredPage(*entry, model.get(), window);
    ASSERT_TRUE(page) << name;
    pages.push_back(page);
    CTabControl* tabs = page->GetSublevelTab();
    ASSERT_TRUE(tabs) << name;
    tabs->SetActivePageByIndex(1);
    tabs->Idle(16);
    auto* tab = dynamic_cast<CTabPageLayer*>(tabs->GetTabPageLayer(1));
    ASSERT_TRUE(tab) << name;
    tab->Idle(16);
    int displays = 0;
    for (CLumControl* c : tab->GetControls()) displays += OnPage(c) && dynamic_cast<CXBCtrlArpPat*>(c);
    EXPECT_EQ(displays, 2) << name;
    faults += PlaceFaults(name, tab) + Faults(name, tab);
    Discard(page);
    pages.pop_back();
  }
  EXPECT_EQ(faults, "");
}

// The effect editor, for every effect type: its title, module captions and row captions read whole, no control of
// the page lies over them, and every value of each sound selector fits the selector's field.
TEST_F(CaptionFit, EveryEffectTypesTitlesCaptionsAndSelectorsReadWhole) {
  constexpr int kTypeId = 0x0D00, kEffectTypes = 194;
  auto* editor = new EffectEditLayer(model.get(), Q52230::eModeProgPlay, 0);
  pages.push_back(editor);
  ASSERT_TRUE(editor->Create(window));
  std::string faults;
  for (int type = 0; type < kEffectTypes; ++type) {
    Edit(kTypeId, 2)->PutParamIEx(kTypeId, type, Q52230::PUTFLAG_NOTIFY, Q52230::eChgEdit);
    editor->OnEffectTypeChanged(-1);
    editor->Idle(16);
    const std::string where = "effect type " + std::to_string(type);
    for (CLumControl* c : editor->GetControls()) c->Show(false);
    faults += Faults(where, editor) + ClearOfItsControl(where, editor);
    for (CLumControl* c : editor->GetControls()) {
      auto* selector = dynamic_cast<XESoundSelector*>(c);
      if (!selector) continue;
      const SParamIdInfo bound = editor->GetParameterIdByControl(selector);
      Q52230::PARAMDESC d;
      ASSERT_TRUE(bound.section && bound.section->GetParamDesc(bound.paramId, &d) && d.converter) << where;
      for (int value = d.minValue; value <= d.maxValue; ++value) {
        const std::string text = d.converter->Format(value).c_str();  // the long form, up to its zero byte
        selector->SetPtrValue(const_cast<char*>(text.c_str()), false);
        const int width = LumGetBmpTextWidth(selector->GetFont(), selector->ShownText().c_str()) - kBmpLetterSpacing;
        if (width > selector->TextRoom())
          faults += where + " \"" + text + "\": " + std::to_string(width) + " columns in a field of " +
                    std::to_string(selector->TextRoom()) + "\n";
      }
    }
  }
  EXPECT_EQ(faults, "");
}

// Dialog captions left of a list at x 50 or 110.
TEST_F(CaptionFit, DialogCaptionsBesideTheirListsReadWhole) {
  CTabPageLayer* dialogs[] = {new CopyToneAdjustBrowserLayer(model.get(), "Dialog"),
                              new CopyFromProgramBrowser(model.get(), "Dialog")};
  std::string faults;
  for (CTabPageLayer* dialog : dialogs) {
    pages.push_back(dialog);
    CLumBmp* back = ResourceManager::GetInstance()->LoadImage("Background_BlueBrowser_Small");
    ASSERT_TRUE(dialog->Create(CTabPageLayerCreateParam{0, 0, back}, window));
    faults += Faults(typeid(*dialog).name(), dialog);
  }
  EXPECT_EQ(faults, "");
}

}  // namespace
