// The window's layer list, update collection, composition, timer and title; the layer's show, move and
// resize redraws.
#include <png.h>

#include <cstdio>
#include <cstring>

#include "compat/Clock.h"
#include "compat/toolbox/EventLoop.h"
#include "tests/framework/WindowFixture.h"

// Found by argument-dependent lookup: tagLumRect lives in the global namespace.
static bool operator==(const tagLumRect& a, const tagLumRect& b) {
  // Edges are compared one by one, so two empty rectangles at different places count as different.
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// gtest finds this when a comparison fails and prints the edges instead of raw bytes.
[[maybe_unused]] static std::ostream& operator<<(std::ostream& os, const tagLumRect& r) {
  return os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace zemra::test {
namespace {

using ::testing::ElementsAre;

// Reads the window's own pixels after composition, not a layer's buffer. The coordinates count
// from the port's top left corner and are not checked, so the caller must stay inside the window.
uint32_t WindowPixel(CLumWindow* window, int x, int y) {
  PixMapHandle pm = GetGWorldPixMap(GetWindowPort(window->GetWindowRef()));
  // The top two bits of a PixMap's rowBytes are flags; left in, they would give a wrong row
  // length.
  const int stride = ((*pm)->rowBytes & 0x3FFF);
  return *reinterpret_cast<uint32_t*>(GetPixBaseAddr(pm) + y * stride + x * 4);
}

// Reads an 8-bit RGBA PNG back as 0xAARRGGBB pixels.
std::vector<uint32_t> ReadPNG(const std::string& path, int* width, int* height) {
  png_image image;
  // libpng's simplified reader wants the structure zeroed and its version set before the first
  // call.
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint32_t> out;
  // On this early return width and height stay untouched, so callers give them a value first.
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_BGRA;  // little-endian words 0xAARRGGBB
  out.resize(size_t(image.width) * image.height);
  // A row stride of 0 means tightly packed rows, which is what the vector holds. If decoding fails
  // the vector comes back empty, though the size is still reported.
  if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) out.clear();
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  return out;
}

// The list runs in the order of adding. A refused add, whether a second b or null, leaves the
// count at three.
TEST_F(WindowTest, LayerListKeepsOrderAndRefusesDuplicates) {
  RecordingLayer* a = AddLayer("a", 0, 0, 10, 10);
  RecordingLayer* b = AddLayer("b", 0, 0, 10, 10);
  RecordingLayer* c = AddLayer("c", 0, 0, 10, 10);
  EXPECT_FALSE(window->AddLayer(b, false));
  EXPECT_FALSE(window->AddLayer(nullptr, false));
  EXPECT_EQ(window->GetLayerCount(), 3);

  // Spells the list from index 0 upwards as a string. The cast holds because each layer in this
  // window comes from AddLayer of the fixture as a RecordingLayer.
  auto order = [&] {
    std::string s;
    for (int i = 0; i < window->GetLayerCount(); ++i) s += static_cast<RecordingLayer*>(window->GetLayerByIndex(i))->name;
    return s;
  };
  // The rows build on one another, each starting from the order the row before left. Order 0 moves
  // a layer to the end and 1 to the front: from "abc", a with 0 gives "bca", a with 1 gives "abc"
  // again, and b with 0 gives "acb". Reordering rows would change the expected strings.
  const struct {
    RecordingLayer* layer;
    int order;
    const char* expected;
  } cases[] = {{c, 0, "abc"}, {a, 1, "abc"}, {a, 2, "abc"}, {a, 0, "bca"}, {a, 1, "abc"}, {b, 0, "acb"}};
  for (const auto& k : cases) {
    EXPECT_TRUE(window->OrderLayer(k.layer, k.order, false));
    EXPECT_EQ(order(), k.expected) << k.layer->name << " order " << k.order;
  }
  // This layer was never added, so ordering it is refused and its index is -1. Index 3 is one past
  // the end of three layers and gives null.
  RecordingLayer stranger("x", &log);
  EXPECT_FALSE(window->OrderLayer(&stranger, 0, false));
  EXPECT_EQ(window->GetLayerByIndex(3), nullptr);
  EXPECT_EQ(window->GetLayerIndex(&stranger), -1);

  EXPECT_TRUE(window->RemoveLayer(c, false));
  EXPECT_EQ(c->GetParentWindow(), nullptr);
  EXPECT_EQ(order(), "ab");
  EXPECT_FALSE(window->RemoveLayer(c, false));
  // The removed c has no parent any more and can go in again. It takes the slot of a, so "ab"
  // becomes "cb".
  EXPECT_TRUE(window->ReplaceLayer(a, c, false));
  EXPECT_EQ(order(), "cb");
  EXPECT_EQ(c->GetParentWindow(), window);
  window->RemoveAllLayers(false);
  EXPECT_EQ(window->GetLayerCount(), 0);
}

// Method 1 keeps a list of rectangles, method 0 a single union. The field that the current method
// does not use must stay empty.
TEST_F(WindowTest, UpdateRectangleCollection) {
  struct Case {
    int method;
    std::vector<tagLumRect> added;
    std::vector<tagLumRect> pendingList;
    tagLumRect pendingUnion;
  };
  // In the first union row the edges are the smallest left and top and the largest right and
  // bottom: 10, 5, 40, 20. In the last row the empty rectangle must not take part, or it would
  // pull left and top down to 0.
  const Case cases[] = {
      {1, {{0, 0, 100, 100}, {10, 10, 20, 20}}, {{0, 0, 100, 100}}, {}},                       // inside: dropped
      {1, {{10, 10, 20, 20}, {0, 0, 100, 100}}, {{0, 0, 100, 100}}, {}},                       // contains: replaces
      {1, {{0, 0, 50, 50}, {25, 25, 75, 75}}, {{0, 0, 50, 50}, {25, 25, 75, 75}}, {}},         // overlap: both
      {0, {{10, 10, 20, 20}, {30, 5, 40, 15}}, {}, {10, 5, 40, 20}},                           // union
      {0, {{0, 0, 0, 0}, {30, 5, 40, 15}}, {}, {30, 5, 40, 15}},                               // empty first
  };
  // Each pass ends with a flush that empties both forms, so the next case can switch method and
  // start from nothing.
  for (const Case& c : cases) {
    window->SetUpdateMethod(c.method);
    for (const tagLumRect& r : c.added) window->AddUpdateRect(&r);
    EXPECT_EQ(window->GetPendingList(), c.pendingList);
    EXPECT_EQ(window->GetPendingUnion(), c.pendingUnion);
    // Cleared here so that the list then holds only what the flush draws.
    window->updates.clear();
    window->FlushUpdateRect();
    if (c.method == 0) {
      EXPECT_THAT(window->updates, ElementsAre(c.pendingUnion));
    }
    EXPECT_TRUE(window->GetPendingList().empty());
    EXPECT_EQ(window->GetPendingUnion(), tagLumRect{});
  }
  // The last case left method 0, and that is the value still reported.
  window->SetUpdateMethod(7);  // ignored
  EXPECT_EQ(window->GetUpdateMethod(), 0);
  window->updates.clear();
  window->FlushUpdateRect();  // nothing pending: nothing drawn
  EXPECT_TRUE(window->updates.empty());
  window->AddUpdateRect(nullptr);  // the whole client area
  EXPECT_EQ(window->GetPendingUnion(), (tagLumRect{0, 0, 400, 300}));
  window->FlushUpdateRect();
}

TEST_F(WindowTest, MovedOrHiddenLayerRedrawsExactlyItsOldAndNewRectangles) {
  RecordingLayer* back = AddLayer("back", 0, 0, 400, 300);
  RecordingLayer* box = AddLayer("box", 0, 0, 100, 40);
  back->Paint(0xFF000080);
  box->Paint(0xFFFF0000);
  window->FlushUpdateRect();  // the shows of the fixture

  window->updates.clear();
  // Old {0,0,100,40} and new {50,0,150,40} are redrawn as one union, {0,0,150,40}, in a single
  // update.
  box->Move(50, 0, true);
  EXPECT_THAT(window->updates, ElementsAre(tagLumRect{0, 0, 150, 40}));
  EXPECT_EQ(WindowPixel(window, 10, 10), 0xFF000080u) << "the old place shows what lies below";
  EXPECT_EQ(WindowPixel(window, 60, 10), 0xFFFF0000u);
  // Right and bottom are exclusive, so (149, 39) is the last pixel of the moved box.
  EXPECT_EQ(WindowPixel(window, 149, 39), 0xFFFF0000u);

  window->updates.clear();
  box->Hide(true);
  EXPECT_THAT(window->updates, ElementsAre(tagLumRect{50, 0, 150, 40}));
  // The position still changes while hidden; the later show uses it.
  box->Move(200, 200, true);  // hidden: nothing to redraw
  EXPECT_TRUE(window->updates.size() == 1);
  box->Show(false);  // deferred to the next flush
  EXPECT_EQ(window->updates.size(), 1u);
  window->FlushUpdateRect();
  // The first entry is left from the hide. The second is the 100 by 40 box at its new place, drawn
  // by the flush.
  EXPECT_THAT(window->updates, ElementsAre(tagLumRect{50, 0, 150, 40}, tagLumRect{200, 200, 300, 240}));

  // The saved picture shows the same.
  std::string path = SaveWindowPNG(window, "lum_window_moved_layer");
  ASSERT_FALSE(path.empty());
  int w = 0, h = 0;
  std::vector<uint32_t> px = ReadPNG(path, &w, &h);
  // Guards the indexing below, which takes row times 400 plus column.
  ASSERT_EQ(px.size(), 400u * 300u);
  // Column 60, row 10 was under the box before it was hidden and must show the back layer again.
  // Row 199 further down is the last one above the box, which starts at 200.
  EXPECT_EQ(px[size_t(10) * 400 + 60], 0xFF000080u);
  EXPECT_EQ(px[size_t(210) * 400 + 250], 0xFFFF0000u);
  EXPECT_EQ(px[size_t(199) * 400 + 250], 0xFF000080u);
  std::remove(path.c_str());
}

TEST_F(WindowTest, LayerResizeRedrawsTheLargerArea) {
  RecordingLayer* layer = AddLayer("l", 200, 100, 50, 50);
  window->updates.clear();
  EXPECT_TRUE(layer->Resize(80, 20, true));
  // The area takes the larger of old and new in each direction: width 80 from the new size, height
  // 50 from the old, starting at 200, 100.
  EXPECT_THAT(window->updates, ElementsAre(tagLumRect{200, 100, 280, 150}));
  EXPECT_EQ(layer->GetWidth(), 80);
  EXPECT_EQ(layer->GetRect().bottom, 120);

  // A layer that was never given a buffer or a window refuses all three calls instead of failing
  // later.
  RecordingLayer loose("loose", &log);
  EXPECT_FALSE(loose.Resize(10, 10, true));  // no buffer
  EXPECT_FALSE(loose.Move(1, 1, true));
  EXPECT_FALSE(loose.Show(true));
}

TEST_F(WindowTest, NewLayerIsInvisibleUntilShown) {
  RecordingLayer* back = AddLayer("back", 0, 0, 400, 300);
  back->Paint(0xFF00FF00);
  // The last argument keeps the layer from being shown. Being in the list and painted is not
  // enough to be composed.
  RecordingLayer* later = AddLayer("later", 0, 0, 50, 50, false);
  later->Paint(0xFFFFFFFF);
  window->Update(nullptr);
  EXPECT_EQ(WindowPixel(window, 5, 5), 0xFF00FF00u);
  later->Show(true);
  EXPECT_EQ(WindowPixel(window, 5, 5), 0xFFFFFFFFu);
}

TEST_F(WindowTest, LayerControlsAndDestroy) {
  RecordingLayer* layer = AddLayer("l", 0, 0, 100, 100);
  RecordingControl* a = AddControl(layer, "a", 0, 0, 50, 50);
  RecordingControl* b = AddControl(layer, "b", 25, 25, 50, 50);
  // Point (30, 30) lies in both controls, and the one added later wins. The last argument set to
  // true skips hidden controls, so with b hidden the same point finds a, while false still finds
  // b.
  EXPECT_EQ(layer->FindControlByPosition(30, 30, true), b);
  b->Hide(false);
  EXPECT_EQ(layer->FindControlByPosition(30, 30, true), a);
  EXPECT_EQ(layer->FindControlByPosition(30, 30, false), b);
  // b spans 25 to 75, so 75 is the first coordinate outside.
  EXPECT_EQ(layer->FindControlByPosition(75, 75, false), nullptr);  // right and bottom lie outside

  RecordingControl stranger("s", &log);
  EXPECT_FALSE(layer->RemoveControl(&stranger, false));
  EXPECT_EQ(layer->GetControls().size(), 2u);

  // A layer holding the capture gives it up when destroyed.
  CLumMouse::GetInstance()->SetCapture(layer, window);
  // Destroy also empties the control list and clears each control's link to the layer. The layer
  // object itself stays usable, as the checks after it show.
  EXPECT_TRUE(layer->Destroy());
  EXPECT_EQ(CLumMouse::GetInstance()->GetCapture(), nullptr);
  EXPECT_EQ(a->GetLayer(), nullptr);
  EXPECT_TRUE(layer->GetControls().empty());
}

TEST_F(WindowTest, TimerRunsOnceHowEverOftenItIsSet) {
  struct Ticking : RecordingWindow {
    int OnTimer() override { return ++ticks; }
    int ticks = 0;
  };
  auto* w = new Ticking();
  char title[] = "Ticks";
  ASSERT_TRUE(w->Create(title, 0, 0, 10, 10, 0, nullptr, nullptr, nullptr));
  // The first tick comes at once and the fourth 300 ms after the timer was set; a 10 ms period (or a second
  // timer) would bring it within 30 ms. Ticks keep to the set time's schedule and a loaded machine only makes
  // them later, so with the start taken before the timer is set, waiting for the fourth cannot fail by load.
  const uint64_t start = compat::NowMicros();
  EXPECT_TRUE(w->SetTimer(100));
  EXPECT_TRUE(w->SetTimer(10));  // already running: unchanged
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return w->ticks >= 4; }, 600000));
  // Three periods of 100 ms lie between the first and the fourth tick, 300000 microseconds; 10000
  // are allowed as slack.
  EXPECT_GE(compat::NowMicros() - start, 290000u);
  w->KillTimer();
  // Taken after the timer is killed. The loop then runs on, and the count must not move.
  const int ticks = w->ticks;
  PumpIdle(200);
  EXPECT_EQ(w->ticks, ticks);
  w->Destroy();
}

