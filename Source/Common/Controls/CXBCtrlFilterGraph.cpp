/*
 * Plots a filter's frequency response together with one handle that sets cutoff (x) and resonance
 * (y). Mouse and keys only propose values to the listener through Report; the handle and curve
 * follow once the owner calls SetFilterValue, which stores the value and runs CalcPoints. Draw
 * turns the stored x into a cutoff step with ConvertCutoffValue and gives it to DrawCurve, which
 * computes level and position per frequency and feeds them in rising order to PlotSample.
 * CXBCtrlTG01FilterGraph supplies its own ConvertCutoffValue and DrawCurve, with a two-pole
 * response instead of the table-based one, and uses the same PlotSample.
 */
#include "Source/Common/Controls/CXBCtrlFilterGraph.h"

#include <algorithm>
#include <cmath>

#include "Source/Common/Controls/XEGraphDraw.h"
#include "framework/CLumBmp.h"
#include "framework/LumCtrlHelpers.h"

const tagXBCtrlFilterGraphParam CXBCtrlFilterGraph::sm_mInitParam{
    0, 0, 250, 100, nullptr, nullptr, 0, 0, 0, 5, nullptr, 0, 127,
    0xFF000000u, 0xFF000000u, 0xFFFF0000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 1.0f, 10.0f, 1};

// Indexed by cutoff step; the result is a row of the coefficient table, so entries must stay
// within 0..kCutoffSteps - 1. Step 0, for example, uses row 6 here and row 3 in the narrow table
// below.
const int CXBCtrlFilterGraph::sm_aiConvertCutoffRealWave[kCutoffSteps] = {
    6,  7,  8,  9,  10, 11, 11, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
    29, 29, 30, 31, 32, 33, 34, 35, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 47, 48, 49, 50,
    51, 52, 53, 54, 55, 56, 57, 58, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 67, 68, 69, 70, 71, 72, 73,
    74, 75, 76, 77, 78, 78, 79, 80, 81, 82, 83, 83, 84, 85, 86, 87, 88, 88, 89, 90, 91, 92, 93, 94, 95};

const int CXBCtrlFilterGraph::sm_aiConvertCutoffRoutingJumpWave[kCutoffSteps] = {
    3,  4,  5,  6,  7,  8,  8,  9,  10, 10, 11, 12, 12, 13, 13, 14, 15, 15, 16, 16, 17, 17, 18, 19, 19,
    20, 20, 21, 21, 22, 23, 23, 24, 24, 25, 25, 26, 26, 27, 28, 28, 29, 29, 30, 30, 31, 31, 32, 32, 33,
    34, 34, 35, 35, 36, 36, 37, 37, 38, 38, 39, 39, 40, 41, 41, 42, 42, 43, 43, 44, 44, 45, 45, 46, 46,
    47, 48, 48, 49, 49, 50, 50, 51, 51, 52, 52, 53, 54, 54, 55, 55, 56, 56, 57, 57, 58, 58, 59, 59, 60};

namespace {

struct Anchor {
  int row;
  float value;
};

// A column through its anchor rows: between two anchors the magnitude (of -ln g for the pole columns, of h
// for the loop column) runs geometrically, so each column falls steadily and hits its anchors exactly.
void FillColumn(float (&table)[CXBCtrlFilterGraph::kCutoffSteps][3], int column, const Anchor* anchors, int count,
                bool pole) {
  // The logarithms need positive magnitudes, so pole anchors must lie between 0 and 1 and loop
  // anchors below 0; anchor rows must rise. Halfway between loop values -0.0004 at row 0 and
  // -0.017485 at row 50, row 25 gets the geometric mean, about -0.00264.
  auto magnitude = [pole](double v) { return pole ? -std::log(v) : -v; };
  auto back = [pole](double m) { return pole ? std::exp(-m) : -m; };
  for (int a = 0; a + 1 < count; ++a) {
    const Anchor lo = anchors[a], hi = anchors[a + 1];
    const double m0 = std::log(magnitude(lo.value)), m1 = std::log(magnitude(hi.value));
    for (int row = lo.row; row <= hi.row; ++row) {
      const double f = double(row - lo.row) / double(hi.row - lo.row);
      // Anchor rows are copied, not computed, so a row shared by two spans gets the same value
      // from both.
      table[row][column] = row == lo.row ? lo.value : row == hi.row ? hi.value : float(back(std::exp(m0 + (m1 - m0) * f)));
    }
  }
}

}  // namespace

