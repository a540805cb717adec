/*
 * Wraps one Xlib connection per Display object: it creates and arranges windows, copies pixels to
 * and from them, and turns X events into InputEvents in the toolbox's terms. Open fills the Impl
 * with the screen, visual, atoms and graphics context the other methods use, and the Impl also
 * tracks which windows are ours. Input flows from WaitForEvent, which sleeps until the connection
 * has something, to NextEvent, called until it returns false. All connections share one
 * process-wide error handler, put in with the first and taken out with the last.
 */
#include "compat/x11/X11Display.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "compat/x11/X11DisplayImpl.h"

namespace compat::x11 {

namespace {

// Linux keyboards have no command key: Control plays its part (shortcuts, fine drags) and the Super key
// stands in for the Mac control key.
uint32_t ModifiersFromState(unsigned int state) {
  uint32_t m = 0;
  if (state & ShiftMask) m |= kModShift;
  if (state & LockMask) m |= kModCapsLock;
  if (state & ControlMask) m |= kModCommand;
  if (state & Mod1Mask) m |= kModOption;
  if (state & Mod4Mask) m |= kModControl;
  return m;
}

uint32_t ButtonsFromState(unsigned int state) {
  // One bit per button, in the toolbox's order rather than X's: primary and secondary held
  // together give 1 | 2 = 3, and X's middle button gives 4.
  return ((state & Button1Mask) ? 1u : 0u) | ((state & Button3Mask) ? 2u : 0u) | ((state & Button2Mask) ? 4u : 0u);
}

// X button numbers to the toolbox's: 1 primary, 2 secondary (X's right), 3 tertiary (X's middle).
int ButtonFromX(unsigned int button) {
  switch (button) {
    case Button1: return 1;
    case Button3: return 2;
    case Button2: return 3;
    default: return int(button);
  }
}

// One row of the table below. TranslateKey searches it by keysym and takes both codes from the row
// that matches.
struct KeyMapping {
  KeySym sym;
  uint8_t charCode;
  uint32_t keyCode;
};

// Keys without a printable character, as the toolbox codes them.
constexpr KeyMapping kSpecialKeys[] = {
    {XK_Return, 0x0D, 36},    {XK_KP_Enter, 0x03, 76}, {XK_Tab, 0x09, 48},       {XK_ISO_Left_Tab, 0x09, 48},
    {XK_BackSpace, 0x08, 51}, {XK_Escape, 0x1B, 53},   {XK_Delete, 0x7F, 117},   {XK_Home, 0x01, 115},
    {XK_End, 0x04, 119},      {XK_Prior, 0x0B, 116},   {XK_Next, 0x0C, 121},     {XK_Left, 0x1C, 123},
    {XK_Right, 0x1D, 124},    {XK_Down, 0x1F, 125},    {XK_Up, 0x1E, 126},       {XK_space, 0x20, 49},
};

// The modifier a key is, as a bit of the platform modifier word (0 for other keys).
uint32_t ModifierOfKey(KeySym sym) {
  switch (sym) {
    case XK_Shift_L: case XK_Shift_R: return kModShift;
    case XK_Control_L: case XK_Control_R: return kModCommand;
    case XK_Alt_L: case XK_Alt_R: case XK_Meta_L: case XK_Meta_R: return kModOption;
    case XK_Super_L: case XK_Super_R: return kModControl;
    default: return 0;
  }
}

void TranslateKey(XKeyEvent* key, InputEvent* out) {
  char text[8] = {};
  KeySym sym = NoSymbol;
  int n = XLookupString(key, text, sizeof text, &sym, nullptr);
  // A modifier key's own event carries the state after it, as the toolbox reports modifier changes.
  if (uint32_t bit = ModifierOfKey(sym)) {
    out->modifierKey = true;
    // The caller must have filled out->modifiers from the event's state, which X records before
    // the key changes. Pressing Shift alone arrives with no Shift bit, so it is added here; its
    // release still carries the bit, so it is removed.
    out->modifiers = key->type == KeyPress ? (out->modifiers | bit) : (out->modifiers & ~bit);
    return;
  }
  for (const KeyMapping& k : kSpecialKeys) {
    if (k.sym == sym) {
      out->charCode = k.charCode;
      out->keyCode = k.keyCode;
      return;
    }
  }
  // Printable keys: the character in the Latin-1 range the toolbox's one-byte codes cover.
  out->charCode = n == 1 ? uint8_t(text[0]) : (sym >= 0x20 && sym <= 0xFF ? uint8_t(sym) : 0);
  // Unlike the table's keys, these pass on X's own keycode, which depends on the keyboard and is
  // not in the table's numbering.
  out->keyCode = key->keycode;
}

unsigned int CursorFontShape(PointerShape shape) {
  switch (shape) {
    case PointerShape::kIBeam: return XC_xterm;
    case PointerShape::kCross: return XC_crosshair;
    case PointerShape::kPlus: return XC_plus;
    case PointerShape::kWatch: return XC_watch;
    case PointerShape::kClosedHand: return XC_fleur;
    case PointerShape::kOpenHand: return XC_hand1;
    case PointerShape::kPointingHand: return XC_hand2;
    case PointerShape::kResizeLeftRight: return XC_sb_h_double_arrow;
    case PointerShape::kArrow: break;
  }
  return XC_left_ptr;
}

// Window and screen points of any pointer or key event.
template <class XPointerEvent>
void Place(InputEvent* ev, const XPointerEvent& e) {
  ev->x = e.x;
  ev->y = e.y;
  ev->rootX = e.x_root;
  ev->rootY = e.y_root;
}

// The position of a channel's lowest bit: 0xFF0000 gives 16, 0xFF gives 0. The test for zero keeps
// an empty mask from looping forever.
int Shift(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

// Connections of ours; X errors on them (a host destroyed its window under ours) are dropped, others go
// to the handler that was there before (the host's).
std::set<::Display*>& OurConnections() {
  static std::set<::Display*> connections;
  return connections;
}
XErrorHandler g_previousHandler = nullptr;

int OnXError(::Display* dpy, XErrorEvent* error) {
  // Returning lets the program go on, where Xlib's default handler would end it. That is why calls
  // such as XGetWindowAttributes are checked by their result here.
  if (OurConnections().count(dpy) || !g_previousHandler) return 0;
  return g_previousHandler(dpy, error);
}

}  // namespace

Display::Display(std::unique_ptr<Impl> impl) : m(std::move(impl)) {}

std::unique_ptr<Display> Display::Open(const char* name) {
  // An explicit name wins over $DISPLAY; a null or empty result means no display, and no
  // connection is tried.
  const char* display = name ? name : std::getenv("DISPLAY");
  if (!display || !*display) return nullptr;
  ::Display* dpy = XOpenDisplay(display);
  if (!dpy) return nullptr;
  // Xlib has one error handler per process, so only the first connection installs ours. Recording
  // OnXError as its own predecessor would make it call itself without end, hence the comparison.
  if (OurConnections().empty()) {
    XErrorHandler previous = XSetErrorHandler(OnXError);
    if (previous != OnXError) g_previousHandler = previous;
  }
  OurConnections().insert(dpy);
  auto impl = std::make_unique<Impl>();
  impl->dpy = dpy;
  impl->screen = DefaultScreen(dpy);
  impl->visual = DefaultVisual(dpy, impl->screen);
  impl->depth = DefaultDepth(dpy, impl->screen);
  impl->wmDelete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  impl->wmProtocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
  // Made on the root window, the context fits any window of the same screen and depth, so Blit can
  // use this one for all its drawing.
  impl->gc = XCreateGC(dpy, RootWindow(dpy, impl->screen), 0, nullptr);
  // A held key then repeats as presses without releases, which tells a repeat from a new press.
  XkbSetDetectableAutoRepeat(dpy, True, nullptr);
  return std::unique_ptr<Display>(new Display(std::move(impl)));
}

Display::~Display() {
  for (auto& [shape, cursor] : m->cursors) XFreeCursor(m->dpy, cursor);
  for (NativeWindow w : m->ours) XDestroyWindow(m->dpy, w);
  XFreeGC(m->dpy, m->gc);
  // Brings in the errors of the requests above, such as for a child that already went with its
  // parent, while the connection is still in OurConnections and OnXError drops them. Erasing it
  // earlier would send them to the host's handler.
  XSync(m->dpy, False);
  XCloseDisplay(m->dpy);
  OurConnections().erase(m->dpy);
  // With our last connection the handler we found goes back: this code may be unloaded next. One that came
  // after ours stays.
  if (OurConnections().empty()) {
    // Xlib can only tell the current handler by replacing it, so the old one is swapped in first
    // and a handler that turns out not to be ours is put back.
    XErrorHandler current = XSetErrorHandler(g_previousHandler);
    if (current != OnXError) XSetErrorHandler(current);
    g_previousHandler = nullptr;
  }
}

int Display::Fd() const { return ConnectionNumber(m->dpy); }
int Display::ScreenWidth() const { return DisplayWidth(m->dpy, m->screen); }
int Display::ScreenHeight() const { return DisplayHeight(m->dpy, m->screen); }
NativeWindow Display::Root() const { return RootWindow(m->dpy, m->screen); }

namespace {

// The toolbox's windows have no grow box: the one size a window has is its smallest and largest, so a window
// manager neither offers to resize it nor keeps the size it was made with.
void SetFixedSizeHints(::Display* dpy, Window w, int x, int y, int width, int height) {
  XSizeHints hints{};
  hints.flags = PPosition | PSize | PMinSize | PMaxSize;
  hints.x = x;
  hints.y = y;
  // X does not allow windows of zero size, so the hints use the same minimum of 1 as MoveResize.
  hints.width = hints.min_width = hints.max_width = width > 0 ? width : 1;
  hints.height = hints.min_height = hints.max_height = height > 0 ? height : 1;
  XSetWMNormalHints(dpy, w, &hints);
}

// WM_CLASS as X programs set it: the program's name, and the same capitalised as its class.
void SetClassHint(::Display* dpy, Window w) {
  // The fallback also guarantees a first character to capitalise: a program called "player" gets
  // the class "Player".
  std::string name = program_invocation_short_name && *program_invocation_short_name ? program_invocation_short_name
                                                                                       : "zemra";
  std::string cls = name;
  cls[0] = char(std::toupper(static_cast<unsigned char>(cls[0])));
  XClassHint hint{name.data(), cls.data()};
  XSetClassHint(dpy, w, &hint);
}

}  // namespace

// Returns the window without showing it, or 0 on failure. Protocols, size hints, class and title
// are set before Show maps it, so that a window manager finds them when it first takes the window
// on.
NativeWindow Display::CreateTopLevel(int x, int y, int width, int height, const std::string& title) {
  NativeWindow w = m->Create(Root(), x, y, width, height, false);
  if (!w) return 0;
  XSetWMProtocols(m->dpy, w, &m->wmDelete, 1);
  SetFixedSizeHints(m->dpy, w, x, y, width, height);
  SetClassHint(m->dpy, w);
  SetTitle(w, title);
  m->topLevels.insert(w);
  m->ApplyIcon(w);
  return w;
}

void Display::MoveResizeTopLevel(NativeWindow window, int x, int y, int width, int height) {
  // The hints first: a window manager holds a window to the size range it last read.
  SetFixedSizeHints(m->dpy, window, x, y, width, height);
  MoveResize(window, x, y, width, height);
}

NativeWindow Display::CreateChild(NativeWindow parent, int x, int y, int width, int height) {
  return parent ? m->Create(parent, x, y, width, height, false) : 0;
}

// Differs from the other two kinds in the last argument to Create, and gets no title, size hints
// or close protocol.
NativeWindow Display::CreatePopup(int x, int y, int width, int height) {
  return m->Create(Root(), x, y, width, height, true);
}

void Display::Destroy(NativeWindow window) {
  // Only windows still in the set are destroyed, so a host's window, or one already destroyed, is
  // left alone and a second call does nothing.
  if (!m->ours.erase(window)) return;
  m->topLevels.erase(window);
  XDestroyWindow(m->dpy, window);
  XFlush(m->dpy);
}

void Display::Show(NativeWindow window) {
  XMapRaised(m->dpy, window);
  XFlush(m->dpy);
}

void Display::Hide(NativeWindow window) {
  XUnmapWindow(m->dpy, window);
  XFlush(m->dpy);
}

void Display::SetTitle(NativeWindow window, const std::string& title) {
  // The title is stored twice: as the old WM_NAME, and as UTF-8 in _NET_WM_NAME, which current
  // window managers prefer. The length passed for the latter is in bytes, not characters.
  XStoreName(m->dpy, window, title.c_str());
  Atom utf8 = XInternAtom(m->dpy, "UTF8_STRING", False);
  Atom netName = XInternAtom(m->dpy, "_NET_WM_NAME", False);
  XChangeProperty(m->dpy, window, netName, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
}

namespace {

// The Motif window manager hints: flags, functions, decorations, input mode, status.
constexpr long kHintsFunctions = 1, kFunctionAll = 1, kFunctionMove = 1L << 2;

}  // namespace

void Display::SetMovable(NativeWindow window, bool movable) {
  const Atom hints = m->Intern("_MOTIF_WM_HINTS");
  if (movable) {
    // With no hints at all the window manager's defaults apply again, moving included.
    XDeleteProperty(m->dpy, window, hints);
  } else {
    // "All functions but these": everything except moving.
    long data[5] = {kHintsFunctions, kFunctionAll | kFunctionMove, 0, 0, 0};
    // Format 32 means an array of long to Xlib, even where a long has 64 bits. The first two words
    // written are 1 and 1 | 4 = 5.
    XChangeProperty(m->dpy, window, hints, hints, 32, PropModeReplace, reinterpret_cast<unsigned char*>(data), 5);
  }
  XFlush(m->dpy);
}

// Reads back the functions word of the property SetMovable writes: 5 after SetMovable(window,
// false), and -1 when the property is absent, too short or does not set the functions flag.
long Display::WindowManagerFunctions(NativeWindow window) {
  const Atom hints = m->Intern("_MOTIF_WM_HINTS");
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long functions = -1;
  if (XGetWindowProperty(m->dpy, window, hints, 0, 5, False, hints, &type, &format, &count, &after, &data) == Success &&
      data && format == 32 && count >= 2 && (reinterpret_cast<long*>(data)[0] & kHintsFunctions))
    functions = reinterpret_cast<long*>(data)[1];
  if (data) XFree(data);
  return functions;
}

void Display::MoveResize(NativeWindow window, int x, int y, int width, int height) {
  XMoveResizeWindow(m->dpy, window, x, y, unsigned(width > 0 ? width : 1), unsigned(height > 0 ? height : 1));
  XFlush(m->dpy);
}

void Display::Reparent(NativeWindow window, NativeWindow parent) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(m->dpy, window, &a)) return;
  // The position within the old parent is used unchanged within the new one. A window that no
  // longer exists was caught by the failed query above.
  XReparentWindow(m->dpy, window, parent, a.x, a.y);
  XFlush(m->dpy);
}

// Not flushed here, nor is SetInputFocus: the request waits in Xlib's buffer for the next flush,
// such as the one at the start of WaitForEvent.
void Display::Raise(NativeWindow window) { XRaiseWindow(m->dpy, window); }

void Display::SetCursor(NativeWindow window, PointerShape shape) {
  auto it = m->cursors.find(shape);
  // Each shape's cursor is created once per connection, on first use, and kept until the
  // destructor frees it.
  if (it == m->cursors.end()) it = m->cursors.emplace(shape, XCreateFontCursor(m->dpy, CursorFontShape(shape))).first;
  XDefineCursor(m->dpy, window, it->second);
  XFlush(m->dpy);
}

void Display::SetInputFocus(NativeWindow window) { XSetInputFocus(m->dpy, window, RevertToParent, CurrentTime); }

bool Display::Geometry(NativeWindow window, int* rootX, int* rootY, int* width, int* height) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(m->dpy, window, &a)) return false;
  Window child = 0;
  int x = 0, y = 0;
  // The attributes give a position relative to the parent, which may be a window manager's frame,
  // so the window's origin is translated to the root instead. Each output pointer may be null.
  XTranslateCoordinates(m->dpy, window, Root(), 0, 0, &x, &y, &child);
  if (rootX) *rootX = x;
  if (rootY) *rootY = y;
  if (width) *width = a.width;
  if (height) *height = a.height;
  return true;
}