TEST_F(WindowTest, TitlesNeverOverrunTheBuffer) {
  // 255 characters and the terminator fill the 256-byte buffer exactly. The differing last letter
  // shows a title cut short by one.
  std::string longTitle(255, 'x');
  longTitle.back() = 'y';
  ASSERT_TRUE(window->SetTitle(longTitle.c_str()));
  char buf[256];
  ASSERT_TRUE(window->GetTitle(buf));
  EXPECT_EQ(std::string(buf), longTitle);

  char small[8];
  // The filler makes a write past the given size visible.
  std::memset(small, '#', sizeof(small));
  // The size counts the terminator: 5 gives four letters and a zero at index 4, and index 5 keeps
  // its filler. A size of 0 has no room even for the terminator and is refused.
  ASSERT_TRUE(window->GetTitle(small, 5));
  EXPECT_STREQ(small, "xxxx");
  EXPECT_EQ(small[5], '#');
  EXPECT_FALSE(window->GetTitle(small, 0));
  EXPECT_FALSE(window->GetTitle(nullptr));

  EXPECT_TRUE(window->SetTitle(nullptr));  // a null title is an empty one
  ASSERT_TRUE(window->GetTitle(buf));
  EXPECT_STREQ(buf, "");

  // Never created, so there is no window to hold a title and both calls fail.
  CLumWindow detached;
  EXPECT_FALSE(detached.GetTitle(buf));
  EXPECT_FALSE(detached.SetTitle("t"));
}

