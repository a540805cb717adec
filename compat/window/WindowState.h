#pragma once
// What the window layer keeps beside the toolbox's window and control records: screen placement order,
// ports, the view tree, keyboard focus and drag handlers. Shared by the window calls of the platform
// layer only.
#include <string>
#include <vector>

#include "compat/toolbox/WindowRecords.h"
#include "compat/window/WindowToolbox.h"

struct WindowExt {
  CGrafPtr port = nullptr;
  ControlRef root = nullptr;
  ControlRef focus = nullptr;
  bool collapsed = false;
  bool modified = false;
  bool userMovable = true;
  SRefCon refCon = nullptr;
  struct Tracking {
    DragTrackingHandlerUPP handler;
    void* refCon;
  };
  struct Receive {
    DragReceiveHandlerUPP handler;
    void* refCon;
  };
  std::vector<Tracking> tracking;
  std::vector<Receive> receive;
};

struct ControlExt {
  ControlRef parent = nullptr;
  std::vector<ControlRef> children;
  HIRect frame{};  // in the parent's coordinates (the window's content for the root's children)
  bool isRoot = false;
  HIObjectClassRef objectClass = nullptr;
  // Areas marked for redrawing since the last draw, in the view's coordinates.
  std::vector<HIRect> dirty;
};

namespace compat::look {
class Painter;
}

namespace compat::window_internal {

// Every live window, front first.
std::vector<WindowRef>& Windows();
bool IsLiveWindow(WindowRef window);
// Null for windows and controls this layer does not know.
WindowExt* Ext(WindowRef window);
ControlExt* Ext(ControlRef control);
// A control of this layer: in the window (or unowned when null), child of `parent` when given.
ControlRef NewControl(WindowRef window, ControlRef parent, const HIRect& frame, OSType kind);
// The control's top-left in its window's content coordinates.
HIPoint ControlOrigin(ControlRef control);
void ControlGone(ControlRef control);
// A press that the compositing window's handlers left alone goes to the view under it: its hit test, then,
// for a part other than none, its click event. eventNotHandledErr when no view took it.
OSStatus ClickView(WindowRef window, Point where, EventMouseButton button, UInt32 modifiers, UInt32 clickCount);
// The toolbox's standard controls (progress bar, static text, push button) in the editor's look.
void DrawStandardControl(ControlRef control);
// Fills the port of a window that holds standard controls with the panel and draws them; other windows
// are left alone.
void DrawStandardWindow(WindowRef window);
// A press (screen point) on a push button of the window lights it; true when a button took the press.
bool PressStandardButton(WindowRef window, Point where);
// Ends that press: released over the button it sends the button's hit and command. True when a button
// was held.
bool ReleaseStandardButton(Point where);
// Escape presses the window's cancel button, Return and Enter its OK button; true when one was pressed.
bool KeyStandardButton(WindowRef window, char character);
void StandardControlGone(ControlRef control);
// Popups, sliders, check boxes, tabs and panes (compat/window/ThemeControls.h).
bool IsThemeControl(ControlRef control);
// The control and every pane holding it are visible.
bool ShownInWindow(ControlRef control);
void DrawThemeControl(look::Painter& painter, ControlRef control);
// A press at a point of the window's content on the control: true when the control took it (a disabled
// one swallows it).
bool PressThemeControl(ControlRef control, Point local);
void ThemeControlGone(ControlRef control);
// "Title1, Title2 > [Sub1, Sub2], -, (Disabled)": what a popup shows, for failure messages and the log.
std::string DescribeMenu(MenuRef menu);
// One row of a menu as a backend draws it.
struct MenuEntry {
  std::string text;  // UTF-8
  bool enabled = true;
  bool separator = false;
  bool checked = false;
  MenuRef subMenu = nullptr;
};
std::vector<MenuEntry> MenuEntries(MenuRef menu);
// The choice of the enabled item with this text in the menu or its submenus: (menu id << 16) | item, or 0.
long FindMenuChoice(MenuRef menu, const std::string& text);

}  // namespace compat::window_internal
