#pragma once
// Small drawing rules the graph controls share: dimmed colours and fills kept inside the control.
#include <algorithm>
#include <cstdint>

#include "compat/draw/QuickDraw.h"
#include "framework/CLumDrawContext.h"
#include "framework/LumUtils.h"
#include "style/PanelStyle.h"

// The colour with its alpha byte multiplied by `factor` (truncated), as disabled graphs draw.
inline uint32_t XEGraphScaleAlpha(uint32_t colour, float factor) {
  const float a = float(colour >> 24) * std::clamp(factor, 0.0f, 1.0f);
  return (colour & 0x00FFFFFFu) | (uint32_t(a) << 24);
}

// Fills (x, y, w, h) cut to `bounds`: a graph never paints outside its own rectangle.
inline void XEGraphFillInside(CLumDrawContext* ctx, const tagLumRect& bounds, int x, int y, int w, int h) {
  const int l = std::max(x, bounds.left), t = std::max(y, bounds.top);
  const int r = std::min(x + w, bounds.right), b = std::min(y + h, bounds.bottom);
  if (r > l && b > t) ctx->FillRect(l, t, r - l, b - t);
}

// The one disabled look of a picture or graph, the look of a disabled switch's face: what was drawn at
// (x, y, w, h) as though drawn at `alpha` over the panel, faded towards the panel's colour.
inline void XEGraphFade(CLumDrawContext* ctx, int x, int y, int w, int h, float alpha,
                        uint32_t panel = panelstyle::ArgbOf(panelstyle::kPanel)) {
  const uint32_t veil = uint32_t((1.0f - std::clamp(alpha, 0.0f, 1.0f)) * 255.0f + 0.5f) << 24;
  ctx->SetBrushColor(veil | (panel & 0x00FFFFFFu));
  ctx->FillRect(x, y, w, h);
}

// Copies a picture's (sx, sy, w, h) to (x, y) cut to `bounds`, moving the source with the cut.
inline void XEGraphCopyInside(CLumDrawContext* ctx, const tagLumRect& bounds, int x, int y, int w, int h, CLumBmp* src,
                              int sx, int sy, float alpha = 1.0f) {
  if (!src) return;
  const int l = std::max(x, bounds.left), t = std::max(y, bounds.top);
  const int r = std::min(x + w, bounds.right), b = std::min(y + h, bounds.bottom);
  if (r <= l || b <= t) return;
  if (alpha >= 1.0f)
    ctx->CopyBmp(l, t, r - l, b - t, src, sx + l - x, sy + t - y);
  else
    ctx->CopyBmpAlpha(l, t, r - l, b - t, src, alpha, sx + l - x, sy + t - y);
}

// The focus mark of a graph's point: at each corner of a square around (cx, cy), two strokes from `outer`
// pixels off the centre in to `inner`.
inline void XEGraphFocusCorners(CLumDrawContext* ctx, float cx, float cy, float outer, float inner, uint32_t colour) {
  ctx->SetPenWidth(1.0f);
  ctx->SetPenColor(colour);
  for (float sy : {-1.0f, 1.0f})
    for (float sx : {-1.0f, 1.0f}) {
      ctx->MoveTo(cx + outer * sx, cy + outer * sy);
      ctx->LineTo(cx + inner * sx, cy + outer * sy);
      ctx->MoveTo(cx + outer * sx, cy + outer * sy);
      ctx->LineTo(cx + outer * sx, cy + inner * sy);
    }
}

// Keeps the lines and fills of a Draw inside the control's rectangle while it lives (picture copies are cut
// by XEGraphCopyInside).
class XEGraphClip {
 public:
  XEGraphClip(CLumDrawContext* ctx, const tagLumRect& rc) : m_context(ctx ? ctx->GetCGContext() : nullptr) {
    if (!m_context || !ctx->GetPort()) {
      m_context = nullptr;
      return;
    }
    Rect bounds;
    GetPortBounds(ctx->GetPort(), &bounds);
    const CGFloat h = bounds.bottom - bounds.top;
    CGContextSaveGState(m_context);
    CGContextBeginPath(m_context);
    CGContextMoveToPoint(m_context, rc.left, h - rc.top);
    CGContextAddLineToPoint(m_context, rc.right, h - rc.top);
    CGContextAddLineToPoint(m_context, rc.right, h - rc.bottom);
    CGContextAddLineToPoint(m_context, rc.left, h - rc.bottom);
    CGContextClosePath(m_context);
    CGContextClip(m_context);
  }
  ~XEGraphClip() {
    if (m_context) CGContextRestoreGState(m_context);
  }
  XEGraphClip(const XEGraphClip&) = delete;
  XEGraphClip& operator=(const XEGraphClip&) = delete;

 private:
  CGContextRef m_context;
};
