/*
 * Sends simulated mouse and key input to the headless backend: window points pass through ToScreen
 * first, so a test can think in its window's coordinates, while keys go straight on and name no
 * window. ScriptedModals works on the backend's shared modal scripts and handler, so it has to be
 * made before the code that opens modals and outlive it.
 */
#include "tests/support/TestWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/Headless.h"

namespace zemra::test {

ScriptedModals::ScriptedModals() {
  // Both scripts are emptied first, so entries left by earlier code can't answer this test's
  // modals. The handler keeps `this`, so it must be gone before the object is.
  compat::headless::ClearScript();
  compat::headless::ClearWindowScript();
  compat::headless::SetUnscriptedModalHandler([this](const std::string& what) {
    m_unscripted.push_back(what);
    ADD_FAILURE() << "unscripted modal: " << what;
  });
}

ScriptedModals::~ScriptedModals() {
  // Counted before the scripts are cleared, which would bring the sum to 0 whatever was left.
  EXPECT_EQ(compat::headless::PendingScriptEntries() + compat::headless::PendingWindowScriptEntries(), 0u)
      << "the script expected modals that never came";
  compat::headless::SetUnscriptedModalHandler(nullptr);
  compat::headless::ClearScript();
  compat::headless::ClearWindowScript();
}

Point ToScreen(CLumWindow* window, int x, int y) {
  tagLumPoint pt{x, y};
  window->LocalToGlobal(&pt);
  // Point takes the vertical value first: a screen position of x 300, y 40 becomes Point{40, 300}.
  return Point{static_cast<short>(pt.y), static_cast<short>(pt.x)};
}

OSStatus MouseDown(CLumWindow* window, int x, int y, EventMouseButton button, UInt32 mods, UInt32 clicks) {
  return compat::headless::MouseDown(ToScreen(window, x, y), button, mods, clicks);
}

OSStatus MouseMove(CLumWindow* window, int x, int y, UInt32 mods) {
  return compat::headless::MouseMove(ToScreen(window, x, y), mods);
}

OSStatus MouseUp(CLumWindow* window, int x, int y, EventMouseButton button, UInt32 mods) {
  return compat::headless::MouseUp(ToScreen(window, x, y), button, mods);
}

void Click(CLumWindow* window, int x, int y, UInt32 mods) {
  MouseDown(window, x, y, kEventMouseButtonPrimary, mods);
  MouseUp(window, x, y, kEventMouseButtonPrimary, mods);
}

OSStatus MouseWheel(CLumWindow* window, int x, int y, int axis, int delta, UInt32 mods) {
  return compat::headless::MouseWheel(ToScreen(window, x, y), static_cast<EventMouseWheelAxis>(axis), delta, mods);
}

OSStatus KeyDown(char c, UInt32 keyCode, UInt32 mods) { return compat::headless::KeyDown(c, keyCode, mods); }
OSStatus KeyUp(char c, UInt32 keyCode, UInt32 mods) { return compat::headless::KeyUp(c, keyCode, mods); }

// Keys go with the defaults, key code 0 and no modifiers: 'A' arrives as a character without
// shiftKey.
void Type(const std::string& text) {
  for (char c : text) {
    KeyDown(c);
    KeyUp(c);
  }
}

compat::DragStep DragAt(CLumWindow* window, int x, int y, SInt16 mods) { return {ToScreen(window, x, y), mods}; }

void PumpIdle(unsigned ms) { compat::PumpEventsFor(ms); }

std::string SaveWindowPNG(CLumWindow* window, const std::string& name) {
  const char* dir = std::getenv("ZEMRA_TEST_OUTPUT");
  if (!dir) dir = std::getenv("TMPDIR");
  std::string path = std::string(dir ? dir : "/tmp") + "/" + name + ".png";
  return compat::headless::SaveWindowAsPNG(window->GetWindowRef(), path.c_str()) ? path : std::string();
}

}  // namespace zemra::test
