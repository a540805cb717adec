// The gallery in a real X11 window: what the screen shows is the gallery's buffer, and a click from the
// server changes a control (its owner sets the proposed value back) on the screen.
#include "tests/x11_windows/X11Fixture.h"
#include "Source/Common/Controls/CTabControl.h"
#include "tools/ControlGallery.h"

namespace {

using zemra::test::FirstDifference;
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