const float (&CXBCtrlFilterGraph::FilterCoefTBLHighPassWave())[kCutoffSteps][3] {
  // Built once, on the first call, and kept, so the returned reference stays valid. Columns are
  // the pole without resonance, the pole with resonance, and the loop coefficient.
  static const auto table = [] {
    struct Table {
      float rows[kCutoffSteps][3];
    } t{};
    // Without resonance and with it the pole coefficient is the same up to row 86.
    const Anchor plain[] = {{0, 0.998358011f}, {50, 0.933620989f}, {87, 0.369727999f}, {90, 0.298393995f},
                            {99, 0.0563319996f}};
    const Anchor resonant[] = {{87, 0.369767994f}, {90, 0.304655999f}, {99, 0.178479001f}};
    const Anchor loop[] = {{0, -0.00039999999f}, {50, -0.0174850002f}, {87, -0.368102014f}, {90, -0.486097008f},
                           {99, -0.954657018f}};
    FillColumn(t.rows, 0, plain, 5, true);
    FillColumn(t.rows, 1, plain, 5, true);
    // Has to follow the plain fill of column 1, whose rows from 87 on it replaces; the other way
    // round the resonant values would be lost.
    FillColumn(t.rows, 1, resonant, 3, true);
    FillColumn(t.rows, 2, loop, 5, false);
    return t;
  }();
  return table.rows;
}

// Types 0..3 have a single point; another type keeps the count the object already had. The handle
// has no real position until the first value is set, as m_points starts at zero.
bool CXBCtrlFilterGraph::Create(const tagXBCtrlFilterGraphParam* p, int id, int userValue) {
  if (!p || p->width <= 0 || p->height <= 0 || m_iPointCount < 1) return false;
  m_param = *p;
  CLumControl::Create(p->x - 2, p->y - 2, p->width + 6, p->height + 6, id);
  SetMinIntValue(p->minValue, true);
  SetMaxIntValue(p->maxValue, true);
  m_iFilterType = p->filterType;
  if (m_iFilterType >= 0 && m_iFilterType <= 3) m_iPointCount = 1;
  m_values.assign(kEntries, tagFilterValue{0, 0, 0, 0});
  m_points.assign(kEntries, tagLumPoint{0, 0});
  m_bReadOnly = false;
  m_iDragged = m_iFocused = kNone;
  MarkCreated(id, userValue, true);
  return true;
}

void CXBCtrlFilterGraph::Destroy() {
  m_values.clear();
  m_points.clear();
  m_param = sm_mInitParam;
  CLumControl::Destroy();
}

// Changes only m_iFilterType, which Draw goes by; m_param.filterType keeps the value given to
// Create. The handle depends on the values alone, so no CalcPoints is needed.
void CXBCtrlFilterGraph::SetFilterType(int type, bool redraw) {
  m_iFilterType = type;
  if (type >= 0 && type <= 3) m_iPointCount = 1;
  if (redraw) SetDirty();
}

void CXBCtrlFilterGraph::SetFilterValue(int i, const tagFilterValue* v, bool redraw) {
  // Entry 1 may be stored; nothing reads it.
  if (!v || m_values.empty() || i < 0 || i > std::min(m_iPointCount, kEntries - 1)) return;
  m_values[size_t(i)] = {i, v->yValue, v->xValue, v->bypass};
  CalcPoints();
  if (redraw) SetDirty();
}