bool Display::IsOurs(NativeWindow window) const { return m->ours.count(window) != 0; }

// Direct children only, from the bottom of the stacking order to the top; empty when there are
// none or the query fails.
std::vector<NativeWindow> Display::Children(NativeWindow window) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(m->dpy, window, &root, &parent, &children, &count)) return {};
  std::vector<NativeWindow> out(children, children + count);
  if (children) XFree(children);
  return out;
}

// The rectangle names the same place in the buffer and in the window. stride is in bytes and may
// exceed bufferWidth * 4; pixels are 0xRRGGBB in 32 bits.
void Display::Blit(NativeWindow window, const uint32_t* pixels, int bufferWidth, int bufferHeight, size_t stride,
                   int x, int y, int width, int height) {
  // Clip to the buffer; nothing outside it exists to be drawn.
  int left = x < 0 ? 0 : x, top = y < 0 ? 0 : y;
  // For a buffer 100 wide, x = -10 and width = 30 leave columns 0 to 19: left is 0, right is 20
  // and w is 20.
  int right = x + width > bufferWidth ? bufferWidth : x + width;
  int bottom = y + height > bufferHeight ? bufferHeight : y + height;
  if (!pixels || right <= left || bottom <= top) return;
  const int w = right - left, h = bottom - top;
  const Visual* v = m->visual;
  const bool direct = v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 && v->blue_mask == 0xFF;
  std::vector<uint32_t> converted;
  const char* data;
  int bytesPerLine;
  // When the visual lays out its channels as the buffer does, the image points straight into the
  // caller's pixels and keeps their stride, with no copy.
  if (direct) {
    data = reinterpret_cast<const char*>(pixels) + size_t(top) * stride + size_t(left) * 4;
    bytesPerLine = int(stride);
  } else {
    converted.resize(size_t(w) * size_t(h));
    const int rs = Shift(v->red_mask), gs = Shift(v->green_mask), bs = Shift(v->blue_mask);
    for (int row = 0; row < h; ++row) {
      const uint32_t* src =
          reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(pixels) + size_t(top + row) * stride) + left;
      for (int col = 0; col < w; ++col) {
        uint32_t p = src[col];
        // Moves each 8-bit channel to where the visual wants it. With red in the lowest byte and
        // blue in the third, 0x112233 becomes 0x332211.
        converted[size_t(row) * size_t(w) + size_t(col)] =
            uint32_t((((p >> 16) & 0xFF) << rs) & v->red_mask) | uint32_t((((p >> 8) & 0xFF) << gs) & v->green_mask) |
            uint32_t(((p & 0xFF) << bs) & v->blue_mask);
      }
    }
    data = reinterpret_cast<const char*>(converted.data());
    bytesPerLine = w * 4;
  }
  XImage* image = XCreateImage(m->dpy, m->visual, unsigned(m->depth), ZPixmap, 0, const_cast<char*>(data),
                               unsigned(w), unsigned(h), 32, bytesPerLine);
  if (!image) return;
  // XPutImage has taken the pixels by the time it returns, so neither the caller's buffer nor the
  // converted copy has to outlive this call.
  XPutImage(m->dpy, window, m->gc, image, 0, 0, left, top, unsigned(w), unsigned(h));
  image->data = nullptr;  // the pixels are the caller's
  // This also frees the image's data pointer, which is why it had to be cleared first.
  XDestroyImage(image);
  XFlush(m->dpy);
}

