/*
 * Checks the wheel's drag reports and frame choice, and the keyboard's note reports and strip
 * repainting, with the mouse handlers called directly. Wheel drags come from a table: each case
 * presses, moves, releases and compares the owner's log. The keyboard tests share KeyboardFixture,
 * whose small position map makes the key under a point easy to work out.
 */
#include <gtest/gtest.h>

#include "framework/CLumCtrlKeyboard.h"
#include "framework/CLumCtrlWheel.h"
#include "tests/framework/ControlTestUtil.h"
#include "tests/framework/WindowFixture.h"

namespace {

using WheelKeyboardTest = ctrltest::ControlTest;

// One drag: the wheel is set to `value`, pressed, moved through `moves` and released at y = 50;
// `log` is what the owner must have received.
struct WheelCase {
  const char* name;
  int value, springBack;
  std::vector<int> moves;  // y of each move after a press at y = 50
  std::vector<std::string> log;
};

// One pixel upwards adds 10, measured from the press point: y = 47 gives 640 + 3 x 10 = 670. From
// 1270 the moves to 40 and 45 stay at the maximum and report nothing, and 51 gives 1260. Measuring
// from the previous move instead would make 45 report a drop.
TEST_F(WheelKeyboardTest, WheelDragsAndSpringsBack) {
  auto strip = drawtest::MakeFilled(10, 128 * 10, 0xFF000000);
  const WheelCase cases[] = {
      {"spring back", 640, 1, {47}, {"begin", "670", "640", "end"}},
      {"no spring back", 640, 0, {47}, {"begin", "670", "end"}},
      {"at the top", 1270, 0, {40, 45, 51}, {"begin", "1260", "end"}},
  };
  for (const auto& c : cases) {
    CLumCtrlWheel wheel;
    tagLumCtrlWheelParam p{0, 0, 0, 0, strip.get(), nullptr, 0, 0, 128, 0, 1270, 10, 640, c.springBack};
    ASSERT_TRUE(wheel.Create(&p, 1, 0));
    wheel.SetIntValue(c.value, false);
    // The owner serves every case of the loop, so entries of the case before must go first.
    owner.log.clear();
    Add(wheel);
    wheel.OnLumMouseLButtonDown(nullptr, 5, 50, 0);
    for (int y : c.moves) wheel.OnLumMouseMove(nullptr, 5, y, 0);
    wheel.OnLumMouseLButtonUp(nullptr, 5, 50, 0);
    EXPECT_EQ(owner.log, c.log) << c.name;
    // A drag only reports: the wheel still holds its starting value, even without spring back.
    EXPECT_EQ(wheel.GetIntValue(), c.value) << c.name;
    wheel.Destroy();
  }
  CLumCtrlWheel wheel;
  tagLumCtrlWheelParam p{0, 0, 0, 0, strip.get(), nullptr, 0, 0, 128, 0, 1270, 10, 640, 1};
  ASSERT_TRUE(wheel.Create(&p, 1, 0));
  // The frame is value x 127 / 1270 here, so 640 gives 64 and the maximum gives the last of the
  // 128 frames.
  EXPECT_EQ(wheel.FrameIndex(640), 64);
  EXPECT_EQ(wheel.FrameIndex(0), 0);
  EXPECT_EQ(wheel.FrameIndex(1270), 127);

  // One frame, a single value or a maximum below the minimum never divide by zero.
  const struct {
    int frames, min, max, value, frame;
  } edges[] = {{1, 0, 1270, 1270, 0}, {128, 5, 5, 5, 0}, {128, 10, 9, 9, 0}};
  for (const auto& e : edges) {
    CLumCtrlWheel w;
    tagLumCtrlWheelParam q{0, 0, 10, 10, strip.get(), nullptr, 0, 0, e.frames, e.min, e.max, 1, 0, 0};
    ASSERT_TRUE(w.Create(&q, 1, 0));
    EXPECT_EQ(w.FrameIndex(e.value), e.frame) << e.frames << " frames, " << e.min << ".." << e.max;
  }
}

// Eight keys in four strips of 10 pixels; note i lights bit 1 << (i % 3) in strip i / 2.
struct KeyboardFixture {
  std::unique_ptr<CLumBmp> keys = drawtest::MakeFilled(40, 8 * 10, 0xFF000000);
  tagLumRect strips[4] = {{0, 0, 10, 10}, {10, 0, 20, 10}, {20, 0, 30, 10}, {30, 0, 40, 10}};
  tagLumCtrlKeyboardNote notes[8];
  unsigned char map[40 * 10];
  // Points into this object's own arrays, so it is good only while the fixture stays where it is.
  tagLumCtrlKeyboardParam param{};
  KeyboardFixture() {
    // Note 3 lights strips 1 and 2; -1 means no second strip. Bits within a strip differ: strip 2
    // gets 2 and 4 from notes 4 and 5, and 1 from note 3.
    for (int i = 0; i < 8; ++i) notes[i] = {i / 2, i == 3 ? 2 : -1, 1 << (i % 3), 0};
    // Keys are 5 columns wide, so x = 17 is index 3. Columns 35 to 39 hold 255, no key, so the
    // mouse cannot reach index 7.
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 40; ++x) map[y * 40 + x] = x < 35 ? uint8_t(x / 5) : 255;
    param.keys = keys.get();
    param.notes = 8;
    param.strips = 4;
    param.stripTable = strips;
    param.noteTable = notes;
    param.positionMap = map;
    param.lowestNote = 21;
  }
};