TEST_F(WindowTest, CoordinatesAndChildWindows) {
  // The content starts at x 100 on the screen, so 10 becomes 110. The way back must restore the
  // point exactly.
  tagLumPoint pt{10, 20};
  ASSERT_TRUE(window->LocalToGlobal(&pt));
  EXPECT_EQ(pt.x, 110);
  EXPECT_EQ(pt.y, 100 + 22 + 22 + 20);  // menu bar and title bar above the content
  ASSERT_TRUE(window->GlobalToLocal(&pt));
  EXPECT_EQ(pt.x, 10);
  EXPECT_EQ(pt.y, 20);

  tagLumRect rc{};
  window->GetClientRect(&rc);
  EXPECT_EQ(rc, (tagLumRect{0, 0, 400, 300}));
  char title[] = "Test";
  // The search includes the window itself, and the title is matched with its case.
  EXPECT_EQ(window->FindChildWindow(title), window);
  char other[] = "test";
  EXPECT_EQ(window->FindChildWindow(other), nullptr);
}

TEST_F(WindowTest, CreateRefusedByOnCreateLeavesNoWindow) {
  struct Refusing : CLumWindow {
    // Returning 0 makes Create fail, and the reference must be null afterwards so that a later
    // Show is refused too.
    int OnCreate() override { return 0; }
  } refusing;
  char title[] = "No";
  EXPECT_FALSE(refusing.Create(title, 0, 0, 10, 10, 0, nullptr, nullptr, nullptr));
  EXPECT_EQ(refusing.GetWindowRef(), nullptr);
  EXPECT_FALSE(refusing.Show());
}

TEST_F(WindowTest, AttributesKeepTheDocumentedBitsOnly) {
  // Bit 25 is set whatever the input. With all bits given, only those in the mask survive; bit 19
  // is not among them, so given alone it yields the same result as 0.
  EXPECT_EQ(window->MacAttrToWindowAttributes(0), 1u << 25);
  EXPECT_EQ(window->MacAttrToWindowAttributes(0xFFFFFFFF), 0x1F27003Fu | (1u << 25));
  EXPECT_EQ(window->MacAttrToWindowAttributes(1u << 19), 1u << 25);  // compositing is dropped
}

}  // namespace
}  // namespace zemra::test
