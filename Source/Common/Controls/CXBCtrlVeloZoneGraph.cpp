/*
 * Draws velocity zones as shaded bars, one lane per zone, stepping down from the highest velocity
 * to the lowest. The setters only store values; Draw calls CalculateClientRect to place the zones,
 * and DrawLane and DrawLines then rely on those positions. The velocity limits and oscillator mode
 * of zone 0 apply to the whole graph. Zone positions are relative to the control's corner, which
 * Line and Column add when drawing.
 */
#include "Source/Common/Controls/CXBCtrlVeloZoneGraph.h"

#include <algorithm>

#include "Source/Common/Controls/XEGraphDraw.h"
#include "framework/CLumBmp.h"
#include "style/PanelStyle.h"

const tagXBCtrlVeloZoneGraphParam CXBCtrlVeloZoneGraph::sm_mInitParam{0, 0, 250, 100, 100, nullptr, 0, 0,
                                                                      0, 0, 127, 0xFF000000u, 10.0f};

bool CXBCtrlVeloZoneGraph::Create(const tagXBCtrlVeloZoneGraphParam* p, int id, int userValue) {
  if (!p || p->width <= 0 || p->height <= 0) return false;
  m_param = *p;
  CLumControl::Create(p->x, p->y, p->width, p->height, id);
  SetMinIntValue(p->minValue, true);
  SetMaxIntValue(p->maxValue, true);
  m_iMin = p->minValue;
  // Holding the maximum to at least the minimum keeps m_iCount at 1 or more, so VerticalScaler
  // never divides by zero and its clamp has ordered limits.
  m_iMax = std::max(p->maxValue, p->minValue);
  m_iCount = m_iMax - m_iMin + 1;
  // Must run before the zones are filled, as they take their width from m_iLaneWidth.
  AdjustFieldRect();
  const size_t n = size_t(std::max(p->zoneCount, 0));
  m_zones.assign(n, Zone{});
  m_clients.assign(n, 1);
  m_effectiveBottom.assign(n, p->minValue);
  for (Zone& z : m_zones) {
    z.valueCount = m_iCount;
    z.laneWidthLess2 = m_iLaneWidth - 2;
  }
  if (n > 0) {
    m_zones.back().xfadeCurve = 2;
    m_zones[0].velocityHigh = 127;
    m_zones[0].velocityLow = 0;
  }
  MarkCreated(id, userValue, true);
  return true;
}

void CXBCtrlVeloZoneGraph::Destroy() {
  m_zones.clear();
  m_clients.clear();
  m_effectiveBottom.clear();
  m_param = sm_mInitParam;
  CLumControl::Destroy();
}

void CXBCtrlVeloZoneGraph::AdjustFieldRect() {
  m_field = {6, 8, m_param.fieldWidth - 6, m_param.height - 4};
  // Whole pixels per lane: a fieldWidth of 100 with 4 zones gives 90 / 4 = 22. The test for less
  // than 1 avoids dividing by zero.
  m_iLaneWidth = m_param.zoneCount < 1 ? 2 : (m_param.fieldWidth - 10) / m_param.zoneCount;
}

bool CXBCtrlVeloZoneGraph::GetVeloZoneValue(tagVeloZoneValue* out, int i) const {
  if (!out || i < 0 || i >= ZoneCount()) return false;
  const Zone& z = m_zones[size_t(i)];
  out->index = i;
  out->zoneOn = z.zoneOn;
  out->bottomVelocity = z.bottomVelocity;
  out->xfadeRange = z.xfadeRange;
  out->xfadeCurve = z.xfadeCurve;
  // These three come from zone 0 for every index, though the setter stores them in whichever zone
  // it is given.
  out->velocityHigh = m_zones[0].velocityHigh;
  out->velocityLow = m_zones[0].velocityLow;
  out->oscMode = m_zones[0].oscMode;
  return true;
}

