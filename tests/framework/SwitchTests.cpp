/*
 * Calls the switches' handlers directly and compares two results: what the owner logged and which
 * strip frame was painted. Each frame's colour carries its own index, so one pixel read back from
 * an offscreen context names the frame. The SwitchTest cases add the control to the fixture, read
 * owner.log and call Destroy before the local control goes out of scope. The plain TEST cases do
 * without Add and check frames, captions and refused records.
 */
#include <gtest/gtest.h>

#include "framework/CLumCtrlSlideSwitch.h"
#include "framework/CLumCtrlSwitch.h"
#include "framework/CLumCtrlTextSwitch.h"
#include "framework/CLumOffscreenContext.h"
#include "tests/framework/ControlTestUtil.h"
#include "tests/framework/WindowFixture.h"

namespace {

// A strip of `frames` frames of 10 x `h`; frame f is filled with 0xFF000000 + f.
std::unique_ptr<CLumBmp> Strip(int frames, int h, int w = 10) {
  // The low byte of a frame's colour equals its index, which is what DrawnFrame reads back, so
  // indexes stay distinct up to 255.
  std::vector<uint32_t> px;
  for (int f = 0; f < frames; ++f) px.insert(px.end(), size_t(w * h), 0xFF000000u + uint32_t(f));
  return drawtest::MakeBmp(w, frames * h, px);
}

// Paints the control once and reads the pixel one in from its top left corner. The control has to
// lie inside the 100 x 100 context, and the result is a frame index only if the frame was painted
// unaltered.
template <class C>
uint32_t DrawnFrame(C& control) {
  CLumOffscreenContext ctx(100, 100);
  control.Draw(&ctx);
  const tagLumRect& rc = control.GetRect();
  return ctx.GetBitmap()->GetPixel(rc.left + 1, rc.top + 1) & 0xFF;
}

using SwitchTest = ctrltest::ControlTest;

TEST_F(SwitchTest, PressReportsBit31AndReleaseThePlainValue) {
  auto strip = Strip(6, 10);
  CLumCtrlSwitch sw;
  // Width and height 0 take the size from the strip: 60 rows over 3 states of 2 frames give a
  // height of 10. State v uses frame 2v when up and 2v + 1 when pressed, hence frame 5 for value
  // 2.
  tagLumCtrlSwitchParam p{5, 5, 0, 0, strip.get(), nullptr, 0, 0, 3};
  ASSERT_TRUE(sw.Create(&p, 1, 0));
  EXPECT_EQ(sw.GetHeight(), 10);
  Add(sw);
  sw.SetIntValue(2, false);
  EXPECT_EQ(sw.OnLumMouseLButtonDown(nullptr, 1, 1, 0), 1);
  EXPECT_TRUE(sw.IsPressed());
  EXPECT_EQ(DrawnFrame(sw), 5u) << "value 2 pressed: the frame at y = 50";
  EXPECT_EQ(sw.OnKeyChar(' '), 0);
  sw.OnLumMouseLButtonUp(nullptr, 1, 1, 0);
  EXPECT_EQ(owner.log, (std::vector<std::string>{"begin", "press 2", "2", "end"}))
      << "the space bar does nothing while the switch holds the capture";
  EXPECT_FALSE(sw.IsPressed());
  EXPECT_EQ(sw.GetIntValue(), 2);

  owner.log.clear();
  // With the capture gone the same key reports a press, without the begin and end that surround a
  // mouse press.
  sw.OnKeyChar(' ');
  EXPECT_EQ(owner.log, (std::vector<std::string>{"press 2"})) << "a key press has no release report";
  sw.Destroy();
}

TEST_F(SwitchTest, ConsumedReleaseKeepsThePress) {
  auto strip = Strip(4, 10);
  CLumCtrlSwitch sw;
  tagLumCtrlSwitchParam p{5, 5, 0, 0, strip.get(), nullptr, 0, 0, 2};
  ASSERT_TRUE(sw.Create(&p, 1, 0));
  Add(sw);
  sw.OnLumMouseLButtonDown(nullptr, 1, 1, 0);
  // The owner now claims the release, so the switch stays pressed until the explicit
  // ReleaseMouseCapture below, which also logs the end.
  owner.consumeUp = 1;
  sw.OnLumMouseLButtonUp(nullptr, 1, 1, 0);
  EXPECT_TRUE(sw.IsPressed());
  sw.ReleaseMouseCapture();
  EXPECT_FALSE(sw.IsPressed());
  EXPECT_EQ(owner.log.back(), "end");
  sw.Destroy();
}

TEST(Switch, WithoutListenerAPressChangesNothing) {
  auto strip = Strip(4, 10);
  CLumCtrlSwitch sw;
  tagLumCtrlSwitchParam p{0, 0, 0, 0, strip.get(), nullptr, 0, 0, 2};
  ASSERT_TRUE(sw.Create(&p, 1, 0));
  EXPECT_EQ(sw.OnLumMouseLButtonDown(nullptr, 1, 1, 0), 1);
  EXPECT_FALSE(sw.IsPressed());
}

// With 3 states the frame is value x 2, or the value itself when singleFrame is set. The disabled
// frame follows the last state: index 3 with single frames, 6 with pairs. Larger values are held
// at 2, so 3 gives frame 4 in pairs and 5 gives frame 2 in singles.
TEST(Switch, FramesByStateAndFlags) {
  auto strip = Strip(8, 10);
  struct Case {
    int single, disabledFrame, enabled, value, frame;
  } cases[] = {
      {0, 0, 1, 0, 0}, {0, 0, 1, 2, 4}, {0, 0, 1, -1, 1},  // -1: pressed frame of the minimum state
      {1, 0, 1, 2, 2}, {1, 1, 0, 1, 3},                    // single frames with the disabled frame
      {0, 1, 0, 2, 6}, {0, 0, 0, 1, 0},                    // disabled: the first state veiled, whatever the value
      {1, 0, 1, 5, 2}, {0, 0, 1, 3, 4},                    // past the last state: the last state's frame
  };
  for (const auto& c : cases) {
    CLumCtrlSwitch sw;
    tagLumCtrlSwitchParamEx p{};
    // The cast fills the base part of the record and the two flags follow. The strip's 8 frames
    // cover the highest index used, 6.
    static_cast<tagLumCtrlSwitchParam&>(p) = {0, 0, 10, 10, strip.get(), nullptr, 0, 0, 3};
    p.singleFrame = c.single;
    p.disabledFrame = c.disabledFrame;
    ASSERT_TRUE(sw.CreateEx(&p, 1, 0));
    sw.SetIntValue(c.value, true);
    if (!c.enabled) sw.Disable(false);
    EXPECT_EQ(sw.FrameIndex(), c.frame) << "single " << c.single << " value " << c.value;
    sw.Show(false);
    // A veiled pixel no longer holds a plain index, so a disabled switch without its own frame is
    // checked through FrameIndex alone.
    if (c.enabled || c.disabledFrame) {
      EXPECT_EQ(DrawnFrame(sw), uint32_t(c.frame));
    }
  }
}

TEST(Switch, RefusesBadRecords) {
  auto strip = Strip(2, 10);
  CLumCtrlSwitch sw;
  EXPECT_FALSE(sw.Create(nullptr, 1, 0));
  tagLumCtrlSwitchParam p{0, 0, 0, 0, strip.get(), nullptr, 0, 0, 0};
  EXPECT_FALSE(sw.Create(&p, 1, 0)) << "zero states";
  // One state makes the count valid, so the missing image alone is left to cause the refusal.
  p.states = 1;
  p.image = nullptr;
  EXPECT_FALSE(sw.Create(&p, 1, 0));
}

TEST(TextSwitch, CaptionCopiesAndNullText) {
  auto strip = Strip(2, 20, 100);
  // One solid 6 x 8 cell per character code, stacked in a column, so a caption is 6 pixels wide
  // per letter.
  auto glyphs = drawtest::MakeFilled(6, 128 * 8, 0xFFFFFFFF);
  tagLumBmpFontInfo font{};
  for (int c = 0; c < 128; ++c) font.advance[c] = font.glyphWidth[c] = 6;
  font.image = glyphs.get();
  font.cellHeight = font.textHeight = 8;

  CLumCtrlTextSwitch sw;
  tagLumCtrlTextSwitchParam p{};
  static_cast<tagLumCtrlSwitchParam&>(p) = {0, 0, 100, 20, strip.get(), nullptr, 0, 0, 1};
  p.font = &font;
  p.text = "abcde";  // 30 pixels
  p.colour = 0xFFFF0000;
  p.hAlign = 2;
  p.hOffset = 4;
  ASSERT_TRUE(sw.Create(&p, 1, 0));
  // A null text reads back as an empty string, whether it came from the record or from
  // SetPtrValue.
  CLumCtrlTextSwitch blank;
  p.text = nullptr;
  ASSERT_TRUE(blank.Create(&p, 2, 0));
  EXPECT_STREQ(blank.GetText(), "");
  blank.SetPtrValue(nullptr, true);
  EXPECT_STREQ(blank.GetText(), "");
  blank.SetPtrValue(const_cast<char*>("ok"), true);
  EXPECT_STREQ(blank.GetText(), "ok");
}

// "abcde" takes 30 of the 100 columns. Right aligned with offset 4 it starts at 100 - 4 - 30 = 66;
// centred it starts at (100 - 30) / 2 = 35. The 19 letters of the last case need 114 columns, but
// from column 4 only 96 are left, so painting ends at 99.
TEST(TextSwitch, CaptionIsDrawnWhereItsAlignmentPutsIt) {
  auto strip = Strip(2, 20, 100);
  auto glyphs = drawtest::MakeFilled(6, 128 * 8, 0xFFFFFFFF);
  tagLumBmpFontInfo font{};
  for (int c = 0; c < 128; ++c) font.advance[c] = font.glyphWidth[c] = 6;
  font.image = glyphs.get();
  font.cellHeight = font.textHeight = 8;
  // Tinting scales by 255/256, so a red caption is 0xFE red: tell it from the frame by the red channel.
  const struct {
    const char* name;
    const char* text;
    int hAlign, hOffset, first, last;  // caption columns, -1: none
  } cases[] = {
      {"right, offset 4", "abcde", 2, 4, 66, 95},
      {"centred", "abcde", 1, 0, 35, 64},
      {"left, offset 4", "abcde", 0, 4, 4, 33},
      {"null text", nullptr, 1, 0, -1, -1},
      {"cut at the available width", "abcdefghijklmnopqrs", 0, 4, 4, 99},
  };
  for (const auto& c : cases) {
    CLumCtrlTextSwitch sw;
    tagLumCtrlTextSwitchParam p{};
    static_cast<tagLumCtrlSwitchParam&>(p) = {0, 0, 100, 20, strip.get(), nullptr, 0, 0, 1};
    p.font = &font;
    p.text = c.text;
    p.colour = 0xFFFF0000;
    p.hAlign = c.hAlign;
    p.hOffset = c.hOffset;
    p.vAlign = 0;
    ASSERT_TRUE(sw.Create(&p, 1, 0));
    sw.Show(false);
    CLumOffscreenContext ctx(100, 20);
    sw.Draw(&ctx);
    std::string row;
    // Row 4 crosses the 8 pixel high caption, which vAlign 0 puts at the top. Frame 0 has no red,
    // so a column above 0x80 belongs to a glyph.
    for (int x = 0; x < 100; ++x) row += (ctx.GetBitmap()->GetPixel(x, 4) >> 16 & 0xFF) > 0x80 ? '#' : '.';
    const size_t first = row.find('#'), last = row.rfind('#');
    EXPECT_EQ(first, c.first < 0 ? std::string::npos : size_t(c.first)) << c.name << "\n" << row;
    EXPECT_EQ(last, c.last < 0 ? std::string::npos : size_t(c.last)) << c.name << "\n" << row;
    EXPECT_EQ(ctx.GetBitmap()->GetPixel(1, 12), 0xFF000000u) << c.name << ": the frame under the caption";
  }
}

// The 30 rows form 3 bands counted from the bottom: position = 2 - y / 10, so y = 15 gives 1.
// Points outside take the nearest end, so y = -20 gives 2 and y = 80 gives 0.
TEST_F(SwitchTest, VerticalSlideSwitchFollowsTheDrag) {
  auto strip = Strip(3, 10);
  CLumCtrlSlideSwitch sw;
  // Zero sizes make the control one frame high; the second Create on the same object replaces that
  // with a 30 pixel track.
  tagLumCtrlSlideSwitchParam p{0, 0, 0, 0, strip.get(), nullptr, 0, 0, 3, 0};
  ASSERT_TRUE(sw.Create(&p, 1, 0));
  EXPECT_EQ(sw.GetHeight(), 10);
  tagLumCtrlSlideSwitchParam tall{0, 0, 10, 30, strip.get(), nullptr, 0, 0, 3, 0};
  ASSERT_TRUE(sw.Create(&tall, 1, 0));
  Add(sw);
  const int bands[][2] = {{0, 2}, {9, 2}, {10, 1}, {19, 1}, {20, 0}, {29, 0}, {-20, 2}, {80, 0}};
  for (auto [y, pos] : bands) EXPECT_EQ(sw.PositionFromPoint(5, y), pos) << "y " << y;

  sw.SetIntValue(2, false);
  sw.OnLumMouseLButtonDown(nullptr, 5, 0, 0);  // on the value shown: no report
  sw.OnLumMouseMove(nullptr, 5, 15, 0);
  sw.OnLumMouseMove(nullptr, 5, 90, 0);
  sw.OnLumMouseLButtonUp(nullptr, 5, 90, 0);
  EXPECT_EQ(owner.log, (std::vector<std::string>{"begin", "1", "0", "end"}));
  sw.Destroy();
}

// Positions count from the right, 10 columns each: x = 0 is 3 and x = 35 is 0. Reporting 3 does
// not change the value the switch holds, so the second press, on 0, is silent. The same press
// reports 0 once SetIntValue has moved the value to 3.
TEST_F(SwitchTest, HorizontalSlideSwitchReactsToThePressOnly) {
  auto strip = Strip(4, 10);
  CLumCtrlHorizontalSlideSwitch sw;
  tagLumCtrlHorizontalSlideSwitchParam p{0, 0, 40, 10, strip.get(), nullptr, 0, 0, 4, 0};
  ASSERT_TRUE(sw.Create(&p, 1, 0));
  Add(sw);
  sw.OnLumMouseLButtonDown(nullptr, 0, 5, 0);
  EXPECT_EQ(sw.OnLumMouseMove(nullptr, 35, 5, 0), 0);
  sw.OnLumMouseLButtonUp(nullptr, 35, 5, 0);
  sw.OnLumMouseLButtonDown(nullptr, 35, 5, 0);  // on the value shown: no report
  sw.OnLumMouseLButtonUp(nullptr, 35, 5, 0);
  sw.SetIntValue(3, false);
  sw.OnLumMouseLButtonDown(nullptr, 35, 5, 0);
  // The last press is still held when the log is compared, so no end follows the final 0.
  EXPECT_EQ(owner.log, (std::vector<std::string>{"begin", "3", "end", "begin", "end", "begin", "0"}));
  sw.Destroy();
}

TEST(SlideSwitch, FramesAndBadRecords) {
  auto strip = Strip(3, 10);
  CLumCtrlSlideSwitch sw;
  tagLumCtrlSlideSwitchParam p{0, 0, 0, 0, strip.get(), nullptr, 0, 0, 0, 0};
  EXPECT_FALSE(sw.Create(&p, 1, 0)) << "zero frames";
  p.frames = 3;
  ASSERT_TRUE(sw.Create(&p, 1, 0));
  sw.Show(false);
  // The value is the frame index directly; there are no pressed frames in between.
  for (auto [value, frame] : {std::pair{0, 0u}, {1, 1u}, {2, 2u}}) {
    sw.SetIntValue(value, false);
    EXPECT_EQ(DrawnFrame(sw), frame);
  }
}

}  // namespace
