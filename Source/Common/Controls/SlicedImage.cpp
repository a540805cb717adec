#include "Source/Common/Controls/SlicedImage.h"

#include <algorithm>
#include <array>

#include "framework/CLumDrawContext.h"

namespace {

struct Span {
  int from, to, source, period;
};

// The box's spans along one axis, `box` long, for an image rectangle `length` long.
std::array<Span, 3> Spans(int box, int length, const ImageSlices& s) {
  return {Span{0, s.head, 0, s.head}, Span{s.head, box - s.tail, s.source, std::max(s.period, 1)},
          Span{box - s.tail, box, length - s.tail, s.tail}};
}

}  // namespace

void CopyBmpSliced(CLumDrawContext* ctx, CLumBmp* image, int sx, int sy, int sw, int sh, int x, int y, int w, int h,
                   ImageSlices across, ImageSlices down) {
  if (!ctx || !image) return;
  if (w <= sw && h <= sh) {
    ctx->CopyBmp(x, y, w, h, image, sx, sy);
    return;
  }
  if (w <= sw) across = {w, 0, 1, 0};
  if (h <= sh) down = {h, 0, 1, 0};
  for (const Span& r : Spans(h, sh, down))
    for (int row = r.from; row < r.to; row += r.period)
      for (const Span& c : Spans(w, sw, across))
        for (int col = c.from; col < c.to; col += c.period)
          ctx->CopyBmp(x + col, y + row, std::min(c.period, c.to - col), std::min(r.period, r.to - row), image,
                       sx + c.source, sy + r.source);
}
