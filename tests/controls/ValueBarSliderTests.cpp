// The horizontal value bar, the strip slider and the small knobs and bars built on the framework's.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Source/Common/Controls/CLumCtrlHorizontalSlider.h"
#include "Source/Common/Controls/CLumCtrlNonLinearKnob.h"
#include "Source/Common/Controls/XEControlRecords.h"
#include "Source/Common/Controls/XERTCSlider.h"
#include "Source/Common/Controls/XESlider.h"
#include "Source/Common/Controls/XEStaticBmp.h"
#include "tests/controls/ControlsFixture.h"

namespace {

struct TestBar : CXBCtrlHorizontalValueBar {
};

// Holds one bar at a time. The page image is declared before the bar, so it is destroyed after the
// bar that was created with it.
class ValueBarTest : public ctltest::ControlsTest {
 protected:
  // The factory's 96-pixel bar at (10, 10): bar 63 wide at x 2, four cells of display at x 71.
  TestBar& Make(int min, int max, int origin, int value, CLumBmp* barImage = nullptr, bool random = false) {
    // This destroys the bar of the previous call, so a reference returned earlier must not be used
    // after another Make.
    bar = std::make_unique<TestBar>();
    tagXBCtrlHorizontalValueBarParamEx2 p = XEValueBarParam(10, 10, min, max, origin, page.get());
    if (barImage) p.barImage = barImage;
    p.minIsRandom = random;
    EXPECT_EQ(bar->CreateEx2(&p, 5, 0), 1);
    // The number and the displayed text are set separately, as an owner would do it. The log is
    // cleared at the end, so a test sees only what its own input caused.
    bar->SetIntValue(value, false);
    bar->SetPtrValue(const_cast<char*>(std::to_string(value).c_str()), false);
    Add(*bar);
    owner.log.clear();
    return *bar;
  }
  std::unique_ptr<CLumBmp> page = drawtest::MakeFilled(400, 300, 0xFF202020u);
  std::unique_ptr<TestBar> bar;
};

// One gesture: press, wait pauseMs, move through the points in order, release. Points are relative
// to the control, and reports is the expected log joined by spaces.
struct BarDrag {
  const char* name;
  int min, max, value;
  int pressX, pressY;
  int modifiers;
  uint32_t pauseMs;
  std::vector<tagLumPoint> moves;
  const char* reports;
};

TEST_F(ValueBarTest, PressesAndDragsOnTheBarAndTheDisplay) {
  // On the bar the position picks the value: x 33 is 31 pixels in, and 31 x 127 / 63 gives 62. On
  // the display the distance counts: 3 pixels up turn 20 into 23. With Shift, or after a 400 ms
  // pause, ten pixels make one unit, so 10 pixels up give 21. In the Shift case on the bar the
  // press reports 62, the move to x 38 is too short to count, and x 43 completes the ten pixels
  // for 63.
  const BarDrag cases[] = {
      {"a press on the bar", 0, 127, 0, 2 + 31, 5, 0, 0, {}, "62"},
      {"a press at the value reports nothing", 0, 127, 62, 2 + 31, 5, 0, 0, {}, ""},
      {"the bar's left end of a bipolar range", -64, 63, 0, 2, 5, 0, 0, {}, "-64"},
      {"Shift on the bar: a unit per ten pixels", 0, 127, 0, 33, 5, kLumModShift, 0, {{38, 5}, {43, 5}}, "62 63"},
      {"up on the display: a unit per pixel", 0, 127, 20, 75, 5, 0, 0, {{75, 2}}, "23"},
      {"Shift on the display: a unit per ten pixels", 0, 127, 20, 75, 5, kLumModShift, 0, {{75, -5}}, "21"},
      {"slowly on the display", 0, 127, 20, 75, 5, 0, 400, {{75, -5}}, "21"},
      {"down past the minimum", 0, 127, 2, 75, 5, 0, 0, {{75, 50}}, "0"},
  };
  for (const auto& c : cases) {
    // The origin is 0 for a range that reaches below zero and the minimum otherwise.
    TestBar& b = Make(c.min, c.max, c.min < 0 ? 0 : c.min, c.value);
    EXPECT_EQ(b.OnLumMouseLButtonDown(nullptr, c.pressX, c.pressY, c.modifiers), 1) << c.name;
    Wait(c.pauseMs);
    for (auto pt : c.moves) b.OnLumMouseMove(nullptr, pt.x, pt.y, c.modifiers);
    // The release is sent at 0, 0 on purpose: it must add no report of its own, wherever it lands.
    b.OnLumMouseLButtonUp(nullptr, 0, 0, 0);
    EXPECT_EQ(owner.Reports(), c.reports) << c.name;
    // A gesture only reports; the bar keeps its value until the owner sets a new one. The Shift
    // drag therefore reaches 63 by counting from its own 62, while GetIntValue still says 0.
    EXPECT_EQ(b.GetIntValue(), c.value) << c.name;
    EXPECT_EQ(b.GetMouseMode(), 0) << c.name;
  }
}

// Key 29 takes 5 to 6 and key 31 takes it to 4. At 127 neither 29 nor 30 reports, and at 0 neither
// 28 nor 31 does, yet OnKeyDown still returns 1 for each.
TEST_F(ValueBarTest, ArrowKeysAtTheEndsReportNothing) {
  struct Case {
    int value, key;
    const char* reports;
  } cases[] = {{127, 30, ""}, {127, 29, ""}, {0, 31, ""}, {0, 28, ""}, {5, 29, "6"}, {5, 31, "4"}};
  for (const auto& c : cases) {
    TestBar& b = Make(0, 127, 0, c.value);
    EXPECT_EQ(b.OnKeyDown(c.key, 0, 0), 1);
    EXPECT_EQ(owner.Reports(), c.reports) << c.value << " key " << c.key;
  }
}

TEST_F(ValueBarTest, TypedEntryReportsTheTextAndAPressOnTheBarDropsIt) {
  TestBar& b = Make(0, 127, 0, 20);
  // x 75 lies on the display, which starts at x 71; the double click there opens the typed entry.
  b.OnLumMouseLButtonDoubleClick(nullptr, 75, 5, 0);
  ASSERT_TRUE(b.IsEditing());
  for (char ch : std::string("42")) b.OnKeyChar(ch);
  // Key 13 is Return. It ends the entry and hands over the typed text itself, not a parsed number.
  b.OnKeyDown(13, 0, 0);
  EXPECT_EQ(owner.Reports(), "text 42");
  EXPECT_FALSE(b.IsEditing());
  owner.log.clear();
  b.OnLumMouseLButtonDoubleClick(nullptr, 75, 5, 0);
  b.OnKeyChar('9');
  b.OnLumMouseLButtonDown(nullptr, 2 + 31, 5, 0);
  EXPECT_FALSE(b.IsEditing());
  EXPECT_EQ(owner.Reports(), "62") << "the typed 9 is dropped";
  // Neither the reported 42 nor the press changes the text, since the owner has not answered with
  // a new one.
  EXPECT_EQ(b.GetDisplayText(), "20");
}

// A value stands a column in from its field's frame and shade ("C064" read as set against the frame); one too long
// for the field moves left, but never onto the shade.
TEST_F(ValueBarTest, AValueKeepsAColumnOfTheFieldBesideItsFrame) {
  // The display starts at page column 10 + 71 = 81. "C064" has its first ink one column in, at 82;
  // "-12345" is moved left to 80, the column right after the shade at 79.
  const struct {
    const char* text;
    int firstInk;  // page column
  } cases[] = {{"C064", 10 + 71 + 1}, {"-12345", 10 + 71 - 1}};
  for (const auto& c : cases) {
    TestBar& b = Make(0, 127, 0, 64);
    b.SetPtrValue(const_cast<char*>(c.text), false);
    Redraw(b);
    CLumBmp* px = layer->GetOffscreen()->GetBitmap();
    // The scan goes column by column and stops at the first dark pixel, so it finds the leftmost
    // ink. If nothing dark is found it stays -1 and the comparison fails.
    int first = -1;
    // Right of the field's frame (x 78) and shade (79): the field is light, the value dark.
    for (int x = 10 + 69; x < 10 + 93 && first < 0; ++x)
      for (int y = 10 + 2; y < 10 + 12 && first < 0; ++y)
        if ((px->GetPixel(x, y) >> 16 & 0xFF) < 0x80) first = x;
    EXPECT_EQ(first, c.firstInk) << c.text;
  }
}

// From the left, 64 of 127 is 64 x 63 / 127 = 31.7 pixels, lit as 32. In the bipolar range both
// directions include the origin's pixel 31: the maximum lights 31 to 62, the minimum 0 to 31. A
// range whose ends are equal lights nothing.
TEST_F(ValueBarTest, TheLitSpanGrowsFromTheOrigin) {
  struct Case {
    const char* name;
    int min, max, origin, value, start, length;
  } cases[] = {
      {"from the left: the minimum shows nothing", 0, 127, 0, 0, 0, 0},
      {"from the left: the middle", 0, 127, 0, 64, 0, 32},
      {"from the left: the maximum fills the bar", 0, 127, 0, 127, 0, 63},
      {"bipolar: the origin is a one-pixel mark", -64, 63, 0, 0, 31, 1},
      {"bipolar: the maximum", -64, 63, 0, 63, 31, 32},
      {"bipolar: the minimum", -64, 63, 0, -64, 0, 32},
      {"no range", 5, 5, 5, 5, 0, 0},
  };
  // A flat green makes lit pixels recognisable by exact comparison, and its 121 pixels are more
  // than the 63 the bar can show.
  auto green = drawtest::MakeFilled(121, 9, 0xFF00FF00u);
  for (const auto& c : cases) {
    TestBar& b = Make(c.min, c.max, c.origin, c.value, green.get());
    // Both start at -1, which no case expects, so a BarSpan that leaves either one unset fails.
    int start = -1, length = -1;
    b.BarSpan(c.value, &start, &length);
    EXPECT_EQ(start, c.start) << c.name;
    EXPECT_EQ(length, c.length) << c.name;
    // The drawn bar: lit inside the span, the back image outside it.
    Redraw(b);
    CLumBmp* px = layer->GetOffscreen()->GetBitmap();
    // The drawing is checked against the same span as the numbers, so BarSpan and the painted bar
    // cannot drift apart unnoticed. Page x 12 is the control's 10 plus the bar's 2.
    for (int x = 0; x < 63; ++x) {
      const bool lit = px->GetPixel(10 + 2 + x, 10 + 5) == 0xFF00FF00u;
      EXPECT_EQ(lit, x >= c.start && x < c.start + c.length) << c.name << " pixel " << x;
    }
  }
}

TEST_F(ValueBarTest, TheRandomMinimumCoversTheWholeBarAndCreationNeedsItsImages) {
  auto green = drawtest::MakeFilled(121, 9, 0xFF00FF00u);
  // The last argument sets minIsRandom. At the minimum the ordinary span is empty, so without the
  // flag the bar would show no lit pixel.
  TestBar& b = Make(0, 127, 0, 0, green.get(), true);
  Redraw(b);
  CLumBmp* random = Image("HorizontalValueBar_RND");
  // Probes the left end, the middle and the right end of the 63 pixels. Page row 15 is row 3 of
  // the image, as the bar starts at page row 12.
  for (int x : {0, 31, 62}) EXPECT_EQ(DrawnPixel(b, 12 + x, 15), random->GetPixel(x, 3)) << x;
  b.SetIntValue(1, false);
  EXPECT_NE(DrawnPixel(b, 12 + 62, 15), random->GetPixel(62, 3)) << "only at the minimum";

  CXBCtrlHorizontalValueBar bare;
  // Each refused creation returns 0: first no parameters at all, then a bar image without a
  // background, then a background without a bar image.
  EXPECT_EQ(bare.CreateEx2(nullptr, 1, 0), 0);
  tagXBCtrlHorizontalValueBarParamEx2 p{};
  p.barImage = green.get();
  EXPECT_EQ(bare.CreateEx2(&p, 1, 0), 0) << "no background";
  p.barImage = nullptr;
  p.backgroundImage = page.get();
  EXPECT_EQ(bare.CreateEx2(&p, 1, 0), 0) << "no bar";
}

class SliderTest : public ctltest::ControlsTest {
 protected:
  CLumCtrlHorizontalSlider& Make(int min, int max, int value, int offsetMode = 0, int frames = 127) {
    slider = std::make_unique<CLumCtrlHorizontalSlider>();
    // The last two numbers are the margins: on a slider 100 wide the track runs from x 14 to x 80,
    // which is 66 pixels. Width and height are passed as 0, and the tests expect a width of 100.
    tagLumCtrlHozSliderParam p{10, 10, 0, 0, Image("FlValSlider"), Image("FlValSlider_Back"), nullptr, 0, 0, frames, 0,
                               min, max, 14, 20};
    EXPECT_EQ(slider->Create(&p, 6, 0), 1);
    slider->SetOffsetMode(offsetMode);
    slider->SetIntValue(value, false);
    Add(*slider);
    owner.log.clear();
    return *slider;
  }
  std::unique_ptr<CLumCtrlHorizontalSlider> slider;
};

TEST_F(SliderTest, ThePointerSetsTheValueBetweenTheMargins) {
  struct Case {
    int x;
    // x 47 is 33 of the track's 66 pixels, and 127 x 33 / 66 = 63.5 is cut to 63. At x 10 and x
    // 90, inside the margins, a move reports nothing; it is not held to the nearest end.
    const char* reports;
  } cases[] = {{14, "begin 64 0"}, {80, "begin 64 127"}, {47, "begin 64 63"}, {10, "begin 64"}, {90, "begin 64"}};
  for (const auto& c : cases) {
    CLumCtrlHorizontalSlider& s = Make(0, 127, 64);
    EXPECT_EQ(s.GetWidth(), 100);
    s.OnLumMouseLButtonDown(nullptr, 50, 5, 0);
    s.OnLumMouseMove(nullptr, c.x, 5, 0);
    s.OnLumMouseLButtonUp(nullptr, c.x, 5, 0);
    EXPECT_EQ(owner.Reports(), c.reports) << "x " << c.x << ": a press reports the value it has";
    // The closing "end" is not part of Reports, so it is looked up in the log itself.
    EXPECT_EQ(owner.log.back(), "end");
    EXPECT_EQ(s.GetIntValue(), 64);
  }
  CLumCtrlHorizontalSlider& s = Make(0, 127, 64);
  // The default replaces the current 64 already in the first report, before any movement.
  owner.defaultValue = 100;
  s.OnLumMouseLButtonDown(nullptr, 50, 5, kLumModCommand);
  EXPECT_EQ(owner.Reports(), "begin 100") << "a command click starts from the owner's default";
}

// With offset 1 the range spreads over 126 steps from frame 1: value 0 is 100 of 200 units, so 1 +
// 63 = 64. A maximum of zero and a strip of one frame both give frame 0.
TEST_F(SliderTest, FramesFollowTheValueAndNeverLeaveTheStrip) {
  struct Case {
    const char* name;
    int min, max, offset, frames, value, frame;
  } cases[] = {
      {"bipolar minimum", -100, 100, 1, 127, -100, 1}, {"bipolar centre", -100, 100, 1, 127, 0, 64},
      {"bipolar maximum", -100, 100, 1, 127, 100, 127}, {"two frames, off", 0, 1, 0, 2, 0, 0},
      {"two frames, on", 0, 1, 0, 2, 1, 1},            {"a zero maximum", -5, 0, 0, 127, -3, 0},
      {"one frame", 0, 10, 0, 1, 10, 0},
  };
  for (const auto& c : cases) {
    CLumCtrlHorizontalSlider& s = Make(c.min, c.max, c.value, c.offset, c.frames);
    EXPECT_EQ(s.FrameOf(c.value), c.frame) << c.name;
  }
  // The bipolar maximum asks for frame 127: the generated strip has it; a strip of 127 frames stops at 126.
  CLumCtrlHorizontalSlider& s = Make(-100, 100, 100, 1);
  // FrameOf gives the wanted frame, DrawnFrame the one the image can supply.
  EXPECT_EQ(s.DrawnFrame(100), 127);
  // 127 frames of 14 rows make 1778 rows, so frame 127 would start at row 1778, just past the
  // image. DrawnFrame has to hold it at 126.
  auto shortStrip = drawtest::MakeFilled(100, 14 * 127, 0xFF00FF00u);
  tagLumCtrlHozSliderParam p{10, 10, 0, 0, shortStrip.get(), nullptr, nullptr, 0, 0, 127, 0, -100, 100, 14, 20};
  CLumCtrlHorizontalSlider fits;
  ASSERT_EQ(fits.Create(&p, 1, 0), 1);
  fits.SetOffsetMode(1);
  EXPECT_EQ(fits.DrawnFrame(100), 126);
  fits.Show(false);
  fits.SetIntValue(100, false);
  EXPECT_EQ(DrawnPixel(fits, 50, 15), 0xFF00FF00u) << "the last frame is drawn, nothing past the strip";
}

// The strip's thumb sits at the value's end of the track: left, middle and right probes.
TEST_F(SliderTest, TheDrawnThumbSitsAtTheEndsAndTheMiddle) {
  // The first entry must spell out std::pair, because the type of the list is deduced from it; the
  // bare braces after it follow. x 47 is the middle between 14 and 80.
  for (auto [value, x] : {std::pair{-100, 14}, {0, 47}, {100, 80}}) {
    CLumCtrlHorizontalSlider& s = Make(-100, 100, value, 1);
    Redraw(s);
    CLumBmp* px = layer->GetOffscreen()->GetBitmap();
    auto brightness = [&](int at) {
      const uint32_t p = px->GetPixel(10 + at, 10 + 3);
      return (p >> 16 & 255) + (p >> 8 & 255) + (p & 255);
    };
    for (int other : {14, 47, 80}) {
      if (other != x) {
        // Brightness is the sum of three channels, 0 to 765. The margin of 60 keeps small shading
        // differences in the track from passing for the thumb.
        EXPECT_GT(brightness(x), brightness(other) + 60) << "value " << value << " vs x " << other;
      }
    }
  }
}

TEST(SmallKnobs, TheTempoKnobsFramesFollowItsCentre) {
  auto strip = drawtest::MakeFilled(10, 10 * 127, 0xFF000000u);
  tagLumCtrlKnobParam p{};
  // The inherited strip fields are filled in one go through the base type, then the knob's own
  // fields by name.
  static_cast<tagLumCtrlStripParam&>(p) = {0, 0, 0, 0, strip.get(), nullptr, 0, 0};
  p.frames = 127;
  p.min = 40;
  p.max = 300;
  p.linearStep = 1;
  CLumCtrlNonLinearKnob tempo;
  ASSERT_TRUE(tempo.Create(&p, 1, 0));
  tempo.SetOffsetMode(40);
  tempo.SetCenterValue(120);
  // The two sides of the centre scale separately: 40 to 120 takes frames 0 to 63 and 120 to 300
  // takes 63 to 125. So 120 sits on the middle frame of 0 to 126, though it is only 80 of 260
  // units up the range.
  for (auto [value, frame] : {std::pair{40, 0}, {119, 61}, {120, 63}, {300, 125}})
    EXPECT_EQ(tempo.NonLinearFrame(value), frame) << value;
  // Without the offset the maximum reaches the strip's last frame, 126.
  tempo.SetOffsetMode(0);
  EXPECT_EQ(tempo.NonLinearFrame(300), 126);
  p.min = -10;
  p.max = 0;
  CLumCtrlNonLinearKnob zero;
  ASSERT_TRUE(zero.Create(&p, 1, 0));
  EXPECT_EQ(zero.NonLinearFrame(-5), 0) << "a zero maximum divides by nothing";
}

class SmallBarTest : public ctltest::ControlsTest {};

TEST_F(SmallBarTest, SlidersAndBarsPutTheValueUnderThePointer) {
  XEArpLengthBar length;
  ASSERT_EQ(length.Create(10, 10, 1), 1);
  Add(length);
  // The press lands 20 pixels beyond the bar, yet it is held to the maximum instead of being
  // ignored.
  length.OnLumMouseLButtonDown(nullptr, length.GetWidth() + 20, 3, 0);
  length.OnLumMouseLButtonUp(nullptr, 0, 0, 0);
  EXPECT_EQ(owner.Reports(), "127") << "beyond the right end";
  owner.log.clear();

  XESlider slider;
  // At 101 pixels wide each pixel is one value, so x 50 reports 50 and x 100 reports 100. The
  // press reports as well as the move.
  ASSERT_EQ(slider.Create(10, 40, 101, 10, nullptr, 0, 0, 2), 1);
  Add(slider);
  slider.OnLumMouseLButtonDown(nullptr, 50, 3, 0);
  slider.OnLumMouseMove(nullptr, 100, 3, 0);
  slider.OnLumMouseLButtonUp(nullptr, 0, 0, 0);
  EXPECT_EQ(owner.Reports(), "50 100");

  owner.log.clear();
  // 128 frames of 100 rows each, so the slider has 100 pixels of travel.
  auto strip = drawtest::MakeFilled(20, 100 * 128, 0xFF000000u);
  struct Case {
    int min, max, modifiers;
    std::vector<int> ys;
    const char* reports;
  } cases[] = {
      {0, 127, 0, {50}, "64"},            // absolute: half way up
      {0, 127, kLumModShift, {50}, "64"},  // Shift is ignored over a narrow range
      {-127, 127, kLumModShift, {90, 70}, "-117 -97"},
  };
  for (const auto& c : cases) {
    XERTCSlider rtc;
    tagLumCtrlKnobParam p{};
    static_cast<tagLumCtrlStripParam&>(p) = {100, 10, 0, 0, strip.get(), nullptr, 0, 0};
    p.frames = 128;
    p.min = c.min;
    p.max = c.max;
    p.linearStep = 1;
    ASSERT_TRUE(rtc.Create(&p, 3, 0));
    rtc.SetIntValue(c.min, false);
    Add(rtc);
    // This is a static member shared by all controls, not a setting of this slider; it is set
    // before the press so that the whole gesture runs under it.
    CLumControl::sm_iGlobalKnobMode = 2;
    rtc.OnLumMouseLButtonDown(nullptr, 5, 100, c.modifiers);
    // Whatever the press itself reports is dropped; the cases list only the moves.
    owner.log.clear();
    for (int y : c.ys) rtc.OnLumMouseMove(nullptr, 5, y, c.modifiers);
    EXPECT_EQ(owner.Reports(), c.reports) << c.min << ".." << c.max;
    rtc.OnLumMouseLButtonUp(nullptr, 0, 0, 0);
    rtc.Destroy();
  }
}

}  // namespace

