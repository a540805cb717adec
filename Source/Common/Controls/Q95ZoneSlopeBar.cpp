/*
 * Keeps four handle values and one needle state for each value of the range, turns drags on the
 * bar into reported values and paints both. A press picks a handle, moves add up pixel distance in
 * m_fAccum, and each changed value goes out through Report. The drag code never stores the value
 * in the handle, so a handle moves on screen only once a setter such as SetParameter or
 * SetPtrValue is called. Create has to run first, because it fixes the range that the setters
 * clamp to and sizes the needle table.
 */
#include "Source/Common/Controls/Q95ZoneSlopeBar.h"

#include <algorithm>
#include <cmath>

#include "Source/Common/Controls/XEGraphDraw.h"
#include "framework/CLumBmp.h"
#include "framework/LumCtrlHelpers.h"
#include "framework/LumTime.h"

// Returns 0 before touching any member when the record or one of the two required images is null.
int Q95ZoneSlopeBar::Create(const tagP8CtrlZoneSlopeBarParam* p, int id, int userValue) {
  if (!p || !p->backImage || !p->zoneBarImage) return 0;
  m_param = *p;
  if (m_param.width == 0) m_param.width = p->backImage->GetWidth();
  if (m_param.height == 0) m_param.height = p->backImage->GetHeight();
  if (m_param.barWidth == 0) m_param.barWidth = p->zoneBarImage->GetWidth();
  if (m_param.barHeight == 0) m_param.barHeight = p->zoneBarImage->GetHeight();
  // An upside-down range holds its one value.
  m_param.maximum = std::max(m_param.maximum, m_param.minimum);
  SetMinIntValue(m_param.minimum, true);
  SetMaxIntValue(m_param.maximum, true);
  // Both pairs start at the ends of the range, so the zone and its inner part cover the whole bar
  // and no slope shows.
  m_handles[kZoneMin] = m_handles[kSlopeMin] = m_param.minimum;
  m_handles[kZoneMax] = m_handles[kSlopeMax] = m_param.maximum;
  // One entry per value, indexed by value minus minimum: a range of 1 to 127 gives 127 entries,
  // with value 1 at index 0.
  m_needles.assign(size_t(GetNumValues()), 0);
  CLumControl::Create(p->x, p->y, m_param.width, m_param.height, id);
  MarkCreated(id, userValue, true);
  return 1;
}

// With the table empty, SetNeedle and GetNeedle return early instead of indexing into it.
void Q95ZoneSlopeBar::Destroy() {
  m_needles.clear();
  CLumControl::Destroy();
}

// Clamps to the range only. The handles are not kept in order among themselves; Draw leaves out a
// span whose minimum lies above its maximum.
void Q95ZoneSlopeBar::SetHandle(int kind, int v, bool redraw) {
  m_handles[kind] = std::clamp(v, m_param.minimum, m_param.maximum);
  if (redraw) SetDirty();
}

// Values outside the range are dropped, not clamped, so a stray value can't light the needle at
// the end of the bar. The state is 1 for on and -1 for off, and Draw lights only states above 0.
void Q95ZoneSlopeBar::SetNeedle(int v, int state, bool redraw) {
  if (v < m_param.minimum || v > m_param.maximum || m_needles.empty()) return;
  m_needles[size_t(v - m_param.minimum)] = state;
  if (redraw) SetDirty();
}

int Q95ZoneSlopeBar::GetNeedle(int v) const {
  if (v < m_param.minimum || v > m_param.maximum || m_needles.empty()) return 0;
  return m_needles[size_t(v - m_param.minimum)];
}

void Q95ZoneSlopeBar::SetParamClearAllNeedles(int, bool redraw) {
  std::fill(m_needles.begin(), m_needles.end(), 0);
  if (redraw) SetDirty();
}

void Q95ZoneSlopeBar::SetParameter(int kind, int value, bool redraw) {
  switch (kind) {
    case kZoneMin: SetParamZoneMin(value, redraw); break;
    case kZoneMax: SetParamZoneMax(value, redraw); break;
    case kSlopeMin: SetParamSlopeMin(value, redraw); break;
    case kSlopeMax: SetParamSlopeMax(value, redraw); break;
    case kNeedleOn: SetParamNeedleOn(value, redraw); break;
    case kNeedleOff: SetParamNeedleOff(value, redraw); break;
    case kClearNeedles: SetParamClearAllNeedles(value, redraw); break;
    default: break;
  }
}

