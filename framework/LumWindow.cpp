/*
 * Makes a platform window, stacks layers in an array and composes them, from index 0 upward, into
 * the window's port. A redraw request goes either straight to Update or into a pending area that
 * FlushUpdateRect empties later; both ways lead to OnUpdate, unless a view is attached, when
 * Update just invalidates it. Methods that need the platform window test m_pWindow first and do
 * nothing or return 0 without it. Disposal ends in OnDestroy and then OnPostDestroy, which deletes
 * the object.
 */
#include "framework/LumWindow.h"

#include <algorithm>
#include <cstring>

#include "compat/window/WindowBackend.h"
#include "framework/CLumDrawContext.h"
#include "framework/CLumOffscreenContext.h"
#include "framework/LumMenu.h"
#include "framework/LumPixelBlend.h"
#include "framework/LumWindowLayer.h"

namespace {
constexpr int kTitleBarHeight = 22;

// The left edges are not compared: AddUpdateRect asks only after finding r.left <= n.left, and
// another caller would have to test that itself. Equal edges count as inside.
bool Inside(const tagLumRect& n, const tagLumRect& r) {
  return n.top >= r.top && n.right <= r.right && n.bottom <= r.bottom;
}
}  // namespace

CLumWindow::CLumWindow() : m_pKeyFocus(new CLumKeyFocus()) {}

// The timer goes first because it calls back through m_pTimerProc with this object as its data.
// Only the array of layer pointers is freed; the layers themselves are not deleted.
CLumWindow::~CLumWindow() {
  KillTimer();
  if (m_pTimerProc) DisposeEventLoopTimerUPP(m_pTimerProc);
  delete m_pKeyFocus;
  LumMemFree(m_ppLayers);
}

int CLumWindow::Create(char* title, int x, int y, int width, int height, unsigned int attributes,
                       CLumMenuBar* menuBar, CLumWindow*, CLumAppBase* app) {
  if (m_pWindow) return 0;
  m_pApp = app;
  Rect bounds;
  // The bounds describe the content area, so the menu bar and title bar need room above it. With a
  // menu bar 24 high and y = 10, top is 24 + 22 + 10 = 56, and a height of 200 puts the bottom at
  // 256.
  const int top = GetMBarHeight() + kTitleBarHeight + y;
  bounds.left = static_cast<short>(x);
  bounds.top = static_cast<short>(top);
  bounds.right = static_cast<short>(x + width);
  bounds.bottom = static_cast<short>(top + height);
  WindowRef window = nullptr;
  if (CreateNewWindow(kDocumentWindowClass, MacAttrToWindowAttributes(attributes), &bounds, &window) != noErr ||
      !window)
    return 0;
  SetWRefCon(window, reinterpret_cast<SRefCon>(this));
#define LUM_EVENT_SPEC(Name, Class, Kind) {Class, Kind},
  static const EventTypeSpec kEvents[] = {LUM_WINDOW_PLAIN_EVENTS(LUM_EVENT_SPEC) LUM_WINDOW_OWN_EVENTS(LUM_EVENT_SPEC)};
#undef LUM_EVENT_SPEC
  m_pEventHandlerProc = NewEventHandlerUPP(&CLumWindow::MacWindowEventHandler);
  InstallEventHandler(GetWindowEventTarget(window), m_pEventHandlerProc, sizeof(kEvents) / sizeof(kEvents[0]),
                      kEvents, this, &m_pEventHandler);
  CreateRootControl(window, &m_pRootControl);
  // Must precede SetTitle, which does nothing while m_pWindow is null.
  m_pWindow = window;
  SetTitle(title);
  MacInstallDragEventHandler();
  if (!OnCreate()) {
    // Disposal would run OnDestroy and OnPostDestroy on an object whose creation failed: detach first.
    if (m_pEventHandler) RemoveEventHandler(m_pEventHandler);
    m_pEventHandler = nullptr;
    MacUninstallDragEventHandler();
    // With m_pWindow null again the object counts as having no window, and a later Create is not
    // refused.
    m_pWindow = nullptr;
    DisposeWindow(window);
    return 0;
  }
  if (menuBar) {
    m_pMenuBar = menuBar;
    menuBar->SetMenuBar();
  }
  return 1;
}