// The note is lowestNote plus the index: 21 + 3 = 24. In a slide the new key is pressed before the
// old one is released, so "press 25" comes ahead of "24".
TEST_F(WheelKeyboardTest, KeyboardReportsNotesWhileSliding) {
  KeyboardFixture f;
  CLumCtrlKeyboard kb;
  ASSERT_TRUE(kb.Create(&f.param, 1, 0));
  EXPECT_EQ(kb.GetHeight(), 10);
  Add(kb);
  kb.OnLumMouseLButtonDown(nullptr, 17, 5, 0);  // index 3
  kb.OnLumMouseMove(nullptr, 22, 5, 0);         // index 4
  kb.OnLumMouseMove(nullptr, 23, 5, 0);         // same key: nothing
  kb.OnLumMouseLButtonUp(nullptr, 22, 5, 0);
  EXPECT_EQ(owner.log, (std::vector<std::string>{"begin", "press 24", "press 25", "24", "25", "end"}));

  owner.log.clear();
  kb.OnLumMouseLButtonDown(nullptr, 37, 5, 0);  // no key
  kb.OnLumMouseMove(nullptr, 2, 5, 0);
  kb.OnLumMouseLButtonUp(nullptr, 2, 5, 0);
  EXPECT_EQ(owner.log, (std::vector<std::string>{"press 21", "21", "end"}));
  kb.Destroy();
}

// Update redraws only the strips whose light changed; Draw, which a layer's repaint calls after painting its
// background over the keyboard, paints every strip again.
TEST_F(WheelKeyboardTest, UpdateRedrawsChangedStripsAndDrawPaintsThemAll) {
  KeyboardFixture f;
  CLumCtrlKeyboard kb;
  ASSERT_TRUE(kb.Create(&f.param, 1, 0));
  Add(kb);
  const auto span = [&] { return std::pair{kb.GetDirtySpan().left, kb.GetDirtySpan().right}; };
  kb.Update(true, false);
  EXPECT_EQ(span(), std::pair(0, 40)) << "the first update paints every strip";
  EXPECT_EQ(kb.GetStripState(0), 0u);

  // Bit 31 of the value means the note is on. In a strip's state bit 31 instead marks a pending
  // redraw, and the low bits hold the lights.
  kb.SetIntValue(24 | int(0x80000000u), true);  // index 3: bit 1 in strips 1 and 2
  EXPECT_EQ(kb.GetStripState(1), 0x80000001u);
  EXPECT_EQ(kb.GetStripState(2), 0x80000001u);
  EXPECT_EQ(kb.GetStripState(0), 0u);
  kb.Update(false, false);
  EXPECT_EQ(span(), std::pair(10, 30));
  kb.Update(false, false);
  // An empty span is inverted: left is the full width, 40, and right is 0.
  EXPECT_EQ(span(), std::pair(40, 0)) << "nothing changed, nothing drawn";

  kb.Draw(layer->GetDrawContext());
  EXPECT_EQ(span(), std::pair(0, 40)) << "a repaint draws the strips the updates used up";
  EXPECT_EQ(kb.GetStripState(1), 1u) << "the light stays";

  // Without bit 31 the note goes off: its light clears and the strip is marked for redrawing.
  kb.SetIntValue(24, true);
  EXPECT_EQ(kb.GetStripState(1), 0x80000000u);
  // Eight notes from 21 cover 21 to 28, so these two are the nearest ones outside.
  kb.SetIntValue(20 | int(0x80000000u), true);
  kb.SetIntValue(29 | int(0x80000000u), true);
  EXPECT_EQ(kb.GetStripState(0), 0u) << "notes outside the range are ignored";
  EXPECT_EQ(kb.GetStripState(3), 0u);
  kb.Destroy();

  CLumCtrlKeyboard bad;
  EXPECT_FALSE(bad.Create(nullptr, 1, 0));
  f.param.keys = nullptr;
  EXPECT_FALSE(bad.Create(&f.param, 1, 0));
}

}  // namespace
