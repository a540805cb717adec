/*
 * Checks how CLumCtrlKnob turns mouse drags into reported values and values into frames of an
 * image strip. Drag tests put a knob in the ControlTest fixture, send press, move and release
 * straight to it, and read what the owner logged. The drag mode is a static of CLumControl shared
 * by all knobs, so a test sets it before pressing. Frame tests need no window: they create a bare
 * knob and ask for the frame index or draw into an offscreen context.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/CLumCtrlKnob.h"
#include "tests/framework/ControlTestUtil.h"
#include "tests/framework/WindowFixture.h"

namespace {

class KnobTest : public ctrltest::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    strip = drawtest::MakeFilled(41, 41 * 127, 0xFF808080);
  }
  // A 41 x 41 knob at (10, 10), centre (20, 20) in control points.
  CLumCtrlKnob* Knob(int min, int max, int step, int value) {
    // Width and height are left at 0, so the image decides: 41 wide, and 41 * 127 rows over 127
    // frames give 41 high.
    tagLumCtrlKnobParam p{10, 10, 0, 0, strip.get(), nullptr, 0, 0, 127, 0, min, max, step};
    EXPECT_TRUE(knob.Create(&p, 7, 0));
    Add(knob);
    knob.SetIntValue(value, false);
    return &knob;
  }
  void TearDown() override {
    knob.Destroy();
    ControlTest::TearDown();
  }
  // The knob is given a bare pointer to this strip. Members are destroyed in reverse order, so
  // being declared first keeps the strip alive until the knob is gone.
  std::unique_ptr<CLumBmp> strip;
  CLumCtrlKnob knob;
};

struct DragCase {
  const char* name;
  int mode, modifiers, value;
  std::vector<tagLumPoint> path;  // press, then moves
  const char* reports;
};

// Mode 0 is circular, 1 relative, 2 linear; modifier 1 is Shift, 4 Option. The top of the circle
// is half the range, 63.5 cut to 63. A linear press reports the start value, then each pixel is
// worth one step of 5 and lands on its multiples: 7 goes up to 10 or down to 5, but with Shift to
// 8. Past the end, 120 + 50 * 5 = 370 reports 127; 48 pixels back leave 130, still outside, and
// one more gives 125.
TEST_F(KnobTest, DragsReportByMode) {
  const DragCase cases[] = {
      {"circular top", 0, 0, 0, {{20, 0}}, "begin 63"},
      {"circular left", 0, 0, 0, {{0, 20}}, "begin 26"},
      {"circular gap left of down", 0, 0, 50, {{18, 40}}, "begin 0"},
      {"circular gap right of down", 0, 0, 50, {{22, 40}}, "begin 127"},
      // From t = 0.2 across the gap to t = 0.9 the knob stays at 0 until the pointer is back near 0.7.
      {"circular across gap", 0, 0, 0, {{0, 30}, {21, 40}, {40, 30}, {20, 0}}, "begin 16 0 63"},
      {"relative quarter turn", 1, 0, 10, {{20, 10}, {30, 20}}, "begin 48"},
      {"relative backwards clamps", 1, 0, 10, {{30, 20}, {20, 10}}, "begin 0"},
      {"linear up 1", 2, 0, 7, {{20, 20}, {20, 19}}, "begin 7 10"},
      {"linear down 1", 2, 0, 7, {{20, 20}, {20, 21}}, "begin 7 5"},
      {"linear shift up 1", 2, 1, 7, {{20, 20}, {20, 19}}, "begin 7 8"},
      {"linear up 3", 2, 0, 0, {{20, 20}, {20, 17}}, "begin 0 15"},
      // 50 pixels past the maximum and back: nothing until the sum is inside again.
      {"linear past the end", 2, 0, 120, {{20, 60}, {20, 10}, {20, 58}, {20, 59}}, "begin 120 127 125"},
      {"option flips linear to circular", 2, 4, 0, {{20, 0}}, "begin 63"},
      {"option flips circular to linear", 0, 4, 9, {{20, 0}, {20, -1}}, "begin 9 10"},
  };
  for (const auto& c : cases) {
    CLumControl::sm_iGlobalKnobMode = c.mode;
    Knob(0, 127, 5, c.value);
    owner.log.clear();
    knob.OnLumMouseLButtonDown(nullptr, c.path[0].x, c.path[0].y, c.modifiers);
    for (size_t i = 1; i < c.path.size(); ++i) knob.OnLumMouseMove(nullptr, c.path[i].x, c.path[i].y, c.modifiers);
    knob.OnLumMouseLButtonUp(nullptr, 0, 0, 0);
    EXPECT_EQ(owner.Reports(), c.reports) << c.name;
    EXPECT_EQ(owner.log.back(), "end") << c.name;
    EXPECT_EQ(knob.GetIntValue(), c.value) << c.name << ": the knob reports, the owner sets";
    knob.Destroy();
  }
  // Puts the shared mode back to linear, its starting value, so later tests do not inherit the
  // last case's mode.
  CLumControl::sm_iGlobalKnobMode = 2;
}

TEST_F(KnobTest, CommandClickStartsFromTheOwnersDefault) {
  CLumControl::sm_iGlobalKnobMode = 2;
  Knob(0, 127, 1, 10);
  owner.defaultValue = 64;
  knob.OnLumMouseLButtonDown(nullptr, 20, 20, 2);
  // Two pixels up at step 1 report 66, counted from the default 64 and not from the old 10. The
  // knob itself stays at 64: the press applied the default, while the move only reports.
  knob.OnLumMouseMove(nullptr, 20, 18, 0);
  EXPECT_EQ(owner.Reports(), "begin 64 66");
  EXPECT_EQ(knob.GetIntValue(), 64);
}

TEST_F(KnobTest, MovesWithoutCaptureDoNothing) {
  Knob(0, 127, 1, 10);
  knob.OnLumMouseMove(nullptr, 20, 0, 0);
  EXPECT_EQ(owner.Reports(), "");
}

TEST(KnobFrames, EndsAndMiddleOfTheRange) {
  auto strip = drawtest::MakeFilled(10, 10 * 127, 0xFF000000);
  struct Case {
    int min, max, frames, offset, value, frame;
  } cases[] = {
      {0, 127, 127, 0, 0, 0},     {0, 127, 127, 0, 64, 63},   {0, 127, 127, 0, 127, 126},
      {40, 300, 127, 1, 40, 0},   {40, 300, 127, 1, 170, 63}, {40, 300, 127, 1, 300, 126},
      {0, 0, 127, 0, 0, 0},       // zero maximum: no division by zero
      {0, 127, 1, 0, 127, 0},     // one frame: no division by zero
      {5, 5, 64, 1, 5, 0},        // range of one value
  };
  for (const auto& c : cases) {
    CLumCtrlKnob knob;
    tagLumCtrlKnobParam p{0, 0, 10, 10, strip.get(), nullptr, 0, 0, c.frames, 0, c.min, c.max, 1};
    ASSERT_TRUE(knob.Create(&p, 1, 0));
    knob.SetOffsetMode(c.offset);
    // The result is the value's share of the range times the last frame, cut to an integer: 64 *
    // 126 / 127 = 63.5 gives 63. With offset mode 1 the minimum is subtracted first: (170 - 40) *
    // 126 / 260 = 63.
    EXPECT_EQ(knob.FrameIndex(c.value), c.frame) << c.min << ".." << c.max << " value " << c.value;
  }
}

TEST(KnobFrames, DrawCopiesTheFrameOfTheValue) {
  // Frame f of the strip is filled with colour 0xFF000000 + f.
  std::vector<uint32_t> px;
  for (int f = 0; f < 4; ++f) px.insert(px.end(), 4 * 4, 0xFF000000u + uint32_t(f));
  auto strip = drawtest::MakeBmp(4, 16, px);
  CLumCtrlKnob knob;
  tagLumCtrlKnobParam p{2, 2, 0, 0, strip.get(), nullptr, 0, 0, 4, 0, 0, 30, 1};
  ASSERT_TRUE(knob.Create(&p, 1, 0));
  EXPECT_EQ(knob.GetHeight(), 4);
  knob.SetOffsetMode(1);
  knob.Show(false);
  // With four frames over 0..30, value 15 gives 15 * 3 / 30 = 1.5, cut to frame 1. The 4 x 4 knob
  // sits at (2, 2), so pixel (3, 3) lies inside it, and a new context for each value keeps earlier
  // pixels out of the check.
  for (auto [value, frame] : {std::pair{0, 0}, {15, 1}, {30, 3}}) {
    knob.SetIntValue(value, false);
    CLumOffscreenContext ctx(8, 8);
    knob.Draw(&ctx);
    EXPECT_EQ(ctx.GetBitmap()->GetPixel(3, 3), 0xFF000000u + uint32_t(frame)) << "value " << value;
  }
}

TEST(KnobCreate, RefusesMissingImageAndZeroFrames) {
  CLumCtrlKnob knob;
  EXPECT_FALSE(knob.Create(nullptr, 1, 0));
  tagLumCtrlKnobParam p{};
  EXPECT_FALSE(knob.Create(&p, 1, 0));
  CLumBmp strip;
  strip.Create(4, 16);
  // With an image present, the refusal can only come from the frame count: height 0 asks for 16
  // rows divided by zero frames.
  p.image = &strip;
  EXPECT_FALSE(knob.Create(&p, 1, 0)) << "default height from zero frames";
  EXPECT_FALSE(knob.IsCreated());
}

}  // namespace