// Bit 25 is set whatever the caller asks; of the request only the bits in kKept, 0x1F27003F,
// survive. A request of 0xC1 loses bits 6 and 7 and becomes 0x02000001.
unsigned int CLumWindow::MacAttrToWindowAttributes(unsigned int attributes) {
  constexpr unsigned int kKept = 0x3Fu | (1u << 16) | (1u << 17) | (1u << 18) | (1u << 21) | (0x1Fu << 24);
  return (1u << 25) | (attributes & kKept);
}

int CLumWindow::Destroy() {
  if (!m_pWindow) return 0;
  // Disposal can run OnPostDestroy, which deletes this object, so no member is touched after this
  // call.
  DisposeWindow(m_pWindow);
  return 1;
}

int CLumWindow::Show() {
  if (!m_pWindow) return 0;
  ShowWindow(m_pWindow);
  return 1;
}

int CLumWindow::Hide() {
  if (!m_pWindow) return 0;
  HideWindow(m_pWindow);
  return 1;
}

int CLumWindow::Activate() {
  if (!m_pWindow) return 0;
  BringToFront(m_pWindow);
  SelectWindow(m_pWindow);
  return 1;
}

int CLumWindow::Collapse() { return m_pWindow && CollapseWindow(m_pWindow, true) == noErr ? 1 : 0; }
int CLumWindow::Expand() { return m_pWindow && CollapseWindow(m_pWindow, false) == noErr ? 1 : 0; }

int CLumWindow::Resize(int width, int height, bool) {
  if (!m_pWindow) return 0;
  SizeWindow(m_pWindow, static_cast<short>(width), static_cast<short>(height), false);
  return 1;
}

// The draw context is released first, as it is bound to the window's port; clearing m_pContextPort
// keeps PortContext from taking the released context for a current one. The layers are told of
// their removal, but nothing is redrawn in a window that is going away.
void CLumWindow::OnDestroy() {
  m_pPortContext.reset();
  m_pContextPort = nullptr;
  RemoveAllLayers(false);
  MacUninstallDragEventHandler();
}

void CLumWindow::OnPostDestroy() { delete this; }

// ---- title, geometry, coordinates ------------------------------------------------------------------------------

int CLumWindow::SetTitle(const char* title) {
  if (!m_pWindow) return 0;
  Str255 p;
  LumMacC2PStringCopy(p, title ? title : "");
  SetWTitle(m_pWindow, p);
  return 1;
}

int CLumWindow::GetTitle(char* buf) { return GetTitle(buf, 256); }

int CLumWindow::GetTitle(char* buf, int size) {
  if (!m_pWindow || !buf || size < 1) return 0;
  Str255 p;
  GetWTitle(m_pWindow, p);
  // p[0] is the length byte. A 12-character title read with size 8 gives n = 7, and buf[7] takes
  // the terminator; with size 1 the result is an empty string.
  const int n = std::min<int>(p[0], size - 1);
  std::memcpy(buf, p + 1, static_cast<size_t>(n));
  buf[n] = 0;
  return 1;
}

int CLumWindow::IsModified() { return m_pWindow && IsWindowModified(m_pWindow) ? 1 : 0; }

void CLumWindow::SetModified(bool modified) {
  if (m_pWindow) SetWindowModified(m_pWindow, modified);
}

void CLumWindow::GetWindowRect(tagLumRect* rc) {
  if (!rc || !m_pWindow) return;
  Rect r;
  GetWindowBounds(m_pWindow, kWindowContentRgn, &r);
  LumSetRect(rc, r.left, r.top, r.right, r.bottom);
}

