#pragma once
// Framework windows on the X11 backend, on a private Xvfb server: skipped with the reason when the
// server cannot start. Each test installs the backend and takes it away again, so the tests run alike in
// one process or in one each.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <X11/keysym.h>

#include "compat/toolbox/EventLoop.h"
#include "compat/x11/X11Backend.h"
#include "compat/x11/X11Session.h"
#include "tests/compat_x11/XvfbServer.h"
#include "tests/framework/WindowFixture.h"

namespace zemra::test {

// Runs the event loop until `done` holds; false after `realMs` of wall time.
inline bool PumpUntil(const std::function<bool()>& done, int realMs = 4000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    compat::PumpEventsUntil(done, 20);
  }
  return true;
}

// Presses and releases each key (keysyms) in turn.
inline void Press(compat::x11::Display* d, std::initializer_list<uint32_t> syms) {
  for (uint32_t sym : syms) {
    d->FakeKey(sym, true);
    d->FakeKey(sym, false);
  }
}

// Runs `action` once on the event loop, inside whichever modal loop runs by then. A modal that opens on
// an event from the server (a popup dropped by a click) comes later than the loop's next turn on a loaded
// machine: `ready` holds back the action until it is up. A modal that is still open long after gets
// Escape, so that a lost key fails the test instead of hanging it.
class OnLoopSoon {
 public:
  explicit OnLoopSoon(std::function<void()> action, std::function<bool()> ready = {})
      : action_(std::move(action)), ready_(std::move(ready)) {
    InstallEventLoopTimer(GetMainEventLoop(), 0.05, 0.01, &Fire, this, &timer_);
    InstallEventLoopTimer(GetMainEventLoop(), 200, 0, &Rescue, this, &rescue_);
  }
  ~OnLoopSoon() {
    if (timer_) RemoveEventLoopTimer(timer_);
    RemoveEventLoopTimer(rescue_);
  }

 private:
  static void Fire(EventLoopTimerRef, void* self) {
    auto* me = static_cast<OnLoopSoon*>(self);
    if (me->ready_ && !me->ready_()) return;
    RemoveEventLoopTimer(me->timer_);
    me->timer_ = nullptr;
    me->action_();
  }
  static void Rescue(EventLoopTimerRef, void*) {
    ADD_FAILURE() << "the modal was still open";
    Press(compat::x11::CurrentDisplay(), {XK_Escape});
  }
  std::function<void()> action_;
  std::function<bool()> ready_;
  EventLoopTimerRef timer_ = nullptr, rescue_ = nullptr;
};

// True while a popup menu or another modal of the backend has the input.
inline bool ModalOpen() { return compat::x11::TheSession() && compat::x11::TheSession()->InModal(); }

// The first pixel where the X window differs from the window's port, as text; empty when they agree.
inline std::string FirstDifference(compat::x11::Display& display, WindowRef window) {
  CGrafPtr port = GetWindowPort(window);
  Rect bounds;
  GetPortBounds(port, &bounds);
  const int w = bounds.right, h = bounds.bottom;
  std::vector<uint32_t> shown;
  if (!display.ReadPixels(compat::x11::PortWindowOf(window), 0, 0, w, h, &shown)) return "no pixels";
  PixMapHandle pm = GetGWorldPixMap(port);
  const int stride = ((*pm)->rowBytes & 0x3FFF) / 4;
  const auto* buffer = reinterpret_cast<const uint32_t*>(GetPixBaseAddr(pm));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t want = buffer[y * stride + x] & 0xFFFFFF, got = shown[size_t(y) * size_t(w) + size_t(x)];
      if (want != got)
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": port " + std::to_string(want) +
               ", screen " + std::to_string(got);
    }
  return {};
}

// The backend on the test's server, and a host's top-level window made on a connection of its own, as a
// host process makes the window it hands to a plug-in's editor.
struct ForeignHost {
  ~ForeignHost() {
    host.reset();
    compat::x11::UninstallX11Backend();
  }
  void OpenHost() {
    const char* name = testsupport::XvfbServer::Instance().Display().c_str();
    ASSERT_TRUE(compat::x11::InstallX11Backend(name));
    display = compat::x11::CurrentDisplay();
    host = compat::x11::Display::Open(name);
    ASSERT_TRUE(host);
    hostWindow = host->CreateTopLevel(50, 60, 320, 240, "host");
    host->Show(hostWindow);
    ASSERT_TRUE(host->WaitMapped(hostWindow, 3000));
  }

  compat::x11::Display* display = nullptr;  // the backend's connection
  std::unique_ptr<compat::x11::Display> host;
  compat::x11::NativeWindow hostWindow = 0;
};

class X11WindowTest : public WindowTest {
 protected:
  void SetUp() override {
    ZEMRA_REQUIRE_XVFB();
    ASSERT_TRUE(compat::x11::InstallX11Backend(testsupport::XvfbServer::Instance().Display().c_str()));
    display = compat::x11::CurrentDisplay();
    installed = true;
    WindowTest::SetUp();
    native = compat::x11::NativeWindowOf(window->GetWindowRef());
    ASSERT_NE(native, 0u);
    ASSERT_TRUE(display->WaitMapped(native, 3000));
  }
  void TearDown() override {
    if (installed) WindowTest::TearDown();
    compat::x11::UninstallX11Backend();
  }

  // The window point (of its port) as a point of the X screen.
  void RootOf(int x, int y, int* rootX, int* rootY) {
    ASSERT_TRUE(display->Geometry(compat::x11::PortWindowOf(window->GetWindowRef()), rootX, rootY, nullptr, nullptr));
    *rootX += x;
    *rootY += y;
  }

  void ClickAt(int x, int y) {
    int rx = 0, ry = 0;
    RootOf(x, y, &rx, &ry);
    display->FakeMotion(rx, ry);
    display->FakeButton(1, true);
    display->FakeButton(1, false);
  }

  bool Logged(const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); }

  compat::x11::Display* display = nullptr;
  compat::x11::NativeWindow native = 0;
  bool installed = false;
};

}  // namespace zemra::test