void CXBCtrlFilterGraph::SetFilterValue(const tagFilterValue* v, bool redraw) {
  if (v) SetFilterValue(v->index, v, redraw);
}

void CXBCtrlFilterGraph::SetPtrValue(void* v, bool redraw) { SetFilterValue(static_cast<const tagFilterValue*>(v), redraw); }

void CXBCtrlFilterGraph::SetFilterAllValue(const tagFilterValue* values, bool redraw) {
  if (!values || m_values.empty()) return;
  for (int i = 0; i < std::min(m_iPointCount, kEntries); ++i)
    m_values[size_t(i)] = {i, values[i].yValue, values[i].xValue, values[i].bypass};
  CalcPoints();
  if (redraw) SetDirty();
}

bool CXBCtrlFilterGraph::GetFilterValue(tagFilterValue* out, int i) const {
  if (!out || m_values.empty() || i < 0 || i >= std::min(m_iPointCount, kEntries)) return false;
  *out = {i, m_values[size_t(i)].yValue, m_values[size_t(i)].xValue, m_values[size_t(i)].bypass};
  return true;
}

// Fills one entry per point, and leaves the index fields of out untouched.
bool CXBCtrlFilterGraph::GetFilterAllValue(tagFilterValue* out) const {
  if (!out || m_values.empty()) return false;
  for (int i = 0; i < std::min(m_iPointCount, kEntries); ++i) {
    out[i].yValue = m_values[size_t(i)].yValue;
    out[i].xValue = m_values[size_t(i)].xValue;
    out[i].bypass = m_values[size_t(i)].bypass;
  }
  return true;
}

// Handle centres relative to the graph area, y growing downwards. With width 250, height 100, a
// 5-pixel handle and maximum 127, value 64 on both axes gives x = 245 * 64 / 127 + 2 = 125 and y =
// 2 + 95 - 47 = 50.
void CXBCtrlFilterGraph::CalcPoints() {
  if (m_iPointCount <= 0 || m_values.empty()) return;
  const int64_t max = m_param.maxValue, half = m_param.pointSize / 2;
  const int64_t w = m_param.width - m_param.pointSize, h = m_param.height - m_param.pointSize;
  for (size_t i = 0; i < m_values.size(); ++i) {
    // A value outside 0..max (a damaged record) puts the handle at the edge, not outside the control.
    const int64_t x = max > 0 ? std::clamp<int64_t>(m_values[i].xValue, 0, max) : 0;
    const int64_t y = max > 0 ? std::clamp<int64_t>(m_values[i].yValue, 0, max) : 0;
    m_points[i].x = int(max > 0 ? w * x / max + half : half);
    m_points[i].y = int(half + h - (max > 0 ? h * y / max : 0));
  }
}

// Only entry 0 can be hit. A 5-pixel handle at x 50 takes presses from 44 to 57, borders excluded.
int CXBCtrlFilterGraph::GetPointNumberFromPosition(const tagLumPoint* pt) const {
  if (!pt || m_points.empty()) return kNone;
  const int m = m_param.pointSize / 2 + 5, s = m_param.pointSize + 10;
  const tagLumPoint& p = m_points[0];
  return (p.x - m < pt->x && pt->x < p.x - m + s && p.y - m < pt->y && pt->y < p.y - m + s) ? 0 : kNone;
}

// ---- mouse and keys ----------------------------------------------------------------------------------------

void CXBCtrlFilterGraph::Report(int index, int yValue, int xValue) {
  if (!m_pListener) return;
  // Lives on the stack, so a listener that needs it later must copy it. Bypass can go out as 0
  // because a bypassed filter refuses the press that starts a drag.
  tagFilterValue v{index, yValue, xValue, 0};
  m_pListener->OnLumCtrlPtrValueChanged(this, &v);
}