void CLumWindow::GetClientRect(tagLumRect* rc) {
  if (!rc || !m_pWindow) return;
  Rect r;
  GetWindowBounds(m_pWindow, kWindowContentRgn, &r);
  LumSetRect(rc, 0, 0, r.right - r.left, r.bottom - r.top);
}

int CLumWindow::GetWidth() {
  tagLumRect rc{};
  GetClientRect(&rc);
  return rc.right - rc.left;
}

int CLumWindow::GetHeight() {
  tagLumRect rc{};
  GetClientRect(&rc);
  return rc.bottom - rc.top;
}

namespace {
// Converts with the platform's point conversion in the window's port, the current port kept.
void ConvertInPort(WindowRef window, tagLumPoint* pt, void (*convert)(Point*)) {
  Point p{static_cast<short>(pt->y), static_cast<short>(pt->x)};
  GrafPtr saved = nullptr;
  GetPort(&saved);
  // The platform conversion works in the current port, so this window's port has to be current for
  // the call.
  SetPortWindowPort(window);
  convert(&p);
  SetPort(saved);
  pt->x = p.h;
  pt->y = p.v;
}
}  // namespace

int CLumWindow::GlobalToLocal(tagLumPoint* pt) {
  if (!m_pWindow) return 0;
  if (!m_bComposited) {
    ConvertInPort(m_pWindow, pt, &::GlobalToLocal);
    return 1;
  }
  Rect structure;
  GetWindowBounds(m_pWindow, kWindowStructureRgn, &structure);
  // A null source view means window coordinates, which start at the corner of the structure
  // region, title bar included. With that corner at (100, 50), screen point (130, 90) becomes (30,
  // 40) before it is converted to the view.
  HIPoint hp{static_cast<CGFloat>(pt->x - structure.left), static_cast<CGFloat>(pt->y - structure.top)};
  HIViewConvertPoint(&hp, nullptr, m_pView);
  pt->x = static_cast<int>(hp.x);
  pt->y = static_cast<int>(hp.y);
  return 1;
}

int CLumWindow::LocalToGlobal(tagLumPoint* pt) {
  if (!m_pWindow) return 0;
  if (!m_bComposited) {
    ConvertInPort(m_pWindow, pt, &::LocalToGlobal);
    return 1;
  }
  Rect structure;
  GetWindowBounds(m_pWindow, kWindowStructureRgn, &structure);
  HIPoint hp{static_cast<CGFloat>(pt->x), static_cast<CGFloat>(pt->y)};
  HIViewConvertPoint(&hp, m_pView, nullptr);
  pt->x = static_cast<int>(hp.x) + structure.left;
  pt->y = static_cast<int>(hp.y) + structure.top;
  return 1;
}

CLumWindow* CLumWindow::FindChildWindow(char* title) {
  if (!title) return nullptr;
  // Windows are visited from front to back, so of several with the same title the frontmost is
  // returned.
  for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w)) {
    auto* lw = reinterpret_cast<CLumWindow*>(GetWRefCon(w));
    if (!lw || lw->GetWindowRef() != w) continue;
    char t[256];
    if (lw->GetTitle(t, sizeof(t)) && std::strcmp(t, title) == 0) return lw;
  }
  return nullptr;
}

// ---- key focus ---------------------------------------------------------------------------------------------------

void CLumWindow::SetFocus(CLumKeyFocusListener* listener) {
  if (m_pWindow) m_pKeyFocus->SetFocus(listener, m_pWindow);
}

void CLumWindow::ReleaseFocus(CLumKeyFocusListener* listener) {
  if (!listener || listener == m_pKeyFocus->GetListener()) m_pKeyFocus->ReleaseFocus();
}

int CLumWindow::IsFocused(CLumKeyFocusListener* listener) {
  return m_pKeyFocus->GetListener() && m_pKeyFocus->GetListener() == listener ? 1 : 0;
}

// ---- layers ------------------------------------------------------------------------------------------------------

