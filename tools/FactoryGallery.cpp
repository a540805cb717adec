// The gallery's factory page: one control of every style the control factory builds, laid out in rows by
// kind, and the tab strip of each mode with its pages' tabs.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Controls/XEControlCreater.h"
#include "framework/CLumBmp.h"
#include "framework/LumWindow.h"
#include "framework/LumWindowLayer.h"
#include "framework/ResourceManager.h"
#include "tools/ControlGallery.h"

namespace {

// Places boxes left to right and starts a new row where the next would pass the right edge.
struct Flow {
  // x and y are where the next box goes; rowHeight is the tallest box placed in the open row so
  // far, and it is zero with x at left while the row is empty.
  int left, right, x, y, rowHeight = 0;
  static constexpr int kGap = 6;
  tagLumPoint Next(int width, int height) {
    // The gap after a box does not count: with right at 994, a box 94 wide still fits at x 900 and
    // one 95 wide moves down. Testing x > left keeps a box wider than the whole row on the row it
    // starts, where a break would only add an empty gap.
    if (x > left && x + width > right) Break();
    const tagLumPoint at{x, y};
    x += width + kGap;
    rowHeight = std::max(rowHeight, height);
    return at;
  }
  // Even an empty row moves y down by kGap, which is why section() tests for an open row before
  // calling this.
  void Break() {
    x = left;
    y += rowHeight + kGap;
    rowHeight = 0;
  }
};

struct ModeStrip {
  const char* image;
  // At least 2, since AddFactoryPage opens page index 1 of each strip.
  int pages;
};
// The main window's strips: tabs 76 x 33, gap 5, first-tab extra 2, last-tab extra 9.
constexpr ModeStrip kModeStrips[] = {
    {"Tab_Prog_Main", 9}, {"Tab_Combi_Main", 8}, {"Tab_Seq_Main", 8}, {"Tab_Global_Main", 6}, {"Tab_Prog_EasyEdit", 2}};

}  // namespace

