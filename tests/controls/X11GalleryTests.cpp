// The gallery in a real X11 window: what the screen shows is the gallery's buffer, and clicks, drags and
// menu choices from the server change the controls on the screen as a fresh picture of them shows them.
#include <algorithm>

#include "Source/Common/Controls/CTabControl.h"
#include "tests/x11_windows/X11Fixture.h"
#include "tools/ControlGallery.h"

namespace {

using zemra::test::FirstDifference;
using zemra::test::OnLoopSoon;
using zemra::test::Press;
using zemra::test::PumpUntil;

class X11GalleryTest : public zemra::test::X11WindowTest {};

TEST_F(X11GalleryTest, TheGalleryShowsOnTheScreenAndAnswersAClick) {
  window->Resize(ControlGallery::kWidth, ControlGallery::kHeight, true);
  ControlGallery gallery;
  ASSERT_TRUE(gallery.Build(window, ZEMRA_BUNDLE_DIR)) << gallery.Error();
  gallery.DrawAll();
  WindowRef w = window->GetWindowRef();
  EXPECT_TRUE(PumpUntil([&] { return FirstDifference(*display, w).empty(); })) << FirstDifference(*display, w);

  // The first value bar (0..127 at 0) lies at (396, 36): a click half way along its bar sets about 64.
  CLumControl* bar = gallery.Layer()->FindControlByPosition(400, 40, true);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetIntValue(), 0);
  ClickAt(396 + 2 + 31, 36 + 5);
  EXPECT_TRUE(PumpUntil([&] { return bar->GetIntValue() != 0; }));
  EXPECT_EQ(bar->GetIntValue(), 62);
  gallery.Idle(20);
  EXPECT_TRUE(PumpUntil([&] { return FirstDifference(*display, w).empty(); })) << FirstDifference(*display, w);
}

// The first pixel where the X window differs from `expected` (drawn elsewhere), as text; empty when alike.
std::string DifferenceFrom(compat::x11::Display& display, WindowRef window, CLumBmp* expected) {
  const int w = expected->GetWidth(), h = expected->GetHeight();
  std::vector<uint32_t> shown;
  if (!display.ReadPixels(compat::x11::NativeWindowOf(window), 0, 0, w, h, &shown)) return "no pixels";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t want = expected->GetPixel(x, y) & 0xFFFFFF, got = shown[size_t(y) * size_t(w) + size_t(x)];
      if (want != got)
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": fresh " + std::to_string(want) +
               ", screen " + std::to_string(got);
    }
  return {};
}

// A click on a value bar, a knob drag and a menu choice each show at the next idle tick: the screen is
// compared with a second gallery drawn from scratch with the new values, never with the window's buffers.
TEST_F(X11GalleryTest, EveryChangeReachesTheScreenAtTheNextTick) {
  window->Resize(ControlGallery::kWidth, ControlGallery::kHeight, true);
  ControlGallery gallery;
  ASSERT_TRUE(gallery.Build(window, ZEMRA_BUNDLE_DIR)) << gallery.Error();
  gallery.DrawAll();
  WindowRef w = window->GetWindowRef();
  ASSERT_TRUE(PumpUntil([&] { return FirstDifference(*display, w).empty(); })) << FirstDifference(*display, w);

  CLumControl* bar = gallery.Layer()->FindControlByPosition(400, 40, true);
  CLumControl* knob = gallery.Layer()->FindControlByPosition(36, 52, true);
  CLumControl* dropdown = gallery.Layer()->FindControlByPosition(400, 158, true);
  ASSERT_TRUE(bar && knob && dropdown);
  ClickAt(396 + 2 + 31, 36 + 5);
  ASSERT_TRUE(PumpUntil([&] { return bar->GetIntValue() == 62; }));

  int rx = 0, ry = 0;
  RootOf(36, 52, &rx, &ry);
  display->FakeMotion(rx, ry);
  display->FakeButton(1, true);
  for (int step = 1; step <= 8; ++step) display->FakeMotion(rx, ry - 4 * step);
  display->FakeButton(1, false);
  ASSERT_TRUE(PumpUntil([&] { return knob->GetIntValue() > 0 && !CLumMouse::GetInstance()->GetCapture(); }));

  {
    OnLoopSoon choose([&] { Press(display, {XK_Down, XK_Return}); }, zemra::test::ModalOpen);
    ClickAt(400, 158);
    ASSERT_TRUE(PumpUntil([&] { return dropdown->GetIntValue() == 1; }));
  }
  gallery.Idle(20);

  // The same controls drawn afresh with the values the first gallery's controls now hold.
  auto* other = new zemra::test::RecordingWindow();
  char title[] = "fresh";
  ASSERT_TRUE(
      other->Create(title, 0, 0, ControlGallery::kWidth, ControlGallery::kHeight, 0, nullptr, nullptr, nullptr));
  {
    ControlGallery fresh;
    ASSERT_TRUE(fresh.Build(other, ZEMRA_BUNDLE_DIR)) << fresh.Error();
    ASSERT_EQ(fresh.Controls().size(), gallery.Controls().size());
    auto twinOf = [&](CLumControl* c) {
      const auto at = std::find(gallery.Controls().begin(), gallery.Controls().end(), c);
      return fresh.Controls()[size_t(at - gallery.Controls().begin())];
    };
    for (CLumControl* changed : {bar, knob, dropdown})
      twinOf(changed)->m_pListener->OnLumCtrlIntValueChanged(twinOf(changed), changed->GetIntValue());
    twinOf(dropdown)->SetFocus(0);  // the focus its press took shows too
    fresh.DrawAll();
    fresh.Idle(20);  // the window's life too: drawn whole, then one tick
    CLumBmp expected;
    ASSERT_TRUE(fresh.Compose(&expected));
    EXPECT_TRUE(PumpUntil([&] { return DifferenceFrom(*display, w, &expected).empty(); }))
        << DifferenceFrom(*display, w, &expected);
  }
  other->Destroy();
}

// The factory's page: a click on a tab of the program strip makes it the active one at the next idle tick.
TEST_F(X11GalleryTest, TheFactoryPageSwitchesATabOnAClick) {
  // The window shows the page's top, where the strips are: the whole page would pass the test screen's edge.
  window->Resize(800, 400, true);
  ControlGallery gallery;
  ASSERT_TRUE(gallery.Build(window, ZEMRA_BUNDLE_DIR, ControlGallery::kFactory)) << gallery.Error();
  gallery.DrawAll();
  WindowRef w = window->GetWindowRef();
  EXPECT_TRUE(PumpUntil([&] { return FirstDifference(*display, w).empty(); })) << FirstDifference(*display, w);

  auto* strip = dynamic_cast<CTabControl*>(gallery.Find(80180));  // the first strip is the program's
  ASSERT_NE(strip, nullptr);
  ASSERT_EQ(strip->GetActiveIndex(), 1);
  const tagLumRect r = strip->GetRect();
  ClickAt(r.left + 4 * 81 + 30, r.top + 15);
  EXPECT_TRUE(PumpUntil([&] { return strip->GetActiveIndex() == 4; }));
  gallery.Idle(20);
  EXPECT_EQ(strip->GetPendingPreviousIndex(), -1);
  EXPECT_TRUE(PumpUntil([&] { return FirstDifference(*display, w).empty(); })) << FirstDifference(*display, w);
}

}  // namespace
