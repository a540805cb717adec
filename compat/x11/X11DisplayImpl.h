#pragma once
// The Xlib side of a Display, shared by the files of the connection (windows and input; selections and
// drops from other applications). Private to compat/x11.
#include <X11/Xlib.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "compat/x11/X11Display.h"

namespace compat::x11 {

// Our windows listen for everything the toolbox turns into events.
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                            KeyReleaseMask | FocusChangeMask | EnterWindowMask | LeaveWindowMask |
                            StructureNotifyMask;

struct Display::Impl {
  ::Display* dpy = nullptr;
  int screen = 0;
  Visual* visual = nullptr;
  int depth = 0;
  Atom wmDelete = None;
  Atom wmProtocols = None;
  std::set<NativeWindow> ours;
  std::set<NativeWindow> topLevels;  // of ours, the windows for the window manager
  std::vector<long> icon;  // _NET_WM_ICON: width, height, then the pixels; empty: none
  void ApplyIcon(NativeWindow window);
  std::map<PointerShape, Cursor> cursors;
  GC gc = nullptr;
  // Click counting: quick presses of one button at one place.
  struct LastPress {
    unsigned int button = 0;
    Time time = 0;
    int x = 0, y = 0;
    int count = 0;
  } lastPress;

  // Transfers with other applications (compat/x11/X11Transfer.cpp).
  Atom Intern(const char* name) { return XInternAtom(dpy, name, False); }
  void MakeDropTarget(NativeWindow window);
  // A client message or selection event of a transfer; false for any other event. Events for the
  // toolbox go to `ready`.
  bool HandleTransferEvent(XEvent& e);
  std::deque<InputEvent> ready;
  struct IncomingDrop {
    NativeWindow source = 0, target = 0;
    bool data = false;      // the file list has arrived
    bool moved = false;     // the toolbox saw a position
    bool dropped = false;   // the drop came before the data
    int rootX = 0, rootY = 0;
    std::vector<std::string> paths;
  } drop;
  std::map<std::string, std::string> offered;  // the clipboard we own: target name -> bytes
  NativeWindow clipboardWindow = 0;

  NativeWindow Create(NativeWindow parent, int x, int y, int w, int h, bool overrideRedirect) {
    XSetWindowAttributes a{};
    a.event_mask = kEventMask;
    a.background_pixmap = None;  // we paint everything; no server flash of a background colour
    a.override_redirect = overrideRedirect ? True : False;
    a.bit_gravity = NorthWestGravity;
    Window win = XCreateWindow(dpy, parent, x, y, unsigned(w > 0 ? w : 1), unsigned(h > 0 ? h : 1), 0, CopyFromParent,
                               InputOutput, CopyFromParent,
                               CWEventMask | CWBackPixmap | CWOverrideRedirect | CWBitGravity, &a);
    if (win) {
      ours.insert(win);
      MakeDropTarget(win);
    }
    return win;
  }

  int ClickCount(const XButtonEvent& b) {
    constexpr Time kDoubleClickMs = 500;
    constexpr int kSlop = 4;
    LastPress& p = lastPress;
    bool again = p.count > 0 && p.button == b.button && b.time - p.time <= kDoubleClickMs &&
                 std::abs(b.x_root - p.x) <= kSlop && std::abs(b.y_root - p.y) <= kSlop;
    p.count = again ? p.count + 1 : 1;
    p.button = b.button;
    p.time = b.time;
    p.x = b.x_root;
    p.y = b.y_root;
    return p.count;
  }
};


}  // namespace compat::x11