// The pointer must lead to a tagZoneSlopeBarValue, the same record that Report sends out, since
// the cast cannot check it.
void Q95ZoneSlopeBar::SetPtrValue(void* value, bool redraw) {
  if (const auto* v = static_cast<const tagZoneSlopeBarValue*>(value)) SetParameter(v->kind, v->value, redraw);
}

// Maps a control-relative x to a value. With a bar 256 wide and a range of 0 to 127, a point 100
// pixels into the bar gives 100 * 128 / 256 = 50. The product is taken in 64 bits so that it can't
// overflow, and points beside the bar clamp to the nearest end.
int Q95ZoneSlopeBar::GetValueOnTheBar(int x) const {
  if (m_param.barWidth <= 0) return m_param.minimum;
  const int v = int(int64_t(x - m_param.barX) * GetNumValues() / m_param.barWidth) + m_param.minimum;
  return std::clamp(v, m_param.minimum, m_param.maximum);
}

int Q95ZoneSlopeBar::Pixel(int v) const { return int(float(v) * float(m_param.barWidth) / float(GetNumValues())); }

// The grab area reaches two pixels above the bar and four below it, but not past its left and
// right ends.
bool Q95ZoneSlopeBar::InBarArea(int x, int y) const {
  return m_param.barX <= x && x < m_param.barX + m_param.barWidth && m_param.barY - 2 <= y &&
         y < m_param.barY + m_param.barHeight + 4;
}

// The record lives on the stack, so a listener that needs it after the call must copy it.
void Q95ZoneSlopeBar::Report(int kind, int value) {
  if (!m_pListener) return;
  tagZoneSlopeBarValue v{kind, value};
  m_pListener->OnLumCtrlPtrValueChanged(this, &v);
}

// ---- mouse -------------------------------------------------------------------------------------------------

int Q95ZoneSlopeBar::OnLumMouseLButtonDown(CLumMouse*, int x, int y, int modifiers) {
  if (!m_bEnabled) return 0;
  m_uPressTime = LumGetSystemTimeMs();
  UpdateLastTime();
  if (!InBarArea(x, y)) return 0;
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonDown(this, x, y, modifiers)) return 1;
  SetMouseCapture();
  LumCtrlReleaseKeyObjectFocus();
  const int v = GetValueOnTheBar(x);
  const int r = x - m_param.barX;
  int kind = -1;
  // A handle is hit within three pixels of its position. Where handles lie on top of each other
  // the first in this list wins, so the zone's maximum comes before its minimum and both before
  // the slope handles.
  for (int candidate : {kZoneMax, kZoneMin, kSlopeMax, kSlopeMin}) {
    const int p = Pixel(m_handles[candidate]) - Pixel(m_param.minimum);
    if (p - 4 < r && r < p + 4) {
      kind = candidate;
      break;
    }
  }
  // A press away from the handles takes the zone handle on its side of the zone's middle; the
  // slope handles can only be grabbed directly.
  if (kind < 0) kind = v < (m_handles[kZoneMin] + m_handles[kZoneMax]) / 2 ? kZoneMin : kZoneMax;
  m_iDragMode = kind + 1;
  Report(kind, v);
  m_iLastX = x;
  m_iLastValue = v;
  // Starts in the middle of the value's step, so that a tiny movement doesn't change it at once.
  // With 4 pixels per unit and value 10 this is 42: two more units reach 44, which is 11, and
  // three fewer reach 39, which is 9.
  m_fAccum = float(v) * m_param.pixelsPerUnit + m_param.pixelsPerUnit / 2;
  return 1;
}

int Q95ZoneSlopeBar::OnLumMouseMove(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && InBarArea(x, y)) m_pListener->OnLumCtrlMouseMove(this, x, y, modifiers);
  if (!m_bEnabled || m_iDragMode < 1 || m_iDragMode > 4) return 0;
  const int dx = x - m_iLastX;
  if (dx == 0) return 1;
  // With Shift, one value takes pixelsPerUnit pixels. Otherwise the distance is scaled by the bar,
  // so at a delta ratio of 1 the handle keeps up with the pointer: 128 values on 256 pixels change
  // by one for every two pixels.
  if (modifiers & kLumModShift)
    m_fAccum += float(dx);
  else
    m_fAccum += float(GetNumValues()) * float(dx) * m_param.pixelsPerUnit / float(std::max(m_param.barWidth, 1)) *
                GetMouseDeltaRatio();
  // Not clamped: the page clamps when it sets the handle back.
  const int v = m_param.pixelsPerUnit != 0.0f ? int(std::trunc(m_fAccum / m_param.pixelsPerUnit)) : m_iLastValue;
  if (v != m_iLastValue) Report(m_iDragMode - 1, v);
  m_iLastValue = v;
  m_iLastX = x;
  return 1;
}

