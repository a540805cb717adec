/*
 * Implements the shared behaviour of controls: geometry, dirty-flag drawing, and the routing of
 * mouse and key input. Changes mark the control dirty, and Update later draws it into the layer's
 * context and copies the area to the window. Button and move events arrive in window coordinates
 * and are converted before the control's own handlers see them, while key events go to the
 * listener first and then to the control. Focus, capture and drawing need a layer, so they do
 * little or nothing until one is set.
 */
#include "framework/LumControl.h"

#include <algorithm>

#include "framework/CLumDrawContext.h"
#include "framework/LumTime.h"
#include "framework/LumWindow.h"
#include "framework/LumWindowLayer.h"

int CLumControl::sm_iGlobalKnobMode = 2;

namespace {
// The counter must exceed this, so 500 ms is the first total that counts as long.
constexpr int kLongPressMs = 499;
}

// The derived part is already gone here, so only this class's Destroy can run. A derived class
// with its own Destroy work must have done it earlier.
CLumControl::~CLumControl() {
  if (m_bCreated) CLumControl::Destroy();
}

// Leaves the control hidden and does not touch the enabled flag, so Show and Enable are separate
// steps. The focus rectangle starts equal to the control, even if a margin was set before.
int CLumControl::Create(int x, int y, int width, int height, int id) {
  LumSetRect(&m_rc, x, y, x + width, y + height);
  m_rcFocus = m_rc;
  m_bCreated = 1;
  m_bVisible = 0;
  m_iId = id;
  m_bDirty = 1;
  return 1;
}

void CLumControl::Destroy() {
  // Focus goes first because ReleaseFocus returns early once the created flag or the layer is
  // gone. Key focus and capture are given up only if this control holds them.
  ReleaseFocus();
  CLumKey* key = CLumKey::GetInstance();
  if (key && key->GetFocus() == static_cast<CLumKeyListener*>(this)) key->ReleaseFocus();
  ReleaseMouseCapture();
  if (m_pLayer) m_pLayer->RemoveControl(this, true);
  m_rc = tagLumRect{};
  m_rcFocus = tagLumRect{};
  m_bCreated = 0;
}

void CLumControl::Enable(bool redraw) {
  // Returns early when nothing changes, so OnEnabled runs once per real transition.
  if (!m_bCreated || m_bEnabled) return;
  m_bEnabled = 1;
  OnEnabled();
  if (redraw) m_bDirty = 1;
}

void CLumControl::Disable(bool redraw) {
  if (!m_bCreated || !m_bEnabled) return;
  m_bEnabled = 0;
  OnDisabled();
  if (redraw) m_bDirty = 1;
}

void CLumControl::Show(bool redraw) {
  if (!m_bCreated) return;
  m_bVisible = 1;
  if (redraw) m_bDirty = 1;
}

void CLumControl::Hide(bool redraw) {
  if (!m_bCreated) return;
  if (m_bVisible) {
    m_bVisible = 0;
    // Only a control that was showing leaves pixels behind; the next Update erases them.
    m_bNeedsErase = 1;
  }
  if (redraw) m_bDirty = 1;
}

void CLumControl::SetFocusRectFromMargin() {
  LumSetRect(&m_rcFocus, m_rc.left - m_iFocusMargin, m_rc.top - m_iFocusMargin, m_rc.right + m_iFocusMargin,
             m_rc.bottom + m_iFocusMargin);
}

int CLumControl::Move(int x, int y, bool redraw) {
  if (!m_bCreated) return 0;
  int w = GetWidth(), h = GetHeight();
  LumSetRect(&m_rc, x, y, x + w, y + h);
  SetFocusRectFromMargin();
  // Without a layer the result is 0, although the new position has already been stored.
  if (!m_pLayer) return 0;
  if (redraw) m_bDirty = 1;
  return 1;
}

int CLumControl::Resize(int width, int height, bool redraw) {
  if (!m_bCreated) return 0;
  m_rc.right = m_rc.left + width;
  m_rc.bottom = m_rc.top + height;
  SetFocusRectFromMargin();
  if (!m_pLayer) return 0;
  if (redraw) m_bDirty = 1;
  return 1;
}

void CLumControl::SetFocusMergin(int margin) {
  m_iFocusMargin = std::max(margin, 0);
  SetFocusRectFromMargin();
}

