#pragma once
// The window a plug-in's editor lives in, from the handle its host passed: one of our own windows (a host
// in this process, as the headless test host is), or a native window of the display backend, in which a
// child window is made. Null when the handle is neither.
#include "compat/window/WindowToolbox.h"

namespace compat {

WindowRef AdoptHostWindow(void* handle, int width, int height);
// Whether AdoptHostWindow can make something of the handle: one of our windows, or any handle once a
// display backend adopts native ones.
bool CanAdoptHostWindow(void* handle);
// Undoes AdoptHostWindow: a child window made for a native handle goes back to the backend that made it;
// our own windows stay as they are.
void ReleaseHostWindow(WindowRef window);

// The display backend's way to wrap a native handle (both null: no native windows, as headless).
struct HostWindowAdopter {
  WindowRef (*adopt)(void* handle, int width, int height);
  void (*release)(WindowRef window);
};
void SetHostWindowAdopter(const HostWindowAdopter& adopter);

}  // namespace compat
