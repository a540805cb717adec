/*
 * Runs the X11 display layer against a private Xvfb server. Each test opens its own connection,
 * puts up a window, and then either reads pixels back from the server or injects pointer and key
 * input and checks the events that come out of the queue. Clicks are injected at root coordinates,
 * so the click tests first ask where the window stands on the screen. Windows are waited for until
 * they are mapped, before anything is drawn or clicked.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "compat/x11/X11Display.h"
#include "tests/compat_x11/XvfbServer.h"

using compat::x11::Display;
using compat::x11::InputEvent;
using compat::x11::NativeWindow;

namespace {

// Keysyms the tests press.
constexpr uint32_t kKeyLeft = 0xFF51, kKeyControl = 0xFFE3, kKeyShift = 0xFFE1, kKeyA = 0x61, kKeyReturn = 0xFF0D;

class X11DisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    // Without a server the macro's GTEST_SKIP returns from SetUp itself, so the connection below
    // is not tried and gtest leaves out the test's body.
    ZEMRA_REQUIRE_XVFB();
    display = Display::Open(testsupport::XvfbServer::Instance().Display().c_str());
    ASSERT_TRUE(display) << "cannot connect to " << testsupport::XvfbServer::Instance().Display();
  }

  // Reads events until one matches; false after two seconds of real time.
  bool WaitFor(InputEvent* out, const std::function<bool(const InputEvent&)>& match, Display* d = nullptr) {
    Display& from = d ? *d : *display;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
      InputEvent e;
      // Empties the queue before sleeping. Events that do not match are dropped, so a test has to
      // wait for its events in the order in which they arrive.
      while (from.NextEvent(&e)) {
        if (match(e)) {
          *out = e;
          return true;
        }
      }
      // The two-second limit is looked at between these waits, not during one.
      from.WaitForEvent(5000);
    }
    return false;
  }

  NativeWindow ShownWindow(int x, int y, int w, int h) {
    NativeWindow win = display->CreateTopLevel(x, y, w, h, "test");
    display->Show(win);
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and this
    // function returns the window.
    EXPECT_TRUE(display->WaitMapped(win, 2000));
    return win;
  }

  static std::vector<uint32_t> Pattern(int w, int h) {
    // Red is built from the column, green from the row and blue from both, so a shifted or
    // transposed copy does not match. Pixel (3, 2) is 0xFF0C0A01: 3 * 4 = 12, 2 * 5 = 10, 3 ^ 2 =
    // 1.
    std::vector<uint32_t> p(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) p[size_t(y) * size_t(w) + size_t(x)] = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | uint32_t((x ^ y) & 0xFF);
    return p;
  }

  void ClickAt(int rootX, int rootY, int button) {
    // The button calls carry no position: a click lands where the pointer stands, so the motion
    // has to come first.
    display->FakeMotion(rootX, rootY);
    display->FakeButton(button, true);
    display->FakeButton(button, false);
  }

  std::unique_ptr<Display> display;
};

TEST_F(X11DisplayTest, ExposedWindowShowsTheBlittedBufferPixelForPixel) {
  const int w = 60, h = 40;
  NativeWindow win = ShownWindow(10, 10, w, h);
  InputEvent e;
  ASSERT_TRUE(WaitFor(&e, [&](const InputEvent& ev) { return ev.kind == InputEvent::kExpose && ev.window == win; }));
  std::vector<uint32_t> buffer = Pattern(w, h);
  display->Blit(win, buffer.data(), w, h, size_t(w) * 4, 0, 0, w, h);
  std::vector<uint32_t> shown;
  ASSERT_TRUE(display->ReadPixels(win, 0, 0, w, h, &shown));
  // The buffer's alpha byte is masked off, as the pixels read back are expected without one.
  for (size_t i = 0; i < buffer.size(); ++i)
    ASSERT_EQ(buffer[i] & 0xFFFFFF, shown[i]) << "pixel " << i % w << "," << i / w;

  // A partial blit changes only its rectangle, read from the same place of the buffer.
  std::vector<uint32_t> second(buffer.size(), 0xFF123456);
  display->Blit(win, second.data(), w, h, size_t(w) * 4, 5, 6, 7, 8);
  ASSERT_TRUE(display->ReadPixels(win, 0, 0, w, h, &shown));
  // The rectangle starts at (5, 6) and measures 7 by 8, so its last pixel is (11, 13). Pixel (12,
  // 14) lies just outside and must still show the first buffer.
  EXPECT_EQ(0x123456u, shown[size_t(6) * w + 5]);
  EXPECT_EQ(0x123456u, shown[size_t(13) * w + 11]);
  EXPECT_EQ(buffer[size_t(14) * w + 12] & 0xFFFFFF, shown[size_t(14) * w + 12]);
}

TEST_F(X11DisplayTest, SyntheticClicksArriveAsToolboxButtonsWithWindowPointsAndClickCounts) {
  NativeWindow win = ShownWindow(100, 80, 120, 90);
  int rx = 0, ry = 0;
  ASSERT_TRUE(display->Geometry(win, &rx, &ry, nullptr, nullptr));
  // The order of the rows matters: the first two are the same click twice, so the second counts 2;
  // the third changes button and place, which starts the count at 1 again.
  struct Case {
    int button;
    int x, y;
    int clickCount;
  } cases[] = {{1, 10, 12, 1}, {1, 10, 12, 2}, {2, 40, 30, 1}, {3, 50, 60, 1}};
  for (const Case& c : cases) {
    ClickAt(rx + c.x, ry + c.y, c.button);
    InputEvent down, up;
    ASSERT_TRUE(WaitFor(&down, [](const InputEvent& ev) { return ev.kind == InputEvent::kButtonDown; }));
    ASSERT_TRUE(WaitFor(&up, [](const InputEvent& ev) { return ev.kind == InputEvent::kButtonUp; }));
    EXPECT_EQ(win, down.window);
    EXPECT_EQ(c.button, down.button);
    EXPECT_EQ(c.x, down.x);
    EXPECT_EQ(c.y, down.y);
    EXPECT_EQ(rx + c.x, down.rootX);
    EXPECT_EQ(c.clickCount, down.clickCount) << "button " << c.button << " at " << c.x << "," << c.y;
    // X reports the button state from before an event, so the pressed button has to be added on
    // the way down and taken out on the way up for both lines to hold.
    EXPECT_NE(0u, down.buttons);
    EXPECT_EQ(0u, up.buttons);
  }
}

TEST_F(X11DisplayTest, KeysArriveWithToolboxCodesAndModifierWord) {
  NativeWindow win = ShownWindow(0, 0, 50, 50);
  display->SetInputFocus(win);
  struct Case {
    uint32_t modifierKey;  // 0: none
    uint32_t key;
    uint8_t charCode;
    uint32_t modifiers;
  } cases[] = {
      {0, kKeyLeft, 0x1C, 0},
      {kKeyControl, kKeyLeft, 0x1C, compat::x11::kModCommand},
      {kKeyShift, kKeyA, 'A', compat::x11::kModShift},
      {0, kKeyReturn, 0x0D, 0},
  };
  for (const Case& c : cases) {
    if (c.modifierKey) display->FakeKey(c.modifierKey, true);
    display->FakeKey(c.key, true);
    display->FakeKey(c.key, false);
    if (c.modifierKey) display->FakeKey(c.modifierKey, false);
    InputEvent e;
    // Key presses without a character are passed over, so the press of Control or Shift itself is
    // not taken for the key under test.
    ASSERT_TRUE(WaitFor(&e, [&](const InputEvent& ev) { return ev.kind == InputEvent::kKeyDown && ev.charCode; }));
    EXPECT_EQ(c.charCode, e.charCode) << "keysym " << std::hex << c.key;
    EXPECT_EQ(c.modifiers, e.modifiers) << "keysym " << std::hex << c.key;
    if (c.key == kKeyLeft) {
      EXPECT_EQ(123u, e.keyCode);
    }
  }
}

TEST_F(X11DisplayTest, ChildOfAnotherClientsWindowDrawsAndGetsItsClicks) {
  // The host is another connection, as a real plug-in host would be.
  auto host = Display::Open(testsupport::XvfbServer::Instance().Display().c_str());
  ASSERT_TRUE(host);
  NativeWindow parent = host->CreateTopLevel(200, 200, 300, 200, "host");
  host->Show(parent);
  ASSERT_TRUE(host->WaitMapped(parent, 2000));
  EXPECT_FALSE(display->IsOurs(parent));

  const int w = 100, h = 60;
  NativeWindow child = display->CreateChild(parent, 20, 30, w, h);
  ASSERT_NE(0u, child);
  display->Show(child);
  ASSERT_TRUE(display->WaitMapped(child, 2000));
  std::vector<uint32_t> buffer = Pattern(w, h);
  display->Blit(child, buffer.data(), w, h, size_t(w) * 4, 0, 0, w, h);
  // The pixels are read through the other connection, and X keeps no order between connections:
  // the blit has to be finished first.
  display->Sync();
  std::vector<uint32_t> shown;
  ASSERT_TRUE(host->ReadPixels(parent, 20, 30, w, h, &shown)) << "read through the host's window";
  for (size_t i = 0; i < buffer.size(); ++i) ASSERT_EQ(buffer[i] & 0xFFFFFF, shown[i]) << "pixel " << i;

  int rx = 0, ry = 0;
  ASSERT_TRUE(display->Geometry(child, &rx, &ry, nullptr, nullptr));
  ClickAt(rx + 7, ry + 9, 1);
  InputEvent down;
  ASSERT_TRUE(WaitFor(&down, [](const InputEvent& ev) { return ev.kind == InputEvent::kButtonDown; }));
  EXPECT_EQ(child, down.window);
  EXPECT_EQ(7, down.x);
  EXPECT_EQ(9, down.y);
  EXPECT_EQ(child, display->QueryPointer().child);
}

}  // namespace