void CLumControl::SetBackColor(unsigned int color, bool redraw) {
  m_uBackColor = color;
  if (redraw) m_bDirty = 1;
}

int CLumControl::GlobalToLocal(tagLumPoint* pt) {
  // The layer offset comes off first, then the control's; LocalToGlobal adds them back in reverse
  // order.
  if (m_pLayer) m_pLayer->GlobalToLocal(pt);
  pt->x -= m_rc.left;
  pt->y -= m_rc.top;
  return 1;
}

int CLumControl::LocalToGlobal(tagLumPoint* pt) {
  pt->x += m_rc.left;
  pt->y += m_rc.top;
  if (m_pLayer) m_pLayer->LocalToGlobal(pt);
  return 1;
}

int CLumControl::ClipIntValueRange(int v) {
  // The limits come from virtual getters, so a derived range applies. The maximum is applied last
  // and wins if the two cross. With the default range 0 to 1, a value of 5 becomes 1.
  v = std::max(v, GetMinIntValue());
  return std::min(v, GetMaxIntValue());
}

void CLumControl::SetClippedIntValue(int value, bool redraw) {
  value = ClipIntValueRange(value);
  // Compared after clipping: with a maximum of 1 already stored, setting 7 changes nothing and
  // causes no redraw. The listener is not told.
  if (value == m_iValue) return;
  m_iValue = value;
  if (redraw) SetDirty();
}

float CLumControl::ClipFloatValueRange(float v) {
  v = std::max(v, GetMinFloatValue());
  return std::min(v, GetMaxFloatValue());
}

// ---- drawing --------------------------------------------------------------------------------------------

void CLumControl::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  ctx->ClearRect(static_cast<float>(m_rc.left), static_cast<float>(m_rc.top), static_cast<float>(GetWidth()),
                 static_cast<float>(GetHeight()));
}

void CLumControl::Update(bool force, bool flush) {
  // With a margin the focus frame lies outside the control, so the larger rectangle must be copied
  // to the window.
  tagLumRect area = m_iFocusMargin != 0 ? m_rcFocus : m_rc;
  // A layer without its buffer is hidden and draws whole when shown again.
  if (!m_pLayer || !m_pLayer->GetDrawContext()) return;
  if (m_bVisible) {
    if (!force && !m_bDirty) return;
    // Cleared before Draw, so a SetDirty made while drawing survives to the next pass.
    m_bDirty = 0;
    Draw(m_pLayer->GetDrawContext());
    m_pLayer->CopyToWindow(&area, flush);
  } else if (m_bNeedsErase) {
    m_bNeedsErase = 0;
    Erase(m_pLayer->GetDrawContext());
    m_pLayer->CopyToWindow(&area, flush);
  }
}

void CLumControl::DrawFocus(CLumDrawContext* ctx) {
  if (!ctx || !m_bCreated || !m_bVisible || m_uFocusColor == 0) return;
  const tagLumRect& r = m_rc;
  if (m_iFocusMargin == 0) {
    ctx->SetPenColor(m_uFocusColor);
    // Right and bottom are exclusive, so the last pixel is one less: a right edge of 50 gives 49.
    const int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
    // Each row holds a corner, the end of its horizontal arm and the end of its vertical arm.
    const int corners[4][6] = {{l, t, l + 3, t, l, t + 3},
                               {rr, t, rr - 3, t, rr, t + 3},
                               {l, b, l + 3, b, l, b - 3},
                               {rr, b, rr - 3, b, rr, b - 3}};
    for (const auto& c : corners) {
      ctx->MoveTo(c[0], c[1]);
      ctx->LineTo(c[2], c[3]);
      ctx->MoveTo(c[0], c[1]);
      ctx->LineTo(c[4], c[5]);
    }
    return;
  }
  const float alpha = static_cast<float>(m_uFocusColor >> 24);
  const int m = m_iFocusMargin;
  for (int i = 1; i <= m; ++i) {
    // Outermost frame at full alpha, fading towards the control.
    float a = alpha / 255.0f * static_cast<float>(i) * (1.0f / static_cast<float>(m)) * 255.0f;
    // With a margin of 4 and a colour alpha of 255, frame 1 gets 63 (63.75 cut down) and frame 4
    // gets 255.
    unsigned int ai = static_cast<unsigned int>(a);
    ctx->SetPenColor((ai << 24) | (m_uFocusColor & 0x00FFFFFFu));
    // When flush, the frames grow at the top and sides only and share the control's bottom edge.
    int height = m_bFocusBottomFlush ? GetHeight() + i : GetHeight() + 2 * i;
    ctx->FrameRect(r.left - i, r.top - i, GetWidth() + 2 * i, height);
  }
}

