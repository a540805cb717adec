/*
 * Lays out a page of sample controls on a window, using generated images from a bundle folder, and
 * can draw it, tick it or save it as a PNG. Build opens the image and font caches, makes the
 * background and two layers, and fills one of three pages; its controls pass through Adopt, which
 * gives them a shared listener that writes proposed values straight back. DrawAll renders into the
 * layers, and Compose and SavePNG read those layers, so they show what was last drawn. Controls
 * point at the background and at cached images, so the destructor releases the controls before
 * these.
 */
#include "tools/ControlGallery.h"

#include <algorithm>
#include <string>

#include "Source/Common/Controls/CLumCtrlHorizontalSlider.h"
#include "Source/Common/Controls/CLumCtrlNonLinearKnob.h"
#include "Source/Common/Controls/CTRZCtrlFlash.h"
#include "Source/Common/Controls/CTRZCtrlList.h"
#include "Source/Common/Controls/CTRZCtrlScrollBar.h"
#include "Source/Common/Controls/CXBCtrlHorizontalValueBar.h"
#include "Source/Common/Controls/CXBCtrlOscImage.h"
#include "Source/Common/Controls/XEControlRecords.h"
#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/Controls/XEDropdownListSwitch.h"
#include "Source/Common/Controls/XEKnob.h"
#include "Source/Common/Controls/XERTCSlider.h"
#include "Source/Common/Controls/XESelector.h"
#include "Source/Common/Controls/XESlider.h"
#include "Source/Common/Controls/XEStaticBmp.h"
#include "Source/Common/Controls/XEStaticText.h"
#include "Source/Common/Controls/XETypedValue.h"
#include "Source/Common/Controls/XEUpdownSelector.h"
#include "Source/Common/FontManager/FontManager.h"
#include "framework/CLumBmp.h"
#include "framework/CLumOffscreenContext.h"
#include "framework/LumBundle.h"
#include "framework/LumWindow.h"
#include "framework/LumWindowLayer.h"
#include "framework/ResourceManager.h"
#include "style/PanelStyle.h"

namespace {

// The page's side: every proposal is taken as it is, as the pages will after the model agreed.
class GalleryOwner : public CLumControlListener {
 public:
  void OnLumCtrlIntValueChanged(CLumControl* c, int v) override {
    // Dropdown lists are excluded here, because their value is an item's number and must take the
    // plain path below.
    if (auto* sw = dynamic_cast<CLumCtrlSwitch*>(c); sw && !dynamic_cast<XEDropdownList*>(c)) {
      // A press arrives as a negative number, with the top bit set and the current state in the
      // lower 31 bits; flipping the lowest bit gives the new state. So 0x80000000 turns the switch
      // to 1 and 0x80000001 turns it to 0. A value that is not negative leaves the switch alone.
      if (v < 0) sw->SetIntValue((v & 0x7FFFFFFF) ^ 1, true);  // a press toggles the switch
      return;
    }
    c->SetIntValue(v, true);
    ShowValue(c);
  }
  // Graph values are tried first, and what is left is taken as typed text. A parsed number goes
  // through ClipIntValueRange before it is set, and a null pointer just shows the current value
  // again.
  void OnLumCtrlPtrValueChanged(CLumControl* c, void* p) override {
    if (GallerySetGraphValueBack(c, p)) return;
    int v = 0;
    // Typed text that is not a number changes nothing; the control shows its old value again.
    if (p && XEParseTypedInt(static_cast<const char*>(p), &v)) c->SetIntValue(c->ClipIntValueRange(v), true);
    ShowValue(c);
  }
  // The list reports and the owner acts: for kEvSelect `data` is the item and `index` its new
  // selected state, while for kEvOutOfView `index` is passed on to AutoScroll. For a dropdown
  // switch, code 0 carries the chosen item's index.
  int OnLumCtrlEvent(CLumControl* c, int code, int index, void* data) override {
    if (auto* list = dynamic_cast<CTRZCtrlList*>(c)) {
      if (code == CLumCtrlList::kEvSelect && data) static_cast<CLumCtrlListItem*>(data)->SetSelected(index != 0);
      if (code == CTRZCtrlList::kEvOutOfView) list->AutoScroll(index, 0);
      list->SetDirty();
    } else if (auto* sw = dynamic_cast<XEDropdownListSwitch*>(c); sw && code == 0) {
      sw->SetSelectedItemIndex(index, true);
    }
    return 0;
  }
  // Knobs and value bars are handed their number as text beside the integer, so this has to follow
  // each change of value; other controls are left alone. The string lives until this function
  // returns.
  static void ShowValue(CLumControl* c) {
    const std::string text = std::to_string(c->GetIntValue());
    if (dynamic_cast<CTRZCtrlKnob*>(c) || dynamic_cast<CXBCtrlHorizontalValueBar*>(c))
      c->SetPtrValue(const_cast<char*>(text.c_str()), true);
  }
};

// Image and Font go through the singletons, so both need the managers that Build initializes.
CLumBmp* Image(const char* name) { return ResourceManager::GetInstance()->LoadImage(name); }
tagLumBmpFontInfo* Font(const char* name) { return FontManager::mInstance->GetBmpFontInfo(name); }

}  // namespace

