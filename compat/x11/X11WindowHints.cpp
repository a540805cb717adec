// What the window manager is told of how our windows belong together: a dialog or a later window stands for the
// main window (WM_TRANSIENT_FOR), kept above it and with it, and a dialog is typed as one; and the icon it
// shows for each of them.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <string>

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

void Display::SetDialogType(NativeWindow window) {
  const Atom dialog = m->Intern("_NET_WM_WINDOW_TYPE_DIALOG");
  XChangeProperty(m->dpy, window, m->Intern("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&dialog), 1);
}

NativeWindow Display::TopLevelOf(NativeWindow window) {
  // Up to the root; the highest window with WM_STATE is the client a window manager framed, else the
  // root's child is the top level.
  const Atom state = m->Intern("WM_STATE");
  Window at = window, client = 0;
  for (int depth = 0; at && depth < 64; ++depth) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m->dpy, at, state, 0, 0, False, AnyPropertyType, &type, &format, &count, &after, &data) ==
            Success &&
        type != None)
      client = at;
    if (data) XFree(data);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(m->dpy, at, &root, &parent, &children, &n)) return 0;
    if (children) XFree(children);
    if (parent == root || !parent) return client ? client : at;
    at = parent;
  }
  return client;
}

bool Display::OverrideRedirect(NativeWindow window) {
  XWindowAttributes a{};
  return XGetWindowAttributes(m->dpy, window, &a) && a.override_redirect;
}

std::string Display::WindowType(NativeWindow window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string name;
  if (XGetWindowProperty(m->dpy, window, m->Intern("_NET_WM_WINDOW_TYPE"), 0, 1, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      data && count == 1) {
    if (char* text = XGetAtomName(m->dpy, Atom(*reinterpret_cast<const long*>(data)))) {
      name = text;
      XFree(text);
    }
  }
  if (data) XFree(data);
  return name;
}

NativeWindow Display::FocusedWindow() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(m->dpy, &focus, &revert);
  return focus > PointerRoot ? focus : 0;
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
