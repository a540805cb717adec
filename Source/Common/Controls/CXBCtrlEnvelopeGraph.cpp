/*
 * Shows an envelope as a shaded zone, a line and handles, and lets the user change it with mouse
 * and keys. A press, move or key does not write m_values itself: it works out the wanted level and
 * time and passes them to the listener through Report. The owner answers with SetEnvelopeValue,
 * which stores them and has CalcPoints derive the pixel positions. Painting and hit testing use
 * those cached positions, so a change of m_values must be followed by CalcPoints. Create comes
 * first, as it sizes the value, point and flag arrays together.
 */
#include "Source/Common/Controls/CXBCtrlEnvelopeGraph.h"

#include <algorithm>
#include <cmath>

#include "Source/Common/Controls/XEGraphDraw.h"
#include "framework/CLumBmp.h"
#include "framework/LumCtrlHelpers.h"

const tagXBCtrlEnvelopeGraphParam CXBCtrlEnvelopeGraph::sm_mInitParam{
    0, 0, 250, 100, nullptr, 0, 0, 0, 5, nullptr, 0, 127,
    0xFF000000u, 0xFF000000u, 0xFFFF0000u, 0xFF000000u, 0xFF000000u, 0xFF000000u,
    1.0f, 10.0f, 1, 0, 0, nullptr};

// Refuses a bad record before any member changes. Two points are the least, because the horizontal
// step is divided by the point count minus one.
bool CXBCtrlEnvelopeGraph::Create(const tagXBCtrlEnvelopeGraphParam* p, int id, int userValue) {
  if (!p || p->width <= 0 || p->height <= 0 || p->pointCount < 2) return false;
  m_param = *p;
  CLumControl::Create(p->x - 2, p->y - 2, p->width + 6, p->height + 6, id);
  SetMinIntValue(p->minValue, true);
  SetMaxIntValue(p->maxValue, true);
  const size_t n = size_t(p->pointCount);
  m_values.assign(n, tagEnvelopeValue{0, 0, 0});
  m_points.assign(n, tagLumPoint{0, 0});
  m_enable.assign(n, 1);
  if (p->enablePoints) std::copy(p->enablePoints, p->enablePoints + n, m_enable.begin());
  // The copied record would otherwise keep pointing at the caller's flags.
  m_param.enablePoints = m_enable.data();
  m_bReadOnly = false;
  m_iDragged = m_iFocused = m_iPressed = kNone;
  MarkCreated(id, userValue, true);
  return true;
}

void CXBCtrlEnvelopeGraph::Destroy() {
  m_values.clear();
  m_points.clear();
  m_enable.clear();
  m_param = sm_mInitParam;
  CLumControl::Destroy();
}

// The index comes from the argument: stored entries keep index 0, since the setters write only
// level and time.
bool CXBCtrlEnvelopeGraph::GetEnvelopeValue(tagEnvelopeValue* out, int i) const {
  if (!out || i < 0 || i >= PointCount()) return false;
  *out = {i, m_values[size_t(i)].level, m_values[size_t(i)].time};
  return true;
}

// Values are stored as given, even out of range; CalcPoints limits them for drawing only. All
// positions are recomputed because a changed time shifts every later point.
void CXBCtrlEnvelopeGraph::SetEnvelopeValue(int i, const tagEnvelopeValue* v, bool redraw) {
  if (!v || i < 0 || i >= PointCount()) return;
  m_values[size_t(i)].level = v->level;
  m_values[size_t(i)].time = v->time;
  CalcPoints();
  if (redraw) SetDirty();
}

void CXBCtrlEnvelopeGraph::SetEnvelopeValue(const tagEnvelopeValue* v, bool redraw) {
  if (v) SetEnvelopeValue(v->index, v, redraw);
}

void CXBCtrlEnvelopeGraph::SetPtrValue(void* v, bool redraw) {
  SetEnvelopeValue(static_cast<const tagEnvelopeValue*>(v), redraw);
}

// out needs room for PointCount() entries; their index fields are left as they were.
bool CXBCtrlEnvelopeGraph::GetEnvelopeAllValue(tagEnvelopeValue* out) const {
  if (!out || m_values.empty()) return false;
  for (size_t i = 0; i < m_values.size(); ++i) {
    out[i].level = m_values[i].level;
    out[i].time = m_values[i].time;
  }
  return true;
}