void CXBCtrlVeloZoneGraph::SetVeloZoneValue(int i, const tagVeloZoneValue* v, bool redraw) {
  if (!v || i < 0 || i >= ZoneCount()) return;
  Zone& z = m_zones[size_t(i)];
  z.zoneOn = v->zoneOn;
  z.bottomVelocity = v->bottomVelocity;
  z.xfadeRange = v->xfadeRange;
  z.xfadeCurve = v->xfadeCurve;
  z.velocityHigh = v->velocityHigh;
  z.velocityLow = v->velocityLow;
  z.oscMode = v->oscMode;
  if (redraw) SetDirty();
}

void CXBCtrlVeloZoneGraph::SetVeloZoneValue(const tagVeloZoneValue* v, bool redraw) {
  if (v) SetVeloZoneValue(v->index, v, redraw);
}

void CXBCtrlVeloZoneGraph::SetPtrValue(void* v, bool redraw) { SetVeloZoneValue(static_cast<const tagVeloZoneValue*>(v), redraw); }

bool CXBCtrlVeloZoneGraph::GetVeloZoneAllValue(tagVeloZoneValue* out) const {
  if (!out || m_zones.empty()) return false;
  for (int i = 0; i < ZoneCount(); ++i) {
    // The caller's own index is put back after GetVeloZoneValue overwrites it. The array needs
    // room for ZoneCount() elements.
    const int index = out[i].index;
    GetVeloZoneValue(&out[i], i);
    out[i].index = index;
  }
  return true;
}

void CXBCtrlVeloZoneGraph::SetVeloZoneAllValue(const tagVeloZoneValue* values, bool redraw) {
  if (!values) return;
  for (int i = 0; i < ZoneCount(); ++i) SetVeloZoneValue(i, &values[i], redraw);
}

void CXBCtrlVeloZoneGraph::EnableGraph(bool enable) {
  if (enable)
    Enabled();
  else
    Disabled();
}

void CXBCtrlVeloZoneGraph::Enabled() {
  if (m_bGraphEnabled) return;
  m_bGraphEnabled = true;
  // m_clients remembers each zone's own switch while Disabled clears the enable fields, so turning
  // the graph back on restores the earlier choice.
  for (size_t i = 0; i < m_zones.size(); ++i) m_zones[i].enable = m_clients[i];
}

void CXBCtrlVeloZoneGraph::Disabled() {
  if (!m_bGraphEnabled) return;
  m_bGraphEnabled = false;
  for (Zone& z : m_zones) z.enable = 0;
}

void CXBCtrlVeloZoneGraph::EnableSegment(int i, bool enable) {
  if (i < 0 || i >= ZoneCount()) return;
  // Recorded even while the graph is off: a zone switched off then stays off when Enabled copies
  // the switches back.
  m_clients[size_t(i)] = enable ? 1 : 0;
  if (m_bGraphEnabled) m_zones[size_t(i)].enable = m_clients[size_t(i)];
}
void CXBCtrlVeloZoneGraph::EnableClient(int i) { EnableSegment(i, true); }
void CXBCtrlVeloZoneGraph::DisableClient(int i) { EnableSegment(i, false); }

// Maps a velocity to a row, higher velocities further up. With a field from 8 to 96 and velocities
// 0..127, 127 gives row 8 and 63 gives 96 - 44 = 52. Velocity 0 would take no rows, so the minimum
// of 1 puts it on row 95.
int CXBCtrlVeloZoneGraph::VerticalScaler(int v) const {
  const int64_t H = m_field.bottom - m_field.top;
  v = std::clamp(v, m_iMin, m_iMax);
  const int64_t t = std::max<int64_t>((H * ((v - m_iMin) * 2 + 2) + 1) / (2 * int64_t(m_iCount)), 1);
  return int(m_field.top + H - t);
}