int CLumWindow::GetLayerIndex(CLumWindowLayer* layer) {
  for (int i = 0; i < m_iLayerCount; ++i)
    if (m_ppLayers[i] == layer) return i;
  return -1;
}

CLumWindowLayer* CLumWindow::GetLayerByIndex(int index) {
  return index >= 0 && index < m_iLayerCount ? m_ppLayers[index] : nullptr;
}

int CLumWindow::AddLayer(CLumWindowLayer* layer, bool redraw) {
  if (!layer || GetLayerIndex(layer) >= 0) return 0;
  auto* grown = static_cast<CLumWindowLayer**>(
      LumMemRealloc(m_ppLayers, sizeof(CLumWindowLayer*) * static_cast<size_t>(m_iLayerCount + 1)));
  if (!grown) return 0;
  m_ppLayers = grown;
  m_ppLayers[m_iLayerCount] = layer;
  layer->SetParentWindow(this);
  ++m_iLayerCount;
  LayersChanged();
  if (redraw) DrawLayers(true);
  return 1;
}

int CLumWindow::RemoveLayer(CLumWindowLayer* layer, bool redraw) {
  int index = GetLayerIndex(layer);
  if (index < 0) return 0;
  layer->OnRemoveFromParent(this);
  // The layer may have changed the list while it was told.
  index = GetLayerIndex(layer);
  // The layer was taken out during the call above; an index of -1 must not reach the shift below.
  if (index < 0) return 1;
  // Closes the gap and keeps the order: taking index 1 from A B C D gives A C D D, and the lowered
  // count hides the last entry.
  for (int i = index; i + 1 < m_iLayerCount; ++i) m_ppLayers[i] = m_ppLayers[i + 1];
  --m_iLayerCount;
  LayersChanged();
  if (m_iLayerCount == 0) {
    LumMemFree(m_ppLayers);
    m_ppLayers = nullptr;
  } else if (auto* shrunk = static_cast<CLumWindowLayer**>(
                 LumMemRealloc(m_ppLayers, sizeof(CLumWindowLayer*) * static_cast<size_t>(m_iLayerCount)))) {
    m_ppLayers = shrunk;
  } else {
    return 0;
  }
  if (redraw) DrawLayers(true);
  return 1;
}

// Takes layers from the top down, which needs no shifting, and reads the count anew each time
// because a layer may change the list as it leaves. One redraw at the end serves all removals.
void CLumWindow::RemoveAllLayers(bool redraw) {
  while (m_iLayerCount > 0)
    if (!RemoveLayer(m_ppLayers[m_iLayerCount - 1], false)) break;
  if (redraw) DrawLayers(true);
}

int CLumWindow::ReplaceLayer(CLumWindowLayer* oldLayer, CLumWindowLayer* newLayer, bool redraw) {
  int index = GetLayerIndex(oldLayer);
  if (!newLayer || index < 0) return 0;
  oldLayer->OnRemoveFromParent(this);
  m_ppLayers[index] = newLayer;
  newLayer->SetParentWindow(this);
  LayersChanged();
  if (redraw) DrawLayers(true);
  return 1;
}

int CLumWindow::OrderLayer(CLumWindowLayer* layer, int order, bool redraw) {
  int index = GetLayerIndex(layer);
  if (index < 0) return 0;
  // From A B C, moving B with order 0 gives A C B, and with order 1 gives B A C.
  if (order == 0) {
    for (int i = index; i + 1 < m_iLayerCount; ++i) m_ppLayers[i] = m_ppLayers[i + 1];
    m_ppLayers[m_iLayerCount - 1] = layer;
  } else if (order == 1) {
    for (int i = index; i > 0; --i) m_ppLayers[i] = m_ppLayers[i - 1];
    m_ppLayers[0] = layer;
  }
  LayersChanged();
  if (redraw) DrawLayers(true);
  return 1;
}

// ---- updates -----------------------------------------------------------------------------------------------------