int CXBCtrlFilterGraph::OnLumMouseLButtonDown(CLumMouse*, int x, int y, int modifiers) {
  if (m_bReadOnly || m_values.empty() || m_values[0].bypass != 0) return 0;
  UpdateLastTime();
  m_iFocused = kNone;
  const tagLumPoint pt{x, y};
  const int p = GetPointNumberFromPosition(&pt);
  // Needed on two ways out: when the listener takes the press and when a drag starts.
  auto focus = [this] {
    if (m_bTakeFocusOnPress)
      SetFocus(0);
    else
      ReleaseFocus();
  };
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonDown(this, x, y, modifiers)) {
    focus();
    return 1;
  }
  int fallback = 0;
  if ((modifiers & kLumModCommand) && m_pListener && m_pListener->OnLumCtrlDefaultIntValueRequired(this, &fallback))
    SetIntValue(fallback, true);
  if (p < 0) return 0;
  m_iDragged = p;
  // A reference, so if the listener writes a value back during BeginEdit or Report, the drag
  // starts from that value.
  const tagFilterValue& v = m_values[size_t(p)];
  if (m_pListener) {
    m_pListener->OnLumCtrlBeginEdit(this);
    Report(p, v.yValue, v.xValue);
  }
  SetMouseCapture();
  SetMouseCursorForMouseDown();
  LumCtrlReleaseKeyObjectFocus();
  focus();
  const float scale = m_param.dragScale;
  m_iLastX = x;
  m_iLastY = y;
  m_iLastXValue = v.xValue;
  m_iLastYValue = v.yValue;
  // Value times dragScale plus half a unit: at scale 10, x value 64 becomes 645 and truncates back
  // to 64.
  m_fXAccum = float(v.xValue) * scale + scale / 2;
  // Read back below with the same half handle, so an unmoved handle keeps its value.
  m_fYAccum = float(m_param.maxValue - v.yValue + m_param.pointSize / 2) * scale + scale / 2;
  return 1;
}

int CXBCtrlFilterGraph::OnLumMouseMove(CLumMouse*, int x, int y, int modifiers) {
  if (m_bReadOnly) return 1;
  if (!LumCtrlHoldsCapture(this) || m_iDragged < 0) {
    if (m_pListener) m_pListener->OnLumCtrlMouseMove(this, x, y, modifiers);
    return 1;
  }
  const float scale = m_param.dragScale;
  const float dx = float(x - m_iLastX) * scale, dy = float(y - m_iLastY) * scale;
  float dX = 0, dY = 0, ratio = 1.0f;
  // The drag scale is in both dx and the accumulator and cancels out: with Shift two pixels make
  // one value.
  if (modifiers & kLumModShift) {
    dX = dx * 0.5f;
    dY = dy * 0.5f;
  } else {
    const float range = float(m_param.maxValue - m_param.minValue + 1);
    // The free width sweeps the whole range: with width 250, a 5-pixel handle and values 0..127,
    // 245 pixels cover 128 values, about half a value per pixel.
    dX = dx * range / float(std::max(m_param.width - m_param.pointSize, 1));
    dY = dy * range / float(std::max(m_param.height - m_param.pointSize, 1));
    ratio = GetMouseDeltaRatio();
  }
  m_fXAccum += dX;
  m_fYAccum += dY * ratio;
  const float unit = scale != 0.0f ? scale : 1.0f;
  // std::clamp needs an upper limit no smaller than the lower one, even for a record with its
  // limits swapped.
  const int hi = std::max(m_param.minValue, m_param.maxValue);
  const int xValue = std::clamp(int(std::trunc(m_fXAccum / unit)), m_param.minValue, hi);
  const int yValue =
      std::clamp(m_param.maxValue - int(std::trunc(m_fYAccum / unit)) + m_param.pointSize / 2, m_param.minValue, hi);
  if (xValue != m_iLastXValue || yValue != m_iLastYValue) Report(m_iDragged, yValue, xValue);
  m_iLastX = x;
  m_iLastY = y;
  m_iLastXValue = xValue;
  m_iLastYValue = yValue;
  return 1;
}

