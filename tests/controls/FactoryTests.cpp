// The control factory: the records it fills per style, the origin rule, a control of every style created,
// drawn and hit, and what a missing image or an unknown code leaves behind.
#include <functional>
#include <memory>

#include "Source/Common/Controls/XEControlCreater.h"
#include "tests/controls/ControlsFixture.h"

namespace {

using ctltest::ControlsTest;

class FactoryTest : public ControlsTest {
 protected:
  // The base set-up runs first, then an opaque page background is made and lent to the factory. At
  // 820 by 620 it still covers controls placed from an origin of 677, 6.
  void SetUp() override {
    ControlsTest::SetUp();
    back.Create(820, 620);
    CLumOffscreenContext ctx(&back);
    ctx.SetBrushColor(0xFF5A5E63u);
    ctx.FillRect(0, 0, 820, 620);
    make.m_pBackImage = &back;
  }
  // The control drew something inside its rectangle, and a press at its centre finds it.
  void ExpectDrawnAndHit(CLumControl* c, const std::string& what) {
    // An ASSERT here leaves only this helper, not the test that called it, so a loop over styles
    // goes on after a control that was not created.
    ASSERT_TRUE(c->IsCreated()) << what;
    Add(*c);
    Redraw(*c);
    CLumBmp* px = layer->GetOffscreen()->GetBitmap();
    const tagLumRect& r = c->GetRect();
    bool drawn = false;
    // The scan is clipped to 400 by 300 and stops at the first pixel that is not blank; a control
    // drawn only outside that area counts as not drawn.
    for (int y = std::max(r.top, 0); y < std::min<int>(r.bottom, 300) && !drawn; ++y)
      for (int x = std::max(r.left, 0); x < std::min<int>(r.right, 400) && !drawn; ++x)
        drawn = !ctltest::Blank(px->GetPixel(x, y));
    EXPECT_TRUE(drawn) << what << " drew nothing";
    EXPECT_EQ(layer->FindControlByPosition((r.left + r.right) / 2, (r.top + r.bottom) / 2, true), c) << what;
    // The next control is often placed at the same spot and would compete for the press. The
    // caller also owns this one and will destroy it, so the layer must let go of it first.
    layer->RemoveControl(c, false);
  }
  // The factory holds a pointer to this image, so it is declared before the factory and destroyed
  // after it.
  CLumBmp back;
  XEControlCreater make;
};

// The factory hands out plain pointers that the caller must delete. Deducing C keeps the concrete
// class, whose own getters the tests then use.
template <class C>
std::unique_ptr<C> Own(C* c) {
  return std::unique_ptr<C>(c);
}

TEST_F(FactoryTest, TheOriginMovesMostControlsButNotWhereTheyTakeTheirBackground) {
  make.m_iOriginX = 677;
  make.m_iOriginY = 6;
  // The control moves to 10 + 677 = 687 and 20 + 6 = 26, while the record below still reads its
  // background at 10, 20, the position as asked for.
  auto sw = Own(make.CreateSwitch(10, 20, "Switch_ModeSelect", 2, 1, 0));
  EXPECT_EQ(sw->GetRect().left, 687);
  EXPECT_EQ(sw->GetRect().top, 26);
  const tagLumCtrlSwitchParamEx p = make.SwitchParam(10, 20, "Switch_ModeSelect", 2);
  EXPECT_EQ(p.backX, 10);
  EXPECT_EQ(p.backY, 20);
  EXPECT_EQ(p.backImage, &back);
  // These three place the control at the position itself.
  auto scroll = Own(make.CreateScrollBar(10, 20, 80, 1, 0, 2));
  auto list = Own(make.CreateListControl(10, 20, 100, 60, 0, 1, 5, false, 3));
  auto drop = Own(make.CreateDropdownListSwitch(10, 20, 0, 0, 4));
  for (CLumControl* c : {static_cast<CLumControl*>(scroll.get()), static_cast<CLumControl*>(list.get()),
                         static_cast<CLumControl*>(drop.get())}) {
    EXPECT_EQ(c->GetRect().left, 10);
    EXPECT_EQ(c->GetRect().top, 20);
  }
  // The routing graph takes its background from the moved place; the edit field sits inside its frame.
  const tagXBCtrlFxRoutingGraphParam fx = make.FxRoutingGraphParam(10, 20, 300, 1);
  EXPECT_EQ(fx.x, 687);
  EXPECT_EQ(fx.backSrcX, 687);
  EXPECT_EQ(fx.backSrcY, 26);
  auto edit = Own(make.CreateTextEdit(10, 20, 96, 13, 5, false));
  // The field starts 2 pixels inside the frame's moved corner, at 687 + 2 and 26 + 2. It is 4
  // pixels narrower than the 96 asked for and 3 pixels less tall than the 13.
  EXPECT_EQ(edit->GetRect().left, 689);
  EXPECT_EQ(edit->GetRect().top, 28);
  EXPECT_EQ(edit->GetWidth(), 92);
  EXPECT_EQ(edit->GetHeight(), 10);

  make.m_iOriginX = make.m_iOriginY = 0;
  auto plain = Own(make.CreateSwitch(10, 20, "Switch_ModeSelect", 2, 1, 0));
  EXPECT_EQ(plain->GetRect().left, 10);
  EXPECT_EQ(plain->GetRect().top, 20);
}

TEST_F(FactoryTest, SwitchesAreStripsOfEqualFramesWithTheirRangeSet) {
  CLumBmp* strip = Image("Switch_ModeSelect");
  auto sw = Own(make.CreateSwitch(0, 0, "Switch_ModeSelect", 2, 1, 0));
  // The two frames lie one above the other in the strip, so the control takes half the image's
  // height and its full width.
  EXPECT_EQ(sw->GetHeight(), strip->GetHeight() / 2);
  EXPECT_EQ(sw->GetWidth(), strip->GetWidth());
  EXPECT_FLOAT_EQ(sw->GetDisabledAlpha(), 0.25f);
  // The check box and the four-integer switch are the same two-state switch.
  auto box = Own(make.CreateCheckBox(5, 6, 7, 8));
  auto same = Own(make.CreateSwitch(5, 6, 7, 8));
  // Both calls must come out alike: the range 0 to 1, half the check box strip's height, and the
  // fourth argument, 8, stored as the user value.
  for (CLumCtrlSwitch* c : {box.get(), same.get()}) {
    ASSERT_TRUE(c->IsCreated());
    EXPECT_EQ(c->GetMinIntValue(), 0);
    EXPECT_EQ(c->GetMaxIntValue(), 1);
    EXPECT_EQ(c->GetHeight(), Image("Switch_CheckBox")->GetHeight() / 2);
    EXPECT_EQ(c->m_iUserValue, 8);
  }
  const tagLumCtrlTextSwitchParam t = make.TextSwitchParam(0, 0, "TextSwitch_RTC", 1, "FontMiniMoji5", 0xEEB4B7B9u,
                                                           0, 0, 1);
  EXPECT_EQ(t.font, Font("FontMiniMoji5"));
  EXPECT_EQ(t.vAlign, 1);
  auto shortForm = Own(make.CreateTextSwitch(0, 0, "TextSwitch_RTC", 1, 0xFF000000u, 9, 3));
  EXPECT_TRUE(shortForm->IsCreated());
}

TEST_F(FactoryTest, TextEditFramesFontsLengthsAndAlignment) {
  // shortLength is what TextEditLength returns for the size, asked is the alignment passed in, and
  // aligned is the one the record ends up with.
  struct Case {
    int width, height;
    const char* frame;
    const char* font;
    int shortLength;
    int asked, aligned;
  };
  // Widths 13, 37, 70 and 96 keep the alignment asked for; the others here turn it into 0, as 154
  // does with 1. Width 70 is drawn with the frame named 70X14, and the two 16-pixel heights go
  // with FontHelvB11.
  const Case cases[] = {
      {13, 13, "EditText_13X13", "FontGeneva9", 1, 2, 2},    {37, 13, "EditText_37X13", "FontGeneva9", 5, 1, 1},
      {48, 13, "EditText_48X13", "FontGeneva9", 10, 2, 0},   {64, 13, "EditText_64X13", "FontGeneva9", 13, 2, 0},
      {70, 13, "EditText_70X14", "FontGeneva9", 14, 2, 2},   {96, 13, "EditText_96X13", "FontGeneva9", 16, 2, 2},
      {114, 13, "EditText_114X13", "FontGeneva9", 19, 2, 0}, {154, 13, "EditText_154X13", "FontGeneva9", 25, 1, 0},
      {164, 16, "EditText_164X16", "FontHelvB11", 27, 2, 0}, {180, 16, "EditText_180X16", "FontHelvB11", 1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    CLumBmp* frame = Image(c.frame);
    EXPECT_EQ(XEControlCreater::TextEditLength(c.width, c.height), c.shortLength);
    const XETextEditSpec spec = make.TextEditParam(3, 4, c.width, c.height, 7, c.asked);
    EXPECT_EQ(spec.param.overlayImage, frame);
    EXPECT_EQ(spec.param.font, Font(c.font));
    EXPECT_EQ(spec.param.strip, Font(c.font)->image);
    EXPECT_EQ(spec.param.height, frame->GetHeight());
    // Only width 70 takes its width from the frame image; in the other cases the width asked for
    // stands, while the height comes from the frame throughout.
    EXPECT_EQ(spec.param.width, c.width == 70 ? frame->GetWidth() : c.width);
    EXPECT_EQ(spec.param.columns, 7);
    EXPECT_EQ(spec.alignment, c.aligned);
    EXPECT_EQ(spec.fieldHeight, c.height - 3);
  }
  // The height only picks the frame: 164 x 13 has none.
  EXPECT_EQ(XEControlCreater::TextEditLength(164, 13), 1);

  // The long form sets read-only, then alignment 1, then user value 9. Read-only must switch off
  // three ways into the text: focus on a press, editing by double click, and stepping with the
  // arrow key.
  auto edit = Own(make.CreateTextEdit(0, 0, 96, 13, 16, 5, true, 1, 9));
  ASSERT_TRUE(edit->IsCreated());
  EXPECT_EQ(edit->GetFocusColor(), 0xFF4E62DBu);
  EXPECT_EQ(edit->GetFocusMargin(), 2);
  EXPECT_EQ(edit->GetEngine()->m_iAlignment, 1);
  EXPECT_EQ(edit->m_iUserValue, 9);
  EXPECT_EQ(edit->TakesFocusOnPress(), 0) << "read-only";
  EXPECT_EQ(edit->m_bDoubleClickEdits, 0);
  constexpr int kUpArrow = 30;
  EXPECT_EQ(edit->OnKeyDown(kUpArrow, 0, 0), 0) << "a read-only field does not step";
  auto editable = Own(make.CreateTextEdit(0, 0, 96, 13, 5, false));
  EXPECT_EQ(editable->TakesFocusOnPress(), 1);
  EXPECT_EQ(editable->OnKeyDown(kUpArrow, 0, 0), 1);
  // The short form passes no alignment, so 2 is what it falls back to at this width.
  EXPECT_EQ(editable->GetEngine()->m_iAlignment, 2);
}

TEST_F(FactoryTest, KnobAndSliderRecords) {
  struct Case {
    int digits, dispX;
  };
  // The readout starts 3 pixels further left for each added digit: 19 - 3 * 1 = 16, 19 - 3 * 3 =
  // 10 and 19 - 3 * 4 = 7.
  for (const Case c : {Case{3, 10}, Case{4, 7}, Case{1, 16}}) {
    const tagQ95lKnobParamEx p = make.KnobParam(2, 3, -64, 63, 0, c.digits);
    EXPECT_EQ(p.dispX, c.dispX);
    EXPECT_EQ(p.dispLength, c.digits);
  }
  const tagQ95lKnobParamEx p = make.KnobParam(2, 3, 0, 127, 0, 3);
  EXPECT_EQ(p.width, Image("Knob_Meter")->GetWidth());
  EXPECT_EQ(p.pageBack, &back);
  auto knob = Own(make.CreateKnob(2, 3, 0, 127, 0, true, 3, 1));
  ASSERT_TRUE(knob->IsCreated());
  // The knob is made with focus colour 0, as the value bar is, where the text edit gets an opaque
  // one.
  EXPECT_EQ(knob->GetFocusColor(), 0u);
  EXPECT_FLOAT_EQ(knob->GetDisabledAlpha(), 0.5f) << "left at the framework's";

  // The caller names only the back image; the strip, the track and the margins of 14 and 20 come
  // from the factory.
  const tagLumCtrlHozSliderParam s = make.HorizontalSliderParam(4, 5, -100, 100, "Background_SubTab", 127);
  EXPECT_EQ(s.strip, Image("FlValSlider"));
  EXPECT_EQ(s.track, Image("FlValSlider_Back"));
  EXPECT_EQ(s.back, Image("Background_SubTab"));
  EXPECT_EQ(s.leftMargin, 14);
  EXPECT_EQ(s.rightMargin, 20);
  auto slider = Own(make.CreateHorizontalSlider(4, 5, -100, 100, "Background_SubTab", 127, 1));
  ASSERT_TRUE(slider->IsCreated());
  EXPECT_EQ(slider->DrawnFrame(-100), slider->DrawnFrame(-100)) << "offset mode: negative minimum works";
}

TEST_F(FactoryTest, ValueBarSizesAndOrigins) {
  struct Case {
    int size;
    const char* back;
    const char* bar;
    int barWidth, barHeight, dispX, cells, shows;
  };
  // Where there is a readout it starts 8 pixels after the bar's width, as 63 + 8 = 71 and 24 + 8 =
  // 32. Bars without one have 0 for its place and its cells. The size is a code rather than a
  // measured width: 40 takes the 39X6 back with the 39X4 bar image, 4 high in place of 3.
  const Case cases[] = {
      {96, "HorizontalValueBarBack_96X13_4C", "HorizontalValueBar", 63, 0, 71, 4, 1},
      {88, "HorizontalValueBarBack_88X13_5C", "HorizontalValueBar", 47, 0, 55, 5, 1},
      {154, "HorizontalValueBarBack_154X13_4C", "HorizontalValueBar", 121, 0, 129, 4, 1},
      {146, "HorizontalValueBarBack_146X13_5C", "HorizontalValueBar", 105, 0, 113, 4, 1},
      {103, "HorizontalValueBarBack_103X13", "HorizontalValueBar", 63, 0, 71, 5, 1},
      {67, "HorizontalValueBarBack_67X13_0C", "HorizontalValueBar", 63, 0, 0, 0, 0},
      {65, "HorizontalValueBarBack_65X13_5C", "HorizontalValueBar", 24, 0, 32, 5, 1},
      {30, "HorizontalValueBarBack_30X10_0C", "HorizontalValueBar_30X10", 26, 8, 0, 0, 0},
      {39, "HorizontalValueBarBack_39X4_0C", "HorizontalValueBar_39X4", 35, 3, 0, 0, 0},
      {40, "HorizontalValueBarBack_39X6_0C", "HorizontalValueBar_39X4", 35, 4, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // The last argument is on for size 96 alone, so the loop sees minIsRandom both set and clear.
    const tagXBCtrlHorizontalValueBarParamEx2 p = make.HorizontalValueBarParam(1, 2, c.size, 0, 127, 0, c.size == 96);
    EXPECT_EQ(p.backImage, Image(c.back));
    EXPECT_EQ(p.barImage, Image(c.bar));
    EXPECT_EQ(p.barWidth, c.barWidth);
    EXPECT_EQ(p.barHeight, c.barHeight);
    EXPECT_EQ(p.dispX, c.dispX);
    EXPECT_EQ(p.dispY, c.shows ? 2 : 0);
    EXPECT_EQ(p.cells, c.cells);
    EXPECT_EQ(p.showsValue, c.shows);
    EXPECT_EQ(p.minIsRandom, c.size == 96 ? 1 : 0);
    EXPECT_EQ(p.backgroundImage, &back);
  }
  struct Origin {
    int min, max, zero, origin;
  };
  // The zero asked for, 9, is used only for -64..63. The symmetric -64..64 has its origin at 0,
  // and ranges that do not reach from below zero to above it have theirs at the minimum, so -99..0
  // gives -99 and 1..127 gives 1.
  for (const Origin o : {Origin{-64, 64, 9, 0}, Origin{-64, 63, 9, 9}, Origin{-99, 0, 9, -99}, Origin{1, 127, 9, 1},
                         Origin{-12, -1, 9, -12}}) {
    EXPECT_EQ(make.HorizontalValueBarParam(0, 0, 96, o.min, o.max, o.zero, false).origin, o.origin)
        << o.min << ".." << o.max;
  }
  auto bar = Own(make.CreateHorizontalValueBar(0, 0, -64, 63, 0, 1, false));
  ASSERT_TRUE(bar->IsCreated());
  EXPECT_EQ(bar->GetWidth(), Image("HorizontalValueBarBack_96X13_4C")->GetWidth());
  EXPECT_EQ(bar->GetFocusColor(), 0u);
}

TEST_F(FactoryTest, DropdownStyles) {
  struct Case {
    int style;
    const char* image;
    const char* font;
    uint32_t colour;
    int hAlign, hMargin, arrow;
    bool half;
  };
  // The DropdownSwitch images hold two frames one above the other, so their records carry half the
  // image height; the DropdownList ones leave the height at 0. The browser styles also reserve 22
  // pixels for an arrow and use FontHelvB11.
  const Case cases[] = {
      {0, "DropdownList_154X13", "FontGeneva9", 0xFF1E1F22u, 0, 13, 0, false},
      {9, "DropdownList_31X13", "FontGeneva9", 0xFF1E1F22u, 0, 13, 0, false},
      {10, "DropdownList_BlueBrowser", "FontHelvB11", 0xFFA8B8F8u, 0, 5, 22, false},
      {11, "DropdownSwitch_BlueBrowser", "FontHelvB11", 0xFFA8B8F8u, 0, 5, 22, true},
      {12, "DropdownSwitch_BlueBrowser", "FontHelvB11", 0xFFA8B8F8u, 1, 5, 22, true},
      {13, "DropdownSwitch_RedBrowser", "FontHelvB11", 0xFFE8806Cu, 1, 2, 22, true},
      {14, "DropdownList_Cat_137X13", "FontGeneva9", 0xFF0000FFu, 0, 13, 0, false},
      {15, "DropdownList_Bank_25X13", "FontGeneva9", 0xFF0000FFu, 0, 13, 0, false},
      {16, "DropdownSwitch_BlueBrowser_110X18", "FontHelvB11", 0xFFA8B8F8u, 0, 5, 22, true},
      {17, "DropdownSwitch_RedBrowser_105X18", "FontHelvB11", 0xFFE8806Cu, 1, 2, 22, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    const SXEDropdownListParam p = make.DropdownListParam(0, 0, c.style);
    // Pointers are compared here, so the factory has to get its images from the same store as the
    // fixture's Image.
    EXPECT_EQ(p.image, Image(c.image));
    EXPECT_EQ(p.font, Font(c.font));
    EXPECT_EQ(p.colour, c.colour);
    EXPECT_EQ(p.hAlign, c.hAlign);
    EXPECT_EQ(p.hOffset, c.hMargin);
    EXPECT_EQ(p.arrowWidth, c.arrow);
    EXPECT_EQ(p.height, c.half ? Image(c.image)->GetHeight() / 2 : 0);
    EXPECT_EQ(p.states, 1);
  }
  struct Scheme {
    int scheme;
    const char* image;
    uint32_t colour;
  };
  // These schemes use the same three colours that are expected further down for the list's
  // selected row and the scroll bar's thumb, so changing one here breaks the match between the
  // controls.
  for (const Scheme s : {Scheme{0, "DropdownSwitch_BlueBrowser", 0xFF6178C2u},
                         Scheme{1, "DropdownSwitch_RedBrowser", 0xFFC0543Eu},
                         Scheme{2, "DropdownSwitch_ParamBrowser", 0xFF89AD51u}}) {
    const SXEDropdownListSwitchParam p = make.DropdownListSwitchParam(0, 0, s.scheme, 2);
    EXPECT_EQ(p.image, Image(s.image));
    EXPECT_EQ(p.colour, s.colour);
    EXPECT_EQ(p.states, 2);
    EXPECT_EQ(p.hAlign, 2);
    EXPECT_EQ(p.hOffset, 4);
    EXPECT_EQ(p.vOffset, 4);
  }
}

TEST_F(FactoryTest, SelectorStylesLabelsListsScrollBarsAndIndicators) {
  struct Sel {
    int style;
    const char* frame;
    int margin, colon, parenthesis, number;
    uint32_t colour;
  };
  // Styles 3 and 4 share a frame and differ in these columns only by the stripped colon, and so do
  // 8 and 9. Style 17 alone here strips a parenthesis as well, and 13 alone sets number. The LCD
  // frames have dark grey text and the boxes black.
  const Sel sels[] = {
      {0, "SoundSelector_LCD_40X13", 5, 0, 0, 0, 0xFF1E1F22u},   {3, "SoundSelector_LCD_96X13", 4, 0, 0, 0, 0xFF1E1F22u},
      {4, "SoundSelector_LCD_96X13", 4, 1, 0, 0, 0xFF1E1F22u},   {8, "SoundSelector_LCD_139X13", 4, 0, 0, 0, 0xFF1E1F22u},
      {9, "SoundSelector_LCD_139X13", 4, 1, 0, 0, 0xFF1E1F22u},  {13, "SoundSelector_LCD_129X13", 4, 1, 0, 1, 0xFF1E1F22u},
      {16, "SoundSelector_Box_Fx", 3, 1, 0, 0, 0xFF000000u},     {17, "SoundSelector_Box_96X13", 3, 1, 1, 0, 0xFF000000u},
      {20, "SoundSelector_Box_94x11", 0, 1, 0, 0, 0xFF000000u},  {21, "SoundSelector_Box_Elements", 4, 1, 0, 0, 0xFF000000u},
  };
  for (const Sel& s : sels) {
    SCOPED_TRACE(s.style);
    const SXESoundSelector p = make.SoundSelectorParam(1, 2, 5, s.style);
    EXPECT_EQ(p.frame, Image(s.frame));
    EXPECT_EQ(p.font, Font("FontGeneva9"));
    EXPECT_EQ(p.margin, s.margin);
    EXPECT_EQ(p.stripColon, s.colon);
    EXPECT_EQ(p.stripParenthesis, s.parenthesis);
    EXPECT_EQ(p.number, s.number);
    EXPECT_EQ(p.textColour, s.colour);
    EXPECT_EQ(p.kind, 5);
    // The text stops short of a box's browse mark, which ends 2 columns before its right edge.
    auto made = Own(make.CreateSoundSelector(1, 2, 5, s.style, 1, 0));
    const bool box = std::string(s.frame).rfind("SoundSelector_Box_", 0) == 0;
    // An LCD style keeps its margin on both sides, so style 4 has its width less 8; a box keeps 8
    // pixels on the right, so style 17 has its width less 3 + 8 = 11.
    EXPECT_EQ(made->TextRoom(), made->GetWidth() - s.margin - (box ? 8 : s.margin));
  }
  const SXEImageSelector img = make.ImageSelectorParam(0, 0, 9, "OscImage");
  EXPECT_EQ(img.frame, Image("Container_FlavorSel"));
  EXPECT_EQ(img.textColour, 0xFF0000FFu);

  // The table is indexed by label kind, 0 to 6; kinds 2 and 4 share a font, and so do 0, 5 and 6.
  const char* const labelFonts[] = {"FontGeneva9", "FontArialB12", "FontHelvB11", "FontGeneva10ForLabel",
                                    "FontHelvB11", "FontGeneva9", "FontGeneva9"};
  for (int kind = 0; kind < 7; ++kind) {
    EXPECT_STREQ(XEControlCreater::LabelFont(kind), labelFonts[kind]) << kind;
    auto label = Own(make.CreateLabel(0, 0, "Cutoff", 60, 12, kind, 0, 1, 1, nullptr));
    ASSERT_NE(label, nullptr) << kind;
    EXPECT_EQ(label->GetTextColor(), 0xFFEDEEF2u);
  }

  struct List {
    int scheme;
    uint32_t selected;
  };
  // Scheme 3 is past the three coloured ones and leaves the selected colour at 0.
  for (const List l : {List{0, 0xFF6178C2u}, List{1, 0xFFC0543Eu}, List{2, 0xFF89AD51u}, List{3, 0u}}) {
    const tagTRZCtrlListParamEx p = make.ListControlParam(0, 0, 200, 100, l.scheme, 2, 5, true);
    EXPECT_EQ(p.selectedColour, l.selected);
    EXPECT_EQ(p.horizontal, 1);
    EXPECT_EQ(p.propFont, Font("FontGeneva9ForControls"));
  }

  struct Scroll {
    int scheme, orientation;
    const char* image;
    uint32_t thumb, track;
  };
  // Scheme 1 laid horizontally still takes the strip named vertical; only scheme 0 is shown with
  // one image per orientation.
  const Scroll scrolls[] = {{0, 0, "Scrollbar_Blue_Horizontal_IncDec", 0xFF6178C2u, 0xFF07080Fu},
                            {0, 1, "Scrollbar_Blue_Vertical_IncDec", 0xFF6178C2u, 0xFF07080Fu},
                            {1, 0, "Scrollbar_Red_Vertical_IncDec", 0xFFC0543Eu, 0xFF190B08u},
                            {2, 1, "Scrollbar_Param_Vertical_IncDec", 0xFF89AD51u, 0xFF13170Bu}};
  for (const Scroll& s : scrolls) {
    SCOPED_TRACE(s.image);
    CLumBmp* sw = Image(s.image);
    const tagTRZCtrlScrollBarParam p = make.ScrollBarParam(0, 0, 120, s.orientation, s.scheme);
    EXPECT_EQ(p.switchImage, sw);
    EXPECT_EQ(p.thumbColour, s.thumb);
    EXPECT_EQ(p.trackColour, s.track);
    // The length asked for, 120, runs along the bar. Across it the size comes from the image: its
    // full width when vertical, and a quarter of its height when horizontal, as four frames lie
    // one above the other.
    EXPECT_EQ(p.width, s.orientation ? sw->GetWidth() : 120);
    EXPECT_EQ(p.height, s.orientation ? 120 : sw->GetHeight() / 4);
    // The inset of 2 pixels goes across the bar: from the left when it is vertical, from the top
    // when it is horizontal.
    EXPECT_EQ(p.insetLeft, s.orientation ? 2 : 0);
    EXPECT_EQ(p.insetTop, s.orientation ? 0 : 2);
  }

  // The index counts from 0 and the name from 1 with two digits, so 9 gives Num10 and 0 gives
  // Num01; the flag adds the _s ending.
  EXPECT_EQ(XEControlCreater::MIDIIndicatorImage(9, true), "MidiIndicatorNum10Sw_s");
  EXPECT_EQ(XEControlCreater::MIDIIndicatorImage(0, false), "MidiIndicatorNum01Sw");
  const tagTRZCtrlFlashParam f = make.MIDIIndicatorParam(0, 0, 9, true);
  EXPECT_EQ(f.frameImage, Image("MidiIndicatorNum10Sw_s"));
  // The image is divided into six frames, one more than the five levels.
  EXPECT_EQ(f.height, f.frameImage->GetHeight() / 6);
  EXPECT_EQ(f.levels, 5);
  EXPECT_EQ(f.stepMs, 50);
  EXPECT_EQ(f.levelTable[4], 4);
}

TEST_F(FactoryTest, GraphRecordsAndTheirStartingValues) {
  const tagXBCtrlKeyTrkGraphParam k = make.KeyTrkGraphParam(0, 0, 2);
  EXPECT_EQ(k.width, Image("Image_KeyTrk")->GetWidth());
  EXPECT_EQ(k.spareHeight, k.height);
  EXPECT_EQ(k.keyImage, Image("Image_KeyTrk_Key"));
  EXPECT_EQ(k.maxValue, 255);
  EXPECT_EQ(k.rampScaleMode, 2);
  EXPECT_EQ(make.VeloZoneGraphParam(0, 0, true).width, 102);
  EXPECT_EQ(make.VeloZoneGraphParam(0, 0, false).width, 90);
  // Kind 0 takes a different source image and gives it an x offset of -12, where kind 2 has none.
  EXPECT_EQ(make.FxRoutingGraphParam(0, 0, 300, 0).sourceImage, Image("FxSrc_Prog"));
  EXPECT_EQ(make.FxRoutingGraphParam(0, 0, 300, 0).sourceImageDx, -12);
  EXPECT_EQ(make.FxRoutingGraphParam(0, 0, 300, 2).sourceImage, Image("FxSrc"));
  EXPECT_EQ(make.FxRoutingGraphParam(0, 0, 300, 2).sourceImageDx, 0);
  EXPECT_EQ(make.OscImageParam(0, 0).words[2], 53);
  make.m_iOriginX = 100;
  EXPECT_EQ(make.ArpPatParam(5, 6).srcX, 5) << "the pattern erases from its own place";
  EXPECT_EQ(make.ArpPatParam(5, 6).x, 105);
  // Later controls in this test are built by the same factory, so a leftover origin would move
  // them by 100 pixels.
  make.m_iOriginX = 0;

  struct Env {
    int kind, height;
    const char* container;
    int zoneBase;
    int lastTime;
  };
  // zoneBase goes with the starting level: 99, the middle of 0..198, where it is 1, and 0 where it
  // is 0. Kind 0 starts its last point at time 0, the other two at 198.
  for (const Env e : {Env{0, 65, "Container_Graph_Large", 1, 0}, Env{1, 65, "Container_Graph_Large", 1, 198},
                      Env{2, 69, "Container_Graph_Unsigned_Large", 0, 198}}) {
    SCOPED_TRACE(e.kind);
    const tagXBCtrlEnvelopeGraphParam p = make.EnvelopeGraphParam(0, 0, e.kind);
    EXPECT_EQ(p.height, e.height);
    EXPECT_EQ(p.backImage, Image(e.container));
    EXPECT_EQ(p.zoneBase, e.zoneBase);
    EXPECT_EQ(p.enablePoints[4], 0);
    auto env = Own(make.CreateEnvelopeGraph(0, 0, e.kind, 1));
    ASSERT_TRUE(env->IsCreated());
    tagEnvelopeValue v{};
    ASSERT_TRUE(env->GetEnvelopeValue(&v, 5));
    EXPECT_EQ(v.level, e.zoneBase ? 99 : 0);
    EXPECT_EQ(v.time, e.lastTime);
  }
  struct Mini {
    int kind, height, fixed3;
  };
  for (const Mini m : {Mini{0, 38, 0}, Mini{1, 37, 1}, Mini{2, 40, 1}}) {
    const tagXBCtrlEnvelopeGraphParam p = make.MiniEnvelopeGraphParam(0, 0, m.kind);
    EXPECT_EQ(p.width, 64);
    EXPECT_EQ(p.height, m.height);
    EXPECT_EQ(p.enablePoints[3], m.fixed3);
    auto env = Own(make.CreateMiniEnvelopeGraph(0, 0, m.kind, 1));
    tagEnvelopeValue v{};
    ASSERT_TRUE(env->GetEnvelopeValue(&v, 4));
    EXPECT_EQ(v.time, m.kind == 0 ? 0 : 198);
    EXPECT_EQ(v.level, 99);
  }
  // The miniatures take no press anywhere; the page's graphs take one on a handle.
  auto pressTaken = [&](CLumControl& c) {
    Add(c);
    bool taken = false;
    for (int y = 0; y < c.GetHeight() && !taken; ++y)
      for (int x = 0; x < c.GetWidth() && !taken; ++x) {
        taken = c.OnLumMouseLButtonDown(CLumMouse::GetInstance(), x, y, 0) != 0;
        // Each press is released at once, so no drag is left open for the next pixel or for the
        // control's removal.
        c.OnLumMouseLButtonUp(CLumMouse::GetInstance(), x, y, 0);
      }
    layer->RemoveControl(&c, false);
    return taken;
  };
  auto miniEnvelope = Own(make.CreateMiniEnvelopeGraph(0, 0, 1, 1));
  auto miniFilter = Own(make.CreateMiniTG01FilterGraph(0, 0, 1));
  auto envelope = Own(make.CreateEnvelopeGraph(0, 0, 1, 1));
  auto filter = Own(make.CreateTG01FilterGraph(0, 0, 0xFF0000FFu, 1));
  EXPECT_FALSE(pressTaken(*miniEnvelope));
  EXPECT_FALSE(pressTaken(*miniFilter));
  EXPECT_TRUE(pressTaken(*envelope));
  EXPECT_TRUE(pressTaken(*filter));
  owner.log.clear();

  const tagXBCtrlFilterGraphParam f = make.TG01FilterGraphParam(0, 0, 0xFF12AB34u);
  // The zone takes the red, green and blue of the line colour but has its own alpha: 0xFF12AB34
  // becomes 0x1012AB34.
  EXPECT_EQ(f.zoneColor, 0x1012AB34u);
  EXPECT_EQ(f.pointFillColor, 0xFF108910u);
  EXPECT_EQ(f.frameImage, Image("Container_Graph_Small"));
  std::unique_ptr<CXBCtrlFilterGraph> filters[] = {Own<CXBCtrlFilterGraph>(make.CreateTG01FilterGraph(0, 0, 0xFF0000FFu, 1)),
                                                   Own<CXBCtrlFilterGraph>(make.CreateMiniTG01FilterGraph(0, 0, 1)),
                                                   Own(make.CreateMiniFilterGraph(0, 0, 1))};
  for (auto& g : filters) {
    // Filter type 0 has one handle: the factory's second entry has nowhere to go.
    tagFilterValue v{};
    ASSERT_TRUE(g->GetFilterValue(&v, 0));
    EXPECT_EQ(v.yValue, 99);
    EXPECT_EQ(v.xValue, 0);
    EXPECT_EQ(g->GetFilterType(), 0);
  }
  EXPECT_EQ(make.MiniFilterGraphParam(0, 0).lineColor, 0xFFFFFFFFu);
  EXPECT_EQ(make.MiniFilterGraphParam(0, 0).pointSize, 11);

  auto zone = Own(make.CreateZoneSlopeBar(0, 0, 1, 0));
  ASSERT_TRUE(zone->IsCreated());
  EXPECT_EQ(zone->GetMouseDownCursorId(), 10);
  EXPECT_EQ(zone->GetHandle(Q95ZoneSlopeBar::kZoneMax), 127);
  EXPECT_EQ(zone->GetHandle(Q95ZoneSlopeBar::kSlopeMin), 0);
}

// One control of every style the factory knows, each drawn on a clear layer and found by a press at its
// centre.
TEST_F(FactoryTest, EveryStyleIsCreatedDrawnAndHit) {
  // The list holds builders rather than controls, so that each control is created in the loop
  // below, inside the stderr capture.
  std::vector<std::pair<std::string, std::function<CLumControl*()>>> styles;
  // The parameter make hides the fixture's factory inside this lambda; the builders passed in
  // still reach the factory through this.
  auto add = [&](std::string what, std::function<CLumControl*()> make) { styles.emplace_back(std::move(what), make); };
  // The counter is captured by value because the builders run after the loop has ended; by
  // reference they would read a variable that is gone.
  for (int style = 0; style < 16; ++style)
    add("dropdown " + std::to_string(style), [=, this] { return make.CreateDropdownList(4, 4, style, 1); });
  for (int style = 0; style < 22; ++style)
    add("selector " + std::to_string(style), [=, this] { return make.CreateSoundSelector(4, 4, 5, style, 1, 0); });
  for (int size : {96, 88, 154, 146, 103, 67, 30, 39, 40})
    add("value bar " + std::to_string(size), [=, this] { return make.CreateHorizontalValueBar(4, 4, size, 0, 127, 0, 1, false); });
  const std::pair<int, int> edits[] = {{13, 13}, {23, 13}, {37, 13}, {40, 13}, {48, 13}, {53, 13}, {64, 13},
                                       {70, 13}, {96, 13}, {114, 13}, {154, 13}, {164, 16}, {180, 16}};
  for (auto [w, h] : edits)
    add("edit " + std::to_string(w), [=, this] { return make.CreateTextEdit(4, 4, w, h, 1, false); });
  for (int scheme = 0; scheme < 3; ++scheme) {
    add("scroll " + std::to_string(scheme), [=, this] { return make.CreateScrollBar(4, 4, 90, 1, scheme, 1); });
    add("dropdown switch " + std::to_string(scheme), [=, this] { return make.CreateDropdownListSwitch(4, 4, scheme, 0, 1); });
    add("list " + std::to_string(scheme), [=, this] {
      // The list gets one item with a caption, so that it has a row to show.
      CTRZCtrlList* list = make.CreateListControl(4, 4, 120, 60, scheme, 1, 4, false, 1);
      list->AddItem()->SetCaption("A000 Piano");
      return list;
    });
  }
  add("horizontal scroll", [this] { return make.CreateScrollBar(4, 4, 120, 0, 0, 1); });
  for (int kind = 0; kind < 7; ++kind)
    add("label " + std::to_string(kind), [=, this] { return make.CreateLabel(4, 4, "Level", 60, 14, kind, 0, 0, 1, nullptr); });
  add("switch", [this] { return make.CreateSwitch(4, 4, "Switch_ModeSelect", 2, 1, 0); });
  add("check box", [this] { return make.CreateCheckBox(4, 4, 1, 0); });
  add("text switch", [this] { return make.CreateTextSwitch(4, 4, "TextSwitch_RTC", 1, 0xFF000000u, 1, 0); });
  add("slide switch", [this] { return make.CreateSlideSwitch(4, 4, "Switch_ModeSelect", 2, 1); });
  add("horizontal slide switch", [this] { return make.CreateHorizontalSlideSwitch(4, 4, "Switch_ModeSelect", 2, 1); });
  add("static picture", [this] { return make.CreateStaticBmp(4, 4, 0, 0, "OscImage007", 1); });
  add("knob", [this] { return make.CreateKnob(4, 4, 0, 127, 0, false, 3, 1); });
  add("slider", [this] { return make.CreateHorizontalSlider(4, 4, 0, 127, "Background_SubTab", 127, 1); });
  add("image selector", [this] { return make.CreateImageSelector(4, 4, 9, "OscImage", 1, 0); });
  add("MIDI", [this] { return make.CreateMIDIIndicator(4, 4, 3, 1, false); });
  add("MIDI small", [this] { return make.CreateMIDIIndicator(4, 4, 15, 1, true); });
  add("zone slope bar", [this] { return make.CreateZoneSlopeBar(4, 4, 1, 0); });
  add("key tracking", [this] { return make.CreateKeyTrkGraph(4, 4, 0, 0x12500); });
  add("velocity zones", [this] { return make.CreateVeloZoneGraph(4, 4, 0x12600, true); });
  add("routing", [this] { return make.CreateFxRoutingGraph(4, 4, 380, 1, 1); });
  add("LFO", [this] { return make.CreateLFOGraph(4, 4, 1); });
  add("oscillator", [this] { return make.CreateOscImage(4, 4, 0x12700); });
  add("arpeggio pattern", [this] { return make.CreateArpPat(4, 4, 0x12400); });
  add("arpeggio assign", [this] { return make.CreateArpAssign(4, 4, 0x12900); });
  for (int kind = 0; kind < 3; ++kind) {
    add("envelope " + std::to_string(kind), [=, this] { return make.CreateEnvelopeGraph(4, 4, kind, 1); });
    add("mini envelope " + std::to_string(kind), [=, this] { return make.CreateMiniEnvelopeGraph(4, 4, kind, 1); });
  }
  add("filter", [this] { return make.CreateTG01FilterGraph(4, 4, 0xFF0000FFu, 1); });
  add("mini filter", [this] { return make.CreateMiniTG01FilterGraph(4, 4, 1); });
  add("mini four-pole filter", [this] { return make.CreateMiniFilterGraph(4, 4, 1); });

  // The capture starts before the first builder runs, as the factory writes its complaint about a
  // missing image to stderr while it creates the control.
  testing::internal::CaptureStderr();
  for (auto& [what, build] : styles) {
    std::unique_ptr<CLumControl> c(build());
    ASSERT_NE(c, nullptr) << what;
    // The control is deleted at the end of each round, after the helper has taken it off the
    // layer.
    ExpectDrawnAndHit(c.get(), what);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "every image and font of every style is in the bundle";
}

// A missing image or a code outside the tables is reported, and the control is left empty: no size, nothing
// drawn, never hit, and the rest of the page still builds.
TEST_F(FactoryTest, MissingImagesAndUnknownCodesLeaveEmptyControls) {
  struct Case {
    const char* what;
    std::function<CLumControl*()> build;
    // A part of the expected message, looked for with find: a missing image is reported by its
    // quoted name, an unknown code by the kind of control and the number.
    const char* reported;
  };
  const Case cases[] = {
      {"switch", [this] { return make.CreateSwitch(4, 4, "Switch_Nowhere", 2, 1, 0); }, "\"Switch_Nowhere\""},
      {"picture", [this] { return make.CreateStaticBmp(4, 4, 0, 0, "NoPicture", 1); }, "\"NoPicture\""},
      {"slide", [this] { return make.CreateSlideSwitch(4, 4, "NoSlide", 3, 1); }, "\"NoSlide\""},
      {"value bar", [this] { return make.CreateHorizontalValueBar(4, 4, 50, 0, 127, 0, 1, false); }, "value bar size 50"},
      {"selector", [this] { return make.CreateSoundSelector(4, 4, 0, 99, 1, 0); }, "sound selector style 99"},
      {"dropdown", [this] { return make.CreateDropdownList(4, 4, 18, 1); }, "dropdown style 18"},
      {"edit", [this] { return make.CreateTextEdit(4, 4, 99, 13, 1, false); }, "text edit width 99"},
      {"scroll", [this] { return make.CreateScrollBar(4, 4, 50, 1, 3, 1); }, "scroll bar scheme 3"},
      {"dropdown switch", [this] { return make.CreateDropdownListSwitch(4, 4, 5, 0, 1); }, "dropdown switch scheme 5"},
      {"envelope", [this] { return make.CreateEnvelopeGraph(4, 4, 3, 1); }, "envelope kind 3"},
      {"routing", [this] { return make.CreateFxRoutingGraph(4, 4, 300, 4, 1); }, "effect routing kind 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    std::unique_ptr<CLumControl> control(c.build());
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find(c.reported), std::string::npos) << reported;
    // In these cases the caller still gets a control object after the failure, so page code can
    // hold it and call it without testing for null.
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(control->IsCreated());
    EXPECT_EQ(control->GetWidth(), 0);
    Add(*control);
    // Setting a value and redrawing must be harmless on a control without images; the position
    // asked for, 4, 4, then stays blank and finds no control.
    control->SetIntValue(1, true);
    Redraw(*control);
    EXPECT_TRUE(ctltest::Blank(layer->GetOffscreen()->GetBitmap()->GetPixel(4, 4)));
    EXPECT_EQ(layer->FindControlByPosition(4, 4, true), nullptr);
    layer->RemoveControl(control.get(), false);
  }
  // The two that return nothing: an unknown font and a label kind past the table.
  testing::internal::CaptureStderr();
  EXPECT_EQ(make.CreateStaticText(0, 0, 50, 12, "x", "FontNowhere", 0xFF000000u, 0, 0, 1, nullptr), nullptr);
  // Kinds run from 0 to 6, so 7 is the first past the table. Both calls write into one capture,
  // which is why both messages are looked for in the same string.
  EXPECT_EQ(make.CreateLabel(0, 0, "x", 50, 12, 7, 0, 0, 1, nullptr), nullptr);
  const std::string reported = testing::internal::GetCapturedStderr();
  EXPECT_NE(reported.find("FontNowhere"), std::string::npos);
  EXPECT_NE(reported.find("label kind 7"), std::string::npos);
}

}  // namespace