// Owns what the gallery puts on the window; m_controls holds plain pointers to the same controls,
// in drawing order. The controls also point at `background` and `owner`, which stay alive until
// the destructor's body has cleared the controls.
struct ControlGallery::Parts {
  std::vector<std::unique_ptr<CLumControl>> controls;
  std::vector<std::unique_ptr<GalleryTabPage>> pages;
  std::unique_ptr<CLumWindowLayer> panel;  // under the controls' layer
  std::unique_ptr<CLumWindowLayer> layer;
  std::unique_ptr<CLumBmp> background;
  GalleryOwner owner;
  std::vector<std::string> captions;
  // Set once both managers are open, so that the destructor closes them just in that case.
  bool resources = false;
};

ControlGallery::ControlGallery() : m_parts(std::make_unique<Parts>()) {}

ControlGallery::~ControlGallery() {
  // Pages leave the window and controls the layer before they go.
  for (auto& page : m_parts->pages)
    if (page->GetParentWindow()) page->GetParentWindow()->RemoveLayer(page.get(), false);
  m_parts->controls.clear();
  m_parts->pages.clear();
  if (m_parts->layer && m_parts->layer->GetParentWindow())
    m_parts->layer->GetParentWindow()->RemoveLayer(m_parts->layer.get(), false);
  m_parts->layer.reset();
  if (m_parts->panel && m_parts->panel->GetParentWindow())
    m_parts->panel->GetParentWindow()->RemoveLayer(m_parts->panel.get(), false);
  m_parts->panel.reset();
  // The managers close after the controls, pages and layers are gone, since the controls were
  // built with images and fonts taken from them.
  if (m_parts->resources) {
    FontManager::Uninitialize();
    ResourceManager::Uninitialize();
  }
}

// Null until Build has made the layers.
CLumWindowLayer* ControlGallery::Layer() const { return m_parts->layer.get(); }

// Returns the first match in the order of adoption. IDs are not unique: captions are created with
// 0, and two of the oscillator pictures share kSecondOscillatorId, of which the one at x 492 is
// found.
CLumControl* ControlGallery::Find(int id) const {
  for (CLumControl* c : m_controls)
    if (c->m_iId == id) return c;
  return nullptr;
}

namespace {

// The panel behind the controls: the base colour with a raised box for each group.
void PaintPanel(CLumBmp* bmp, const std::vector<tagLumRect>& groups) {
  CLumOffscreenContext ctx(bmp);
  ctx.SetBrushColor(panelstyle::ArgbOf(panelstyle::kPanel));
  ctx.FillRect(0, 0, bmp->GetWidth(), bmp->GetHeight());
  for (const tagLumRect& g : groups) {
    const int w = g.right - g.left, h = g.bottom - g.top;
    ctx.SetBrushColor(panelstyle::ArgbOf(panelstyle::kShadow));
    // The box is painted from the outside in: a shadow over the full rectangle, the raised colour
    // one pixel further in, then a highlight line on its top row. The group 8,8 to 376,118 gets
    // 368 x 110 of shadow, 366 x 108 of raised colour from 9,9, and the highlight on row 9.
    ctx.FillRect(g.left, g.top, w, h);
    ctx.SetBrushColor(panelstyle::ArgbOf(panelstyle::kPanelRaised));
    ctx.FillRect(g.left + 1, g.top + 1, w - 2, h - 2);
    ctx.SetBrushColor(panelstyle::ArgbOf(panelstyle::kHighlight));
    ctx.FillRect(g.left + 1, g.top + 1, w - 2, 1);
  }
}

}  // namespace

