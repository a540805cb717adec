/*
 * Draws one LFO cycle as traces of 140 points computed from a CLFOWaveformTemplate. The setters
 * store type, shape and phase and clear m_bPointsValid; CalcPoints then reads the template, fills
 * the byte arrays and turns them into screen points. DrawLines runs that step itself if the flag
 * is still clear, so a setter followed by a draw shows current data. The points hold absolute
 * positions taken from m_rc, so a moved control needs a new calculation.
 */
#include "Source/Common/Controls/CLumCtrlLFOGraph.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Source/Common/Controls/XEGraphDraw.h"
#include "framework/CLumBmp.h"

const tagLumCtrlLFOGraphParam CLumCtrlLFOGraph::sm_mInitParam{0, 0, 0, 0, nullptr, 0, 0, 0,
                                                              0xFF000000u, 0xFF000000u, 0xFF000000u};

int CLumCtrlLFOGraph::Create(const tagLumCtrlLFOGraphParam* p, int id, int userValue) {
  if (!p) return 0;
  m_param = *p;
  SetMinIntValue(0, true);
  SetMaxIntValue(kPoints, true);
  CLumControl::Create(p->x, p->y, p->width, p->height, id);
  m_bPointsValid = false;
  m_raw = {};
  m_shaped = {};
  m_traceA = m_traceB = m_traceC = m_traceD = Trace{};
  MarkCreated(id, userValue, false);
  SetDirty(false);
  m_template = std::make_unique<CLFOWaveformTemplate>(m_iType, kAmplitude, kPoints, 0);
  return 1;
}

void CLumCtrlLFOGraph::Destroy() {
  m_param = sm_mInitParam;
  CLumControl::Destroy();
}

void CLumCtrlLFOGraph::SetLFOType(int type) {
  // Type 0 is also the starting value, so asking for it again still builds a template.
  if (type == m_iType && m_iType != 0) return;
  m_iType = type;
  m_template = std::make_unique<CLFOWaveformTemplate>(type, kAmplitude, kPoints, m_iShape);
  m_bPointsValid = false;
}

void CLumCtrlLFOGraph::SetShape(int shape) {
  m_iShape = shape;
  // Only the bend table changes; the samples stay. Without a template the shape is just kept, and
  // SetLFOType passes it on later.
  if (m_template) m_template->MakeShapeTable(CLFOWaveformTemplate::kCurved, shape);
  m_bPointsValid = false;
}

void CLumCtrlLFOGraph::SetPhase(int phase, int offset) {
  m_iPhase = phase;
  m_iPhaseOffset = offset;
  m_bPointsValid = false;
}

void CLumCtrlLFOGraph::Calc(bool redraw) {
  CalcPoints();
  if (redraw) SetDirty();
}

void CLumCtrlLFOGraph::CalcPoints() {
  if (!m_template) return;
  for (int i = 0; i < kPoints; ++i) {
    m_raw[size_t(i)] = static_cast<signed char>(m_template->GetData(i));
    m_shaped[size_t(i)] = static_cast<signed char>(m_template->Shape(m_raw[size_t(i)]));
  }
  // Types from 12 up ignore the phase: they get no offset here and no pair of shifted traces
  // below.
  const bool periodic = m_iType < 12;
  const int64_t offset = periodic ? m_iPhaseOffset : 0;
  const int top = m_rc.top, bottom = m_rc.bottom;
  const int mid = top + (bottom - top) / 2, x0 = m_rc.left + 1;
  // Values past the control's height (a shape beyond the wave's range) stay on its edge.
  auto point = [&](int j, int v) {
    // Columns past the width pile up on the last one. The inner max keeps that limit from falling
    // left of x0 in a control under two pixels wide.
    return tagLumPoint{std::min(x0 + j, std::max(int(m_rc.right) - 1, x0)),
                       std::clamp(mid - v, top, std::max(top, bottom - 1))};
  };
  // Accepts negative positions: -10 becomes 130.
  auto wrap = [](int64_t j) { return size_t(((j % kPoints) + kPoints) % kPoints); };
  for (int j = 0; j < kPoints; ++j) {
    m_traceA[size_t(j)] = point(j, m_raw[size_t(j)]);
    m_traceB[size_t(j)] = point(j, m_shaped[wrap(j + offset)]);
  }
  if (m_iPhase == kRandomPhase && periodic)
    for (int j = 0; j < kPoints; ++j) {
      // Each value is stored at the column it lands on, so both traces still run left to right
      // when drawn. For j = 135 the columns are 5 and 125.
      const size_t c = wrap(j + 10), d = wrap(j - 10);
      m_traceC[c] = point(int(c), m_shaped[size_t(j)]);
      m_traceD[d] = point(int(d), m_shaped[size_t(j)]);
    }
  m_bPointsValid = true;
}

