/*
 * Fills a box from an image by cutting each axis into head, repeated middle and tail and copying
 * each crossing of a row span with a column span. Both public functions check their arguments,
 * settle the slices and leave the tiling to CopySpans.
 */
#include "Source/Common/Controls/SlicedImage.h"

#include <algorithm>
#include <array>

#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"

namespace {

// Box pixels [from, to) filled from image position source, starting over after each period pixels.
struct Span {
  int from, to, source, period;
};

// The box's spans along one axis, `box` long, for an image rectangle `length` long.
std::array<Span, 3> Spans(int box, int length, const ImageSlices& s) {
  // A head or tail of 0 also gives a period of 0, which does no harm because its span is empty and
  // the loop over it never runs. The middle's period is kept at 1 or more so that its loop
  // advances.
  return {Span{0, s.head, 0, s.head}, Span{s.head, box - s.tail, s.source, std::max(s.period, 1)},
          Span{box - s.tail, box, length - s.tail, s.tail}};
}

// The last tile of a span is cut to fit: a middle of 41 pixels with period 6 takes six whole tiles
// and one of 5.
void CopySpans(CLumDrawContext* ctx, CLumBmp* image, int sx, int sy, int sw, int sh, int x, int y, int w, int h,
               const ImageSlices& across, const ImageSlices& down) {
  for (const Span& r : Spans(h, sh, down))
    for (int row = r.from; row < r.to; row += r.period)
      for (const Span& c : Spans(w, sw, across))
        for (int col = c.from; col < c.to; col += c.period)
          ctx->CopyBmp(x + col, y + row, std::min(c.period, c.to - col), std::min(r.period, r.to - row), image,
                       sx + c.source, sy + r.source);
}

}  // namespace

void CopyBmpSliced(CLumDrawContext* ctx, CLumBmp* image, int sx, int sy, int sw, int sh, int x, int y, int w, int h,
                   ImageSlices across, ImageSlices down) {
  if (!ctx || !image) return;
  if (w <= sw && h <= sh) {
    ctx->CopyBmp(x, y, w, h, image, sx, sy);
    return;
  }
  // An axis that already fits becomes all head, so it is copied once from the start while the
  // other axis still repeats.
  if (w <= sw) across = {w, 0, 1, 0};
  if (h <= sh) down = {h, 0, 1, 0};
  CopySpans(ctx, image, sx, sy, sw, sh, x, y, w, h, across, down);
}

void CopyBmpFramed(CLumDrawContext* ctx, CLumBmp* image, int x, int y, int w, int h, int edge) {
  if (!ctx || !image) return;
  const int iw = image->GetWidth(), ih = image->GetHeight();
  if (edge <= 0 || w < 2 * edge || h < 2 * edge || iw <= 2 * edge || ih <= 2 * edge) {
    ctx->CopyBmp(x, y, w, h, image, 0, 0);
    return;
  }
  CopySpans(ctx, image, 0, 0, iw, ih, x, y, w, h, {edge, edge, iw - 2 * edge, edge}, {edge, edge, ih - 2 * edge, edge});
}