void CLumWindow::SetUpdateMethod(int method) {
  if (method == 0 || method == 1) m_iUpdateMethod = method;
}

// With (10,10,50,50) in the list, (20,20,40,40) is dropped as already covered, (0,0,60,60)
// replaces the entry, and (30,30,80,80) is appended because neither contains the other.
void CLumWindow::AddUpdateRect(const tagLumRect* rc) {
  tagLumRect n{};
  if (rc)
    n = *rc;
  else
    GetClientRect(&n);
  if (m_iUpdateMethod == 1) {
    for (tagLumRect& r : m_PendingList) {
      if (r.left <= n.left) {
        if (Inside(n, r)) return;
        if (r.left < n.left) continue;
      }
      // r.left >= n.left
      if (n.top <= r.top && n.right >= r.right && n.bottom >= r.bottom) {
        r = n;
        return;
      }
    }
    m_PendingList.push_back(n);
    return;
  }
  if (m_rcPending.right - m_rcPending.left > 0) {
    tagLumRect u;
    LumUnionRect(&u, &m_rcPending, &n);
    m_rcPending = u;
  } else {
    m_rcPending = n;
  }
}

void CLumWindow::FlushUpdateRect() {
  if (m_iUpdateMethod == 1) {
    std::vector<tagLumRect> list;
    // Emptied before drawing, so a rectangle added while the layers draw lands in the fresh list
    // and waits for the next flush.
    list.swap(m_PendingList);
    if (m_pView) {
      for (tagLumRect& r : list) DrawLayers(&r, true);
      return;
    }
    if (!m_pWindow || list.empty()) return;
    CLumDrawContext* ctx = PortContext();
    if (!ctx) return;
    tagLumRect client{};
    GetClientRect(&client);
    for (tagLumRect r : list) {
      // Clipped to the client area: in a 300 by 200 window, (-10,20,350,250) becomes
      // (0,20,300,200).
      r.left = std::max(r.left, client.left);
      r.top = std::max(r.top, client.top);
      r.right = std::min(r.right, client.right);
      r.bottom = std::min(r.bottom, client.bottom);
      // The layers blend over what is there, so old pixels would show through without this.
      ctx->ClearRect(&r);
      OnUpdate(ctx, &r);
    }
    // One flush serves the whole list; OnPostUpdate is not called on this path.
    ctx->Flush();
    return;
  }
  tagLumRect u = m_rcPending;
  m_rcPending = tagLumRect{};
  if (u.right - u.left < 1 || u.bottom - u.top < 1) return;
  DrawLayers(&u, true);
}

int CLumWindow::DrawLayers(tagLumRect* rc, bool flush) {
  if (flush)
    Update(rc);
  else
    AddUpdateRect(rc);
  return 1;
}

int CLumWindow::DrawLayers(bool flush) {
  tagLumRect client{};
  GetClientRect(&client);
  return DrawLayers(&client, flush);
}

void CLumWindow::Update(tagLumRect* rc) {
  if (!m_pWindow) return;
  if (m_pView) {
    if (!rc) {
      HIViewSetNeedsDisplay(m_pView, true);
    } else {
      HIRect r{{static_cast<CGFloat>(rc->left), static_cast<CGFloat>(rc->top)},
               {static_cast<CGFloat>(rc->right - rc->left), static_cast<CGFloat>(rc->bottom - rc->top)}};
      HIViewSetNeedsDisplayInRect(m_pView, &r, true);
    }
    return;
  }
  tagLumRect client{};
  if (!rc) {
    GetClientRect(&client);
    rc = &client;
  }
  if (CLumDrawContext* ctx = PortContext()) {
    OnUpdate(ctx, rc);
    OnPostUpdate(ctx, rc);
  }
}