// Only gives up the capture; the drag mode is cleared in OnLumMouseLostCapture, which also covers
// a capture lost in other ways.
int Q95ZoneSlopeBar::OnLumMouseLButtonUp(CLumMouse*, int, int, int) {
  if (!m_bEnabled || !LumCtrlHoldsCapture(this)) return 0;
  ReleaseMouseCapture();
  return 1;
}

int Q95ZoneSlopeBar::OnLumMouseLostCapture(CLumMouse*) {
  m_iDragMode = 0;
  return 1;
}

int Q95ZoneSlopeBar::OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) {
  if (!InBarArea(x, y)) return OnLumMouseLButtonDown(mouse, x, y, modifiers);
  return m_pListener ? m_pListener->OnLumCtrlMouseLButtonDoubleClick(this, x, y, modifiers) : 0;
}

// ---- drawing -----------------------------------------------------------------------------------------------

void Q95ZoneSlopeBar::DrawSpan(CLumDrawContext* ctx, int from, int to, bool slope) {
  // Both offsets count from the bar's left end, and a is also the source x, so the images stay
  // fixed to the bar while the span uncovers them. With 128 values on 256 pixels, 10 to 20 gives a
  // = 20, b = 40, s = 2 and a width of 23, which takes in the last value's own cell.
  const int a = Pixel(from) - Pixel(m_param.minimum), b = Pixel(to) - Pixel(m_param.minimum);
  const int s = int(float(m_param.barWidth) / float(GetNumValues()));
  const int x = m_rc.left + m_param.barX + a, y = m_rc.top + m_param.barY, w = b - a + s + 1;
  XEGraphCopyInside(ctx, m_rc, x, y, w, m_param.barHeight, m_param.zoneBarImage, a, 0);
  if (slope) XEGraphCopyInside(ctx, m_rc, x, y, w, m_param.barHeight, m_param.slopeBarImage, a, 0, 0.7f);
}

void Q95ZoneSlopeBar::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  XEGraphClip clip(ctx, m_rc);
  ctx->ClearRect(m_rc.left, m_rc.top, GetWidth(), GetHeight());
  XEGraphCopyInside(ctx, m_rc, m_rc.left + m_param.backOffsetX, m_rc.top + m_param.backOffsetY, GetWidth(), GetHeight(),
                    m_param.backImage, m_param.backOffsetX, m_param.backOffsetY);
  if (m_bEnabled) {
    // The order makes the slope visible: the zone span carries the slope image over its full
    // length, then the inner span paints the plain zone bar over it, leaving the slope image only
    // between outer and inner handles.
    if (m_handles[kZoneMin] <= m_handles[kZoneMax]) DrawSpan(ctx, m_handles[kZoneMin], m_handles[kZoneMax], true);
    if (m_handles[kSlopeMin] <= m_handles[kSlopeMax]) DrawSpan(ctx, m_handles[kSlopeMin], m_handles[kSlopeMax], false);
    const float s = float(m_param.barWidth) / float(GetNumValues());
    for (size_t i = 0; i < m_needles.size(); ++i) {
      if (m_needles[i] <= 0) continue;
      const int v = m_param.minimum + int(i);
      const uint32_t c = (m_handles[kZoneMin] <= v && v <= m_handles[kZoneMax]) ? m_param.innerNeedleColour
                                                                                : m_param.outerNeedleColour;
      const float x = float(m_rc.left + m_param.barX) + float(i) * s, top = float(m_rc.top + m_param.barY);
      // A glow three values wide goes under the needle in the same colour with its top byte
      // halved, 0xFF becoming 0x7F.
      ctx->SetBrushColor((c & 0x00FFFFFFu) | ((c >> 1) & 0x7F000000u));
      ctx->FillRect(x - s, top, 3 * s, float(m_param.barHeight));
      ctx->SetBrushColor(c);
      ctx->FillRect(x, top, s, float(m_param.barHeight));
    }
  }
  if (IsFocused()) DrawFocus(ctx);
}
