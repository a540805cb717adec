// What the window manager is told of how our windows belong together: a dialog or the menu bar stands for the
// main window (WM_TRANSIENT_FOR), kept above it and with it; and the icon it shows for each of them.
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

void Display::Impl::ApplyIcon(NativeWindow window) {
  const Atom property = Intern("_NET_WM_ICON");
  if (icon.empty())
    XDeleteProperty(dpy, window, property);
  else
    XChangeProperty(dpy, window, property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(icon.data()), int(icon.size()));
}

void Display::SetIcon(const std::vector<uint32_t>& pixels, int width, int height) {
  m->icon.clear();
  if (!pixels.empty() && width > 0 && height > 0 && pixels.size() == size_t(width) * size_t(height)) {
    // Format 32 properties travel as longs on the client side, one word each.
    m->icon.reserve(pixels.size() + 2);
    m->icon.push_back(width);
    m->icon.push_back(height);
    m->icon.insert(m->icon.end(), pixels.begin(), pixels.end());
  }
  for (NativeWindow w : m->topLevels) m->ApplyIcon(w);
  XFlush(m->dpy);
}

bool Display::Icon(NativeWindow window, std::vector<uint32_t>* pixels, int* width, int* height) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(m->dpy, window, m->Intern("_NET_WM_ICON"), 0, 1 << 20, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data && format == 32 && count >= 2) {
    const long* words = reinterpret_cast<const long*>(data);
    const unsigned long w = static_cast<unsigned long>(words[0]), h = static_cast<unsigned long>(words[1]);
    if (w > 0 && h > 0 && w <= 1024 && h <= 1024 && w * h <= count - 2) {
      pixels->assign(words + 2, words + 2 + w * h);
      *width = int(w);
      *height = int(h);
      found = true;
    }
  }
  if (data) XFree(data);
  return found;
}

}  // namespace compat::x11
