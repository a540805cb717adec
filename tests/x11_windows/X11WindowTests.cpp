// Framework windows shown by the X server: pixels, input from the server, keys and modifiers.
#include <X11/keysym.h>

#include "compat/toolbox/ToolboxBackend.h"
#include "compat/window/WindowBackend.h"
#include "tests/x11_windows/X11Fixture.h"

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