bool GalleryUseBundle(const std::string& bundleDir) {
  // The bundle folder holds the generated images; fonts load from it too.
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(bundleDir.c_str()),
                                                         CFIndex(bundleDir.size()), true);
  CFBundleRef bundle = url ? CFBundleCreate(nullptr, url) : nullptr;
  // Also called with null when the folder gives no bundle; the test at the end of the function
  // then decides whether what is needed can be found.
  LumMacSetBundle(bundle);
  // The Create functions leave one reference each with the caller. CFRelease does not accept null,
  // hence the tests.
  if (bundle) CFRelease(bundle);
  if (url) CFRelease(url);
  // Build opens the font manager before the bundle is known, so it is restarted here to load its
  // fonts from the new folder.
  FontManager::Uninitialize();
  FontManager::Initialize();
  // One image and one font stand for the whole bundle: if either does not load, Build reports that
  // there are no generated images.
  return Image("Knob_Meter") && Font(FontManager::FontName_Geneva9)->image;
}

// Opening the caches or the bundle can fail at once. After that a control that cannot be created
// adds to m_error and the layout goes on, so the result is false but the rest of the page is
// there.
bool ControlGallery::Build(CLumWindow* window, const std::string& bundleDir, Page page) {
  m_page = page;
  if (!ResourceManager::Initialize() || !FontManager::Initialize()) {
    m_error = "the image and font caches cannot open";
    return false;
  }
  m_parts->resources = true;
  if (!GalleryUseBundle(bundleDir)) {
    m_error = "no generated images in " + bundleDir;
    return false;
  }
  m_parts->background = std::make_unique<CLumBmp>();
  m_parts->background->Create(Width(), Height());
  // This pointer is handed to the controls as the picture behind them, so the bitmap may be
  // repainted later but has to stay the same object.
  CLumBmp* back = m_parts->background.get();
  // The panel lies on a layer of its own under the controls, as the editor's main layer lies under its
  // pages: where a control leaves its rectangle transparent, the panel shows through.
  m_parts->panel = std::make_unique<CLumWindowLayer>();
  m_parts->panel->Create(0, 0, Width(), Height(), window);
  m_parts->panel->Show(false);
  window->AddLayer(m_parts->panel.get(), false);
  m_parts->layer = std::make_unique<CLumWindowLayer>();
  m_parts->layer->Create(0, 0, Width(), Height(), window);
  m_parts->layer->Show(false);
  window->AddLayer(m_parts->layer.get(), false);
  if (page == kGraphs) {
    PaintPanel(back, GraphGroups());
    AddGraphs(back);
    return m_error.empty();
  }
  if (page == kFactory) {
    // The groups follow what was laid out; the controls read the panel only when they draw.
    PaintPanel(back, AddFactoryPage(back));
    return m_error.empty();
  }
  // One box for each section below, as left, top, right, bottom: knobs, value bars, sliders,
  // dropdowns, selectors, lists. The sections use fixed coordinates, so moving a box means moving
  // its controls too.
  PaintPanel(back, {{8, 8, 376, 118}, {384, 8, 752, 118}, {8, 126, 376, 206}, {384, 126, 752, 206}, {8, 214, 752, 320},
                    {8, 328, 752, 442}});

  // The number goes up with each created control, captions and titles included, although those
  // carry ID 0 themselves. The title "Knobs" uses up 1, the first knob gets 2, its caption uses up
  // 3 and the second knob gets 4. Adding a caption therefore shifts the IDs after it.
  int nextId = 1;
  auto add = [&](std::unique_ptr<CLumControl> c, bool enabled = true) -> CLumControl* {
    // Asked before the move, after which `c` is empty.
    const bool created = c->IsCreated();
    CLumControl* raw = Adopt(std::move(c), enabled);
    if (created) ++nextId;
    return raw;
  };
  auto caption = [&](int x, int y, int w, const char* text, int align = 1) {
    tagLumBmpFontInfo* font = Font(FontManager::FontName_Geneva9);
    SXEStaticText p{x, y, w, 0, back, x, y, font, text, panelstyle::ArgbOf(panelstyle::kTextOnPanel), align, 0, 1, 0};
    auto c = std::make_unique<XEStaticText>();
    c->Create(&p, 0, 0);
    c->Enable(false);
    add(std::move(c));
  };
  auto title = [&](int x, int y, const char* text) {
    SXEStaticText p{x,    y,
                    200,  0,
                    back, x,
                    y,    Font(FontManager::FontName_HelvB11),
                    text, panelstyle::ArgbOf(panelstyle::kTextOnPanel),
                    0,    0,
                    1,    0};
    auto c = std::make_unique<XEStaticText>();
    c->Create(&p, 0, 0);
    c->Enable(false);
    add(std::move(c));
  };

  // ---- knobs: the edit pages' knob at the ends, the middle and bipolar; the tempo knob ----
  title(16, 12, "Knobs");
  tagLumBmpFontInfo* controlsFont = Font(FontManager::FontName_Geneva9_for_Controls);
  auto knob = [&](int x, int y, int min, int max, int origin, int value, bool enabled, const char* label) {
    const tagQ95lKnobParamEx p = XEEditKnobParam(x, y, min, max, origin, 3, back);
    auto c = std::make_unique<XEKnob>();
    c->CreateEx(&p, nextId, 0);
    c->SetIntValue(value, false);
    // The owner is not attached until Adopt, so the first text has to be written by hand, after
    // the value it shows.
    GalleryOwner::ShowValue(c.get());
    CLumControl* made = add(std::move(c), enabled);
    made->SetFocusMergin(0);
    caption(x - 8, y + 40, 53, label);
  };
  knob(20, 36, 0, 127, 0, 0, true, "min");
  knob(72, 36, 0, 127, 0, 64, true, "middle");
  knob(124, 36, 0, 127, 0, 127, true, "max");
  knob(176, 36, -64, 63, 0, -30, true, "-64..63");
  knob(228, 36, 0, 127, 0, 90, false, "disabled");
  auto tempo = [&](int x, int value, const char* label) {
    CLumBmp* strip = Image("Knob_RealTimeKnob");
    tagLumCtrlKnobParam p{};
    // The assignment fills the base part of the struct in one go; the fields after it are set by
    // name, and the rest stay zero from the braces above.
    static_cast<tagLumCtrlStripParam&>(p) = {x, 34, 0, 0, strip, back, x, 34};
    p.frames = 127;
    p.min = 40;
    p.max = 300;
    p.linearStep = 1;
    auto c = std::make_unique<CLumCtrlNonLinearKnob>();
    c->Create(&p, nextId, 0);
    // The offset is the minimum of the range, 40 here and -100 for the sliders below; a changed
    // range needs both places changed.
    c->SetOffsetMode(40);
    c->SetCenterValue(120);
    c->SetIntValue(value, false);
    add(std::move(c));
    caption(x - 10, 78, 58, label);
  };
  tempo(280, 40, "tempo 40");
  tempo(336, 120, "120");

  // ---- value bars: from the left end, bipolar around 0, random at the minimum, disabled ----
  title(392, 12, "Value bars");
  auto bar = [&](int x, int y, const char* backName, int barWidth, int dispX, int cells, int min, int max, int origin,
                 int value, bool random, bool enabled) {
    tagXBCtrlHorizontalValueBarParamEx2 p = XEValueBarParam(x, y, min, max, origin, back, backName, barWidth, dispX, cells);
    p.minIsRandom = random ? 1 : 0;
    auto c = std::make_unique<CXBCtrlHorizontalValueBar>();
    c->CreateEx2(&p, nextId, 0);
    c->SetIntValue(value, false);
    GalleryOwner::ShowValue(c.get());
    // Has to come after ShowValue, which has just written the number: the random bar at its
    // minimum would otherwise read "0" and not "RND".
    if (random && value == min) c->SetPtrValue(const_cast<char*>("RND"), false);
    add(std::move(c), enabled);
  };
  bar(396, 36, "HorizontalValueBarBack_96X13_4C", 63, 71, 4, 0, 127, 0, 0, false, true);
  bar(396, 54, "HorizontalValueBarBack_96X13_4C", 63, 71, 4, 0, 127, 0, 64, false, true);
  bar(396, 72, "HorizontalValueBarBack_96X13_4C", 63, 71, 4, 0, 127, 0, 127, false, true);
  bar(396, 90, "HorizontalValueBarBack_96X13_4C", 63, 71, 4, 0, 127, 0, 100, false, false);
  bar(506, 36, "HorizontalValueBarBack_154X13_4C", 121, 129, 4, -64, 63, 0, -40, false, true);
  bar(506, 54, "HorizontalValueBarBack_154X13_4C", 121, 129, 4, -64, 63, 0, 0, false, true);
  bar(506, 72, "HorizontalValueBarBack_154X13_4C", 121, 129, 4, -64, 63, 0, 40, false, true);
  bar(506, 90, "HorizontalValueBarBack_154X13_4C", 121, 129, 4, 0, 127, 0, 0, true, true);
  caption(666, 54, 80, "-64..63", 0);
  caption(666, 90, 80, "random", 0);

  // ---- sliders ----
  title(16, 130, "Sliders");
  auto slider = [&](int x, int y, int value, bool enabled) {
    tagLumCtrlHozSliderParam p{x, y, 0, 0, Image("FlValSlider"), Image("FlValSlider_Back"), back, x, y, 127, 0,
                               -100, 100, 14, 20};
    auto c = std::make_unique<CLumCtrlHorizontalSlider>();
    c->Create(&p, nextId, 0);
    c->SetOffsetMode(-100);
    c->SetIntValue(value, false);
    add(std::move(c), enabled);
  };
  slider(20, 154, -100, true);
  slider(20, 172, 0, true);
  slider(130, 154, 100, true);
  slider(130, 172, 50, false);
  {
    auto s = std::make_unique<XESlider>();
    s->Create(250, 152, 110, 10, back, 250, 152, nextId);
    s->SetIntValue(30, false);
    add(std::move(s));
    auto a = std::make_unique<XEArpLengthBar>();
    a->Create(244, 172, nextId);
    a->SetIntValue(80, false);
    add(std::move(a));
    caption(244, 184, 130, "slider, arpeggio length");
  }

  // ---- dropdowns ----
  title(392, 130, "Dropdowns");
  // The last entry contains a tab, so the dropdown with value 4 shows how such a text is drawn.
  static const char* const kWaves[] = {"Saw", "Square", "Triangle", "Sine", "Noise\tTab"};
  auto dropdown = [&](int x, int y, const char* image, unsigned colour, int value, bool enabled) {
    SXEDropdownListParam p{};
    static_cast<tagLumCtrlStripParam&>(p) = {x, y, 0, 0, Image(image), back, x, y};
    p.states = 1;
    p.singleFrame = 1;
    p.font = Font(FontManager::FontName_Geneva9);
    p.text = "";
    p.colour = colour;
    p.hAlign = 0;
    p.hOffset = 13;
    p.vAlign = 1;
    auto c = std::make_unique<XEDropdownList>();
    c->Create(&p, nextId, 0);
    // The items are added before the value is set, because the value refers to one of them. The
    // kInvalidValue case shows the list with no valid choice.
    for (const char* wave : kWaves) c->AddItem(wave, false);
    c->SetIntValue(value, false);
    c->SetFocusMergin(0);
    add(std::move(c), enabled);
  };
  dropdown(396, 154, "DropdownList_154X13", 0xFF4B4B4Bu, 0, true);
  dropdown(396, 172, "DropdownList_96X13", 0xFF4B4B4Bu, 4, true);
  dropdown(500, 172, "DropdownList_96X13", 0xFF4B4B4Bu, XEDropdownList::kInvalidValue, true);
  dropdown(396, 190, "DropdownList_Cat_137X13", 0xFF0000FFu, 2, false);
  auto dropSwitch = [&](int x, int y, const char* image, unsigned colour, int value) {
    SXEDropdownListSwitchParam p{};
    CLumBmp* strip = Image(image);
    // The strip holds two states one above the other, so the control is half as high as the image;
    // this goes with `states` being 2 below.
    static_cast<tagLumCtrlStripParam&>(p) = {x, y, 0, strip->GetHeight() / 2, strip, back, x, y};
    p.states = 2;
    p.singleFrame = 1;
    p.font = Font(FontManager::FontName_HelvB11);
    p.text = "";
    p.colour = colour;
    p.hAlign = 0;
    p.hOffset = 4;
    p.vAlign = 1;
    auto c = std::make_unique<XEDropdownListSwitch>();
    c->Create(&p, nextId, 0);
    for (const char* name : {"All banks", "Bank A", "Bank B"}) c->AddItem(name, false);
    // The chosen item and the switch's own value are separate: both samples choose item 0, and one
    // has value 0, the other 1.
    c->SetSelectedItemIndex(0, false);
    c->SetIntValue(value, false);
    add(std::move(c));
  };
  dropSwitch(600, 150, "DropdownSwitch_BlueBrowser", 0xFF6178C2u, 0);
  dropSwitch(600, 172, "DropdownSwitch_RedBrowser", 0xFFC0543Eu, 1);

  // ---- selectors, static controls and oscillator pictures ----
  title(16, 218, "Selectors");
  auto sound = [&](int x, int y, const char* frame, int colon, int number, unsigned colour, const char* text, bool enabled) {
    SXESoundSelector p{XESoundSelector::kProgram, x, y, Image(frame), back, x, y, nullptr, 4, colon, 0, number, colour};
    auto c = std::make_unique<XESoundSelector>();
    c->Create(&p, nextId, 0);
    // The limit is set before the value, so that 5 is set with the range already in place.
    c->SetMaxIntValue(127, false);
    c->SetIntValue(5, false);
    c->SetPtrValue(const_cast<char*>(text), false);
    add(std::move(c), enabled);
  };
  sound(20, 242, "SoundSelector_LCD_129X13", 1, 1, 0xFF4B4B4Bu, "A005: Grand Piano", true);
  sound(20, 260, "SoundSelector_Box_108X13", 1, 0, 0xFF000000u, "A005: Grand Piano", true);
  sound(20, 278, "SoundSelector_LCD_129X13", 0, 0, 0xFF4B4B4Bu, "Strings", false);
  {
    SXEImageSelector p{XESoundSelector::kMacroPreset, 170, 240, "OscImage", Image("Container_FlavorSel"), back, 170,
                       240, Font(FontManager::FontName_HelvB11), 0xFF0000FFu};
    auto c = std::make_unique<XEImageSelector>();
    c->Create(&p, nextId, 0);
    c->SetMaxIntValue(127, false);
    c->SetIntValue(57, false);
    c->SetPtrValue(const_cast<char*>("Warm Pad"), false);
    add(std::move(c));
  }
  {
    // The two button areas are given in the control's own coordinates, not the page's: both span x
    // 80 to 96, one from row 0 to 8 and the other from row 8 to 17.
    SXEUpdownSelector p{290, 242, Image("UpdownSelector"), {80, 0, 96, 8}, {80, 8, 96, 17}, {},
                        nullptr, 0xFF4B4B4Bu};
    auto c = std::make_unique<XEUpdownSelector>();
    c->Create(&p, nextId, 0);
    for (const char* mode : {"Poly", "Mono", "Legato"}) c->AddItem(mode);
    c->SetIntValue(1, false);
    add(std::move(c));
  }
  {
    SXEStaticBmp p{290, 266, 36, 36, Image("Knob_MeterBack"), 0, 0};
    auto on = std::make_unique<XEStaticBmp>();
    on->Create(&p, nextId, 0);
    add(std::move(on));
    // The same parameters serve for the second picture, moved 42 pixels to the right; that one is
    // adopted as disabled.
    p.x = 332;
    auto off = std::make_unique<XEStaticBmp>();
    off->Create(&p, nextId, 0);
    add(std::move(off), false);
  }
  // These controls take their ID from the caller and not from nextId, because the ID says which
  // oscillator is meant. nextId still goes up for them in `add`.
  auto osc = [&](int x, int id, int picture, int mode, bool enabled) {
    CLumBmp* first = Image("OscImage000");
    tagXBCtrlOscImageParam p{x, 242, first->GetWidth(), first->GetHeight(), back, 0, x, 242, {}};
    auto c = std::make_unique<CXBCtrlOscImage>();
    c->Create(&p, id, 0);
    tagOscImageValue v{picture, mode};
    c->SetOscImageValue(&v, false);
    add(std::move(c), enabled);
  };
  osc(390, 0x12700, 12, 1, true);
  osc(492, CXBCtrlOscImage::kSecondOscillatorId, 3, 1, true);
  osc(594, CXBCtrlOscImage::kSecondOscillatorId, 21, 0, true);
  caption(390, 282, 96, "oscillator 1");
  caption(492, 282, 96, "oscillator 2");
  caption(594, 282, 96, "2, single mode");

  // ---- lists, scroll bars and MIDI indicators ----
  title(16, 332, "Lists, scroll bars, indicators");
  {
    tagTRZCtrlListParamEx p{};
    p.x = 20;
    p.y = 356;
    p.width = 240;
    p.height = 75;
    p.backX = 20;
    p.backY = 356;
    p.backImage = back;
    p.font = controlsFont->image;
    // Two columns of five rows show 10 cells for the 12 names below, so the list has more than
    // fits. The height of 75 gives each row 15 pixels.
    p.columns = 2;
    p.rows = 5;
    p.textX = 4;
    p.selectedColour = 0xFF6178C2u;
    p.holdColour = 0xFFFFFFFFu;
    p.dropTargetColour = 0xFFFFFFFFu;
    p.proportional = 1;
    p.propFont = controlsFont;
    p.textColour = 0xFFFFFFFFu;
    auto c = std::make_unique<CTRZCtrlList>();
    c->CreateEx(&p, nextId, 0);
    static const char* const kNames[] = {"A000 Grand Piano", "A001 Strings", "A002 Brass", "A003 Organ", "A004 Pad",
                                         "A005 Bells", "A006 Bass", "A007 Lead", "A008 Choir", "A009 Drums",
                                         "A010 Guitar", "A011 Harp"};
    for (const char* name : kNames) c->AddItem()->SetCaption(name);
    c->GetItem(2)->SetSelected(true);
    c->GetItem(5)->SetEnabled(false);
    add(std::move(c));
  }
  auto scroll = [&](int x, int y, int length, int vertical, const char* image, unsigned thumb, unsigned track, int value,
                    bool enabled) {
    CLumBmp* sw = Image(image);
    // A vertical bar takes its width from the image and its height from `length`. A horizontal one
    // takes its width from `length` and a quarter of the image's height, so the sample at the
    // bottom is 160 pixels long.
    const int w = vertical ? sw->GetWidth() : length, h = vertical ? length : sw->GetHeight() / 4;
    tagTRZCtrlScrollBarParam p{x, y, w, h, x, y, back, sw, vertical, thumb, 0, track, 0, 1, 1,
                               vertical ? 2 : 0, vertical ? 0 : 2, vertical ? 2 : 0, vertical ? 0 : 2};
    auto c = std::make_unique<CTRZCtrlScrollBar>();
    c->Create(&p, nextId, 0);
    // Maximum and page size come before the value. The samples at 0, 50 and 99 then show the thumb
    // at both ends and near the middle of the range 0 to 99.
    c->SetMaxIntValue(99, false);
    c->SetPageSize(10, false);
    c->SetIntValue(value, false);
    add(std::move(c), enabled);
  };
  scroll(264, 356, 75, 1, "Scrollbar_Blue_Vertical_IncDec", 0xFF6178C2u, 0xFF07080Fu, 0, true);
  scroll(284, 356, 75, 1, "Scrollbar_Red_Vertical_IncDec", 0xFFC0543Eu, 0xFF190B08u, 50, true);
  scroll(304, 356, 75, 1, "Scrollbar_Param_Vertical_IncDec", 0xFF89AD51u, 0xFF13170Bu, 99, true);
  scroll(324, 356, 75, 1, "Scrollbar_Blue_Vertical_IncDec", 0xFF6178C2u, 0xFF07080Fu, 30, false);
  scroll(346, 418, 160, 0, "Scrollbar_Blue_Horizontal_IncDec", 0xFF6178C2u, 0xFF07080Fu, 40, true);
  // Static, so that the array the parameters point to is still there after Build returns.
  static const int kLevels[] = {0, 1, 2, 3, 4};
  auto flash = [&](int x, int y, const char* image, int level, bool enabled) {
    CLumBmp* frames = Image(image);
    // The image holds six frames one above the other. The samples follow the caption at the end of
    // the row: level 0 is rest, 2 fading, 5 lit, and the disabled one off.
    tagTRZCtrlFlashParam p{x, y, 0, frames->GetHeight() / 6, frames, x, y, back, 5, 5, 50, kLevels};
    auto c = std::make_unique<CTRZCtrlFlash>();
    c->Create(&p, nextId, 0);
    c->SetIntValue(level, false);
    c->OnIdle(0);  // shows the level's frame now
    add(std::move(c), enabled);
  };
  flash(360, 358, "MidiIndicatorNum01Sw", 0, true);
  flash(406, 358, "MidiIndicatorNum02Sw", 2, true);
  flash(452, 358, "MidiIndicatorNum03Sw", 5, true);
  flash(498, 358, "MidiIndicatorNum16Sw", 0, false);
  flash(360, 378, "MidiIndicatorNum01Sw_s", 5, true);
  flash(394, 378, "MidiIndicatorNum09Sw_s", 0, true);
  caption(544, 360, 150, "MIDI: rest, fading, lit, off", 0);
  return m_error.empty();
}

