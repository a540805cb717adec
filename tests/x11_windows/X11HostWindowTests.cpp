// Windows inside a foreign X window made on another connection, as a host makes them for an editor.
#include "compat/toolbox/ToolboxBackend.h"
#include "compat/window/HostWindow.h"
#include "tests/x11_windows/X11Fixture.h"

namespace zemra::test {
namespace {

using compat::x11::Display;
using compat::x11::NativeWindow;

class X11HostWindowTest : public ::testing::Test, protected ForeignHost {
 protected:
  void SetUp() override {
    ZEMRA_REQUIRE_XVFB();
    ASSERT_NO_FATAL_FAILURE(OpenHost());
  }

  // Through the seam a plug-in's editor uses: the host's handle is its window's XID.
  static WindowRef Adopt(NativeWindow parent, int width, int height) {
    return compat::AdoptHostWindow(reinterpret_cast<void*>(uintptr_t(parent)), width, height);
  }

  static OSStatus RecordPress(EventHandlerCallRef, EventRef event, void* self) {
    Point where{};
    GetEventParameter(event, kEventParamWindowMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where);
    static_cast<X11HostWindowTest*>(self)->presses.push_back(where);
    return noErr;
  }

  std::vector<Point> presses;
};

TEST_F(X11HostWindowTest, AnAdoptedWindowLivesInsideTheHostsWindow) {
  WindowRef w = Adopt(hostWindow, 200, 120);
  ASSERT_NE(w, nullptr);
  const NativeWindow child = compat::x11::NativeWindowOf(w);
  ASSERT_TRUE(display->WaitMapped(child, 3000)) << "the adopted window is shown";

  // It sits at the host window's top-left and goes where the host moves it.
  int hx = 0, hy = 0, cx = 0, cy = 0, cw = 0, ch = 0;
  host->MoveResize(hostWindow, 200, 150, 320, 240);
  host->Sync();
  ASSERT_TRUE(host->Geometry(hostWindow, &hx, &hy, nullptr, nullptr));
  ASSERT_TRUE(host->Geometry(child, &cx, &cy, &cw, &ch));
  EXPECT_EQ(std::vector<int>({cx, cy, cw, ch}), std::vector<int>({hx, hy, 200, 120}));

  // What is drawn and flushed in its port is what the host's connection reads back.
  CGContextRef cg = nullptr;
  ASSERT_EQ(CreateCGContextForPort(GetWindowPort(w), &cg), noErr);
  CGContextSetRGBFillColor(cg, 0.2, 0.6, 0.9, 1);
  CGContextFillRect(cg, CGRectMake(0, 0, 200, 120));
  CGContextSetRGBFillColor(cg, 0.9, 0.3, 0.1, 1);
  CGContextFillRect(cg, CGRectMake(20, 30, 50, 40));
  CGContextFlush(cg);
  CGContextRelease(cg);
  EXPECT_TRUE(PumpUntil([&] { return FirstDifference(*host, w).empty(); })) << FirstDifference(*host, w);

  // A click there reaches the toolbox window at the window point, though the host moved it.
  EventHandlerRef handler = nullptr;
  const EventTypeSpec press{kEventClassMouse, kEventMouseDown};
  InstallEventHandler(GetWindowEventTarget(w), &RecordPress, 1, &press, this, &handler);
  host->FakeMotion(cx + 25, cy + 35);
  host->FakeButton(1, true);
  host->FakeButton(1, false);
  EXPECT_TRUE(PumpUntil([&] { return !presses.empty(); }));
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(presses[0].h, 25);
  EXPECT_EQ(presses[0].v, 35);

  compat::ReleaseHostWindow(w);
  EXPECT_EQ(compat::x11::NativeWindowOf(w), 0u);
}

TEST_F(X11HostWindowTest, BadHandlesAndForeignReleasesChangeNothing) {
  EXPECT_EQ(Adopt(0, 200, 120), nullptr);
  EXPECT_EQ(Adopt(0x7FFFFF0, 200, 120), nullptr) << "no such X window";
  EXPECT_EQ(Adopt(hostWindow, 0, 120), nullptr);

  // Only adopted windows are released; a window of our own stays.
  Rect bounds{100, 100, 200, 300};
  WindowRef own = nullptr;
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &own), noErr);
  compat::ReleaseHostWindow(own);
  EXPECT_NE(compat::x11::NativeWindowOf(own), 0u);
  DisposeWindow(own);

  // The host may destroy its window first: the release that follows is quiet.
  WindowRef w = Adopt(hostWindow, 100, 80);
  ASSERT_NE(w, nullptr);
  host->Destroy(hostWindow);
  host->Sync();
  PumpUntil([] { return false; }, 50);
  compat::ReleaseHostWindow(w);
  display->Sync();
}

// In a host, a window of ours (a progress window) and an alert belong to the host's window that holds the
// editor and stand over it, wherever the host put it and whatever the toolbox placed the window at.
TEST_F(X11HostWindowTest, OurWindowsAndAlertsBelongToTheHostsWindowAndStandOverIt) {
  host->MoveResize(hostWindow, 200, 150, 320, 240);
  host->Sync();
  WindowRef editor = Adopt(hostWindow, 300, 200);
  ASSERT_NE(editor, nullptr);
  Rect bounds{0, 0, 100, 200};  // where a toolbox centring on the editor's own bounds put it
  WindowRef progress = nullptr;
  ASSERT_EQ(CreateNewWindow(kMovableModalWindowClass, 0, &bounds, &progress), noErr);
  ShowWindow(progress);
  const NativeWindow shown = compat::x11::NativeWindowOf(progress);
  ASSERT_TRUE(display->WaitMapped(shown, 3000));
  int x = 0, y = 0;
  ASSERT_TRUE(display->Geometry(shown, &x, &y, nullptr, nullptr));
  EXPECT_EQ(display->TransientFor(shown), hostWindow);
  EXPECT_EQ(display->WindowType(shown), "_NET_WM_WINDOW_TYPE_DIALOG");
  EXPECT_EQ(std::vector<int>({x, y}), std::vector<int>({200 + (320 - 200) / 2, 150 + (240 - 100) / 3}));
  DisposeWindow(progress);

  compat::AlertRequest alert;
  alert.alertType = 1;
  alert.message = "About";
  NativeWindow owner = 0, dialog = 0;
  {
    OnLoopSoon look([&] {
      display->Sync();
      dialog = display->FocusedWindow();
      owner = display->TransientFor(dialog);
      Press(display, {XK_Return});
    }, ModalOpen);
    compat::CurrentToolboxBackend().RunAlert(alert);
  }
  EXPECT_NE(dialog, 0u);
  EXPECT_EQ(owner, hostWindow);
  compat::ReleaseHostWindow(editor);
}

}  // namespace
}  // namespace zemra::test