// Each block calls section(), places its rows and ends with close(), all moving the one Flow
// cursor down the page; without close() its group would be absent from the result. Width() follows
// m_page, so the factory page must be selected before this runs. Only the right edge wraps: after
// adding controls, check that the last group still ends within Height().
std::vector<tagLumRect> ControlGallery::AddFactoryPage(CLumBmp* back) {
  XEControlCreater make;
  make.m_pBackImage = back;
  std::vector<tagLumRect> groups;
  Flow flow{16, Width() - 16, 16, 8};
  int sectionTop = 0;
  auto section = [&](const char* title) {
    if (flow.rowHeight || flow.x > flow.left) flow.Break();
    sectionTop = flow.y;
    flow.y += 4;
    Caption(flow.left, flow.y, 400, title, true);
    flow.y += 16;
    flow.x = flow.left;
  };
  // Break() has already added the gap of 6, so taking off 2 leaves 4 pixels under the tallest box
  // of the last row. If the first section's tabs, 33 high, fit in one row, that row starts at y 28
  // and Break() gives 67; the group spans 8 to 65 and the next one starts at 71.
  auto close = [&] {
    flow.Break();
    groups.push_back({8, sectionTop, Width() - 8, flow.y - 2});
    flow.y += 4;
  };
  // Builds once to measure, then again at its place in the row (a control's rectangle may lie off the
  // position it is asked for, as the edit fields' does).
  auto place = [&](const std::function<CLumControl*(int, int)>& build) {
    // The probe is freed when place returns, so a build runs twice and must hand over a new
    // control each time. Asked for at 0,0, its right and bottom include any offset: a rectangle
    // from x 3 to 23 reserves 23 pixels, not 20.
    std::unique_ptr<CLumControl> probe(build(0, 0));
    const tagLumRect r = probe->GetRect();
    const tagLumPoint at = flow.Next(std::max<int>(r.right, 1), std::max<int>(r.bottom, 1));
    CLumControl* c = Adopt(std::unique_ptr<CLumControl>(build(at.x, at.y)), true);
    // Comes after the build, so a maximum set there counts: a selector given 127 gets value 1,
    // while a control whose maximum is 0 gets 0.
    c->SetIntValue(c->GetMaxIntValue() > 0 ? 1 : 0, false);
    return c;
  };

  section("Mode tab strips");
  for (const ModeStrip& m : kModeStrips) {
    CLumBmp* image = ResourceManager::GetInstance()->LoadImage(m.image);
    // A missing image still takes a slot 100 wide. If Create then fails, the strip's name goes
    // into m_error and the loop moves on, leaving that slot empty.
    const int width = image ? image->GetWidth() : 100;
    const tagLumPoint at = flow.Next(width, 33);
    auto tab = std::make_unique<CTabControl>();
    const stTabControlCreateParam p{at.x, at.y, 0, 0, 76, 33, 5, 2, 9, image, back, at.x, at.y, 0, 0, 0};
    if (!tab->Create(p, 80180, 0)) {
      m_error += std::string("tab strip ") + m.image + " was not created; ";
      continue;
    }
    CTabControl* strip = static_cast<CTabControl*>(Adopt(std::move(tab), true));
    for (int i = 0; i < m.pages; ++i) {
      // The pages are stand-ins of one pixel: only the strip is on show.
      GalleryTabPage* page = AdoptPage(std::make_unique<GalleryTabPage>());
      page->Create(0, 0, 1, 1, nullptr);
      strip->AddTabPageLayer(Layer()->GetParentWindow(), page);
    }
    strip->SetActivePageByIndex(1);  // both rows of the image on show
    strip->Idle(0);
  }
  close();

  section("Dropdown styles 0-15, dropdown switches");
  for (int style = 0; style < 16; ++style)
    place([&, style](int x, int y) {
      XEDropdownList* d = make.CreateDropdownList(x, y, style, 1);
      d->AddItem(("Style " + std::to_string(style)).c_str(), false);
      d->AddItem("Other", false);
      return d;
    });
  for (int scheme = 0; scheme < 3; ++scheme)
    place([&, scheme](int x, int y) {
      XEDropdownListSwitch* d = make.CreateDropdownListSwitch(x, y, scheme, 0, 1);
      d->AddItem("All banks", false);
      d->SetSelectedItemIndex(0, false);
      return d;
    });
  close();

  section("Sound selector styles 0-21, image selector");
  for (int style = 0; style < 22; ++style)
    place([&, style](int x, int y) {
      XESoundSelector* s = make.CreateSoundSelector(x, y, XESoundSelector::kProgram, style, 1, 0);
      s->SetMaxIntValue(127, false);
      // The cast only drops const for the pointer parameter. A literal lasts for the whole run, so
      // the text stays valid after the build returns.
      s->SetPtrValue(const_cast<char*>("A005: Grand Piano"), false);
      return s;
    });
  place([&](int x, int y) {
    XEImageSelector* s = make.CreateImageSelector(x, y, XESoundSelector::kMacroPreset, "OscImage", 1, 0);
    s->SetMaxIntValue(127, false);
    s->SetPtrValue(const_cast<char*>("Warm Pad"), false);
    return s;
  });
  close();

  section("Value bar sizes, knob, slider, edit fields by size");
  for (int size : {96, 88, 154, 146, 103, 67, 30, 39, 40})
    place([&, size](int x, int y) {
      CXBCtrlHorizontalValueBar* bar = make.CreateHorizontalValueBar(x, y, size, -64, 63, 0, 1, false);
      bar->SetPtrValue(const_cast<char*>("24"), false);
      return bar;
    });
  place([&](int x, int y) { return make.CreateKnob(x, y, 0, 127, 0, false, 3, 1); });
  // Its page would name its own background; here the gallery's panel lies under it.
  place([&](int x, int y) {
    CLumCtrlHorizontalSlider* s = make.CreateHorizontalSlider(x, y, -100, 100, "Background_SubTab", 127, 1);
    s->SetBackBmp(back, false);
    return s;
  });
  const std::pair<int, int> edits[] = {{13, 13}, {23, 13}, {37, 13}, {40, 13}, {48, 13}, {53, 13}, {64, 13},
                                       {70, 13}, {96, 13}, {114, 13}, {154, 13}, {164, 16}, {180, 16}};
  // Capturing the structured bindings w and h by name in the lambda needs C++20.
  for (auto [w, h] : edits)
    place([&, w, h](int x, int y) {
      CLumCtrlCharEditText* e = make.CreateTextEdit(x, y, w, h, 2, false);
      // The fields 13 and 23 wide get a single digit; from 37 up they get a word.
      e->SetPtrValue(const_cast<char*>(w < 37 ? "1" : "Name"), false);
      return e;
    });
  close();

  section("Labels 0-6, switches, lists, scroll bars, MIDI indicators");
  for (int kind = 0; kind < 7; ++kind)
    place([&, kind](int x, int y) {
      return make.CreateLabel(x, y, ("Label " + std::to_string(kind)).c_str(), 64, 14, kind, 0, 1, 1, nullptr);
    });
  place([&](int x, int y) { return make.CreateCheckBox(x, y, 1, 0); });
  for (const char* image : {"Switch_ModeSelect", "Switch_Select_TONE", "Switch_Utility", "Switch_Browse", "Switch_ON_L",
                            "Switch_Blue_OK"})
    place([&, image](int x, int y) { return make.CreateSwitch(x, y, image, 2, 1, 0); });
  place([&](int x, int y) { return make.CreateTextSwitch(x, y, "Switch_Blue_106X17", 2, 0xFF000000u, 1, 0); });
  for (int scheme = 0; scheme < 3; ++scheme)
    place([&, scheme](int x, int y) {
      CTRZCtrlList* list = make.CreateListControl(x, y, 120, 48, scheme, 1, 4, false, 1);
      for (const char* name : {"A000 Piano", "A001 Strings", "A002 Brass"}) list->AddItem()->SetCaption(name);
      // Must follow the loop above, as item 1 exists only once the rows are added.
      list->GetItem(1)->SetSelected(true);
      return list;
    });
  for (int scheme = 0; scheme < 3; ++scheme)
    place([&, scheme](int x, int y) { return make.CreateScrollBar(x, y, 48, 1, scheme, 1); });
  place([&](int x, int y) { return make.CreateScrollBar(x, y, 120, 0, 0, 1); });
  // Three ports in two sizes give six indicators.
  for (int port : {0, 9, 15})
    for (bool small : {false, true})
      place([&, port, small](int x, int y) { return make.CreateMIDIIndicator(x, y, port, 1, small); });
  close();
  return groups;
}