void CXBCtrlVeloZoneGraph::CalculateClientRect() {
  if (m_zones.empty()) return;
  const bool drums = Drums();
  int yTop = VerticalScaler(m_zones[0].velocityHigh);
  const int yFloor = VerticalScaler(m_zones[0].velocityLow) + 1;
  for (size_t i = 0; i < m_zones.size(); ++i) {
    Zone& z = m_zones[i];
    m_effectiveBottom[i] = drums ? 1 : z.bottomVelocity;
    z.left = m_field.left + int(i) * m_iLaneWidth;
    // A zone ends just below the row of its bottom velocity, but not below the lowest velocity's
    // row. In a field from 8 to 96, bottoms of 64 and 32 give zones 8..53 and 53..75.
    const int yb = std::min(VerticalScaler(m_effectiveBottom[i]) + 1, yFloor);
    if (yTop <= yb && !(z.skip && !z.enable)) {
      z.top = yTop;
      z.bottom = yb;
      yTop = yb;
    } else {
      // A zone with no room, or skipped while not enabled, collapses to the field's bottom. yTop
      // stays as it was, so the next zone continues from the last one placed.
      z.top = z.bottom = m_field.bottom;
    }
  }
}

bool CXBCtrlVeloZoneGraph::IsVeiled() const {
  return m_iId == kVeiledId && !m_zones.empty() && (m_zones[0].oscMode == 0 || m_zones[0].oscMode == 2);
}

void CXBCtrlVeloZoneGraph::Line(CLumDrawContext* ctx, int x0, int y0, int x1, int y1) {
  ctx->MoveTo(float(m_rc.left + x0), float(m_rc.top + y0));
  ctx->LineTo(float(m_rc.left + x1), float(m_rc.top + y1));
}

void CXBCtrlVeloZoneGraph::Column(CLumDrawContext* ctx, int x, int y0, int y1, uint32_t colour) {
  ctx->SetBrushColor(colour);
  ctx->FillRect(float(m_rc.left + x), float(m_rc.top + y0) + 0.5f, 1.0f, float(y1 - y0));
}

void CXBCtrlVeloZoneGraph::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  XEGraphClip clip(ctx, m_rc);
  if (m_param.backImage)
    XEGraphCopyInside(ctx, m_rc, m_rc.left, m_rc.top, GetWidth(), GetHeight(), m_param.backImage, m_param.backSrcX,
                      m_param.backSrcY);
  // The second oscillator's graph, unused, shows no zones.
  if (!m_zones.empty() && !IsVeiled()) {
    CalculateClientRect();
    DrawLane(ctx);
    // Bars are drawn whether or not the graph is enabled; m_bGraphEnabled holds back only the
    // lines in DrawLane.
    for (int z = 0; z < ZoneCount(); ++z) DrawLines(ctx, z);
  }
  if (!m_bEnabled || IsVeiled()) XEGraphFade(ctx, m_rc.left, m_rc.top, GetWidth(), GetHeight(), m_fDisabledAlpha);
}

void CXBCtrlVeloZoneGraph::DrawLane(CLumDrawContext* ctx) {
  if (!m_bGraphEnabled) return;
  ctx->SetPenColor(panelstyle::ArgbOf(panelstyle::kZoneBorder));
  ctx->SetPenWidth(1.0f);
  const int high = m_zones[0].velocityHigh;
  if (high != 127) Line(ctx, m_field.left, VerticalScaler(high) - 1, m_field.right - 1, VerticalScaler(high) - 1);
  // A collapsed zone has its bottom at the field's end, so its line is held to the last zone's
  // line. Reading back() needs at least one zone, which Draw checks.
  const int lastBottom = m_zones.back().bottom - 1;
  for (const Zone& z : m_zones) {
    const int y = std::min(z.bottom - 1, lastBottom);
    Line(ctx, m_field.left, y, m_field.right - 1, y);
  }
  if (m_iId == kNoBarId) return;
  ctx->SetPenColor(panelstyle::ArgbOf(panelstyle::kZoneRange));
  ctx->SetPenWidth(3.0f);
  // The range bar stands to the right of the field, from the highest velocity down to the lowest.
  const int x = m_field.left + m_param.fieldWidth;
  Line(ctx, x, VerticalScaler(high) - 1, x, VerticalScaler(m_zones[0].velocityLow));
}