void CXBCtrlEnvelopeGraph::SetEnvelopeAllValue(const tagEnvelopeValue* values, bool redraw) {
  if (!values || m_values.empty()) return;
  for (size_t i = 0; i < m_values.size(); ++i) {
    m_values[i].level = values[i].level;
    m_values[i].time = values[i].time;
  }
  CalcPoints();
  if (redraw) SetDirty();
}

// Marks a point as dragged without capturing the mouse, so it gets the range band and a full
// handle even if it is fixed; -1 clears the mark.
void CXBCtrlEnvelopeGraph::SetActivePoint(int i, bool takeFocus) {
  if (i < -1 || i >= PointCount()) return;
  if (takeFocus && m_bTakeFocusOnPress) SetFocus(0);
  m_iDragged = m_iFocused = m_iPressed = i;
  if (m_pListener) m_pListener->OnLumCtrlMouseLostCapture(this);
}

// Positions are handle centres relative to the graph area, and each x builds on the point before.
// With width 250, height 100, 5-pixel handles, five points and maximum 127, step is 245 / 4 = 61
// and span 95: time 64 moves 30 pixels right, level 64 gives y = 97 - 47 = 50. The 64-bit products
// keep large values from overflowing.
void CXBCtrlEnvelopeGraph::CalcPoints() {
  const int n = PointCount();
  if (n < 2) return;
  const int64_t max = m_param.maxValue;
  const int half = m_param.pointSize / 2;
  const int64_t step = (m_param.width - m_param.pointSize) / (n - 1);
  const int64_t span = m_param.height - m_param.pointSize;
  const int base = half + int(span);
  // Values outside 0..max (a damaged record) are drawn at the ends, inside the control.
  for (int i = 0; i < n; ++i) {
    const tagEnvelopeValue& v = m_values[size_t(i)];
    const int64_t t = max > 0 ? std::clamp<int64_t>(v.time, 0, max) : 0;
    const int64_t l = max > 0 ? std::clamp<int64_t>(v.level, 0, max) : 0;
    m_points[size_t(i)].x = i == 0 ? half : m_points[size_t(i) - 1].x + int(max > 0 ? step * t / max : 0);
    m_points[size_t(i)].y = base - int(max > 0 ? span * l / max : 0);
  }
}

// The target reaches beyond the handle, borders excluded: a 5-pixel handle at x 50 is hit from 46
// to 55. Where targets overlap the later point wins, so it can be pulled off its predecessor.
int CXBCtrlEnvelopeGraph::GetPointNumberFromPosition(const tagLumPoint* pt) const {
  if (!pt) return kNone;
  const int half = m_param.pointSize / 2;
  int hit = kNone;
  for (int i = 0; i < PointCount(); ++i) {
    if (!Editable(i)) continue;
    const tagLumPoint& p = m_points[size_t(i)];
    const int x0 = p.x - half - 3, y0 = p.y - half - 3, extent = m_param.pointSize + 6;
    if (x0 < pt->x && pt->x < x0 + extent && y0 < pt->y && pt->y < y0 + extent) hit = i;
  }
  return hit;
}

// ---- mouse and keys ----------------------------------------------------------------------------------------

void CXBCtrlEnvelopeGraph::Report(int index, int level, int time) {
  if (!m_pListener) return;
  tagEnvelopeValue v{index, level, time};
  m_pListener->OnLumCtrlPtrValueChanged(this, &v);
}

