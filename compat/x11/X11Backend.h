#pragma once
// The toolbox and window backends over a real X display: windows are X windows that show their ports,
// X input becomes toolbox events, and popup menus, alerts and file dialogs are drawn by us. Installed
// explicitly (tests) or by the application when a display is present; the headless backends stay the
// default otherwise.
#include "compat/window/WindowToolbox.h"
#include "compat/x11/X11Display.h"

namespace compat::x11 {

// Connects to `display` (null: $DISPLAY) and installs both backends and the host-window adopter (a
// host's handle is the XID of its window). False, with nothing changed, when
// no connection can be made. Call before the first window is created.
bool InstallX11Backend(const char* display = nullptr);

// Puts the headless backends back and closes the connection; windows still open lose their X windows.
// For a process (a test binary) that installs the backend more than once.
void UninstallX11Backend();

// The application's choice at start-up: X11 when $DISPLAY names a display and this is not a test run
// ($ZEMRA_TEST unset). True when X11 was installed.
bool InstallBackendForEnvironment();

// For a plug-in's editor opened into a host's window: a handle that is no window of ours is an X window
// of the host, so the backend is installed as for the application (DISPLAY set, not a test run). True
// when X11 is installed.
bool InstallBackendForHostWindow(void* handle);

// The connection the backends use; null before InstallX11Backend.
Display* CurrentDisplay();
// Another connection to the display, of a plug-in's copy of these backends that this process's loop drives
// through idle calls: while the loop rests, input there wakes it as user input. Loop thread.
void WatchInput(int fd, bool watch);
// The X window that shows a toolbox window (0 when it has none), and back.
NativeWindow NativeWindowOf(WindowRef window);
// The X window that shows the toolbox window's port: the window itself, or below the menu bar's band in the
// window that holds the bar. A view of another client (a plug-in's editor) goes there.
NativeWindow PortWindowOf(WindowRef window);
WindowRef WindowOfNative(NativeWindow native);

}  // namespace compat::x11