void CLumCtrlLFOGraph::SetPtrValue(void* value, bool redraw) {
  if (!value) return;
  const auto* bytes = static_cast<const signed char*>(value);
  // Data equal to what is held causes no redraw.
  if (std::memcmp(bytes, m_raw.data(), kPoints) == 0 && std::memcmp(bytes + kPoints, m_shaped.data(), kPoints) == 0)
    return;
  std::memcpy(m_raw.data(), bytes, kPoints);
  std::memcpy(m_shaped.data(), bytes + kPoints, kPoints);
  if (redraw) SetDirty();
}


void CLumCtrlLFOGraph::DrawTrace(CLumDrawContext* ctx, const Trace& t, uint32_t colour, float width) {
  ctx->SetPenColor(colour);
  ctx->SetPenWidth(width);
  ctx->MoveTo(float(t[0].x), float(t[0].y));
  for (size_t j = 1; j < t.size(); ++j) ctx->LineTo(float(t[j].x), float(t[j].y));
}

void CLumCtrlLFOGraph::DrawLines(CLumDrawContext* ctx) {
  if (!m_bPointsValid) CalcPoints();
  // Still invalid means there is no template yet, so there is nothing to draw.
  if (!m_bPointsValid) return;
  if (m_iPhase == 0 && m_iShape == 0) {
    DrawTrace(ctx, m_traceA, m_param.colour1, 3.0f);
    return;
  }
  // The plain wave as a light area from the middle line, not a line: a dark line under the shaped wave left
  // the shaped one hard to tell from it where they meet.
  const uint32_t shade = m_param.colour2;
  // Keeps the colour and cuts the alpha to a third: 0xFF becomes 0x55.
  ctx->SetBrushColor((shade & 0x00FFFFFFu) | (((shade >> 24) / 3) << 24));
  const int mid = m_rc.top + (m_rc.bottom - m_rc.top) / 2;
  // The + 1 takes in both end pixels, so a zero level still marks the middle line.
  for (const tagLumPoint& p : m_traceA) ctx->FillRect(p.x, std::min(p.y, mid), 1, std::abs(p.y - mid) + 1);
  // Must be the same test as in CalcPoints, since C and D are filled only under it.
  if (m_iPhase == kRandomPhase && m_iType < 12) {
    DrawTrace(ctx, m_traceC, m_param.colour1, 3.0f);
    DrawTrace(ctx, m_traceD, m_param.colour1, 3.0f);
  } else {
    DrawTrace(ctx, m_traceB, m_param.colour1, 3.0f);
  }
}

void CLumCtrlLFOGraph::Erase(CLumDrawContext* ctx) {
  CLumBmp* back = m_param.background;
  if (!ctx || !back) return;
  // The picture's size, but never past the control.
  ctx->CopyBmp(m_rc.left, m_rc.top, std::min(back->GetWidth(), GetWidth()), std::min(back->GetHeight(), GetHeight()), back,
               m_param.backX, m_param.backY);
}

void CLumCtrlLFOGraph::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  // The clip object lives to the end of the function, so it spans the background, the traces and
  // the fade.
  XEGraphClip clip(ctx, m_rc);
  Erase(ctx);
  DrawLines(ctx);
  if (!m_bEnabled) XEGraphFade(ctx, m_rc.left, m_rc.top, GetWidth(), GetHeight(), m_fDisabledAlpha);
}

int CLumCtrlLFOGraph::OnMouseLButtonDown(CLumMouse*, int x, int y, int modifiers) {
  return m_pListener ? m_pListener->OnLumCtrlMouseLButtonDown(this, x, y, modifiers) : 0;
}
int CLumCtrlLFOGraph::OnMouseLButtonUp(CLumMouse*, int x, int y, int modifiers) {
  return m_pListener ? m_pListener->OnLumCtrlMouseLButtonUp(this, x, y, modifiers) : 0;
}
int CLumCtrlLFOGraph::OnMouseMove(CLumMouse*, int x, int y, int modifiers) {
  return m_pListener ? m_pListener->OnLumCtrlMouseMove(this, x, y, modifiers) : 0;
}