// Gives null without a port, which the callers test. The context belongs to the window and may be
// replaced at the next call, so the pointer must not be stored.
CLumDrawContext* CLumWindow::PortContext() {
  CGrafPtr port = m_pWindow ? GetWindowPort(m_pWindow) : nullptr;
  Rect bounds{};
  if (port) GetPortBounds(port, &bounds);
  // A Rect is four shorts without padding, so comparing the bytes compares all four edges.
  if (!port || port != m_pContextPort || std::memcmp(&bounds, &m_rcContextPort, sizeof bounds) != 0) {
    m_pPortContext.reset(port ? new CLumDrawContext(port) : nullptr);
    m_pContextPort = port;
    m_rcContextPort = bounds;
  }
  return m_pPortContext.get();
}

void CLumWindow::OnUpdate(CLumDrawContext* ctx, tagLumRect* rc) {
  if (!ctx || !rc) return;
  // On a port of 32-bit pixels the layers blend straight into it, as they blend among themselves: a
  // whole-window update then costs a pass over the pixels and no temporary image.
  PixMapHandle pm = ctx->GetPort() ? GetGWorldPixMap(ctx->GetPort()) : nullptr;
  const bool direct = pm && *pm && (*pm)->pixelSize == 32 && GetPixBaseAddr(pm);
  // The count is read again after every layer: drawing may change the list.
  for (int i = 0; i < m_iLayerCount; ++i) {
    CLumWindowLayer* layer = m_ppLayers[i];
    // Hidden layers and those without a buffer add nothing to the picture.
    if (!layer->IsVisible() || !layer->GetOffscreen()) continue;
    const tagLumRect& lr = layer->GetRect();
    // sx and sy are where the update area starts inside the layer. For the area (120,60,220,160)
    // and a layer at (100,50), w and h are 100, sx is 20 and sy is 10. An area starting left of
    // the layer gives a negative sx, passed on unclipped.
    const int w = rc->right - rc->left, h = rc->bottom - rc->top, sx = rc->left - lr.left, sy = rc->top - lr.top;
    if (direct) {
      const Rect& b = (*pm)->bounds;
      // The mask drops the two top bits of rowBytes, which are flags in a pixel map and not part
      // of the row length.
      LumBlendBmpOntoPixels(GetPixBaseAddr(pm), b.right - b.left, b.bottom - b.top, size_t((*pm)->rowBytes & 0x3FFF),
                            layer->GetOffscreen()->GetBitmap(), rc->left, rc->top, w, h, sx, sy);
    } else {
      layer->GetOffscreen()->CopyToContext(ctx, rc->left, rc->top, w, h, sx, sy);
    }
  }
  // Pixels written past the draw context are shown at once: its flush knows only what it painted.
  if (WindowRef shown = direct ? GetWindowFromPort(ctx->GetPort()) : nullptr)
    compat::CurrentWindowBackend().PortFlushed(
        shown, Rect{short(rc->top), short(rc->left), short(rc->bottom), short(rc->right)});
}

void CLumWindow::OnPostUpdate(CLumDrawContext* ctx, tagLumRect*) {
  if (ctx) ctx->Flush();
}

// ---- timer -------------------------------------------------------------------------------------------------------

int CLumWindow::SetTimer(int periodMs) {
  if (m_pTimer) return 1;
  if (!m_pTimerProc) m_pTimerProc = NewEventLoopTimerUPP(&CLumWindow::MacTimerProc);
  // The first call is due at once, the next ones every periodMs: 250 gives 250 * 0.001 = 0.25
  // seconds.
  return InstallEventLoopTimer(GetCurrentEventLoop(), 0, periodMs * 0.001 * kEventDurationSecond, m_pTimerProc,
                               this, &m_pTimer) == noErr
             ? 1
             : 0;
}

void CLumWindow::KillTimer() {
  if (!m_pTimer) return;
  RemoveEventLoopTimer(m_pTimer);
  // SetTimer takes a non-null m_pTimer for a running timer and would not start another without
  // this.
  m_pTimer = nullptr;
}

void CLumWindow::MacTimerProc(EventLoopTimerRef, void* userData) { static_cast<CLumWindow*>(userData)->OnTimer(); }