// Takes ownership and prepares the control in full before it joins the layer: listener, state,
// visibility. One that was not created joins neither list. Its number in m_error is one more than
// the controls adopted so far, so after four good ones it is reported as control 5.
CLumControl* ControlGallery::Adopt(std::unique_ptr<CLumControl> c, bool enabled) {
  CLumControl* raw = c.get();
  if (!raw->IsCreated()) {
    m_error += "control " + std::to_string(m_controls.size() + 1) + " was not created; ";
    return raw;
  }
  raw->m_pListener = &m_parts->owner;
  if (!enabled) raw->Disable(false);
  raw->Show(false);
  m_parts->layer->AddControl(raw, false);
  // The order in this list is the order in which DrawAll draws, so a control adopted later is
  // drawn over an earlier one.
  m_controls.push_back(raw);
  m_parts->controls.push_back(std::move(c));
  return raw;
}

// The returned pointer stays valid while more pages are added: the vector may move its
// unique_ptrs, but not the pages they own.
GalleryTabPage* ControlGallery::AdoptPage(std::unique_ptr<GalleryTabPage> page) {
  m_parts->pages.push_back(std::move(page));
  return m_parts->pages.back().get();
}

// Does for text outside Build's own lambdas what `caption` and `title` do there, and needs the
// background that Build creates. The text gets ID 0 and goes straight to Adopt, so it does not
// touch the numbering in Build.
void ControlGallery::Caption(int x, int y, int width, const char* text, bool title) {
  tagLumBmpFontInfo* font = Font(title ? FontManager::FontName_HelvB11 : FontManager::FontName_Geneva9);
  SXEStaticText p{x,
                  y,
                  width,
                  0,
                  m_parts->background.get(),
                  x,
                  y,
                  font,
                  text,
                  panelstyle::ArgbOf(panelstyle::kTextOnPanel),
                  title ? 0 : 1,
                  0,
                  1,
                  0};
  auto c = std::make_unique<XEStaticText>();
  c->Create(&p, 0, 0);
  c->Enable(false);
  Adopt(std::move(c), true);
}