// The listener is asked first and ends the press by returning non-zero. Otherwise BeginEdit and a
// report of the current value go out before the mouse is captured.
int CXBCtrlEnvelopeGraph::OnLumMouseLButtonDown(CLumMouse*, int x, int y, int modifiers) {
  if (m_bReadOnly) return 0;
  UpdateLastTime();
  m_iFocused = kNone;
  const tagLumPoint pt{x, y};
  m_iPressed = GetPointNumberFromPosition(&pt);
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonDown(this, x, y, modifiers)) {
    LumCtrlReleaseKeyObjectFocus();
    return 1;
  }
  int fallback = 0;
  if ((modifiers & kLumModCommand) && m_pListener && m_pListener->OnLumCtrlDefaultIntValueRequired(this, &fallback))
    SetIntValue(fallback, true);
  m_iLastX = x;
  m_iLastY = y;
  // Read after the callbacks, because a listener calling SetActivePoint changes m_iPressed.
  const int p = m_iPressed;
  if (p < 0) return 0;
  m_iDragged = p;
  const tagEnvelopeValue& v = m_values[size_t(p)];
  if (m_pListener) {
    m_pListener->OnLumCtrlBeginEdit(this);
    Report(p, v.level, v.time);
  }
  SetMouseCapture();
  SetMouseCursorForMouseDown();
  LumCtrlReleaseKeyObjectFocus();
  if (m_bTakeFocusOnPress)
    SetFocus(0);
  else
    ReleaseFocus();
  const float scale = m_param.dragScale;
  m_iLastTime = v.time;
  m_iLastLevel = v.level;
  // The accumulators hold value times dragScale plus half a unit, so fractions add up across
  // moves. At scale 10, time 40 becomes 405 and reads back as 40. Level runs downwards like y:
  // with maximum 127 and a 5-pixel handle, level 100 gives (127 + 2 - 100) * 10 + 5 = 295, read
  // back as 127 - (29 - 2) = 100.
  m_fTimeAccum = float(v.time) * scale + scale / 2;
  m_fLevelAccum = float(m_param.maxValue + m_param.pointSize / 2 - v.level) * scale + scale / 2;
  return 1;
}

int CXBCtrlEnvelopeGraph::OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) {
  return OnLumMouseLButtonDown(mouse, x, y, modifiers);
}

int CXBCtrlEnvelopeGraph::OnLumMouseMove(CLumMouse*, int x, int y, int modifiers) {
  if (m_bReadOnly) return 1;
  if (!LumCtrlHoldsCapture(this) || m_iDragged < 0) {
    if (m_pListener) m_pListener->OnLumCtrlMouseMove(this, x, y, modifiers);
    return 1;
  }
  const float dx = float(x - m_iLastX), dy = float(y - m_iLastY);
  float dT = 0, dL = 0, ratio = 1.0f;
  // Shift is the fine mode: half an accumulator unit per pixel, so at scale 10 one value takes 20
  // pixels, whatever the graph's size.
  if (modifiers & kLumModShift) {
    dT = dx * 0.5f;
    dL = dy * 0.5f;
  } else {
    const float range = float(m_param.maxValue - m_param.minValue + 1);
    // A graph too small for its points has no pixels to divide by; one pixel stands in.
    const int step = std::max((m_param.width - m_param.pointSize) / (PointCount() - 1), 1);
    const int span = std::max(m_param.height - m_param.pointSize, 1);
    // One step of pixels sweeps the whole range, so the handle keeps near the pointer at ratio 1.
    // Range 128, step 61 and scale 10 add about 21 per pixel, some 2 time values.
    dT = range * dx * m_param.dragScale / float(step);
    dL = range * dy * m_param.dragScale / float(span);
    ratio = GetMouseDeltaRatio();
    if (ratio != 1.0f) ratio /= 2;
  }
  m_fTimeAccum += dT * ratio;
  m_fLevelAccum += dL * ratio;
  const float scale = m_param.dragScale != 0.0f ? m_param.dragScale : 1.0f;
  int time = int(std::trunc(m_fTimeAccum / scale));
  int level = m_param.maxValue - (int(std::trunc(m_fLevelAccum / scale)) - m_param.pointSize / 2);
  // The accumulators are not limited, so after an overshoot the pointer must travel back before
  // the value changes. Using the larger limit keeps std::clamp defined if maximum lies below
  // minimum.
  time = std::clamp(time, m_param.minValue, std::max(m_param.minValue, m_param.maxValue));
  level = std::clamp(level, m_param.minValue, std::max(m_param.minValue, m_param.maxValue));
  if (time != m_iLastTime || level != m_iLastLevel) Report(m_iDragged, level, time);
  m_iLastX = x;
  m_iLastY = y;
  m_iLastTime = time;
  m_iLastLevel = level;
  return 1;
}

int CXBCtrlEnvelopeGraph::OnLumMouseLButtonUp(CLumMouse*, int, int, int) {
  if (LumCtrlHoldsCapture(this)) ReleaseMouseCapture();
  return 1;
}

