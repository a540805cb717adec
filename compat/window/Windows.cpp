/*
 * Keeps a front-first list of windows and a table of extra state for each, and tells the current
 * WindowBackend when a window's look or place changes. The toolbox makes and disposes of the
 * window records; hooks set during static initialisation add and remove the matching port, list
 * place and table entry, so list and table hold the same windows. Calls look a window up in the
 * table before touching its record. One shared pointer holds the active window, and moving it
 * sends the activation events. Ports lead back to their windows by identity, which coordinate
 * conversion and flush notices rely on.
 */
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "compat/window/StandardLook.h"
#include "compat/window/WindowBackend.h"
#include "compat/window/WindowState.h"

namespace {

// Built on first use, so it is ready for a hook that runs during static initialisation. Map nodes
// do not move when the table grows, so a pointer to an entry holds until that entry is erased.
std::unordered_map<WindowRef, WindowExt>& WindowExts() {
  static std::unordered_map<WindowRef, WindowExt> exts;
  return exts;
}

}  // namespace

namespace compat::window_internal {

std::vector<WindowRef>& Windows() {
  static std::vector<WindowRef> windows;
  return windows;
}

// Compares the pointer with the table's keys without reading through it, so a window already
// disposed of can be asked about.
bool IsLiveWindow(WindowRef window) { return window && WindowExts().count(window) != 0; }

WindowExt* Ext(WindowRef window) {
  auto it = window ? WindowExts().find(window) : WindowExts().end();
  return it == WindowExts().end() ? nullptr : &it->second;
}

}  // namespace compat::window_internal

using namespace compat::window_internal;

namespace {

WindowRef g_active = nullptr;
WindowRef g_userFocus = nullptr;
// FindWindow reports the menu bar for points above this height, but only where no window was hit.
constexpr short kMenuBarHeight = 22;
constexpr short kTitleBarHeight = 22;

// The size is raised to at least 1 by 1, so a window with empty bounds still gets a world. The
// depth of 32 bits is what SizeWindow counts on when it copies four bytes a pixel. Null when the
// world cannot be made.
CGrafPtr NewPort(int width, int height) {
  Rect r;
  SetRect(&r, 0, 0, static_cast<short>(std::max(width, 1)), static_cast<short>(std::max(height, 1)));
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 32, &r, nullptr, nullptr, kNativeEndianPixMap) != noErr) return nullptr;
  return world;
}

OSStatus SendWindowEvent(WindowRef window, UInt32 kind);

// The pointer is cleared before the event goes out, so a handler that asks IsWindowActive already
// gets false.
void Deactivate(WindowRef window) {
  if (g_active != window) return;
  g_active = nullptr;
  SendWindowEvent(window, kEventWindowDeactivated);
}

// The old window hears of its loss before the new one hears of its gain. Activating the active
// window again sends nothing.
void Activate(WindowRef window) {
  if (g_active == window) return;
  if (g_active) Deactivate(g_active);
  g_active = window;
  SendWindowEvent(window, kEventWindowActivated);
}

WindowRef FrontVisible() {
  for (WindowRef w : Windows())
    if (w->visible) return w;
  return nullptr;
}

// Right and bottom edges are outside: a rectangle from 0 to 10 holds 0 to 9, so adjoining
// rectangles never share a point.
bool ContainsPoint(const Rect& r, Point p) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

// Reads the window's event target, so the window must not be null. The status is what the target's
// handlers returned, or eventInternalErr when no event could be made.
OSStatus SendWindowEvent(WindowRef window, UInt32 kind) {
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassWindow, kind, GetCurrentEventTime(), 0, &event) != noErr) return eventInternalErr;
  SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof(window), &window);
  OSStatus r = SendEventToEventTarget(event, window->target);
  ReleaseEvent(event);
  return r;
}

// Windows are made and disposed of by the toolbox; this layer adds a port and a place in the list.
void WindowCreated(WindowRef w) {
  WindowExt& ext = WindowExts()[w];
  ext.port = NewPort(w->bounds.right - w->bounds.left, w->bounds.bottom - w->bounds.top);
  Windows().push_back(w);  // new windows start behind, hidden
  compat::CurrentWindowBackend().WindowChanged(w);
}

// The backend is told while the port and the table entry still exist; both go afterwards. The
// entry is erased last because `ext` points into it.
void WindowDisposed(WindowRef w) {
  WindowExt* ext = Ext(w);
  if (!ext) return;
  if (g_active == w) g_active = nullptr;
  if (g_userFocus == w) g_userFocus = nullptr;
  compat::CurrentWindowBackend().WindowDisposed(w);
  auto& list = Windows();
  list.erase(std::find(list.begin(), list.end(), w));
  CGrafPtr current = nullptr;
  GetGWorld(&current, nullptr);
  // QuickDraw must let go of this port before it is disposed of, or its current port would point
  // at a freed world.
  if (current == ext->port) SetGWorld(nullptr, nullptr);
  if (ext->port) DisposeGWorld(ext->port);
  WindowExts().erase(w);
}

