// The control base: state, ranges, redraw and erase, focus frames, drag acceleration, long press, teardown.
#include "framework/CLumDrawContext.h"
#include "framework/LumTime.h"
#include "tests/framework/WindowFixture.h"
#include "tests/support/HeldClock.h"

namespace zemra::test {
namespace {

using ::testing::ElementsAre;

// Records what a control draws instead of drawing it.
class RecordingContext : public CLumDrawContext {
 public:
  RecordingContext() : CLumDrawContext(static_cast<CGrafPtr>(nullptr)) {}
  using CLumDrawContext::FrameRect;
  using CLumDrawContext::LineTo;
  using CLumDrawContext::MoveTo;
  // The pen colour is read at the moment of the call, so a colour change between two frames shows
  // in the log.
  void FrameRect(float x, float y, float w, float h) override {
    calls.push_back("frame " + Hex(GetPenColor()) + " " + Nums({x, y, w, h}));
  }
  void MoveTo(float x, float y) override { calls.push_back("move " + Nums({x, y})); }
  void LineTo(float x, float y) override { calls.push_back("line " + Nums({x, y})); }
  static std::string Hex(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%08X", v);
    return buf;
  }
  // Joins the numbers with commas and cuts fractions, which is enough for the whole-pixel
  // coordinates expected here.
  static std::string Nums(std::initializer_list<float> v) {
    std::string s;
    for (float f : v) s += (s.empty() ? "" : ",") + std::to_string(static_cast<int>(f));
    return s;
  }
  std::vector<std::string> calls;
};

class Probe : public CLumControl {
 public:
  void Erase(CLumDrawContext*) override { ++erased; }
  void Draw(CLumDrawContext*) override { ++drawn; }
  // Moves the last mouse step into the past, so a test can choose the gap that GetMouseDeltaRatio
  // will measure.
  void Age(uint32_t ms) { m_uLastMouseTime = LumGetSystemTimeMs() - ms; }
  uint32_t LastTime() const { return m_uLastMouseTime; }
  void SetFocusColour(unsigned c) { m_uFocusColor = c; }
  void SetBottomFlush(bool on) { m_bFocusBottomFlush = on; }
  int erased = 0, drawn = 0;
};

struct LongPress : CLumControlListener {
  int OnLumCtrlMouseLButtonLongDown(CLumControl*, int, int, int) override { return ++count; }
  int count = 0;
};

TEST(LumControl, StartsHiddenDisabledAndDirty) {
  Probe c;
  EXPECT_FALSE(c.IsCreated());
  c.Show(true);
  EXPECT_FALSE(c.IsVisible()) << "Show does nothing before Create";
  EXPECT_TRUE(c.IsDirty());
  EXPECT_EQ(c.GetIntValue(), 0);
  EXPECT_EQ(c.GetMaxIntValue(), 1);
  EXPECT_EQ(c.GetMaxFloatValue(), 1.0f);
  EXPECT_EQ(CLumControl::sm_iGlobalKnobMode, 2);

  ASSERT_TRUE(c.Create(10, 20, 30, 40, 7));
  // Create resets nothing to visible or enabled: a control has to be shown and enabled by separate
  // calls.
  EXPECT_FALSE(c.IsVisible());
  EXPECT_FALSE(c.IsEnabled());
  EXPECT_EQ(c.m_iId, 7);
  EXPECT_EQ(c.GetRect().right, 40);
  EXPECT_EQ(c.Move(0, 0, true), 0) << "no layer";
  EXPECT_EQ(c.GetRect().left, 0) << "the rectangle moves all the same";
  EXPECT_EQ(c.GetRect().bottom, 40);
}

TEST(LumControl, ValueRanges) {
  Probe c;
  const struct {
    int min, max, in, out;
  } ints[] = {{0, 10, 5, 5}, {0, 10, -1, 0}, {0, 10, 11, 10}, {10, 3, 5, 3}, {0, 0, 9, 0}};
  // With minimum 10 above maximum 3 the maximum wins: 5 is raised to 10 first and then cut to 3.
  for (const auto& k : ints) {
    c.SetMinIntValue(k.min, false);
    c.SetMaxIntValue(k.max, false);
    EXPECT_EQ(c.ClipIntValueRange(k.in), k.out) << k.min << ".." << k.max << " " << k.in;
  }
  c.SetMinFloatValue(0.25f);
  c.SetMaxFloatValue(0.5f);
  EXPECT_EQ(c.ClipFloatValueRange(1.0f), 0.5f);
  EXPECT_EQ(c.ClipFloatValueRange(0.0f), 0.25f);
}

TEST(LumControl, FocusMarginIsNeverNegative) {
  Probe c;
  c.Create(10, 10, 20, 20, 0);
  // A negative margin counts as 0, so the focus rectangle equals the control's own, 10 to 30.
  c.SetFocusMergin(-3);
  EXPECT_EQ(c.GetFocusRect().left, 10);
  EXPECT_EQ(c.GetFocusRect().bottom, 30);
  c.SetFocusMergin(2);
  EXPECT_EQ(c.GetFocusRect().left, 8);
  EXPECT_EQ(c.GetFocusRect().bottom, 32);
  c.Resize(5, 5, false);
  // The focus rectangle follows the new size: left 10 + width 5 + margin 2 = 17.
  EXPECT_EQ(c.GetFocusRect().right, 17);
}

TEST(LumControl, FocusFramesFadeInwards) {
  Probe c;
  c.Create(10, 10, 20, 20, 0);
  c.Show(false);
  RecordingContext ctx;
  c.SetFocusColour(0x80102030);
  c.SetFocusMergin(2);
  c.DrawFocus(&ctx);
  // One frame for each pixel of margin, inner one first. Its alpha is the colour's share for that
  // distance: 0x80 * 1 / 2 = 0x40 at one pixel out, the full 0x80 at two. Each pixel out adds two
  // to width and height, so 20 becomes 22 and then 24.
  EXPECT_THAT(ctx.calls, ElementsAre("frame 40102030 9,9,22,22", "frame 80102030 8,8,24,24"));

  ctx.calls.clear();
  c.SetBottomFlush(true);
  c.DrawFocus(&ctx);
  // With a flush bottom both frames end at the control's bottom edge: 9 + 21 and 8 + 22 are both
  // 30.
  EXPECT_THAT(ctx.calls, ElementsAre("frame 40102030 9,9,22,21", "frame 80102030 8,8,24,22"));

  ctx.calls.clear();
  c.SetFocusMergin(0);
  c.DrawFocus(&ctx);
  // Without a margin the corners are marked inside the control instead. Four corners of two
  // strokes, each a move and a line, make 16 calls. Strokes are 3 long, and the last pixel is 10 +
  // 20 - 1 = 29, so the final one runs up to 26.
  EXPECT_EQ(ctx.calls.size(), 16u);  // four corners of two strokes
  EXPECT_EQ(ctx.calls[0], "move 10,10");
  EXPECT_EQ(ctx.calls[1], "line 13,10");
  EXPECT_EQ(ctx.calls.back(), "line 29,26");

  ctx.calls.clear();
  c.SetFocusColour(0);
  c.DrawFocus(&ctx);
  // A visible colour is set again so that the next silent call is due to the hiding and not to the
  // empty colour.
  c.SetFocusColour(0xFFFFFFFF);
  c.Hide(false);
  c.DrawFocus(&ctx);
  c.DrawFocus(nullptr);
  EXPECT_TRUE(ctx.calls.empty());
}

TEST(LumControl, DragAcceleration) {
  // The ratio depends on the milliseconds between two mouse steps: the clock moves only as the test says.
  const testsupport::HeldClock clock;
  Probe c;
  // Up to 100 ms the ratio is 1. Beyond that it is 50 divided by the gap, so it drops at once to
  // about a half at 101 ms, and the gap is capped at 1600 ms, so 5000 gives the same ratio.
  const struct {
    uint32_t ago;
    float ratio;
  } cases[] = {{0, 1.0f},   {50, 1.0f},           {100, 1.0f},           {101, 50.0f / 101},
               {400, 50.0f / 400}, {1600, 50.0f / 1600}, {5000, 50.0f / 1600}};
  for (const auto& k : cases) {
    c.Age(k.ago);
    EXPECT_EQ(c.GetMouseDeltaRatio(), k.ratio) << k.ago << " ms after the last step";
    EXPECT_EQ(c.LastTime(), LumGetSystemTimeMs()) << "the step's time is the next one's start";
  }
  c.Age(5000);
  EXPECT_EQ(c.GetMouseDelta(10, kLumModShift), 1.0f) << "Shift: a tenth, however slow the drag";
  EXPECT_EQ(c.LastTime(), LumGetSystemTimeMs()) << "the shifted delta still updates the time";
  // The call before set the last time to now, so the gap has to be made again. It is capped at
  // 1600 ms: 32 * 50 / 1600 = 1.
  c.Age(5000);
  EXPECT_EQ(c.GetMouseDelta(32, 0), 1.0f);
}

TEST(LumControl, LongPressIsReportedOnce) {
  Probe c;
  LongPress listener;
  c.m_pListener = &listener;
  c.UpdateMouseDownCounter(300);
  EXPECT_EQ(listener.count, 0);
  // The times add up: 300 ms is too short, 600 ms is enough. The third call adds more time to the
  // same press but must not report it again.
  c.UpdateMouseDownCounter(300);
  EXPECT_EQ(listener.count, 1);
  c.UpdateMouseDownCounter(300);
  EXPECT_EQ(listener.count, 1);
}

using ControlInLayerTest = WindowTest;

TEST_F(ControlInLayerTest, HiddenControlIsErasedOnce) {
  RecordingLayer* layer = AddLayer("l", 50, 50, 200, 200);
  Probe c;
  c.Create(10, 10, 20, 20, 1);
  c.Show(false);
  layer->AddControl(&c, false);
  // Empties the pending area, so what is read later comes only from the updates that follow.
  window->FlushUpdateRect();

  c.Update(false, false);
  EXPECT_EQ(c.drawn, 1) << "added controls are dirty";
  c.Update(false, false);
  EXPECT_EQ(c.drawn, 1) << "clean: nothing to do";
  c.Update(true, false);
  EXPECT_EQ(c.drawn, 2);

  window->FlushUpdateRect();
  c.Hide(false);
  c.Update(false, false);
  EXPECT_EQ(c.erased, 1);
  // The layer at 50 plus the control at 10 gives left 60; the bottom is 60 + 20 = 80.
  EXPECT_EQ(window->GetPendingUnion().left, 60) << "the area copied, in window points";
  EXPECT_EQ(window->GetPendingUnion().bottom, 80);
  window->FlushUpdateRect();
  c.Update(false, false);
  EXPECT_EQ(c.erased, 1);
  EXPECT_EQ(window->GetPendingUnion().right, 0) << "nothing copied the second time";

  // Dirty controls redraw on the idle tick.
  c.Show(true);
  c.Idle(16);
  EXPECT_EQ(c.drawn, 3);
  // The control is a local and dies before the fixture's layer, so it is taken out of the layer
  // first.
  layer->RemoveControl(&c, false);
}

TEST_F(ControlInLayerTest, DestroyLetsGoOfEverything) {
  RecordingLayer* layer = AddLayer("l", 0, 0, 200, 200);
  // On the heap, so that the destructor runs inside the test while window and layer still exist to
  // be checked.
  auto* c = new Probe();
  c->Create(0, 0, 20, 20, 1);
  // Create leaves the control disabled and hidden, so both are changed before it asks for capture
  // and focus.
  c->Enable(false);
  c->Show(false);
  layer->AddControl(c, false);
  ASSERT_TRUE(c->SetMouseCapture());
  c->SetFocus(0);
  ASSERT_TRUE(c->IsFocused());
  EXPECT_TRUE(c->SetKeyFocus());
  EXPECT_EQ(CLumKey::GetInstance()->GetFocus(), static_cast<CLumKeyListener*>(c));
  delete c;
  // The destructor must clear the mouse capture, the key focus of the singleton and of the window,
  // and the layer's list; any of them left set would point at freed memory.
  EXPECT_EQ(CLumMouse::GetInstance()->GetCapture(), nullptr);
  EXPECT_EQ(CLumKey::GetInstance()->GetFocus(), nullptr);
  EXPECT_EQ(window->GetKeyFocus()->GetListener(), nullptr);
  EXPECT_TRUE(layer->GetControls().empty());
}

TEST_F(ControlInLayerTest, KeyEventsGoToTheListenerFirst) {
  struct Owner : CLumControlListener {
    // Returning 1 consumes the key, so the control never sees the x; 0 passes it on.
    int OnLumCtrlKeyChar(CLumControl*, int c) override { return c == 'x' ? 1 : 0; }
    void OnLumCtrlKeySetFocus(CLumControl*) override { ++focused; }
    void OnLumCtrlKeyLostFocus(CLumControl*) override { ++lost; }
    int focused = 0, lost = 0;
  } owner;
  RecordingLayer* layer = AddLayer("l", 0, 0, 200, 200);
  RecordingControl* c = AddControl(layer, "c", 0, 0, 20, 20);
  c->m_pListener = &owner;
  c->SetFocus(0);
  EXPECT_EQ(owner.focused, 1);
  Type("axb");
  EXPECT_EQ(c->typed, "ab") << "the owner consumed the x";
  EXPECT_TRUE(c->OnLumKeyIsPointInside(nullptr, ToScreen(window, 19, 19).h, ToScreen(window, 19, 19).v));
  // The right edge is outside: a control 20 wide covers 0 to 19. The method takes screen
  // coordinates, hence ToScreen.
  EXPECT_FALSE(c->OnLumKeyIsPointInside(nullptr, ToScreen(window, 20, 5).h, ToScreen(window, 20, 5).v));
  c->ReleaseFocus();
  EXPECT_EQ(owner.lost, 1);
}

}  // namespace
}  // namespace zemra::test