int CXBCtrlFilterGraph::OnLumMouseLButtonUp(CLumMouse*, int, int, int) {
  if (LumCtrlHoldsCapture(this)) ReleaseMouseCapture();
  return 1;
}

// The last report and EndEdit go out while m_iDragged is still set; the listener's own
// lost-capture call comes after it is cleared. The keys then act on the dragged point, or on none
// if there was no drag.
int CXBCtrlFilterGraph::OnLumMouseLostCapture(CLumMouse*) {
  LumCtrlSetCursor(0);
  const int p = m_iDragged;
  if (p >= 0 && p < int(m_values.size()) && m_pListener) {
    Report(p, m_values[size_t(p)].yValue, m_values[size_t(p)].xValue);
    m_pListener->OnLumCtrlEndEdit(this);
  }
  m_iFocused = p;
  m_iDragged = kNone;
  if (m_pListener) m_pListener->OnLumCtrlMouseLostCapture(this);
  return 1;
}

// Keys 28 and 29 change the cutoff by the record's offset less 2, so an offset of 3 moves by 1; 30
// and 31 change the resonance by 1. Each step starts from the stored value.
int CXBCtrlFilterGraph::OnKeyDown(int c, int, int) {
  if (LumCtrlHoldsCapture(this) || m_iFocused < 0 || m_iFocused >= int(m_values.size())) return 0;
  const tagFilterValue& v = m_values[size_t(m_iFocused)];
  int xValue = v.xValue, yValue = v.yValue;
  switch (c) {
    case 28: xValue += m_param.cutoffKeyStepOffset - 2; break;
    case 29: xValue -= m_param.cutoffKeyStepOffset - 2; break;
    case 30: ++yValue; break;
    case 31: --yValue; break;
    default: return 0;
  }
  const int hi = std::max(m_param.minValue, m_param.maxValue);
  xValue = std::clamp(xValue, m_param.minValue, hi);
  yValue = std::clamp(yValue, m_param.minValue, hi);
  if (xValue != m_iLastXValue || yValue != m_iLastYValue) Report(m_iFocused, yValue, xValue);
  m_iLastXValue = xValue;
  m_iLastYValue = yValue;
  return 1;
}

// ---- drawing -----------------------------------------------------------------------------------------------

uint32_t CXBCtrlFilterGraph::Colour(uint32_t c) const { return m_bEnabled ? c : XEGraphScaleAlpha(c, m_fDisabledAlpha); }

// Graphs up to 99 pixels wide use the second table. The clamp keeps the lookup inside either table
// for any stored value.
int CXBCtrlFilterGraph::ConvertCutoffValue(int k) const {
  k = std::clamp(k, 0, kCutoffSteps - 1);
  return m_param.width > 99 ? sm_aiConvertCutoffRealWave[k] : sm_aiConvertCutoffRoutingJumpWave[k];
}

void CXBCtrlFilterGraph::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  XEGraphClip clip(ctx, m_rc);
  const float alpha = m_bEnabled ? 1.0f : m_fDisabledAlpha;
  if (m_param.backImage)
    ctx->CopyBmp(m_rc.left, m_rc.top, GetWidth(), GetHeight(), m_param.backImage, m_param.backSrcX - 2,
                 m_param.backSrcY - 2);
  else
    ctx->ClearRect(m_rc.left, m_rc.top, GetWidth(), GetHeight());
  if (m_param.frameImage)
    ctx->CopyBmpAlpha(m_rc.left, m_rc.top, GetWidth(), GetHeight(), m_param.frameImage, alpha, m_param.backSrcX - 2,
                      m_param.backSrcY - 2);
  if (m_values.empty()) return;
  DrawRegion(ctx);
  // Bypass ignores the stored cutoff, resonance and type and draws a fixed curve. The handle is
  // left out, matching the refused press.
  if (m_values[0].bypass != 0) {
    DrawCurve(ctx, 0, 99, 3);
    return;
  }
  // Two x values share a cutoff step, so 130 and 131 both give 65. The y value is centred on 99:
  // 149 becomes resonance 50, and 49 becomes -50.
  if (m_iFilterType >= 0 && m_iFilterType <= 3)
    DrawCurve(ctx, ConvertCutoffValue(int(uint32_t(m_values[0].xValue) / 2u)), m_values[0].yValue - 99, m_iFilterType);
  DrawPoints(ctx);
}

