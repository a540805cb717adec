#pragma once
// The seam between the window calls and what shows them. The headless backend (the default, and the one
// tests use) keeps windows offscreen and takes every choice a user would make (popup menus, drags, mouse
// tracking) from the test's script; a backend with real windows installs itself before the first window.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "compat/window/WindowToolbox.h"

namespace compat {

// One step of the pointer during a drag, in screen points; the last step is the drop.
struct DragStep {
  Point where;
  SInt16 modifiers;  // platform modifier word (shift, command, option)
};

// One mouse event during a tracking wait: moved, dragged, up or timed out, in screen points.
struct TrackingStep {
  MouseTrackingResult result;
  Point where;
  UInt32 modifiers;
};

class WindowBackend {
 public:
  virtual ~WindowBackend() = default;
  virtual const char* Name() const = 0;
  // Window life and look; the headless backend has nothing to show.
  virtual void WindowChanged(WindowRef) {}
  virtual void WindowDisposed(WindowRef) {}
  // Pixels of the window's port changed in the rectangle (content coordinates).
  virtual void PortFlushed(WindowRef, const Rect&) {}
  virtual void CursorChanged(ThemeCursor) {}
  // The menu bar is to show this root menu (DrawMenuBar); null: none.
  virtual void MenuBarChanged(MenuRef) {}
  // The application's icon changed (CurrentApplicationIcon).
  virtual void ApplicationIconChanged() {}
  // The display's clipboard, where the backend has one (else the process keeps its own): an offer replaces
  // what it holds (an empty one gives it up); the flavours offered now and their data.
  virtual bool HasClipboard() const { return false; }
  virtual void ScrapOffer(const std::map<ScrapFlavorType, std::vector<UInt8>>&) {}
  virtual std::vector<ScrapFlavorType> ScrapTypes() { return {}; }
  virtual bool ScrapRead(ScrapFlavorType, std::vector<UInt8>*) { return false; }
  // The main screen in screen points.
  virtual Rect ScreenBounds() const { return Rect{0, 0, 768, 1024}; }
  // The choice of a popup menu: (menu id << 16) | item, 0 for none. `items` names what was shown.
  virtual long PopUpMenuSelect(MenuRef menu, Point topLeft, short popUpItem) = 0;
  // The pointer's way during a drag that starts at `start`; the last step is the drop (empty: no drag).
  virtual std::vector<DragStep> TrackDrag(DragRef drag, Point start) = 0;
  // The next mouse event while a control tracks the mouse, waiting at most `timeout` seconds.
  virtual TrackingStep TrackMouse(EventTimeout timeout) = 0;
};

WindowBackend& CurrentWindowBackend();
void InstallWindowBackend(std::unique_ptr<WindowBackend> backend);
// Back to the default.
void InstallHeadlessWindowBackend();

}  // namespace compat