namespace {

class OverPanelTest : public ctltest::ControlsTest {
 protected:
  // The colour is fully opaque, so an alpha below 255 after drawing means a control overwrote the
  // panel instead of blending with it.
  static constexpr uint32_t kPanel = 0xFF2A2D33u;
  // Draws `c` on a layer painted in the panel's colour.
  void DrawOverPanel(CLumControl& c) {
    // The panel is painted again on each call, so nothing from an earlier draw can show through a
    // transparent pixel.
    CLumDrawContext* ctx = layer->GetDrawContext();
    ctx->SetBrushColor(kPanel);
    ctx->FillRect(0, 0, 400, 300);
    c.Draw(ctx);
  }
  uint32_t At(int x, int y) { return layer->GetOffscreen()->GetBitmap()->GetPixel(x, y); }
};

// The length bar's image has transparent corners: the panel shows through them, never a hole.
TEST_F(OverPanelTest, ImagesBlendOverThePanelByTheirAlpha) {
  XEArpLengthBar length;
  ASSERT_EQ(length.Create(10, 10, 1), 1);
  Add(length);
  CLumBmp* image = Image("HorizontalValueBar_ArpLength_Back");
  // With an opaque corner the checks below would pass without any blending having taken place.
  ASSERT_LT(image->GetPixel(0, 0) >> 24, 255u) << "the fixture needs a transparent corner";
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled);
    enabled ? length.Enable(false) : length.Disable(false);
    DrawOverPanel(length);
    EXPECT_EQ(At(10, 10) >> 24, 255u) << "the corner is covered";
    // The exact panel colour can be expected only where the image is fully transparent; a partly
    // transparent corner would mix the two.
    if ((image->GetPixel(0, 0) >> 24) == 0) {
      EXPECT_EQ(At(10, 10), kPanel);
    }
    EXPECT_EQ(At(10 + length.GetWidth() / 2, 10 + length.GetHeight() / 2) >> 24, 255u);
  }
}