// A modal window comes to the front with the keyboard when shown, so that Return and Escape reach it.
void WindowShownOrHidden(WindowRef w) {
  if (!IsLiveWindow(w)) return;
  if (w->visible) {
    DrawStandardWindow(w);
    if (w->windowClass == kMovableModalWindowClass || w->windowClass == kAlertWindowClass) SelectWindow(w);
  }
  compat::CurrentWindowBackend().WindowChanged(w);
}

// Worlds that are no window's port are flushed too; they find no window here and are not passed
// on.
void PortFlushed(CGrafPtr port, const Rect& changed) {
  if (WindowRef w = GetWindowFromPort(port)) compat::CurrentWindowBackend().PortFlushed(w, changed);
}

// The value serves only to run the lambda once during static initialisation.
const bool g_hooked = [] {
  compat::WindowLayerHooks& hooks = compat::TheWindowLayerHooks();
  hooks.windowCreated = &WindowCreated;
  hooks.windowDisposed = &WindowDisposed;
  hooks.windowShownOrHidden = &WindowShownOrHidden;
  hooks.controlDisposed = &ControlGone;
  hooks.controlChanged = &DrawStandardControl;
  ZemraSetPortFlushObserver(&PortFlushed);
  return true;
}();

}  // namespace

// Only reorders the list; activation is left to SelectWindow.
void BringToFront(WindowRef window) {
  if (!IsLiveWindow(window)) return;
  auto& list = Windows();
  list.erase(std::find(list.begin(), list.end(), window));
  list.insert(list.begin(), window);
}

void SelectWindow(WindowRef window) {
  if (!IsLiveWindow(window)) return;
  BringToFront(window);
  // A hidden window moves to the front of the list without becoming active.
  if (window->visible) Activate(window);
}

OSStatus CollapseWindow(WindowRef window, Boolean collapse) {
  if (!IsLiveWindow(window)) return paramErr;
  Ext(window)->collapsed = collapse != 0;
  compat::CurrentWindowBackend().WindowChanged(window);
  return noErr;
}

Boolean IsWindowCollapsed(WindowRef window) { return IsLiveWindow(window) && Ext(window)->collapsed; }

// Replaces the port instead of resizing it, so a port pointer fetched earlier with GetWindowPort
// is stale afterwards. The new world is made first: if that fails, the window keeps its old port
// and bounds.
void SizeWindow(WindowRef window, short width, short height, Boolean) {
  if (!IsLiveWindow(window) || width < 1 || height < 1) return;
  CGrafPtr port = NewPort(width, height);
  if (!port) return;
  // Keep what the old port showed where both overlap.
  PixMapHandle from = GetGWorldPixMap(Ext(window)->port), to = GetGWorldPixMap(port);
  Rect oldBounds;
  GetPortBounds(Ext(window)->port, &oldBounds);
  // Ports start at 0, 0, so right and bottom are the old width and height. Going from 300 by 200
  // to 400 by 150 copies 150 rows of 300 pixels.
  const int rows = std::min<int>(height, oldBounds.bottom), cols = std::min<int>(width, oldBounds.right);
  // The upper bits of rowBytes are flags; the mask leaves the byte count of a row.
  const int fromStride = ((*from)->rowBytes & 0x3FFF), toStride = ((*to)->rowBytes & 0x3FFF);
  for (int y = 0; y < rows; ++y)
    std::memcpy(GetPixBaseAddr(to) + y * toStride, GetPixBaseAddr(from) + y * fromStride, size_t(cols) * 4);
  // A window made larger than its content (by a window manager that ignores its fixed size) shows the panel's
  // colour where nothing draws, never black.
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(GetPixBaseAddr(to) + y * toStride);
    // Copied rows are filled from the end of the copy, rows below them from column 0. In the 300
    // to 400 example, columns 300 to 399 get the panel's colour at full alpha.
    std::fill(row + (y < rows ? cols : 0), row + width, 0xFF000000u | compat::look::kPanel);
  }
  CGrafPtr current = nullptr;
  GetGWorld(&current, nullptr);
  // Drawing that had the old port current carries on in the new one, and the old world is no
  // longer in use when it is disposed of.
  if (current == Ext(window)->port) SetGWorld(port, nullptr);
  DisposeGWorld(Ext(window)->port);
  Ext(window)->port = port;
  window->bounds.right = static_cast<short>(window->bounds.left + width);
  window->bounds.bottom = static_cast<short>(window->bounds.top + height);
  compat::CurrentWindowBackend().WindowChanged(window);
}