void CXBCtrlFilterGraph::DrawRegion(CLumDrawContext* ctx) {
  if (m_iDragged < 0) return;
  ctx->SetBrushColor(0x30A5ACB3u);
  XEGraphFillInside(ctx, m_rc, m_param.x - 1, m_param.y, m_param.width + 3, m_param.height / 2);
}

void CXBCtrlFilterGraph::DrawPoints(CLumDrawContext* ctx) {
  if (m_points.empty()) return;
  const int size = m_param.pointSize;
  const int left = m_param.x - size / 2 + m_points[0].x, top = m_param.y - size / 2 + m_points[0].y;
  ctx->SetBrushColor(Colour(m_param.pointFillColor));
  ctx->SetPenColor(Colour(m_param.pointFrameColor));
  ctx->SetPenWidth(1.0f);
  XEGraphFillInside(ctx, m_rc, left, top, size, size);
  ctx->FrameRect(left, top, size, size);
  if (CLumBmp* name = m_param.pointNameImage)
    XEGraphCopyInside(ctx, m_rc, left + 2, top + 2, name->GetWidth(), name->GetHeight(), name, 0, 0,
                      m_bEnabled ? 1.0f : m_fDisabledAlpha);
}

void CXBCtrlFilterGraph::DrawFocusCalc(CLumDrawContext* ctx, int i) {
  if (i < 0 || i >= int(m_points.size())) return;
  XEGraphFocusCorners(ctx, float(m_param.x + m_points[size_t(i)].x), float(m_param.y + m_points[size_t(i)].y), 5, 3,
                      m_uFocusColor);
}

void CXBCtrlFilterGraph::DrawFocus(CLumDrawContext* ctx) {
  if (!ctx || !m_bCreated || !m_bVisible || m_uFocusColor == 0 || m_points.empty()) return;
  DrawFocusCalc(ctx, m_iFocused);
}

void CXBCtrlFilterGraph::Erase(CLumDrawContext* ctx) {
  if (ctx && m_param.backImage)
    ctx->CopyBmp(m_rc.left, m_rc.top, m_param.width, m_param.height, m_param.backImage, m_param.backSrcX, m_param.backSrcY);
}

// ---- curves ------------------------------------------------------------------------------------------------

void CXBCtrlFilterGraph::BeginCurve() {
  // Must run before the first sample of a curve, or a line would join it to the end of the
  // previous curve.
  m_bBelowFloor = false;
  m_bFirstSample = true;
}

