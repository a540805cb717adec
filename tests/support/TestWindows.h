#pragma once
// Test drivers for windows of the GUI framework on the headless backend: input at window points, idle
// pumping, scripted modals that fail the running test instead of aborting, and PNG snapshots.
#include <string>
#include <vector>

#include "compat/window/HeadlessWindows.h"
#include "framework/LumWindow.h"

namespace zemra::test {

// For the life of a test: a modal (alert, file dialog, popup, drag) with no script entry fails the test
// with what was shown; script entries left over at the end fail it too.
class ScriptedModals {
 public:
  ScriptedModals();
  ~ScriptedModals();
  ScriptedModals(const ScriptedModals&) = delete;
  ScriptedModals& operator=(const ScriptedModals&) = delete;
  // What the unscripted modals showed, in order.
  const std::vector<std::string>& Unscripted() const { return m_unscripted; }

 private:
  std::vector<std::string> m_unscripted;
};

// A window point of `window` as a screen point.
Point ToScreen(CLumWindow* window, int x, int y);

// Mouse input at window points, delivered as the platform would.
OSStatus MouseDown(CLumWindow* window, int x, int y, EventMouseButton button = kEventMouseButtonPrimary,
                   UInt32 macModifiers = 0, UInt32 clickCount = 1);
OSStatus MouseMove(CLumWindow* window, int x, int y, UInt32 macModifiers = 0);
OSStatus MouseUp(CLumWindow* window, int x, int y, EventMouseButton button = kEventMouseButtonPrimary,
                 UInt32 macModifiers = 0);
// Press, release.
void Click(CLumWindow* window, int x, int y, UInt32 macModifiers = 0);
OSStatus MouseWheel(CLumWindow* window, int x, int y, int axis, int delta, UInt32 macModifiers = 0);

// Keys (platform modifier word: shiftKey, cmdKey, optionKey, controlKey).
OSStatus KeyDown(char character, UInt32 keyCode = 0, UInt32 macModifiers = 0);
OSStatus KeyUp(char character, UInt32 keyCode = 0, UInt32 macModifiers = 0);
// Key down and up for each character of the text.
void Type(const std::string& text);

// A drag step at a window point.
compat::DragStep DragAt(CLumWindow* window, int x, int y, SInt16 macModifiers = 0);

// Runs the event loop (timers, posted events) for `ms` of process time.
void PumpIdle(unsigned ms);

// The window's pixels as a PNG file in the test output folder ($ZEMRA_TEST_OUTPUT, else the temporary
// folder); returns the path, empty on failure.
std::string SaveWindowPNG(CLumWindow* window, const std::string& name);

}  // namespace zemra::test
