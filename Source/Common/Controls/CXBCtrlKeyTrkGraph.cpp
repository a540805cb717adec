/*
 * Draws a curve of level against key from three key positions and four ramps. The setters store
 * entries and call CalcPoints, which turns them into five cut segments in key and ramp units;
 * DrawLines maps these to pixels whenever Draw runs. Create must come first: it raises m_bValues,
 * without which Entries() is 0 and the setters and getters do nothing. The image pointers in the
 * parameter are kept but not deleted here, so they must stay valid until Destroy.
 */
#include "Source/Common/Controls/CXBCtrlKeyTrkGraph.h"

#include <algorithm>

#include "Source/Common/Controls/XEGraphDraw.h"
#include "framework/CLumBmp.h"
#include "style/PanelStyle.h"

const tagXBCtrlKeyTrkGraphParam CXBCtrlKeyTrkGraph::sm_mInitParam{0, 0, 250, 100, 100, nullptr, nullptr, 0, 0,
                                                                  0, 0, 127, 60, 0xFF000000u, 10.0f};

bool CXBCtrlKeyTrkGraph::Create(const tagXBCtrlKeyTrkGraphParam* p, int id, int userValue) {
  if (!p || p->width <= 0 || p->height <= 0) return false;
  m_param = *p;
  // The keyboard strip and the veil reach kKeyRows below the graph: the rectangle covers them.
  CLumControl::Create(p->x, p->y, p->width, p->height + kKeyRows, id);
  SetMinIntValue(p->minValue, true);
  SetMaxIntValue(p->maxValue, true);
  m_values = {};
  for (int i = 0; i < kEntries; ++i) m_values[size_t(i)].index = i;
  m_start = {};
  m_end = {};
  m_bValues = true;
  MarkCreated(id, userValue, true);
  return true;
}

void CXBCtrlKeyTrkGraph::Destroy() {
  m_bValues = false;
  m_param = sm_mInitParam;
  CLumControl::Destroy();
}

bool CXBCtrlKeyTrkGraph::GetKeyTrkValue(tagKeyTrkValue* out, int i) const {
  // The mode reported comes from entry 0 whichever index is asked for, because it belongs to the
  // whole graph.
  if (!out || i < 0 || i >= Entries()) return false;
  *out = {i, m_values[size_t(i)].key, m_values[size_t(i)].ramp, m_values[0].oscMode};
  return true;
}

// The index argument chooses the entry; v->index is not looked at. The mode is stored in the entry
// given, yet the getters and IsVeiled read entry 0, so a new mode takes effect only through index
// 0.
void CXBCtrlKeyTrkGraph::SetKeyTrkValue(int i, const tagKeyTrkValue* v, bool redraw) {
  if (!v || i < 0 || i >= Entries()) return;
  m_values[size_t(i)].key = v->key;
  m_values[size_t(i)].ramp = v->ramp;
  m_values[size_t(i)].oscMode = v->oscMode;
  CalcPoints();
  if (redraw) SetDirty();
}

void CXBCtrlKeyTrkGraph::SetKeyTrkValue(const tagKeyTrkValue* v, bool redraw) {
  if (v) SetKeyTrkValue(v->index, v, redraw);
}

void CXBCtrlKeyTrkGraph::SetPtrValue(void* v, bool redraw) { SetKeyTrkValue(static_cast<const tagKeyTrkValue*>(v), redraw); }

// Writes Entries() elements, at most 4, and leaves each element's index as the caller had it.
bool CXBCtrlKeyTrkGraph::GetKeyTrkAllValue(tagKeyTrkValue* out) const {
  if (!out || !m_bValues) return false;
  for (int i = 0; i < Entries(); ++i) {
    out[i].key = m_values[size_t(i)].key;
    out[i].ramp = m_values[size_t(i)].ramp;
    out[i].oscMode = m_values[0].oscMode;
  }
  return true;
}

void CXBCtrlKeyTrkGraph::SetKeyTrkAllValue(const tagKeyTrkValue* values, bool redraw) {
  if (!values || !m_bValues) return;
  for (int i = 0; i < Entries(); ++i) {
    m_values[size_t(i)].key = values[i].key;
    m_values[size_t(i)].ramp = values[i].ramp;
    m_values[size_t(i)].oscMode = values[i].oscMode;
  }
  CalcPoints();
  if (redraw) SetDirty();
}

