#pragma once
// An image drawn larger than it is: its edges as they are, an even stretch of its middle repeated between
// them (a title's plate, a dialog's tab widened to its page's name).
class CLumBmp;
class CLumDrawContext;

// Along one axis of the box: the first `head` and the last `tail` pixels of the image as they are, and
// between them the image's pixels [source, source + period) over again.
struct ImageSlices {
  int head, source, period, tail;
};

// Draws the image's rectangle at (sx, sy), `sw` x `sh`, over the box (x, y, w, h). A box no larger than the
// rectangle gets a plain copy.
void CopyBmpSliced(CLumDrawContext* ctx, CLumBmp* image, int sx, int sy, int sw, int sh, int x, int y, int w, int h,
                   ImageSlices across, ImageSlices down);

// Draws the whole image as a frame over the box (x, y, w, h), larger or smaller than the image: its edges
// `edge` pixels thick as they are, its middle repeated or cut, so that a box of any size shows the image's
// whole frame. A box or image too small to keep both edges gets the image's top-left part.
void CopyBmpFramed(CLumDrawContext* ctx, CLumBmp* image, int x, int y, int w, int h, int edge);