// Takes one sample in coordinates relative to the control's rectangle. The first usable one only
// sets the starting point; later ones draw a zone column down to the bottom and a line from the
// previous sample.
void CXBCtrlFilterGraph::PlotSample(CLumDrawContext* ctx, float level, float sx, float sy) {
  // A level that is no number (a zero response over a zero response) counts as silence.
  if (!(level >= kFloor) || !std::isfinite(sx) || !std::isfinite(sy)) {
    m_bBelowFloor = true;
    return;
  }
  if (m_bFirstSample) {
    m_bFirstSample = false;
  } else {
    if (m_bBelowFloor) {
      // After a gap below the floor the line restarts at this sample, so nothing is drawn across
      // the gap.
      m_fPrevX = sx;
      m_fPrevY = sy;
      m_bBelowFloor = false;
    }
    const float W = float(m_param.width), H = float(m_param.height);
    // A sample outside the window draws nothing but still becomes the previous one, so the line
    // enters again from its true position.
    if (2 < sy && sy < H + 1 && 2 < sx && sx < W - 1) {
      const float L = float(m_rc.left), T = float(m_rc.top);
      ctx->SetPenWidth(4.0f);
      ctx->SetPenColor(Colour(m_param.zoneColor));
      ctx->MoveTo(L + sx, T + sy);
      ctx->LineTo(L + sx, T + H + 1);
      ctx->SetPenWidth(0.5f);
      ctx->SetPenColor(Colour(m_param.lineColor));
      ctx->MoveTo(L + m_fPrevX, T + m_fPrevY);
      ctx->LineTo(L + sx, T + sy);
    }
  }
  m_fPrevX = sx;
  m_fPrevY = sy;
}

void CXBCtrlFilterGraph::DrawCurve(CLumDrawContext* ctx, int k, int r, int type) {
  k = std::clamp(k, 0, kCutoffSteps - 1);
  const float* row = FilterCoefTBLHighPassWave()[k];
  double g = row[0], h = 0, R = 0;
  // A negative r means no resonance: the plain pole column is used, with h and R at 0, which
  // leaves four equal poles.
  if (r >= 0) {
    g = row[1];
    h = row[2];
    // Feedback grows linearly to 3.9 at r = 99; r = 50 gives about 1.97.
    R = std::min(r, 99) * 3.9 / 99;
  }
  const double P = std::pow(1 - g, 4);
  // With z as one sample's delay, b1 to b5 are the coefficients of (1 - g z)^4 (1 - h z) plus the
  // feedback term R P (z^2 - h z). Signs alternate where the denominator is summed, so all five
  // are written without them here.
  const double b1 = 4 * g + h + R * h * P, b2 = 6 * g * g + 4 * g * h + R * P, b3 = 4 * g * g * g + 6 * g * g * h,
               b4 = g * g * g * g + 4 * g * g * g * h, b5 = g * g * g * g * h;
  const int W = m_param.width;
  BeginCurve();
  for (int i = 0; i < 10 * W; i += 5) {
    // Sixty counts make an octave and i advances by 5, so samples lie a semitone apart: i = 290 is
    // 440 Hz, i = 350 is 880 Hz. The loop ends at 15625 Hz, half the 31250 Hz rate used for w.
    const double f = 440.0 * std::pow(2.0, (i - 290) / 60.0);
    if (f > 15625) break;
    const double w = 2 * M_PI * f / 31250;
    double dRe = 1 - b1 * std::cos(w) + b2 * std::cos(2 * w) - b3 * std::cos(3 * w) + b4 * std::cos(4 * w) - b5 * std::cos(5 * w);
    double dIm = b1 * std::sin(w) - b2 * std::sin(2 * w) + b3 * std::sin(3 * w) - b4 * std::sin(4 * w) + b5 * std::sin(5 * w);
    double nRe = P - h * P * std::cos(w), nIm = -h * P * std::sin(w);
    // Type 1 has its own numerator; every other type shares the one above. Multiplying the
    // denominator by 4 lowers the curve by about 12 dB.
    if (type == 1) {
      nRe = h * P * std::cos(w) + std::cos(2 * w);
      nIm = P - h * P * std::sin(w) + std::sin(2 * w);
      dRe *= 4;
      dIm *= 4;
    }
    const float L = float(20 * std::log10(std::hypot(nRe, nIm) / std::hypot(dRe, dIm)));
    float sx, sy;
    if (W <= 50) {
      sx = float(25 * std::log10(f) - 20);
      sy = (2 - (L * 0.6f + 0.5f)) + 14;
    } else {
      // The wide layout gives 30 pixels per decade, putting 440 Hz near x 51; 0 dB falls at y 19.9
      // and -24 dB near 39.5.
      sx = float(30 * std::log10(f) - 28);
      sy = 20.4f - (L * 0.816f + 0.5f);
    }
    PlotSample(ctx, L, sx, sy);
  }
}

