/*
 * Runs one rectangular layer of a window: its offscreen surface, its list of controls, and the
 * input passed on to them. Create sets the rectangle and joins the window, Show and Hide switch
 * visibility and have the window redraw, and Destroy undoes it all. With m_bSurfaceWhileShown the
 * surface lives only from Show to Hide; with m_bBuildPending, OnCreate waits for the first
 * EnsureBuilt. Mouse and drag points are turned into layer coordinates and offered to the controls
 * in list order, then to the layer's own handler.
 */
#include "framework/LumWindowLayer.h"

#include <algorithm>
#include <atomic>

#include "framework/LumControl.h"
#include "framework/CLumBmp.h"
#include "framework/CLumOffscreenContext.h"
#include "framework/LumWindow.h"

namespace {
// Right and bottom edges are excluded, so controls that touch do not share a point.
bool Contains(const tagLumRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
// A layer whose buffer is made later refuses at once the sizes no bitmap takes; Show fails on the rest.
bool FitsABitmap(int width, int height) { return width > 0 && height > 0 && width <= 0x7FFF && height <= 0x7FFF; }
}  // namespace

CLumWindowLayer::~CLumWindowLayer() {
  // The qualified name fixes the call to this class, since any derived part is already gone in
  // this destructor. The test skips a layer that was destroyed before.
  if (m_bCreated) CLumWindowLayer::Destroy();
}

int CLumWindowLayer::Create(int x, int y, int width, int height, CLumWindow* window) {
  // Either makes the surface now or, when it is made later, only checks the size: 32767 passes,
  // 32768 and 0 do not. On failure no other member has been touched.
  if (m_bSurfaceWhileShown ? !FitsABitmap(width, height) : !MakeSurface(width, height)) return 0;
  LumSetRect(&m_rc, x, y, x + width, y + height);
  // Set before the window and OnCreate are called, because Show, Move, Resize and others refuse
  // while it is 0.
  m_bCreated = 1;
  m_pWindow = window;
  if (window) window->AddLayer(this, false);
  // A pending build counts as success here; EnsureBuilt calls OnCreate later.
  return m_bBuildPending ? 1 : OnCreate();
}

int CLumWindowLayer::EnsureBuilt() {
  if (!m_bCreated) return 0;
  if (!m_bBuildPending) return 1;
  // Cleared first, so that a Show made from inside OnCreate does not run OnCreate again.
  m_bBuildPending = 0;
  return OnCreate();
}

namespace {
std::atomic<long> g_surfacesMade{0};
}  // namespace

// Relaxed order is enough, since the number guards no other data.
long CLumWindowLayer::SurfacesMade() { return g_surfacesMade.load(std::memory_order_relaxed); }

// The surface pointer is overwritten without a delete, so callers must not hold a surface already.
// It is set only on success.
bool CLumWindowLayer::MakeSurface(int width, int height) {
  // Counts attempts: a surface refused below is included.
  g_surfacesMade.fetch_add(1, std::memory_order_relaxed);
  auto* offscreen = new CLumOffscreenContext(width, height);
  // A context whose bitmap is absent or not of the width asked for counts as a failure.
  if (!offscreen->GetBitmap() || offscreen->GetBitmap()->GetWidth() != width) {
    delete offscreen;
    return false;
  }
  m_pOffscreen = offscreen;
  return true;
}

// Order matters: focus release and Hide need m_pWindow, and Hide also needs m_bCreated, so both
// are cleared only at the end. A second call returns 0.
int CLumWindowLayer::Destroy() {
  if (!m_bCreated) return 0;
  ReleaseFocus(static_cast<CLumKeyFocusListener*>(this));
  CLumKey* key = CLumKey::GetInstance();
  // The key and mouse objects would otherwise keep a pointer to this layer after it is gone. They
  // are left alone when something else holds the focus or capture.
  if (key && key->GetFocus() == static_cast<CLumKeyListener*>(this)) key->ReleaseFocus();
  CLumMouse* mouse = CLumMouse::GetInstance();
  if (mouse && mouse->GetCapture() == static_cast<CLumMouseListener*>(this)) mouse->ReleaseCapture();
  // A layer that never ran OnCreate gets no OnDestroy. A zero from OnDestroy stops here and leaves
  // the layer created, with its controls and surface intact.
  if (m_bBuildPending) m_bBuildPending = 0;
  else if (!OnDestroy()) return 0;
  Hide(false);
  RemoveAllControls();
  // Hide may have freed the surface already; deleting null does nothing.
  delete m_pOffscreen;
  m_pOffscreen = nullptr;
  m_pWindow = nullptr;
  m_rc = tagLumRect{};
  m_bCreated = 0;
  return 1;
}

// Everything that can fail comes first, so a failed Show leaves the visibility unchanged. On a
// layer already shown it skips LayersChanged and just draws again.
int CLumWindowLayer::Show(bool redraw) {
  if (!m_bCreated || !EnsureBuilt()) return 0;
  const bool fresh = !m_pOffscreen;
  if (fresh && !MakeSurface(GetWidth(), GetHeight())) return 0;
  if (!m_bVisible && m_pWindow) m_pWindow->LayersChanged();
  m_bVisible = 1;
  // Called before DrawLayers, so what an override draws on the new surface is already in the first
  // picture.
  if (fresh) OnSurfaceMade();
  if (m_pWindow) m_pWindow->DrawLayers(&m_rc, redraw);
  return 1;
}

int CLumWindowLayer::Hide(bool redraw) {
  if (!m_bCreated) return 0;
  if (m_bVisible && m_pWindow) m_pWindow->LayersChanged();
  m_bVisible = 0;
  // From here GetDrawContext returns null until the next Show makes a new surface.
  if (m_bSurfaceWhileShown) {
    delete m_pOffscreen;
    m_pOffscreen = nullptr;
  }
  // Runs after m_bVisible is cleared, so the window redraws the area with this layer already
  // marked hidden.
  if (m_pWindow) m_pWindow->DrawLayers(&m_rc, redraw);
  return 1;
}

int CLumWindowLayer::Move(int x, int y, bool redraw) {
  if (!m_bCreated) return 0;
  tagLumRect old = m_rc;
  int w = GetWidth(), h = GetHeight();
  // OnMoving gets pointers and may change the target, so the rectangle is set only afterwards.
  OnMoving(&x, &y);
  LumSetRect(&m_rc, x, y, x + w, y + h);
  OnMoved(x, y);
  if (m_pWindow && m_bVisible) {
    tagLumRect both;
    // Covers the place left as well as the new one. A 100 by 50 layer going from 0, 0 to 30, 10
    // redraws 0, 0 to 130, 60.
    LumUnionRect(&both, &old, &m_rc);
    m_pWindow->DrawLayers(&both, redraw);
  }
  return 1;
}

int CLumWindowLayer::Resize(int width, int height, bool redraw) {
  if (!m_bCreated) return 0;
  int oldW = GetWidth(), oldH = GetHeight();
  OnSizeChanging(&width, &height);
  // Resizes the surface if there is one, otherwise only checks the size. On failure the rectangle
  // keeps its old value.
  if (m_pOffscreen ? !m_pOffscreen->Resize(width, height) : !FitsABitmap(width, height)) return 0;
  m_rc.right = m_rc.left + width;
  m_rc.bottom = m_rc.top + height;
  OnSizeChanged(width, height);
  if (redraw && m_pWindow) {
    tagLumRect area;
    // Takes the larger of each side so that a shrinking layer's old edge is redrawn: from 200 by
    // 100 to 150 by 120 the area is 200 by 120.
    LumSetRect(&area, m_rc.left, m_rc.top, m_rc.left + std::max(oldW, width), m_rc.top + std::max(oldH, height));
    m_pWindow->DrawLayers(&area, true);
  }
  return 1;
}

// The list holds plain pointers, and nothing here deletes a control. The same control may be added
// twice; m_controlCounts keeps the number. The layer is set first, so Update already runs with it.
int CLumWindowLayer::AddControl(CLumControl* control, bool draw) {
  if (!control) return 0;
  control->SetLayer(this);
  m_Controls.push_back(control);
  Counted(control, 1);
  control->SetDirty(true);
  if (draw) control->Update(true, true);
  return 1;
}

// Removes one entry for the control, and returns 0 if it has none. The control is told while its
// layer is still set. The bool is ignored.
int CLumWindowLayer::RemoveControl(CLumControl* control, bool) {
  auto it = std::find(m_Controls.begin(), m_Controls.end(), control);
  if (it == m_Controls.end()) return 0;
  control->ReleaseFocus();
  control->OnRemoveFromParent(this);
  control->SetLayer(nullptr);
  // The control may have been removed while being told; find it again.
  it = std::find(m_Controls.begin(), m_Controls.end(), control);
  if (it != m_Controls.end()) {
    m_Controls.erase(it);
    Counted(control, -1);
  }
  return 1;
}

void CLumWindowLayer::Counted(const CLumControl* control, int delta) {
  // A new key starts at 0, so the first add gives 1. Entries that drop to 0 are erased, so the map
  // names only controls still in the list.
  const int n = m_controlCounts[control] += delta;
  if (n <= 0) m_controlCounts.erase(control);
}

void CLumWindowLayer::RemoveAllControls() {
  while (!m_Controls.empty()) {
    CLumControl* c = m_Controls.back();
    // Taken off the list before the control is told, so a callback that touches the list cannot
    // upset the loop, which looks at the back afresh each time.
    m_Controls.pop_back();
    Counted(c, -1);
    c->ReleaseFocus();
    c->OnRemoveFromParent(this);
  }
}

void CLumWindowLayer::SetControlsDirty(bool dirty) {
  for (CLumControl* c : m_Controls) c->SetDirty(dirty);
}

CLumControl* CLumWindowLayer::FindControlByPosition(int x, int y, bool visibleOnly) {
  // Searches from the last control added, so where controls overlap the later one wins; ToControls
  // starts from the first. Disabled controls are found too.
  for (auto it = m_Controls.rbegin(); it != m_Controls.rend(); ++it) {
    if (visibleOnly && !(*it)->IsVisible()) continue;
    if (Contains((*it)->GetRect(), x, y)) return *it;
  }
  return nullptr;
}

// Takes a rectangle in layer coordinates and shifts it to the window's: with the layer at 40, 30,
// the area 5, 5 to 15, 15 becomes 45, 35 to 55, 45.
void CLumWindowLayer::Update(const tagLumRect* rc) {
  if (!m_bCreated || !m_pWindow || !rc) return;
  tagLumRect r;
  LumSetRect(&r, rc->left + m_rc.left, rc->top + m_rc.top, rc->right + m_rc.left, rc->bottom + m_rc.top);
  m_pWindow->Update(&r);
}

void CLumWindowLayer::Update() {
  if (!m_bCreated || !m_pWindow) return;
  tagLumRect r = m_rc;
  m_pWindow->Update(&r);
}

// Goes straight to DrawLayers, where Update goes through the window's own Update.
void CLumWindowLayer::CopyToWindow(bool flush) {
  if (!m_bCreated || !m_pWindow) return;
  tagLumRect r = m_rc;
  m_pWindow->DrawLayers(&r, flush);
}

void CLumWindowLayer::CopyToWindow(const tagLumRect* rc, bool flush) {
  if (!m_bCreated || !m_pWindow || !rc) return;
  tagLumRect r;
  LumSetRect(&r, rc->left + m_rc.left, rc->top + m_rc.top, rc->right + m_rc.left, rc->bottom + m_rc.top);
  m_pWindow->DrawLayers(&r, flush);
}

// The position is relative to the layer; the overload called here adds the layer's offset and
// makes the checks.
void CLumWindowLayer::CopyToWindow(int x, int y, int width, int height, bool flush) {
  tagLumRect r;
  LumSetRect(&r, x, y, x + width, y + height);
  CopyToWindow(&r, flush);
}

// Goes from screen to window, then subtracts the layer's corner. Returns 0 with the point
// untouched if the layer is not created.
int CLumWindowLayer::GlobalToLocal(tagLumPoint* pt) {
  if (!m_bCreated) return 0;
  if (m_pWindow) m_pWindow->GlobalToLocal(pt);
  pt->x -= m_rc.left;
  pt->y -= m_rc.top;
  return 1;
}

// The exact reverse, so the layer's corner is added before the window converts.
int CLumWindowLayer::LocalToGlobal(tagLumPoint* pt) {
  if (!m_bCreated) return 0;
  pt->x += m_rc.left;
  pt->y += m_rc.top;
  if (m_pWindow) m_pWindow->LocalToGlobal(pt);
  return 1;
}

int CLumWindowLayer::GetWidth() const { return m_rc.right - m_rc.left; }
int CLumWindowLayer::GetHeight() const { return m_rc.bottom - m_rc.top; }
CLumDrawContext* CLumWindowLayer::GetDrawContext() const { return m_pOffscreen; }

// Only stores the pointer and does not add the layer to the window's list. Null is refused;
// OnRemoveFromParent is what clears it.
int CLumWindowLayer::SetParentWindow(CLumWindow* window) {
  if (!window) return 0;
  m_pWindow = window;
  return 1;
}

int CLumWindowLayer::GetIndex() const { return m_pWindow ? m_pWindow->GetLayerIndex(const_cast<CLumWindowLayer*>(this)) : -1; }

void CLumWindowLayer::SetFocus(CLumKeyFocusListener* listener) {
  if (m_pWindow) m_pWindow->SetFocus(listener);
}

void CLumWindowLayer::ReleaseFocus(CLumKeyFocusListener* listener) {
  if (m_pWindow) m_pWindow->ReleaseFocus(listener);
}

int CLumWindowLayer::IsFocused(CLumKeyFocusListener* listener) {
  return m_pWindow ? m_pWindow->IsFocused(listener) : 0;
}

void CLumWindowLayer::OnRemoveFromParent(CLumWindow*) {
  // Has to come before the pointer is cleared, since the release goes through the window.
  if (m_pWindow) m_pWindow->ReleaseFocus(nullptr);
  m_pWindow = nullptr;
}

// ---- mouse: screen point -> layer point -> controls ----------------------------------------------------------

int CLumWindowLayer::GlobalToLayer(CLumMouse* m, int x, int y, int mods, PreHandler pre) {
  // An uncreated layer has no valid place to convert from, so the point goes on unchanged.
  tagLumPoint pt{x, y};
  if (m_bCreated) GlobalToLocal(&pt);
  return (this->*pre)(m, pt.x, pt.y, mods);
}

// Offers the event to each visible, enabled control under the point, then to the layer itself.
// While the layer holds the capture, the controls are passed over and it gets every event. A
// control's claim returns 1; otherwise the layer's own result is returned.
int CLumWindowLayer::ToControls(CLumMouse* m, int x, int y, int mods, ControlHandler own) {
  CLumMouse* mouse = CLumMouse::GetInstance();
  bool layerCaptures = mouse && mouse->GetCapture() == static_cast<CLumMouseListener*>(this);
  if (!layerCaptures) {
    // Indexes, not iterators: a handler may add or remove controls of this layer.
    for (size_t i = 0; i < m_Controls.size(); ++i) {
      CLumControl* c = m_Controls[i];
      if (!c->IsVisible() || !c->IsEnabled() || !Contains(c->GetRect(), x, y)) continue;
      // The control gets a point relative to its own corner.
      if ((static_cast<CLumMouseListener*>(c)->*own)(m, x - c->GetRect().left, y - c->GetRect().top, mods)) return 1;
    }
  }
  return (static_cast<CLumMouseListener*>(this)->*own)(m, x, y, mods);
}

// Makes two entries per action. PreMouse takes a point already in layer coordinates, as
// CLumWindow::ToLayers sends it; the Global one takes a screen point, as when the layer holds the
// capture.
#define LUM_LAYER_MOUSE(Action)                                                                         \
  int CLumWindowLayer::PreMouse##Action(CLumMouse* m, int x, int y, int mods) {                           \
    return ToControls(m, x, y, mods, &CLumMouseListener::OnLumMouse##Action);                             \
  }                                                                                                       \
  int CLumWindowLayer::OnLumMouse##Action##Global(CLumMouse* m, int x, int y, int mods) {                 \
    return GlobalToLayer(m, x, y, mods, &CLumWindowLayer::PreMouse##Action);                              \
  }
LUM_LAYER_MOUSE(LButtonDown)
LUM_LAYER_MOUSE(LButtonDoubleClick)
LUM_LAYER_MOUSE(LButtonUp)
LUM_LAYER_MOUSE(RButtonDown)
LUM_LAYER_MOUSE(RButtonDoubleClick)
LUM_LAYER_MOUSE(RButtonUp)
LUM_LAYER_MOUSE(MButtonDown)
LUM_LAYER_MOUSE(MButtonDoubleClick)
LUM_LAYER_MOUSE(MButtonUp)
LUM_LAYER_MOUSE(Move)
#undef LUM_LAYER_MOUSE

int CLumWindowLayer::PreMouseWheelMoved(CLumMouse* m, int x, int y, int axis, int delta, int mods) {
  CLumMouse* mouse = CLumMouse::GetInstance();
  // The same capture rule as in ToControls, written out for the two extra wheel arguments.
  if (!(mouse && mouse->GetCapture() == static_cast<CLumMouseListener*>(this))) {
    for (size_t i = 0; i < m_Controls.size(); ++i) {
      CLumControl* c = m_Controls[i];
      if (!c->IsVisible() || !c->IsEnabled() || !Contains(c->GetRect(), x, y)) continue;
      if (c->OnLumMouseWheelMoved(m, x - c->GetRect().left, y - c->GetRect().top, axis, delta, mods)) return 1;
    }
  }
  return OnLumMouseWheelMoved(m, x, y, axis, delta, mods);
}

int CLumWindowLayer::OnLumMouseWheelMovedGlobal(CLumMouse* m, int x, int y, int axis, int delta, int mods) {
  tagLumPoint pt{x, y};
  if (m_bCreated) GlobalToLocal(&pt);
  return PreMouseWheelMoved(m, pt.x, pt.y, axis, delta, mods);
}

// ---- drags: screen point -> layer point -> controls -------------------------------------------------------------

int CLumWindowLayer::OnLumDragTrackingEnterWindowGlobal(CLumDrag* d, CLumDragFlavor* f, int x, int y, int mods,
                                                        int* effect) {
  tagLumPoint pt{x, y};
  if (m_bCreated) GlobalToLocal(&pt);
  for (size_t i = 0; i < m_Controls.size(); ++i) {
    CLumControl* c = m_Controls[i];
    if (!c->IsVisible() || !Contains(c->GetRect(), pt.x, pt.y)) continue;
    // Set before the control answers, so one that declines still gets the later in and leave
    // calls. Unlike the mouse path, drags also reach disabled controls.
    c->SetDragInside(true);
    if (c->OnLumDragTrackingEnterWindow(d, f, pt.x - c->GetRect().left, pt.y - c->GetRect().top, mods, effect))
      return 1;
  }
  return OnLumDragTrackingEnterWindow(d, f, pt.x, pt.y, mods, effect);
}

int CLumWindowLayer::OnLumDragTrackingInWindowGlobal(CLumDrag* d, CLumDragFlavor* f, int x, int y, int mods,
                                                     int* effect) {
  tagLumPoint pt{x, y};
  if (m_bCreated) GlobalToLocal(&pt);
  int handled = 0;
  for (size_t i = 0; i < m_Controls.size(); ++i) {
    CLumControl* c = m_Controls[i];
    if (!c->IsVisible()) continue;
    bool inside = Contains(c->GetRect(), pt.x, pt.y);
    // The pointer has moved off this control while staying in the window, so the control gets its
    // leave here.
    if (!inside) {
      if (c->IsDragInside()) {
        c->OnLumDragTrackingLeaveWindow(d);
        c->SetDragInside(false);
      }
      continue;
    }
    // No break, because controls further on may still be owed a leave.
    if (handled) continue;
    int cx = pt.x - c->GetRect().left, cy = pt.y - c->GetRect().top;
    if (c->IsDragInside()) {
      handled = c->OnLumDragTrackingInWindow(d, f, cx, cy, mods, effect);
    } else {
      // The pointer reached this control after the drag had entered the window, so its first call
      // is an enter, not an in.
      c->SetDragInside(true);
      handled = c->OnLumDragTrackingEnterWindow(d, f, cx, cy, mods, effect);
    }
  }
  if (handled) return handled;
  return OnLumDragTrackingInWindow(d, f, pt.x, pt.y, mods, effect);
}

int CLumWindowLayer::OnLumDragTrackingLeaveWindowGlobal(CLumDrag* d) {
  for (size_t i = 0; i < m_Controls.size(); ++i) {
    CLumControl* c = m_Controls[i];
    if (c->IsVisible() && c->IsDragInside()) c->OnLumDragTrackingLeaveWindow(d);
  }
  // A separate pass, so that hidden controls, which got no leave above, lose the mark too.
  for (CLumControl* c : m_Controls) c->SetDragInside(false);
  return OnLumDragTrackingLeaveWindow(d);
}

int CLumWindowLayer::OnLumDragReceiveGlobal(CLumDrag* d, CLumDragFlavor* f, int x, int y, int mods, int* effect) {
  tagLumPoint pt{x, y};
  if (m_bCreated) GlobalToLocal(&pt);
  int handled = 0;
  for (size_t i = 0; i < m_Controls.size(); ++i) {
    CLumControl* c = m_Controls[i];
    if (!c->IsVisible() || !Contains(c->GetRect(), pt.x, pt.y)) continue;
    if (c->OnLumDragReceive(d, f, pt.x - c->GetRect().left, pt.y - c->GetRect().top, mods, effect)) {
      // Clears the mark of the control that took the drop, so the loop below does not send it a
      // leave as well.
      c->SetDragInside(false);
      handled = 1;
      break;
    }
  }
  // The drag is over, so each control still marked gets its leave, even a hidden one, before the
  // layer's own handler is asked.
  for (size_t i = 0; i < m_Controls.size(); ++i) {
    CLumControl* c = m_Controls[i];
    if (!c->IsDragInside()) continue;
    c->OnLumDragTrackingLeaveWindow(d);
    c->SetDragInside(false);
  }
  if (handled) return 1;
  return OnLumDragReceive(d, f, pt.x, pt.y, mods, effect);
}