// ---- mouse ------------------------------------------------------------------------------------------------

namespace {
// Window point of a Global handler to control point.
void ToControl(CLumControl* c, CLumWindowLayer* layer, int& x, int& y) {
  // x and y are references, so the caller's copies are converted in place.
  tagLumPoint pt{x, y};
  if (layer) layer->GlobalToLocal(&pt);
  x = pt.x - c->GetRect().left;
  y = pt.y - c->GetRect().top;
}
}  // namespace

int CLumControl::OnLumMouseLButtonDownGlobal(CLumMouse* m, int x, int y, int mods) {
  if (!m_bEnabled) return 0;
  ToControl(this, m_pLayer, x, y);
  return OnLumMouseLButtonDown(m, x, y, mods);
}

int CLumControl::OnLumMouseLButtonDoubleClickGlobal(CLumMouse* m, int x, int y, int mods) {
  if (!m_bEnabled) return 0;
  ToControl(this, m_pLayer, x, y);
  return OnLumMouseLButtonDoubleClick(m, x, y, mods);
}

int CLumControl::OnLumMouseLButtonUpGlobal(CLumMouse* m, int x, int y, int mods) {
  if (!m_bEnabled) return 0;
  ToControl(this, m_pLayer, x, y);
  return OnLumMouseLButtonUp(m, x, y, mods);
}

int CLumControl::OnLumMouseMoveGlobal(CLumMouse* m, int x, int y, int mods) {
  // There is no enabled check here, unlike the button handlers, so a disabled control still
  // receives moves.
  ToControl(this, m_pLayer, x, y);
  return OnLumMouseMove(m, x, y, mods);
}

// ---- key focus --------------------------------------------------------------------------------------------

void CLumControl::OnLumKeySetFocus(CLumKeyFocus*) {
  m_bDirty = 1;
  if (m_pListener) m_pListener->OnLumCtrlKeySetFocus(this);
  OnKeySetFocus();
}

void CLumControl::OnLumKeyLostFocus(CLumKeyFocus*) {
  m_iFocusIndex = -1;
  m_bDirty = 1;
  if (m_pListener) m_pListener->OnLumCtrlKeyLostFocus(this);
  OnKeyLostFocus();
}

int CLumControl::OnLumKeyDown(CLumKeyFocus*, int c, int k, int m) {
  // A nonzero answer from the listener consumes the key, and the control's own hook is skipped.
  // Repeat, up and character events follow the same rule.
  if (m_pListener)
    if (int r = m_pListener->OnLumCtrlKeyDown(this, c, k, m)) return r;
  return OnKeyDown(c, k, m);
}

int CLumControl::OnLumKeyRepeat(CLumKeyFocus*, int c, int k, int m) {
  if (m_pListener)
    if (int r = m_pListener->OnLumCtrlKeyRepeat(this, c, k, m)) return r;
  return OnKeyRepeat(c, k, m);
}

int CLumControl::OnLumKeyUp(CLumKeyFocus*, int c, int k, int m) {
  if (m_pListener)
    if (int r = m_pListener->OnLumCtrlKeyUp(this, c, k, m)) return r;
  return OnKeyUp(c, k, m);
}

int CLumControl::OnLumKeyChar(CLumKeyFocus*, int c) {
  if (m_pListener)
    if (int r = m_pListener->OnLumCtrlKeyChar(this, c)) return r;
  return OnKeyChar(c);
}

int CLumControl::OnLumKeyIsPointInside(CLumKeyFocus*, int x, int y) {
  tagLumPoint pt{x, y};
  if (m_pLayer) m_pLayer->GlobalToLocal(&pt);
  pt.x -= m_rc.left;
  pt.y -= m_rc.top;
  return pt.x >= 0 && pt.x < GetWidth() && pt.y >= 0 && pt.y < GetHeight() ? 1 : 0;
}