// ---- the two-pole curve ------------------------------------------------------------------------------------

int CXBCtrlTG01FilterGraph::ConvertCutoffValue(int k) const { return k; }

// Gives the two coefficients of a state-variable filter: F sets the frequency, D the damping. u
// runs from 0 to 1 over ten octaves until t and s reach their cap of 1; raising v towards 1
// shrinks q and with it D. For u = 0.3 and v = 0, t = 0.0109, s = 0.0186 and m = 0.9045, so F is
// about 0.034 and D about 1.81.
void CXBCtrlTG01FilterGraph::GenMMFCoef(double u, double v, double* F, double* D) {
  const double t = std::min(std::pow(2.0, (u - 0.3) * 10) * 0.010901041666666667, 1.0);
  const double s = std::min(std::sin(t * M_PI / 2) / 0.92, 1.0);
  const double q = 1 - v * 0.9668;
  const double m = std::pow(1 - s * q * q, 2) * 0.42 + 0.5;
  *F = 2 * s * m;
  *D = 2 * q * q * m;
}

void CXBCtrlTG01FilterGraph::DrawCurve(CLumDrawContext* ctx, int k, int r, int type) {
  k = std::clamp(k, 0, kCutoffSteps - 1);
  double F = 0, D = 0;
  // The factor is 1/99, mapping step 99 to 1 and resonance -99..99 to -1..1.
  GenMMFCoef(k * 0.010101010101, r * 0.010101010101, &F, &D);
  const double d1 = F * F + F * D - 2, d2 = 1 - F * D;
  double a0 = 0, a1 = 0, a2 = 0;
  // Numerators for low-pass, high-pass, band-pass and notch over one common denominator. At zero
  // frequency that denominator is 1 + d1 + d2 = F * F, so types 0 and 3 pass with gain 1 while 1
  // and 2 give zero. An unknown type keeps a zero numerator, which PlotSample treats as silence.
  switch (type) {
    case 0: a0 = F * F; break;
    case 1: a0 = 1; a1 = -2; a2 = 1; break;
    case 2: a0 = F; a1 = -F; break;
    case 3: a0 = 1; a1 = F * F - 2; a2 = 1; break;
    default: break;
  }
  const int W = m_param.width, H = m_param.height;
  if (W < 2) return;  // one column has no frequency scale
  BeginCurve();
  for (int i = 0; i < W; ++i) {
    // Three decades on a logarithmic scale, in cycles per sample: 0.0005 at the left, 0.5, half
    // the sampling rate, at the right.
    const double nu = std::pow(1000.0, double(i) / double(W - 1)) * double(0.0005f);
    const double w = 2 * M_PI * nu;
    const double nRe = a0 + a1 * std::cos(w) + a2 * std::cos(2 * w), nIm = a1 * std::sin(w) + a2 * std::sin(2 * w);
    const double dRe = 1 + d1 * std::cos(w) + d2 * std::cos(2 * w), dIm = d1 * std::sin(w) + d2 * std::sin(2 * w);
    const double L = 10 * std::log((nRe * nRe + nIm * nIm) / (dRe * dRe + dIm * dIm));
    // The wide layout uses 20 pixels per decade, the narrow one 12. At width 100 the curve runs
    // from about x 6 to x 66.
    const float sx = float(W > 50 ? (std::log10(nu * W) + 1.6) * 20 : (std::log10(nu * W) + 2.05) * 12);
    // At height 100, L = 0 lies at y 60 and L = 40 at y 40.
    const float sy = float(H * 0.6 - L * H * 0.005);
    PlotSample(ctx, float(L), sx, sy);
  }
}