// A ramp r climbs r / divisor levels per key. With 60, ramp 60 gives one level per key; in mode 2
// ramp -99 falls 99 levels over 2 keys.
int CXBCtrlKeyTrkGraph::RampDivisor(int r) const {
  if (m_param.rampScaleMode != 2) return 60;
  switch (r) {
    case -99: return 2;
    case -98: return 4;
    case -97: return 6;
    case -96: return 9;
    default: return 13;
  }
}

namespace {
bool Infinite(int r) { return r == 100 || r == -100; }
// Levels are whole numbers, so >= 100 and < -99 together keep -99..99. Edge is meant for values
// that fail this test, which is why its second branch can take the lower limit.
bool OutOfRange(int y) { return y >= 100 || y < -99; }
int Edge(int y) { return y >= 100 ? 99 : -99; }
}  // namespace

// Works outwards from the centre key, where the level is 0: segments 1 and 0 to the left, 3 and 4
// to the right. Segment 2 is just the centre point. All four entries are read even when pointCount
// is smaller; the others keep the zeros from Create.
void CXBCtrlKeyTrkGraph::CalcPoints() {
  if (!m_bValues) return;
  // Damaged values stay on the keyboard and within the ramps' range.
  const int L = std::clamp(m_values[0].key, 0, 127), C = std::clamp(m_values[1].key, 0, 127),
            H = std::clamp(m_values[2].key, 0, 127);
  const int r0 = std::clamp(m_values[0].ramp, -100, 100), r1 = std::clamp(m_values[1].ramp, -100, 100),
            r2 = std::clamp(m_values[2].ramp, -100, 100), r3 = std::clamp(m_values[3].ramp, -100, 100);
  auto d = [this](int r) { return RampDivisor(r); };
  m_start[2] = m_end[2] = {C, 0};

  // A vertical inner ramp leaves segment 0 with its earlier points; the end level of 100 or -100
  // makes SegmentDrawn hide it.
  if (Infinite(r1)) {
    m_start[1] = {C, 0};
    m_end[1] = {C, r1};
  } else {
    const int y1 = (C - L) * r1 / d(r1);
    m_start[1] = {L, y1};
    if (OutOfRange(y1) && r1 != 0) {
      // The cut goes to a whole key first and the level follows from it, so the point stays on the
      // slope. For L 0, C 100, ramp 70 and divisor 60, y1 is 116; t / r1 is 84, giving key 16 and
      // level 98.
      const int t = d(r1) * Edge(y1);
      m_start[1] = {C - t / r1, (t / r1) * r1 / d(r1)};
    }
    m_end[1] = {C, 0};
    if (Infinite(r0)) {
      m_start[0] = {L, std::clamp(y1, -99, 99)};
      m_end[0] = {L, r0};
    } else {
      const int y0 = y1 + L * r0 / d(r0);
      m_start[0] = {0, y0};
      // Solves the outer line for the key where it meets the limit. For L 60, y1 20, ramp 99 and
      // divisor 60, y0 is 119, so the start becomes key 60 - 4740 / 99 = 13 at level 99. The test
      // for 0 prevents a division by zero.
      if (OutOfRange(y0) && r0 != 0) m_start[0] = {L - d(r0) * (Edge(y0) - y1) / r0, Edge(y0)};
      m_end[0] = {L, y1};
      // When both ends lie beyond the same limit, both cuts give the same point and the segment
      // has no length.
      if (OutOfRange(y1) && r0 != 0) m_end[0] = {L - d(r0) * (Edge(y1) - y1) / r0, Edge(y1)};
    }
  }

  if (Infinite(r2)) {
    m_start[3] = {C, 0};
    m_end[3] = {C, r2};
  } else {
    m_start[3] = {C, 0};
    const int y3 = (H - C) * r2 / d(r2);
    m_end[3] = {H, y3};
    if (OutOfRange(y3) && r2 != 0) m_end[3] = {d(r2) * Edge(y3) / r2 + C, Edge(y3)};
    if (Infinite(r3)) {
      m_start[4] = {H, std::clamp(y3, -99, 99)};
      m_end[4] = {H, r3};
    } else {
      m_start[4] = {H, y3};
      if (OutOfRange(y3) && r3 != 0) m_start[4] = {H + d(r3) * (Edge(y3) - y3) / r3, Edge(y3)};
      const int y4 = y3 + (127 - H) * r3 / d(r3);
      m_end[4] = {127, y4};
      if (OutOfRange(y4) && r3 != 0) m_end[4] = {H + d(r3) * (Edge(y4) - y3) / r3, Edge(y4)};
    }
  }
}