void ControlGallery::DrawAll() {
  CLumWindowLayer* layer = m_parts->layer.get();
  // Before Build there is nothing to draw. The panel is made before the layer, so a layer here
  // means that the panel exists too.
  if (!layer) return;
  m_parts->panel->GetDrawContext()->CopyBmp(0, 0, Width(), Height(), m_parts->background.get(), 0, 0);
  CLumDrawContext* ctx = layer->GetDrawContext();
  // The background goes onto the controls' layer as well, which wipes what the controls drew last
  // time. The copy to the window comes last, when the picture is complete.
  ctx->CopyBmp(0, 0, Width(), Height(), m_parts->background.get(), 0, 0);
  for (CLumControl* c : m_controls) c->Draw(ctx);
  layer->CopyToWindow(true);
}

// Draws no control itself but reads the layers' bitmaps, so DrawAll has to run first. False means
// that there is no target, that Build has not made the layers, or that the target could not be
// created.
bool ControlGallery::Compose(CLumBmp* out) const {
  if (!out || !m_parts->layer || !out->Create(Width(), Height())) return false;
  CLumOffscreenContext ctx(out);
  // Bottom layer first, in the order in which Build added them to the window.
  for (CLumWindowLayer* layer : {m_parts->panel.get(), m_parts->layer.get()})
    ctx.CopyBmp(0, 0, Width(), Height(), layer->GetOffscreen()->GetBitmap(), 0, 0);
  return true;
}