PointerState Display::QueryPointer() {
  PointerState s;
  Window root = 0, child = 0;
  int wx = 0, wy = 0;
  unsigned int mask = 0;
  XQueryPointer(m->dpy, Root(), &root, &child, &s.rootX, &s.rootY, &wx, &wy, &mask);
  s.buttons = ButtonsFromState(mask);
  s.modifiers = ModifiersFromState(mask);
  // Descend to the deepest window under the pointer and report it when it is ours.
  Window from = Root();
  while (child) {
    Window next = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(m->dpy, from, child, 0, 0, &x, &y, &next);
    Window r = 0, c = 0;
    int rx = 0, ry = 0, cx = 0, cy = 0;
    unsigned int k = 0;
    if (!XQueryPointer(m->dpy, child, &r, &c, &rx, &ry, &cx, &cy, &k)) break;
    // Overwritten at each level, so the innermost window of ours remains. If a foreign view lies
    // inside our window, the result is our window around it.
    if (IsOurs(child)) s.child = child;
    from = child;
    child = c;
  }
  return s;
}

bool Display::GrabPointer(NativeWindow window) {
  // With owner events off, pointer events come to this window, in its coordinates, even while the
  // pointer is over another of our windows. It fails when another client holds the pointer or the
  // window is not viewable.
  return XGrabPointer(m->dpy, window, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                      GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
}

void Display::UngrabPointer() {
  XUngrabPointer(m->dpy, CurrentTime);
  XFlush(m->dpy);
}

void Display::Flush() { XFlush(m->dpy); }
void Display::Sync() { XSync(m->dpy, False); }

bool Display::Pending() { return !m->ready.empty() || XPending(m->dpy) > 0; }

// Never blocks: returns false, with *out untouched, once nothing is left. Events that mean nothing
// to the toolbox are dropped by going round the loop again, so one call may consume several X
// events.
bool Display::NextEvent(InputEvent* out) {
  for (;;) {
    // Events already queued in m->ready go out before anything new is read from the connection.
    if (!m->ready.empty()) {
      *out = std::move(m->ready.front());
      m->ready.pop_front();
      return true;
    }
    if (XPending(m->dpy) <= 0) return false;
    XEvent e;
    XNextEvent(m->dpy, &e);
    // An event consumed here is not translated; the loop then looks at m->ready again before
    // reading further.
    if (m->HandleTransferEvent(e)) continue;
    InputEvent ev;
    ev.window = e.xany.window;
    switch (e.type) {
      case Expose:
        ev.kind = InputEvent::kExpose;
        ev.x = e.xexpose.x;
        ev.y = e.xexpose.y;
        ev.width = e.xexpose.width;
        ev.height = e.xexpose.height;
        break;
      case ButtonPress:
      case ButtonRelease: {
        const XButtonEvent& b = e.xbutton;
        Place(&ev, b);
        ev.modifiers = ModifiersFromState(b.state);
        ev.time = uint32_t(b.time);
        if (b.button == Button4 || b.button == Button5) {
          // X reports each wheel notch as a press and a release of button 4 or 5. Only the press
          // counts, or every notch would scroll twice.
          if (e.type == ButtonRelease) continue;
          ev.kind = InputEvent::kWheel;
          ev.wheelDelta = b.button == Button4 ? 1 : -1;
          break;
        }
        ev.kind = e.type == ButtonPress ? InputEvent::kButtonDown : InputEvent::kButtonUp;
        ev.button = ButtonFromX(b.button);
        // The state is from before the event: add or remove this button.
        const uint32_t bit = ev.button == 1 ? 1u : ev.button == 2 ? 2u : ev.button == 3 ? 4u : 0u;
        // Pressing primary while secondary is held arrives with state bits 2 and gives 2 | 1 = 3;
        // releasing it arrives with 3 and gives 2. Buttons beyond the third have no bit and leave
        // the set as it was.
        ev.buttons = e.type == ButtonPress ? (ButtonsFromState(b.state) | bit) : (ButtonsFromState(b.state) & ~bit);
        if (e.type == ButtonPress) ev.clickCount = m->ClickCount(b);
        break;
      }
      case MotionNotify:
        ev.kind = InputEvent::kMotion;
        Place(&ev, e.xmotion);
        ev.buttons = ButtonsFromState(e.xmotion.state);
        ev.modifiers = ModifiersFromState(e.xmotion.state);
        ev.time = uint32_t(e.xmotion.time);
        break;
      case KeyPress:
      case KeyRelease:
        ev.kind = e.type == KeyPress ? InputEvent::kKeyDown : InputEvent::kKeyUp;
        Place(&ev, e.xkey);
        ev.modifiers = ModifiersFromState(e.xkey.state);
        ev.time = uint32_t(e.xkey.time);
        TranslateKey(&e.xkey, &ev);
        break;
      case FocusIn:
      case FocusOut:
        ev.kind = e.type == FocusIn ? InputEvent::kFocusIn : InputEvent::kFocusOut;
        break;
      case EnterNotify:
      case LeaveNotify:
        ev.kind = e.type == EnterNotify ? InputEvent::kEnter : InputEvent::kLeave;
        Place(&ev, e.xcrossing);
        break;
      case ConfigureNotify:
        ev.kind = InputEvent::kConfigure;
        // The window common to all events is, for this one, the window it was reported to, which
        // can be the parent; this field names the window that changed.
        ev.window = e.xconfigure.window;
        ev.x = e.xconfigure.x;
        ev.y = e.xconfigure.y;
        ev.width = e.xconfigure.width;
        ev.height = e.xconfigure.height;
        break;
      case ClientMessage:
        // A window manager asks for a close with this message instead of destroying the window, so
        // the window stays until the receiver of kClose acts. Other client messages are dropped.
        if (e.xclient.message_type != m->wmProtocols || Atom(e.xclient.data.l[0]) != m->wmDelete) continue;
        ev.kind = InputEvent::kClose;
        break;
      case DestroyNotify:
        // The window is already gone, so it is forgotten here and neither Destroy nor the
        // destructor will ask the server to destroy it again.
        m->ours.erase(e.xdestroywindow.window);
        continue;
      default:
        continue;
    }
    *out = ev;
    return true;
  }
}

bool Display::WaitForEvent(int64_t timeoutMicros, int wakeFd) {
  bool othersReady = false;
  return WaitForEvent(timeoutMicros, wakeFd, {}, &othersReady);
}

// True only when an X event can be read. A timeout, a signal, wakeFd or one of the others ends the
// wait with false; the others are reported through othersReady, and nothing is read from any of
// those descriptors here.
bool Display::WaitForEvent(int64_t timeoutMicros, int wakeFd, const std::vector<int>& others, bool* othersReady) {
  *othersReady = false;
  XFlush(m->dpy);
  // Xlib may already have read events off the socket, and poll would then sleep although they are
  // waiting.
  if (!m->ready.empty() || XPending(m->dpy) > 0) return true;
  std::vector<pollfd> fds{{Fd(), POLLIN, 0}};
  if (wakeFd >= 0) fds.push_back({wakeFd, POLLIN, 0});
  for (int fd : others) fds.push_back({fd, POLLIN, 0});
  // Rounded up, so that a short wait does not become a busy loop: 1500 microseconds give 2 ms and
  // 1 gives 1 ms. Zero or less polls without waiting; there is no endless wait.
  int ms = timeoutMicros <= 0 ? 0 : int((timeoutMicros + 999) / 1000);
  int n = poll(fds.data(), fds.size(), ms);
  // The connection is entry 0 and wakeFd, when given, entry 1, so the others start at 2 or at 1.
  for (size_t i = wakeFd >= 0 ? 2 : 1; n > 0 && i < fds.size(); ++i) *othersReady |= (fds[i].revents & POLLIN) != 0;
  // Readable bytes may hold no event, so XPending has the last word.
  return n > 0 && (fds[0].revents & POLLIN) && XPending(m->dpy) > 0;
}

// The reverse of Blit: fills out with width * height pixels as 0xRRGGBB, row by row without
// padding. The area must lie within the window and the window must be viewable, otherwise the
// server refuses it and the result is false.
bool Display::ReadPixels(NativeWindow window, int x, int y, int width, int height, std::vector<uint32_t>* out) {
  XImage* image = XGetImage(m->dpy, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image) return false;
  out->resize(size_t(width) * size_t(height));
  const int rs = Shift(image->red_mask), gs = Shift(image->green_mask), bs = Shift(image->blue_mask);
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      unsigned long p = XGetPixel(image, col, row);
      uint32_t r = uint32_t((p & image->red_mask) >> rs), g = uint32_t((p & image->green_mask) >> gs),
               b = uint32_t((p & image->blue_mask) >> bs);
      (*out)[size_t(row) * size_t(width) + size_t(col)] = (r << 16) | (g << 8) | b;
    }
  }
  XDestroyImage(image);
  return true;
}