// Relies on CalcPoints leaving 100 or -100 as an inner segment's end level only for an infinite
// ramp; finite ones end within -99..99.
bool CXBCtrlKeyTrkGraph::SegmentDrawn(int s) const {
  if (s == 0) return !Infinite(m_end[1].y);
  if (s == 4) return !Infinite(m_end[3].y);
  return s > 0 && s < kSegments;
}

bool CXBCtrlKeyTrkGraph::IsVeiled() const {
  const bool second = m_iId == kSecondOscIds[0] || m_iId == kSecondOscIds[1];
  return second && m_bValues && (m_values[0].oscMode == 0 || m_values[0].oscMode == 2);
}

void CXBCtrlKeyTrkGraph::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  XEGraphClip clip(ctx, m_rc);
  const int w = m_param.width, h = m_param.height;
  const int backHeight = m_param.backImage ? m_param.backImage->GetHeight() : h;
  if (m_param.backImage) ctx->CopyBmp(m_param.x, m_param.y, w, h, m_param.backImage, m_param.backSrcX, m_param.backSrcY);
  const bool plain = m_bEnabled && !IsVeiled();
  if (plain) DrawLines(ctx);
  // The strip starts where the back image ends, which need not be the graph's height, and is
  // copied after the lines.
  XEGraphCopyInside(ctx, m_rc, m_param.x, m_param.y + backHeight, w, h, m_param.keyImage, m_param.backSrcX,
                    m_param.backSrcY);
  if (plain) return;
  XEGraphFade(ctx, m_param.x, m_param.y, w, h + kKeyRows, m_fDisabledAlpha);
}

void CXBCtrlKeyTrkGraph::DrawLines(CLumDrawContext* ctx) {
  const int X = m_param.x, Y = m_param.y, w = m_param.width, h = m_param.height;
  const int kx = w / 127;
  // Keys and levels map inside the graph area, whatever the values.
  auto px = [&](int k) { return float(std::clamp(X + kx * k + 1, X, X + w - 1)); };
  // Level 99 is at the top and -99 at the bottom. With h 100, level 0 falls on Y + 50, while -99
  // would give Y + 100 and is held to Y + 99.
  auto py = [&](int v) { return float(std::clamp(Y + h * (99 - v) / 199 + 1, Y, Y + h - 1)); };
  ctx->SetPenWidth(1.0f);
  ctx->SetPenColor(panelstyle::ArgbOf(panelstyle::kGraphMark));
  for (int e = 0; e < 3; ++e) {
    const float x = px(std::clamp(m_values[size_t(e)].key, 0, 127));
    ctx->MoveTo(x, float(Y + 1));
    ctx->LineTo(x, float(Y + h - 1));
  }
  ctx->SetPenColor(m_param.lineColor);
  for (int s = 0; s < kSegments; ++s) {
    if (!SegmentDrawn(s)) continue;
    ctx->MoveTo(px(m_start[size_t(s)].x), py(m_start[size_t(s)].y));
    ctx->LineTo(px(m_end[size_t(s)].x), py(m_end[size_t(s)].y));
  }
}

void CXBCtrlKeyTrkGraph::Erase(CLumDrawContext* ctx) {
  if (ctx && m_param.backImage)
    ctx->CopyBmp(m_rc.left, m_rc.top, m_param.width, m_param.height, m_param.backImage, m_param.backSrcX, m_param.backSrcY);
}
