// Framework windows shown by the X server: pixels, input from the server, keys and modifiers.
#include <X11/keysym.h>

#include <unistd.h>

#include <memory>
#include <thread>
#include <vector>

#include "compat/toolbox/IdleWork.h"
#include "compat/toolbox/ToolboxBackend.h"
#include "compat/window/StandardLook.h"
#include "compat/window/WindowBackend.h"
#include "compat/window/WindowToolbox.h"
#include "tests/support/ThreadSleeps.h"
#include "tests/support/Wait.h"
#include "tests/x11_windows/X11Fixture.h"

// Last: Xlib's macros (None, Status, Bool) stay out of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zemra::test {
namespace {

TEST(X11BackendChoice, TestRunsAndRunsWithoutADisplayKeepTheHeadlessBackends) {
  ZEMRA_REQUIRE_XVFB();
  const std::string display = testsupport::XvfbServer::Instance().Display();
  const char* testRunVar = std::getenv("ZEMRA_TEST");
  const std::string testRun = testRunVar ? testRunVar : "";
  struct Case {
    const char* displayVar;
    bool testRun;
  };
  for (const Case& c : {Case{nullptr, false}, Case{"", false}, Case{display.c_str(), true}}) {
    if (c.displayVar)
      setenv("DISPLAY", c.displayVar, 1);
    else
      unsetenv("DISPLAY");
    if (c.testRun)
      setenv("ZEMRA_TEST", "1", 1);
    else
      unsetenv("ZEMRA_TEST");
    EXPECT_FALSE(compat::x11::InstallBackendForEnvironment()) << (c.displayVar ? c.displayVar : "(unset)");
    EXPECT_STREQ(compat::CurrentToolboxBackend().Name(), "headless");
    EXPECT_STREQ(compat::CurrentWindowBackend().Name(), "headless");
  }
  setenv("DISPLAY", display.c_str(), 1);
  unsetenv("ZEMRA_TEST");
  EXPECT_TRUE(compat::x11::InstallBackendForEnvironment());
  EXPECT_STREQ(compat::CurrentToolboxBackend().Name(), "x11");
  EXPECT_STREQ(compat::CurrentWindowBackend().Name(), "x11");
  compat::x11::UninstallX11Backend();
  EXPECT_STREQ(compat::CurrentToolboxBackend().Name(), "headless");
  EXPECT_STREQ(compat::CurrentWindowBackend().Name(), "headless");
  if (testRunVar) setenv("ZEMRA_TEST", testRun.c_str(), 1);
}

// A plug-in's own connection, as a pipe: what can be read there wakes the resting loop as input.
TEST_F(X11WindowTest, AWatchedConnectionWakesTheRestingLoopAsInput) {
  testsupport::ScopedTimeScale realTime(1);
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  compat::x11::WatchInput(fds[0], true);
  // A test before this one may have typed within the last second: the loop rests only past it.
  compat::PumpEventsFor(1100);
  std::vector<uint64_t> ticks;
  EventLoopTimerRef timer = nullptr;
  ASSERT_EQ(noErr, compat::InstallWorkWaitingTimer(
                       0, 0.010, 3600,
                       [](EventLoopTimerRef, void* ud) {
                         auto* t = static_cast<std::vector<uint64_t>*>(ud);
                         t->push_back(compat::NowMicros());
                         if (t->size() == 3) QuitEventLoop(GetCurrentEventLoop());
                       },
                       &ticks, &timer));
  compat::PumpEventsFor(1100);  // fired once, then past any input's second: resting
  ASSERT_EQ(1u, ticks.size());
  // Written once the loop sleeps its rest: the watch must wake it there.
  std::thread writer([&, loop = gettid()] {
    while (!testsupport::ThreadSleeps(loop)) std::this_thread::yield();
    [[maybe_unused]] ssize_t n = write(fds[1], "x", 1);
  });
  // Without the watch the loop would sleep out the timer's hour, and this run its thirty seconds.
  EXPECT_EQ(eventLoopQuitErr, RunCurrentEventLoop(30)) << "woken, then ticking at its pace";
  writer.join();
  char c;
  [[maybe_unused]] ssize_t n = read(fds[0], &c, 1);  // read, as the plug-in's idle would
  compat::x11::WatchInput(fds[0], false);
  RemoveEventLoopTimer(timer);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(X11WindowTest, TheScreenShowsTheComposedBufferAndEveryFlushedChange) {
  RecordingLayer* back = AddLayer("back", 0, 0, 400, 300);
  RecordingLayer* badge = AddLayer("badge", 40, 30, 120, 90);
  back->Paint(0xFF203040);
  badge->Paint(0xFFC08010);
  window->DrawLayers(true);
  WindowRef w = window->GetWindowRef();
  EXPECT_TRUE(PumpUntil([&] { return FirstDifference(*display, w).empty(); })) << FirstDifference(*display, w);

  // A flush alone reaches the screen: no expose comes for it.
  badge->Paint(0xFF10E070);
  window->DrawLayers(true);
  EXPECT_EQ(FirstDifference(*display, w), "");

  // Hidden and shown again, the server's expose redraws from the buffer.
  window->Hide();
  PumpUntil([] { return false; }, 50);
  window->Show();
  ASSERT_TRUE(display->WaitMapped(native, 3000));
  EXPECT_TRUE(PumpUntil([&] { return FirstDifference(*display, w).empty(); })) << FirstDifference(*display, w);
}

// What a window manager reads of the window, on a connection of its own: its one size (the size it was given
// last, never the one it was made with), the program's class and the title. A window made larger anyway
// shows the panel's colour where nothing draws.
TEST_F(X11WindowTest, TheWindowManagerReadsOneFixedSizeTheClassAndTheTitle) {
  window->Resize(600, 400, false);
  display->Sync();
  const std::unique_ptr<::Display, int (*)(::Display*)> connection(
      XOpenDisplay(testsupport::XvfbServer::Instance().Display().c_str()), XCloseDisplay);
  ::Display* manager = connection.get();
  ASSERT_TRUE(manager);
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(manager, native, &hints, &supplied));
  EXPECT_EQ(PMinSize | PMaxSize, hints.flags & (PMinSize | PMaxSize));
  EXPECT_EQ(std::vector<int>({600, 400, 600, 400, 600, 400}),
            std::vector<int>({hints.min_width, hints.min_height, hints.max_width, hints.max_height, hints.width,
                              hints.height}))
      << "smallest, largest and proposed size";
  XClassHint cls{};
  ASSERT_TRUE(XGetClassHint(manager, native, &cls));
  EXPECT_STREQ("x11_windows_tests", cls.res_name);
  EXPECT_STREQ("X11_windows_tests", cls.res_class);
  XFree(cls.res_name);
  XFree(cls.res_class);
  char* title = nullptr;
  ASSERT_TRUE(XFetchName(manager, native, &title));
  EXPECT_STREQ("Test", title);
  XFree(title);

  RecordingLayer* back = AddLayer("back", 0, 0, 600, 400);
  back->Paint(0xFF203040);
  window->DrawLayers(true);
  // Within the test server's 1024 x 768 screen, which the pixels are read from.
  XResizeWindow(manager, native, 700, 480);
  XSync(manager, False);
  WindowRef w = window->GetWindowRef();
  const auto width = [&] {
    Rect r{};
    GetWindowBounds(w, kWindowContentRgn, &r);
    return r.right - r.left;
  };
  ASSERT_TRUE(PumpUntil([&] { return width() == 700; })) << "the window follows its new size: " << width();
  EXPECT_TRUE(PumpUntil([&] { return FirstDifference(*display, w).empty(); })) << FirstDifference(*display, w);
  std::vector<uint32_t> corner;
  ASSERT_TRUE(display->ReadPixels(native, 650, 450, 1, 1, &corner));
  EXPECT_EQ(compat::look::kPanel, corner[0]) << std::hex << "the area the panel does not cover: " << corner[0];
}

TEST_F(X11WindowTest, AClickFromTheServerReachesTheControlUnderIt) {
  RecordingLayer* layer = AddLayer("layer", 0, 0, 400, 300);
  AddControl(layer, "c", 50, 60, 100, 40);
  ClickAt(70, 80);
  EXPECT_TRUE(PumpUntil([&] { return Logged("c up 20,20"); }));
  EXPECT_TRUE(Logged("c down 20,20"));

  // A second quick press at the same place is a double click.
  ClickAt(70, 80);
  EXPECT_TRUE(PumpUntil([&] { return Logged("c double 20,20"); }));
}

TEST_F(X11WindowTest, KeysReachTheFocusedControlWithTheirModifiers) {
  RecordingLayer* layer = AddLayer("layer", 0, 0, 400, 300);
  RecordingControl* c = AddControl(layer, "c", 50, 60, 100, 40);
  ClickAt(10, 10);  // the window takes the keyboard focus
  ASSERT_TRUE(PumpUntil([&] { return GetUserFocusWindow() == window->GetWindowRef(); }));
  c->SetFocus(0);

  Press(display, {XK_z, XK_q});
  EXPECT_TRUE(PumpUntil([&] { return c->typed == "zq"; })) << c->typed;

  // A modifier key alone changes the modifier word at once and types nothing.
  struct Case {
    uint32_t modifierSym;
    UInt32 bit;
  };
  for (const Case& k : {Case{XK_Shift_L, shiftKey}, Case{XK_Control_L, cmdKey}, Case{XK_Alt_L, optionKey}}) {
    display->FakeKey(k.modifierSym, true);
    EXPECT_TRUE(PumpUntil([&] { return GetCurrentKeyModifiers() == k.bit; })) << "modifier bit " << k.bit;
    display->FakeKey(k.modifierSym, false);
    EXPECT_TRUE(PumpUntil([&] { return GetCurrentKeyModifiers() == 0; })) << "modifier bit " << k.bit;
  }
  display->FakeKey(XK_Shift_L, true);
  Press(display, {XK_y});
  display->FakeKey(XK_Shift_L, false);
  EXPECT_TRUE(PumpUntil([&] { return c->typed == "zqY"; })) << c->typed;
}

}  // namespace
}  // namespace zemra::test
