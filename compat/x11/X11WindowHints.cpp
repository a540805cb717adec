// What the window manager is told of how our windows belong together: a dialog or the menu bar stands for the
// main window (WM_TRANSIENT_FOR), kept above it and with it.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "compat/x11/X11DisplayImpl.h"

namespace compat::x11 {

void Display::SetTransientFor(NativeWindow window, NativeWindow owner) {
  if (owner)
    XSetTransientForHint(m->dpy, window, owner);
  else
    XDeleteProperty(m->dpy, window, XA_WM_TRANSIENT_FOR);
  XFlush(m->dpy);
}

NativeWindow Display::TransientFor(NativeWindow window) {
  Window owner = 0;
  return XGetTransientForHint(m->dpy, window, &owner) ? owner : 0;
}

}  // namespace compat::x11