// m_iDragged is cleared before the listener is called, so DraggedPoint() already says none during
// the last report. Without a drag nothing is sent.
int CXBCtrlEnvelopeGraph::OnLumMouseLostCapture(CLumMouse*) {
  LumCtrlSetCursor(0);
  const int p = m_iDragged;
  m_iDragged = kNone;
  if (p < 0 || p >= PointCount()) return 1;
  // The arrows act on the point of the latest drag.
  m_iFocused = p;
  // The end repeats what the drag last asked for: the point's own value comes back only at the page's next
  // idle tick, so after a quick release it may still be the value from before the drag.
  if (m_pListener) {
    Report(p, m_iLastLevel, m_iLastTime);
    m_pListener->OnLumCtrlEndEdit(this);
  }
  return 1;
}

// Steps start from the stored value, so a second press before the owner has answered asks for the
// same target and is not reported again. No BeginEdit or EndEdit goes with it.
int CXBCtrlEnvelopeGraph::OnKeyDown(int c, int, int) {
  if (LumCtrlHoldsCapture(this) || m_iFocused < 0 || m_iFocused >= PointCount()) return 0;
  const tagEnvelopeValue& v = m_values[size_t(m_iFocused)];
  int time = v.time, level = v.level;
  switch (c) {
    // The step is the record's offset less 2: an offset of 3 moves by 1, one of 12 by 10.
    case 28: time += m_param.timeKeyStepOffset - 2; break;
    case 29: time -= m_param.timeKeyStepOffset - 2; break;
    case 30: ++level; break;
    case 31: --level; break;
    default: return 0;
  }
  const int hi = std::max(m_param.minValue, m_param.maxValue);
  time = std::clamp(time, m_param.minValue, hi);
  level = std::clamp(level, m_param.minValue, hi);
  if (time != m_iLastTime || level != m_iLastLevel) Report(m_iFocused, level, time);
  m_iLastTime = time;
  m_iLastLevel = level;
  return 1;
}

// ---- drawing -----------------------------------------------------------------------------------------------

uint32_t CXBCtrlEnvelopeGraph::Colour(uint32_t c) const {
  return m_bEnabled ? c : XEGraphScaleAlpha(c, m_fDisabledAlpha);
}

void CXBCtrlEnvelopeGraph::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  XEGraphClip clip(ctx, m_rc);
  if (m_param.backImage)
    XEGraphCopyInside(ctx, m_rc, m_rc.left, m_rc.top, GetWidth(), GetHeight(), m_param.backImage,
                      m_param.backSrcX - 2, m_param.backSrcY - 2, m_bEnabled ? 1.0f : m_fDisabledAlpha);
  else
    ctx->ClearRect(m_rc.left, m_rc.top, GetWidth(), GetHeight());
  if (PointCount() < 2) return;
  DrawValueRange(ctx);
  DrawZone(ctx);
  DrawLines(ctx);
  DrawPoints(ctx);
}

// Shades where the dragged point can go. With step 61, 5-pixel handles and the previous centre at
// 50, the band runs from 48 up to 114, the handle's right edge at its farthest centre, 111.
void CXBCtrlEnvelopeGraph::DrawValueRange(CLumDrawContext* ctx) {
  const int d = m_iDragged;
  if (d < 0 || d >= PointCount()) return;
  const int half = m_param.pointSize / 2;
  const int step = (m_param.width - m_param.pointSize) / (PointCount() - 1);
  const int span = m_param.height - m_param.pointSize;
  const int left = std::max(m_param.x + (d == 0 ? m_points[0].x - m_param.pointSize : m_points[size_t(d) - 1].x - half),
                            int(m_rc.left));
  ctx->SetBrushColor(Colour(0x25A5ACB3u));
  XEGraphFillInside(ctx, m_rc, left, m_param.y - 1, m_param.pointSize + step, span + 11);
}