bool Display::FakeMotion(int rootX, int rootY) {
  bool ok = XTestFakeMotionEvent(m->dpy, m->screen, rootX, rootY, CurrentTime);
  XFlush(m->dpy);
  return ok;
}

bool Display::FakeButton(int button, bool press) {
  // Undoes ButtonFromX: toolbox 2 is X's button 3 and toolbox 3 is X's button 2. Other numbers
  // pass unchanged, so 4 and 5 come back as wheel events.
  unsigned int x = button == 2 ? Button3 : button == 3 ? Button2 : unsigned(button);
  bool ok = XTestFakeButtonEvent(m->dpy, x, press ? True : False, CurrentTime);
  XFlush(m->dpy);
  return ok;
}

bool Display::FakeKey(uint32_t keysym, bool press) {
  KeyCode code = XKeysymToKeycode(m->dpy, keysym);
  // The current keyboard has no key for this symbol. Where there is one, only that key is faked:
  // capital and small letters share a key, so Shift has to be faked by its own call.
  if (!code) return false;
  bool ok = XTestFakeKeyEvent(m->dpy, code, press ? True : False, CurrentTime);
  XFlush(m->dpy);
  return ok;
}

bool Display::WaitMapped(NativeWindow window, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    XWindowAttributes a{};
    // Viewable means that the window and all its ancestors are mapped. Asking the server every 2
    // ms, rather than reading events, leaves the queue intact for NextEvent.
    if (XGetWindowAttributes(m->dpy, window, &a) && a.map_state == IsViewable) return true;
    poll(nullptr, 0, 2);
  }
  return false;
}

}  // namespace compat::x11