void CXBCtrlVeloZoneGraph::DrawLines(CLumDrawContext* ctx, int zi) {
  static const uint32_t kBlue[kColumns] = {0xFF102080u, 0xFF0060C0u, 0xFF3080D0u, 0xFF70B0E0u,
                                           0xFF3080D0u, 0xFF0060C0u, 0xFF102080u, 0xFF000000u};
  static const uint32_t kGrey[kColumns] = {0xFF959FAAu, 0xFFB5BBC0u, 0xFFC8CED5u, 0xFFD3DAE2u,
                                           0xFFC8CED5u, 0xFFB5BBC0u, 0xFF959FAAu, 0xFF808E9Fu};
  const bool drums = Drums();
  if (drums && zi != 0) return;
  const Zone& z = m_zones[size_t(zi)];
  // A damaged range is held to the velocities there are.
  const int64_t r = drums ? 0 : std::clamp(z.xfadeRange, 0, 127);
  const int64_t H = m_field.bottom - m_field.top, D = 2 * int64_t(m_iCount);
  // b is the zone's last row counted from the field's top, f the cross-fade range in rows and c
  // the row where the fade begins. For 88 rows, 128 velocities, range 32 and a zone bottom of 53,
  // they are 44, 22 and 22.
  const int64_t b = z.bottom - m_field.top - 1, f = (2 * H * r + 1) / D, c = b - f;
  int64_t A[kColumns], B[kColumns];
  // Shapes both ends, mirrored about the middle. In that example, d from the outer column inwards
  // is 22, 14, 7, 0 for curve 0 and 12, 5, 1, 0 for curve 1; other curves leave d at 0, a square
  // end. A is where the bar stops in its own lane, B where its part in the next lane starts.
  for (int j = 0; j < 4; ++j) {
    const int64_t q = 3 - j;
    int64_t d = 0;
    if (z.xfadeCurve == 0)
      d = (2 * H * r * q + 1) / (3 * D);
    else if (z.xfadeCurve == 1)
      d = (2 * H * r * q * q + 1) / (16 * D);
    A[j] = A[kColumns - 1 - j] = b - d;
    B[j] = B[kColumns - 1 - j] = d + c + 1;
  }
  const bool blue = z.zoneOn != 0 || (drums && zi == 0);
  // The bar is a fill, shaded column by column.
  for (int j = 0; j < kColumns; ++j) {
    // Never above the zone's top, so a long fade cannot give a negative height; a collapsed zone
    // gets a height of 0.
    const int64_t end = std::max<int64_t>(A[j], z.top - m_field.top);
    Column(ctx, z.left + j, z.top, int(end + m_field.top), blue ? kBlue[j] : kGrey[j]);
  }
  // The fade into the next lane needs a following zone that is on, but it takes its colour from
  // this zone.
  if (drums || zi + 1 >= ZoneCount() || m_zones[size_t(zi) + 1].zoneOn == 0) return;
  for (int j = 0; j < kColumns; ++j) {
    if (B[j] >= m_field.bottom) continue;
    int64_t start = std::max<int64_t>(B[j], z.top - m_field.top);
    // Rows below are start - 1 from the field's top, so 0 would land one row above the field.
    if (start == 0) start = 1;
    // Without a cross-fade the column has no length: nothing shows in the next lane.
    if (start + m_field.top - 1 >= z.bottom - 1) continue;
    Column(ctx, z.left + m_iLaneWidth + j, int(start + m_field.top - 1), z.bottom - 1, z.zoneOn ? kBlue[j] : kGrey[j]);
  }
}

void CXBCtrlVeloZoneGraph::Erase(CLumDrawContext* ctx) {
  if (ctx && m_param.backImage)
    ctx->CopyBmp(m_rc.left, m_rc.top, m_param.width, m_param.height, m_param.backImage, m_param.backSrcX, m_param.backSrcY);
}