void MoveWindow(WindowRef window, short left, short top, Boolean front) {
  if (!IsLiveWindow(window)) return;
  // The size is taken before the bounds are overwritten, since right and bottom are rebuilt from
  // it.
  const short w = window->bounds.right - window->bounds.left, h = window->bounds.bottom - window->bounds.top;
  window->bounds = Rect{top, left, static_cast<short>(top + h), static_cast<short>(left + w)};
  if (front) SelectWindow(window);
  compat::CurrentWindowBackend().WindowChanged(window);
}

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* bounds) {
  if (!IsLiveWindow(window) || !bounds) return paramErr;
  *bounds = window->bounds;
  // The structure is the content plus a title bar above it: content top 100 gives 78. Any other
  // region code yields the content bounds.
  if (region == kWindowStructureRgn) bounds->top = static_cast<short>(bounds->top - kTitleBarHeight);
  return noErr;
}

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* attributes) {
  if (!IsLiveWindow(window) || !attributes) return paramErr;
  *attributes = window->attributes;
  return noErr;
}

void SetWTitle(WindowRef window, ConstStr255Param title) {
  if (!IsLiveWindow(window) || !title) return;
  // A Pascal string: the first byte is the length, the characters follow.
  window->title.assign(reinterpret_cast<const char*>(title + 1), title[0]);
  compat::CurrentWindowBackend().WindowChanged(window);
}

void GetWTitle(WindowRef window, Str255 title) {
  if (!title) return;
  // Emptied first, so the caller gets a valid empty title even for a window that is not live.
  title[0] = 0;
  if (!IsLiveWindow(window)) return;
  // The length has to fit in one byte, so longer titles are cut at 255.
  const size_t n = std::min<size_t>(window->title.size(), 255);
  title[0] = static_cast<unsigned char>(n);
  std::memcpy(title + 1, window->title.data(), n);
}

void SetWRefCon(WindowRef window, SRefCon refCon) {
  if (IsLiveWindow(window)) Ext(window)->refCon = refCon;
}
SRefCon GetWRefCon(WindowRef window) { return IsLiveWindow(window) ? Ext(window)->refCon : nullptr; }

OSStatus SetWindowModified(WindowRef window, Boolean modified) {
  if (!IsLiveWindow(window)) return paramErr;
  Ext(window)->modified = modified != 0;
  return noErr;
}
Boolean IsWindowModified(WindowRef window) { return IsLiveWindow(window) && Ext(window)->modified; }

WindowRef FrontWindow() { return FrontVisible(); }

// Hidden windows are passed over, though the starting window may itself be hidden. Null for a
// window not in the list or with nothing visible behind it.
WindowRef GetNextWindow(WindowRef window) {
  const auto& list = Windows();
  auto it = std::find(list.begin(), list.end(), window);
  if (it == list.end()) return nullptr;
  for (++it; it != list.end(); ++it)
    if ((*it)->visible) return *it;
  return nullptr;
}

WindowRef ActiveNonFloatingWindow() { return g_active; }
Boolean IsWindowActive(WindowRef window) { return window && window == g_active; }

// Null is accepted and clears the focus window; no event is sent.
OSStatus SetUserFocusWindow(WindowRef window) {
  if (window && !IsLiveWindow(window)) return paramErr;
  g_userFocus = window;
  return noErr;
}
WindowRef GetUserFocusWindow() { return g_userFocus; }

// The list is front first, so the first visible window whose structure holds the point wins. With
// content top at 100, a point at v 90 is in the title bar (inDrag) and one at v 100 in the
// content.
WindowPartCode FindWindow(Point pt, WindowRef* out) {
  if (out) *out = nullptr;
  for (WindowRef w : Windows()) {
    if (!w->visible) continue;
    Rect structure;
    GetWindowBounds(w, kWindowStructureRgn, &structure);
    if (!ContainsPoint(structure, pt)) continue;
    if (out) *out = w;
    // A collapsed window keeps its full bounds, but all of it counts as title bar.
    if (Ext(w)->collapsed) return inDrag;
    return ContainsPoint(w->bounds, pt) ? inContent : inDrag;
  }
  return pt.v < kMenuBarHeight ? inMenuBar : inDesk;
}

short GetMBarHeight() { return kMenuBarHeight; }

void compat::SetWindowUserMovable(WindowRef window, bool movable) {
  // An unchanged setting returns early, so the backend hears only of real changes.
  if (!IsLiveWindow(window) || Ext(window)->userMovable == movable) return;
  Ext(window)->userMovable = movable;
  compat::CurrentWindowBackend().WindowChanged(window);
}

bool compat::IsWindowUserMovable(WindowRef window) { return IsLiveWindow(window) && Ext(window)->userMovable; }