// A disabled picture looks as the other disabled controls do: as though drawn at the disabled alpha over
// the panel (a veil of white, which made a light-grey tile, is far from it).
TEST_F(OverPanelTest, ADisabledPictureFadesIntoThePanelLikeTheOtherControls) {
  CLumBmp* picture = Image("OscImage007");
  const int w = picture->GetWidth(), h = picture->GetHeight();
  XEStaticBmp bmp;
  SXEStaticBmp p{20, 20, w, h, picture, 0, 0};
  ASSERT_TRUE(bmp.Create(&p, 1, 0));
  Add(bmp);
  // Must equal the opacity of the reference copy below, or the two pictures differ everywhere.
  bmp.SetDisabledAlpha(0.25f);
  bmp.Disable(false);
  DrawOverPanel(bmp);
  // The reference, beside it: the picture at a quarter opacity over the panel.
  CLumDrawContext* ctx = layer->GetDrawContext();
  // Drawn after DrawOverPanel, whose fill would otherwise wipe it out. It ends at x 30 + 2w, which
  // has to stay within the 400 painted pixels so that both pictures lie over the same colour.
  ctx->CopyBmpAlpha(20 + w + 10, 20, w, h, picture, 0.25f, 0, 0);
  int far = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t got = At(20 + x, 20 + y), want = At(20 + w + 10 + x, 20 + y);
      // Counts colour channels, not pixels. A difference of up to 3 in 255 is accepted as rounding
      // between the two ways of blending; alpha is not compared.
      for (int shift : {0, 8, 16}) far += std::abs(int(got >> shift & 255) - int(want >> shift & 255)) > 3;
    }
  EXPECT_EQ(far, 0);
}

}  // namespace