// One vertical line per pixel column. The loops cover the gap before point 0, the segments and the
// stretch after the last point without drawing a column twice, which a half-transparent zone
// colour would show.
void CXBCtrlEnvelopeGraph::DrawZone(CLumDrawContext* ctx) {
  ctx->SetPenColor(Colour(m_param.zoneColor));
  ctx->SetBrushColor(Colour(m_param.zoneColor));
  ctx->SetPenWidth(1.0f);
  const float X = float(m_param.x), Y = float(m_param.y);
  const float base = m_param.zoneBase == 0 ? Y + float(m_param.height)
                     : m_param.zoneBase == 1 ? Y + float(m_param.height / 2)
                                            : 0.0f;
  auto column = [&](float x, float top) {
    ctx->MoveTo(x, top);
    ctx->LineTo(x, base);
  };
  const int half = m_param.pointSize / 2;
  for (int c = 1; c <= half - 1; ++c) column(X + float(c), Y + float(m_points[0].y));
  const int n = PointCount();
  for (int i = 0; i + 1 < n; ++i) {
    const int dx = m_points[size_t(i) + 1].x - m_points[size_t(i)].x;
    // Points share an x when the time rounds to no pixels; slope 0 then avoids a division by zero
    // and the loop draws nothing.
    const float slope = dx != 0 ? float(m_points[size_t(i) + 1].y - m_points[size_t(i)].y) / float(dx) : 0.0f;
    for (int k = 0; k < dx; ++k)
      column(X + float(m_points[size_t(i)].x + k), Y + float(m_points[size_t(i)].y) + slope * float(k));
  }
  for (int c = m_param.width - 5; c >= m_points[size_t(n) - 1].x; --c) column(X + float(c), Y + float(m_points[size_t(n) - 1].y));
}

void CXBCtrlEnvelopeGraph::DrawLines(CLumDrawContext* ctx) {
  ctx->SetPenColor(Colour(m_param.lineColor));
  ctx->SetPenWidth(1.0f);
  const float X = float(m_param.x), Y = float(m_param.y);
  ctx->MoveTo(X + float(m_points[0].x), Y + float(m_points[0].y));
  for (size_t i = 1; i < m_points.size(); ++i) ctx->LineTo(X + float(m_points[i].x), Y + float(m_points[i].y));
  ctx->LineTo(X + float(m_param.width - 4), Y + float(m_points.back().y));
}

void CXBCtrlEnvelopeGraph::DrawPoints(CLumDrawContext* ctx) {
  ctx->SetBrushColor(Colour(m_param.pointFillColor));
  ctx->SetPenColor(Colour(m_param.pointFrameColor));
  ctx->SetPenWidth(1.0f);
  const int half = m_param.pointSize / 2, size = m_param.pointSize;
  CLumBmp* labels = m_param.pointNameImage;
  const int labelHeight = labels ? labels->GetHeight() / kLabelFrames : 0;
  const float alpha = m_bEnabled ? 1.0f : m_fDisabledAlpha;
  for (int i = 0; i < PointCount(); ++i) {
    const int cx = m_param.x + m_points[size_t(i)].x, cy = m_param.y + m_points[size_t(i)].y;
    // A fixed point is a bare dot without frame or label unless it is the dragged one.
    if (!Editable(i) && i != m_iDragged) {
      XEGraphFillInside(ctx, m_rc, cx - 2, cy - 2, 5, 5);
      continue;
    }
    XEGraphFillInside(ctx, m_rc, cx - half, cy - half, size, size);
    ctx->FrameRect(cx - half, cy - half, size, size);
    // The strip has six labels; further points go without one.
    if (labels && i < kLabelFrames && labelHeight > 0)
      XEGraphCopyInside(ctx, m_rc, cx - 1, cy - 2, labels->GetWidth(), labelHeight, labels, 0, i * labelHeight, alpha);
    if (i == m_iDragged && IsFocused()) DrawFocusCalc(ctx, i);
  }
}

// The check is needed because the focused index may be -1 or kNone.
void CXBCtrlEnvelopeGraph::DrawFocusCalc(CLumDrawContext* ctx, int i) {
  if (i < 0 || i >= PointCount()) return;
  XEGraphFocusCorners(ctx, float(m_param.x + m_points[size_t(i)].x), float(m_param.y + m_points[size_t(i)].y), 6, 4,
                      m_uFocusColor);
}

void CXBCtrlEnvelopeGraph::DrawFocus(CLumDrawContext* ctx) {
  if (!ctx || !m_bCreated || !m_bVisible || m_uFocusColor == 0 || m_points.empty()) return;
  DrawFocusCalc(ctx, m_iFocused);
}

void CXBCtrlEnvelopeGraph::Erase(CLumDrawContext* ctx) {
  if (ctx && m_param.backImage)
    ctx->CopyBmp(m_rc.left, m_rc.top, m_param.width, m_param.height, m_param.backImage, m_param.backSrcX, m_param.backSrcY);
}
