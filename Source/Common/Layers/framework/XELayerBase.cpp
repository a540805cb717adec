/*
 * Keeps a page's controls both in the layer's list, which sets the drawing order, and in an index
 * by id and user value for lookup. Drawing goes into the page's buffer first and reaches the
 * window in one copy, either for the whole page (OnRefresh) or for the changed area
 * (RedrawDirtyControls). Redraws asked for with RequestRefresh wait for the next Idle.
 */
#include "Source/Common/Layers/framework/XELayerBase.h"

#include <algorithm>

#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"

int XELayerBase::Create(int x, int y, int width, int height, CLumBmp* background, CLumWindow* window) {
  m_pBackground = background;
  if (background) {
    if (width == 0) width = background->GetWidth();
    if (height == 0) height = background->GetHeight();
  }
  // Most pages of a window are hidden most of the time; their buffers are made when they are shown.
  HoldSurfaceOnlyWhileShown();
  return CLumWindowLayer::Create(x, y, width, height, window);
}

void XELayerBase::OnSurfaceMade() { OnRefresh(); }

bool XELayerBase::HasControl(const CLumControl* control) const { return HoldsControl(control); }

int XELayerBase::AddControl(CLumControl* control, bool show) {
  if (!control) return 0;
  CLumAutoLock lock(m_indexLock);
  // A control with id -1 joins the layer but not the index, so GetControlById can't find it.
  if (control->m_iId != -1) {
    if (HasControl(control)) return 0;
    m_index[GetLongId(control)] = control;
  }
  return CLumWindowLayer::AddControl(control, show);
}

int XELayerBase::RemoveControl(CLumControl* control, bool update) {
  if (!control) return 0;
  CLumAutoLock lock(m_indexLock);
  const auto it = m_index.find(GetLongId(control));
  // Two controls may share a key, and the later one then holds the entry. Comparing the pointer
  // keeps the removal of the earlier one from dropping it.
  if (it != m_index.end() && it->second == control) m_index.erase(it);
  return CLumWindowLayer::RemoveControl(control, update);
}

void XELayerBase::RemoveAllControls(bool destroy) {
  // Each pass takes the front control out of the list, which is what ends the loop.
  while (!GetControls().empty()) {
    CLumControl* c = GetControls().front();
    RemoveControl(c, false);
    if (destroy) {
      c->Destroy();
      delete c;
    }
  }
}

int XELayerBase::OnLumMouseLButtonDown(CLumMouse*, int, int, int) {
  ReleaseFocus(static_cast<CLumKeyFocusListener*>(this));
  return 1;
}

int XELayerBase::OnLumMouseLButtonDoubleClick(CLumMouse*, int, int, int) {
  ReleaseFocus(static_cast<CLumKeyFocusListener*>(this));
  return 1;
}

CLumControl* XELayerBase::GetControlById(int id, int userValue) {
  if (id == -1) return nullptr;
  CLumAutoLock lock(m_indexLock);
  // Id 5 with user value 2 gives the key 0x0000000500000002. For a negative user value the id
  // drops out of the key, so the user value alone must tell such controls apart.
  const auto it = m_index.find(MakeLongId(id, userValue));
  return it == m_index.end() ? nullptr : it->second;
}

void XELayerBase::Idle(int ms) {
  OnIdle(ms);
  if (m_bRefreshRequested) {
    // Cleared before the redraw, so a request made during OnRefresh survives until the next idle.
    m_bRefreshRequested = 0;
    OnRefresh();
  }
}

void XELayerBase::OnRefresh() {
  if (!IsVisible()) return;
  CLumDrawContext* ctx = GetDrawContext();
  OnDrawBackground(ctx);
  // What a page draws in this hook lies over the background and under the controls.
  OnPostDrawBackground(ctx);
  DrawControlsAndCopy();
}

void XELayerBase::OnDrawBackground(CLumDrawContext* ctx) { DrawBackgroundOrFill(ctx); }

void XELayerBase::DrawBackgroundOrFill(CLumDrawContext* ctx) {
  if (!ctx) return;
  if (m_pBackground) {
    ctx->ClearAndCopyBmp(0, 0, GetWidth(), GetHeight(), m_pBackground, 0, 0);
  } else {
    ctx->ClearRect(0, 0, GetWidth(), GetHeight());
    ctx->SetBrushColor(0x80FFFFFFu);
    ctx->FillRect(0, 0, GetWidth(), GetHeight());
  }
}

// A control bound only for its value is parked off the page (at 1000 and beyond): it has nothing to show.
bool XELayerBase::Parked(const CLumControl* c) { return c->GetRect().left >= 1000 || c->GetRect().top >= 1000; }

// Each control is drawn into the page's buffer and the page reaches the window once: a copy per control
// would compose the window as often as there are controls.
void XELayerBase::DrawControlsAndCopy() {
  CLumDrawContext* ctx = GetDrawContext();
  if (!ctx) return;
  for (CLumControl* c : GetControls()) {
    if (!c->IsVisible() || Parked(c)) continue;
    c->SetDirty(false);
    c->Draw(ctx);
  }
  CopyToWindow(false);
}

void XELayerBase::RedrawDirtyControls() {
  CLumDrawContext* ctx = GetDrawContext();
  if (!ctx || !IsVisible()) return;
  tagLumRect area{};
  bool any = false;
  for (CLumControl* c : GetControls()) {
    if (!c->IsVisible() || !c->IsDirty() || Parked(c)) continue;
    c->SetDirty(false);
    c->Draw(ctx);
    // A control with a focus margin draws beyond its own rectangle, so its larger focus rectangle
    // is what must be copied.
    const tagLumRect& r = c->GetFocusMargin() != 0 ? c->GetFocusRect() : c->GetRect();
    // The area grows to enclose both: left 10 to right 50 joined with left 40 to right 90 gives 10
    // to 90.
    area = any ? tagLumRect{std::min(area.left, r.left), std::min(area.top, r.top), std::max(area.right, r.right),
                            std::max(area.bottom, r.bottom)}
               : r;
    any = true;
  }
  if (any) CopyToWindow(&area, false);
}