OSStatus RepositionWindow(WindowRef window, WindowRef parent, WindowPositionMethod method) {
  if (!IsLiveWindow(window)) return paramErr;
  const Rect screen = compat::CurrentWindowBackend().ScreenBounds();
  const Rect over = method == kWindowCenterOnParentWindow && IsLiveWindow(parent) && parent != window ? parent->bounds : screen;
  const int w = window->bounds.right - window->bounds.left, h = window->bounds.bottom - window->bounds.top;
  // On a screen 1024 wide and 768 high, a window of 400 by 300 lands at left 312, top 234.
  int left = (over.left + over.right - w) / 2, top = (over.top + over.bottom - h) / 2;
  // The outer max wins when the window is larger than the screen: its top-left stays visible and
  // the excess runs off the right or bottom.
  left = std::max<int>(screen.left, std::min<int>(left, screen.right - w));
  top = std::max<int>(screen.top, std::min<int>(top, screen.bottom - h));
  // Without bringing it to the front, so order and activation stay as they were; MoveWindow tells
  // the backend.
  MoveWindow(window, short(left), short(top), false);
  return noErr;
}

// ---- ports ----------------------------------------------------------------------------------------------------

CGrafPtr GetWindowPort(WindowRef window) { return IsLiveWindow(window) ? Ext(window)->port : nullptr; }

WindowRef GetWindowFromPort(CGrafPtr port) {
  if (!port) return nullptr;
  for (WindowRef w : Windows())
    if (Ext(w)->port == port) return w;
  return nullptr;
}

void SetPortWindowPort(WindowRef window) {
  if (IsLiveWindow(window)) SetGWorld(Ext(window)->port, nullptr);
}

void GetPort(GrafPtr* port) {
  if (port) GetGWorld(port, nullptr);
}

void SetPort(GrafPtr port) { SetGWorld(port, nullptr); }

// Leaves the point alone when the current port is no window's. For a window with content at left
// 50, top 100, the screen point h 60, v 130 becomes h 10, v 30.
void GlobalToLocal(Point* pt) {
  CGrafPtr port = nullptr;
  GetGWorld(&port, nullptr);
  WindowRef w = GetWindowFromPort(port);
  if (!pt || !w) return;
  pt->h = static_cast<short>(pt->h - w->bounds.left);
  pt->v = static_cast<short>(pt->v - w->bounds.top);
}

void LocalToGlobal(Point* pt) {
  CGrafPtr port = nullptr;
  GetGWorld(&port, nullptr);
  WindowRef w = GetWindowFromPort(port);
  if (!pt || !w) return;
  pt->h = static_cast<short>(pt->h + w->bounds.left);
  pt->v = static_cast<short>(pt->v + w->bounds.top);
}

namespace compat {

namespace {

ApplicationIcon& TheIcon() {
  static ApplicationIcon icon;
  return icon;
}

}  // namespace

bool SetApplicationIconFile(const char* path) {
  constexpr int kLongestSide = 256;
  constexpr std::streamsize kLargestFile = 1 << 20;
  if (!path) {
    TheIcon() = ApplicationIcon{};
    CurrentWindowBackend().ApplicationIconChanged();
    return true;
  }
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> bytes;
  if (!file) return false;
  // One byte more than the limit is asked for, to tell a file of exactly 1 MiB, which passes, from
  // a larger one, which is refused. A shorter file ends the read early and gcount gives its real
  // size.
  bytes.resize(size_t(kLargestFile) + 1);
  file.read(reinterpret_cast<char*>(bytes.data()), kLargestFile + 1);
  if (file.gcount() > kLargestFile) return false;
  bytes.resize(size_t(file.gcount()));
  // Decoded into a local first, so a failed read leaves the current icon untouched.
  ApplicationIcon read;
  if (!ZemraReadPNG(bytes.data(), bytes.size(), kLongestSide, &read.pixels, &read.width, &read.height)) return false;
  TheIcon() = std::move(read);
  CurrentWindowBackend().ApplicationIconChanged();
  return true;
}

// Null arguments, a missing resource or an unreadable image all end in false with the icon kept; a
// null name does not clear it as a null path does. The string and URL are owned here and released
// on every path.
bool SetApplicationIconFromBundle(CFBundleRef bundle, const char* name) {
  CFStringRef resource = name ? CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8) : nullptr;
  CFURLRef url = bundle && resource ? CFBundleCopyResourceURL(bundle, resource, CFSTR("png"), nullptr) : nullptr;
  UInt8 path[4096];
  const bool set = url && CFURLGetFileSystemRepresentation(url, true, path, sizeof path) &&
                   SetApplicationIconFile(reinterpret_cast<const char*>(path));
  if (url) CFRelease(url);
  if (resource) CFRelease(resource);
  return set;
}

// Refers to the one stored icon, so a later successful change shows through a reference already
// held.
const ApplicationIcon& CurrentApplicationIcon() { return TheIcon(); }

}  // namespace compat