// The controls queue what they redrew; the tick ends by putting it on the screen, as the editor's does.
void ControlGallery::Idle(int elapsedMs) {
  for (CLumControl* c : m_controls) c->Idle(elapsedMs);
  if (CLumWindowLayer* layer = m_parts->layer.get())
    if (CLumWindow* window = layer->GetParentWindow()) window->FlushUpdateRect();
}

bool ControlGallery::SavePNG(const std::string& path, int zoom) const {
  CLumBmp composed;
  if (!Compose(&composed)) return false;
  return GallerySavePNG(&composed, path, zoom);
}

bool GallerySavePNG(CLumBmp* pixels, const std::string& path, int zoom) {
  // A zoom of 1, 0 or less saves the pixels at their own size, which also keeps zero and negative
  // sizes away from Create below.
  if (zoom <= 1) return LumSaveBmpAsPNG(pixels, path.c_str());
  CLumBmp big;
  const int width = pixels->GetWidth(), height = pixels->GetHeight();
  if (!big.Create(width * zoom, height * zoom)) return false;
  auto* out = static_cast<uint8_t*>(big.LockPixels());
  for (int y = 0; y < height * zoom; ++y) {
    // Rows are found by GetRowBytes and not by the width, as a row may be longer than its pixels.
    // The product is made in size_t so that a large picture does not overflow an int.
    auto* row = reinterpret_cast<uint32_t*>(out + size_t(y) * size_t(big.GetRowBytes()));
    // Integer division repeats each source pixel zoom times both ways, without smoothing: at zoom
    // 3 the columns 0, 1 and 2 come from source column 0, and column 3 from source column 1.
    for (int x = 0; x < width * zoom; ++x) row[x] = pixels->GetPixel(x / zoom, y / zoom);
  }
  big.UnlockPixels();
  return LumSaveBmpAsPNG(&big, path.c_str());
}