void CLumControl::SetFocus(int index) {
  if (!m_bCreated || !m_pLayer) return;
  if (index == -1) {
    ReleaseFocus();
    return;
  }
  m_pLayer->SetFocus(static_cast<CLumKeyFocusListener*>(this));
  // Set after the layer call, since a lost-focus callback arriving during it would reset the index
  // to -1.
  m_iFocusIndex = index;
  m_bDirty = 1;
}

void CLumControl::ReleaseFocus() { ReleaseFocus(static_cast<CLumKeyFocusListener*>(this)); }

void CLumControl::ReleaseFocus(CLumKeyFocusListener* listener) {
  if (!m_bCreated || !m_pLayer) return;
  m_pLayer->ReleaseFocus(listener);
  m_bDirty = 1;
  m_iFocusIndex = -1;
}

int CLumControl::IsFocused() {
  return m_pLayer ? m_pLayer->IsFocused(static_cast<CLumKeyFocusListener*>(this)) : 0;
}

int CLumControl::SetKeyFocus() {
  CLumKey* key = CLumKey::GetInstance();
  if (!key || key->GetFocus() == static_cast<CLumKeyListener*>(this) || !m_pLayer) return 0;
  CLumWindow* window = m_pLayer->GetParentWindow();
  if (!window) return 1;
  WindowRef ref = window->GetWindowRef();
  key->SetFocus(static_cast<CLumKeyListener*>(this), ref ? HIViewGetRoot(ref) : nullptr);
  return 1;
}

void CLumControl::ReleaseKeyFocus() {
  CLumKey* key = CLumKey::GetInstance();
  if (key && key->GetFocus() == static_cast<CLumKeyListener*>(this)) key->ReleaseFocus();
}

int CLumControl::SetMouseCapture() {
  CLumMouse* mouse = CLumMouse::GetInstance();
  if (!mouse || mouse->GetCapture() == static_cast<CLumMouseListener*>(this) || !m_pLayer) return 0;
  CLumWindow* window = m_pLayer->GetParentWindow();
  if (!window) return 0;
  mouse->SetCapture(this, window);
  return 1;
}

void CLumControl::ReleaseMouseCapture() {
  CLumMouse* mouse = CLumMouse::GetInstance();
  if (mouse && mouse->GetCapture() == static_cast<CLumMouseListener*>(this)) mouse->ReleaseCapture();
}

void CLumControl::SetMouseCursorForMouseDown() {
  if (m_iPressCursorId < 0) return;
  if (CLumMouse* mouse = CLumMouse::GetInstance()) mouse->SetCursorById(m_iPressCursorId);
}

void CLumControl::UpdateLastTime() { m_uLastMouseTime = LumGetSystemTimeMs(); }

float CLumControl::GetMouseDeltaRatio() {
  uint32_t now = LumGetSystemTimeMs();
  uint32_t elapsed = now - m_uLastMouseTime;
  float ratio = 1.0f;
  // Pauses over 100 ms slow the drag: 200 ms gives 0.25, and 1600 ms or more gives 0.03125. Up to
  // 100 ms the ratio is 1, as it is when the clock has wrapped below the stored time.
  if (now > m_uLastMouseTime && elapsed > 100) ratio = 50.0f / static_cast<float>(std::min<uint32_t>(elapsed, 1600));
  m_uLastMouseTime = now;
  return ratio;
}

float CLumControl::GetMouseDelta(int delta, int modifiers) {
  // Called even when Shift overrides the ratio, because it also refreshes the stored time. Ten
  // pixels with Shift give 1.0; without it, after 200 ms, 2.5.
  float ratio = GetMouseDeltaRatio();
  float factor = (modifiers & kLumModShift) ? 0.1f : ratio;
  return factor * static_cast<float>(delta);
}

void CLumControl::UpdateMouseDownCounter(int elapsedMs) {
  // Once past the limit the counter stops, so the listener hears of a long press once. With 100 ms
  // steps from zero, the fifth call reports it.
  if (m_iMouseDownCounter > kLongPressMs) return;
  m_iMouseDownCounter += elapsedMs;
  if (m_iMouseDownCounter > kLongPressMs && m_pListener) m_pListener->OnLumCtrlMouseLButtonLongDown(this, 0, 0, 0);
}
