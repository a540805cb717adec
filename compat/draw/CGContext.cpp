/*
 * Carries out Quartz drawing calls on a port's pixels through Cairo. Path, clip, line width and
 * matrix live in the Cairo context; colours, alpha and the clip flag live in c->state and are read
 * when a paint runs. Fills and strokes turn their user-space extents into a device box cut to the
 * port and go through PaintInBox, which holds translucent pixels in premultiplied form around the
 * Cairo call, while clears work on the straight bytes. Painted boxes gather in c->changed until
 * CGContextFlush hands their union to the observer.
 */
#include "compat/draw/CGContext.h"

#include <algorithm>
#include <cmath>

using cgcompat::Box;

namespace cgcompat {

namespace {

// All four corners are transformed, since a rotation can make any of them the outermost. A span of
// 10.2 to 20.5 in device space becomes [9, 22): floor and ceil give 10 and 21, then a pixel is
// added on each side.
Box DeviceBoxUnclipped(cairo_t* cr, double x1, double y1, double x2, double y2) {
  const double xs[4] = {x1, x2, x1, x2};
  const double ys[4] = {y1, y1, y2, y2};
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (int i = 0; i < 4; ++i) {
    double x = xs[i], y = ys[i];
    cairo_user_to_device(cr, &x, &y);
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  // Converting a double outside int's range is undefined, so huge extents are cut first; 1e9
  // leaves room for the extra pixel.
  auto clampInt = [](double v) { return int(std::clamp(v, -1e9, 1e9)); };
  return Box{clampInt(std::floor(minX)) - 1, clampInt(std::floor(minY)) - 1, clampInt(std::ceil(maxX)) + 1,
             clampInt(std::ceil(maxY)) + 1};
}

// An opaque pixel and the transparent zero have the same bytes straight and premultiplied; only the others
// need converting. Written without early exit so that it vectorises.
inline bool Differs(uint32_t p) { return p != 0 && p < 0xFF000000u; }

bool SameInBothForms(const uint32_t* p, int n) {
  uint32_t differs = 0;
  for (int i = 0; i < n; ++i) differs |= uint32_t(p[i] != 0) & uint32_t(p[i] < 0xFF000000u);
  return differs == 0;
}

// Boxes that do not meet give an inverted result, such as x0 = 20 and x1 = 10 for [0, 10) and [20,
// 30), which Empty() reports as empty.
Box Intersect(Box a, const Box& b) {
  a.x0 = std::max(a.x0, b.x0);
  a.y0 = std::max(a.y0, b.y0);
  a.x1 = std::min(a.x1, b.x1);
  a.y1 = std::min(a.y1, b.y1);
  return a;
}

}  // namespace

void NoteChanged(CGContext* c, const Box& box) {
  int* changed = c->changed;
  // An empty tally is replaced, not merged: the minimum of its zeros and a first box at 50 would
  // stretch the area back to the port's corner.
  if (changed[0] >= changed[2] || changed[1] >= changed[3]) {
    changed[0] = box.x0, changed[1] = box.y0, changed[2] = box.x1, changed[3] = box.y1;
  } else {
    changed[0] = std::min(changed[0], box.x0), changed[1] = std::min(changed[1], box.y0);
    changed[2] = std::max(changed[2], box.x1), changed[3] = std::max(changed[3], box.y1);
  }
}

Box ClipBox(CGContext* c) {
  double x1, y1, x2, y2;
  // Cairo reports the clip in user space, so it goes through the matrix again to become a device
  // box.
  cairo_clip_extents(c->cr, &x1, &y1, &x2, &y2);
  return Intersect(DeviceBoxUnclipped(c->cr, x1, y1, x2, y2), Box{0, 0, c->port->width, c->port->height});
}

Box DeviceBox(CGContext* c, double x1, double y1, double x2, double y2) {
  return Intersect(DeviceBoxUnclipped(c->cr, x1, y1, x2, y2), ClipBox(c));
}

void PaintInBox(CGContext* c, const Box& box, void (*paint)(CGContext*, void*), void* arg) {
  if (box.Empty()) {
    // A fill or stroke would have used up the path, so it is dropped here too; otherwise it would
    // join the next one.
    cairo_new_path(c->cr);
    return;
  }
  const int n = box.x1 - box.x0;
  auto& held = c->translucent;
  held.clear();
  for (int y = box.y0; y < box.y1; ++y) {
    uint32_t* row = c->port->Row(y) + box.x0;
    if (SameInBothForms(row, n)) continue;
    for (int x = 0; x < n; ++x) {
      const uint32_t p = row[x];
      if (!Differs(p)) continue;
      held.emplace_back(row + x, p);
      row[x] = Premultiply(p);
    }
  }
  // The pixels were changed behind Cairo's back, so it must be told before it paints. The flush
  // after the paint is the counterpart: it completes Cairo's writes before the pixels are read
  // directly.
  cairo_surface_mark_dirty_rectangle(c->surface, box.x0, box.y0, n, box.y1 - box.y0);
  paint(c, arg);
  cairo_surface_flush(c->surface);
  NoteChanged(c, box);
  // Back to straight alpha: pixels the paint left alone get their exact bytes again, and the others that
  // are now translucent are converted (a paint over the transparent zero, or one that cleared part of an
  // opaque pixel).
  size_t k = 0;
  for (int y = box.y0; y < box.y1; ++y) {
    uint32_t* row = c->port->Row(y) + box.x0;
    // Entries were stored row by row from left to right, so one index k walks them in step with
    // this second pass. A row with a held pixel cannot be skipped even if it now looks the same in
    // both forms, or k would fall behind.
    const bool heldInRow = k < held.size() && held[k].first < row + n;
    if (!heldInRow && SameInBothForms(row, n)) continue;
    for (int x = 0; x < n; ++x) {
      uint32_t* px = row + x;
      if (k < held.size() && held[k].first == px) {
        // The round trip loses colour at low alpha: 0x01646464 premultiplies to 0x01000000 and
        // would come back black. An unchanged premultiplied value therefore gets its stored bytes
        // back.
        const uint32_t straight = held[k++].second;
        *px = *px == Premultiply(straight) ? straight : Unpremultiply(*px);
      } else if (Differs(*px)) {
        *px = Unpremultiply(*px);
      }
    }
  }
}

}  // namespace cgcompat

namespace {

using namespace cgcompat;

// The context's alpha multiplies the colour's own, so 0.5 and 0.5 paint at 0.25. Cairo takes the
// colour unpremultiplied here.
void SetSource(CGContext* c, const double* rgba) {
  cairo_set_source_rgba(c->cr, rgba[0], rgba[1], rgba[2], rgba[3] * c->state.alpha);
}

void FillNow(CGContext* c, void*) {
  SetSource(c, c->state.fill);
  cairo_fill(c->cr);
}

void StrokeNow(CGContext* c, void*) {
  SetSource(c, c->state.stroke);
  cairo_stroke(c->cr);
}

void ClearNow(CGContext* c, void*) {
  // The save and restore keep the clear operator from leaking into later paints. Cairo does not
  // save the path with them, so it stays consumed by the fill.
  cairo_save(c->cr);
  cairo_set_operator(c->cr, CAIRO_OPERATOR_CLEAR);
  cairo_fill(c->cr);
  cairo_restore(c->cr);
}

// Clearing scales every channel of a pixel alike, so it needs no premultiplied form: the port's straight
// pixels are cleared as they are, and each pixel the clear reached keeps its colour with the alpha left.
void ClearInBox(CGContext* c, const Box& box) {
  if (box.Empty()) {
    cairo_new_path(c->cr);
    return;
  }
  const int n = box.x1 - box.x0;
  auto& before = c->cleared;
  before.resize(size_t(n) * size_t(box.y1 - box.y0));
  // Cairo will scale the colour bytes along with alpha, so the old ones are copied first for the
  // loop below.
  for (int y = box.y0; y < box.y1; ++y)
    std::copy_n(c->port->Row(y) + box.x0, n, before.data() + size_t(y - box.y0) * size_t(n));
  cairo_surface_mark_dirty_rectangle(c->surface, box.x0, box.y0, n, box.y1 - box.y0);
  ClearNow(c, nullptr);
  cairo_surface_flush(c->surface);
  NoteChanged(c, box);
  for (int y = box.y0; y < box.y1; ++y) {
    uint32_t* row = c->port->Row(y) + box.x0;
    const uint32_t* was = before.data() + size_t(y - box.y0) * size_t(n);
    // Selects without branches, so that the loop vectorises.
    for (int x = 0; x < n; ++x) {
      const uint32_t p = row[x], w = was[x], a = p >> 24;
      // A pixel cleared to alpha 0 becomes plain zero, but one that already had alpha 0 keeps its
      // bytes. Half clearing 0xFF204060 to alpha 0x80 gives 0x80204060: the new alpha with the old
      // colour.
      const uint32_t gone = w >> 24 ? 0 : w;
      const uint32_t left = a ? a << 24 | (w & 0xFFFFFF) : gone;
      row[x] = p == w ? p : left;
    }
  }
}

// A rectangle on whole device pixels with no clip path covers each of its pixels fully: each one is cleared
// as Cairo would clear it (see ClearInBox) without Cairo and without a copy of the box.
bool ClearWholePixels(CGContext* c, CGRect r, const Box& noted) {
  if (c->state.clipped) return false;
  cairo_matrix_t m;
  cairo_get_matrix(c->cr, &m);
  // Scales of 1 or -1 without rotation keep whole user units on whole pixels, provided the
  // translation is whole too, which the corner test checks.
  if (m.xy != 0 || m.yx != 0 || std::fabs(m.xx) != 1 || std::fabs(m.yy) != 1) return false;
  double x[2] = {r.origin.x, r.origin.x + r.size.width}, y[2] = {r.origin.y, r.origin.y + r.size.height};
  for (int i = 0; i < 2; ++i) {
    cairo_user_to_device(c->cr, &x[i], &y[i]);
    if (x[i] != std::floor(x[i]) || y[i] != std::floor(y[i]) || std::fabs(x[i]) > 1e6 || std::fabs(y[i]) > 1e6)
      return false;
  }
  // A flipped axis swaps the corners: in a port 100 high, y from 10 to 30 maps to 90 and 70, hence
  // rows 70 to 89.
  const Box box = Intersect(Box{int(std::min(x[0], x[1])), int(std::min(y[0], y[1])), int(std::max(x[0], x[1])),
                                int(std::max(y[0], y[1]))},
                            Box{0, 0, c->port->width, c->port->height});
  // The grown box from PaintRect is noted, not the exact one, so the reported area matches what
  // ClearInBox would report.
  if (!noted.Empty()) NoteChanged(c, noted);
  if (!box.Empty()) {
    for (int row = box.y0; row < box.y1; ++row) {
      uint32_t* p = c->port->Row(row);
      for (int i = box.x0; i < box.x1; ++i) p[i] = p[i] >> 24 ? 0 : p[i];
    }
  }
  cairo_new_path(c->cr);
  return true;
}

void FillCurrentPath(CGContext* c, void (*paint)(CGContext*, void*)) {
  double x1, y1, x2, y2;
  cairo_fill_extents(c->cr, &x1, &y1, &x2, &y2);
  PaintInBox(c, DeviceBox(c, x1, y1, x2, y2), paint, nullptr);
}

// The rectangle calls leave the caller's path as it was.
void PaintRect(CGContext* c, CGRect r, bool stroke, void (*paint)(CGContext*, void*)) {
  cairo_path_t* path = cairo_copy_path(c->cr);
  cairo_new_path(c->cr);
  cairo_rectangle(c->cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
  double x1, y1, x2, y2;
  if (stroke) {
    // Stroke extents include the line width, which reaches outside the rectangle itself.
    cairo_stroke_extents(c->cr, &x1, &y1, &x2, &y2);
  } else {
    cairo_fill_extents(c->cr, &x1, &y1, &x2, &y2);
  }
  const Box box = DeviceBox(c, x1, y1, x2, y2);
  if (paint == ClearNow) {
    if (!ClearWholePixels(c, r, box)) ClearInBox(c, box);
  } else {
    PaintInBox(c, box, paint, nullptr);
  }
  cairo_new_path(c->cr);
  // Appending a path whose copy failed would put the Cairo context into an error state. The copy
  // is destroyed either way.
  if (path->status == CAIRO_STATUS_SUCCESS) cairo_append_path(c->cr, path);
  cairo_path_destroy(path);
}

}  // namespace

// The surface draws in the port's own memory without copying it, so the port and its pixels must
// outlive the context. The caller receives the first reference and gives it up with
// CGContextRelease.
OSStatus CreateCGContextForPort(CGrafPtr port, CGContextRef* context) {
  if (!context) return paramErr;
  *context = nullptr;
  if (!port || !port->pixels) return paramErr;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(port->pixels),
                                                                 CAIRO_FORMAT_ARGB32, port->width, port->height,
                                                                 port->Stride() * 4);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return memFullErr;
  }
  auto* c = new CGContext;
  c->port = port;
  c->surface = surface;
  c->cr = cairo_create(surface);
  // Quartz space: origin bottom-left, y up.
  cairo_translate(c->cr, 0, port->height);
  // With a height of 100, user y = 0 lands on device y = 100 and user y = 100 on device y = 0.
  cairo_scale(c->cr, 1, -1);
  // Cairo starts with a width of 2, Quartz with 1.
  cairo_set_line_width(c->cr, 1);
  *context = c;
  return noErr;
}

OSStatus SyncCGContextOriginWithPort(CGContextRef context, CGrafPtr) { return context ? noErr : paramErr; }

CGContextRef CGContextRetain(CGContextRef c) {
  if (c) ++c->refs;
  return c;
}

void CGContextRelease(CGContextRef c) {
  if (!c || --c->refs > 0) return;
  cairo_destroy(c->cr);
  cairo_surface_destroy(c->surface);
  delete c;
}

void CGContextSetRenderingIntent(CGContextRef, CGColorRenderingIntent) {}

void CGContextSetTextDrawingMode(CGContextRef c, CGTextDrawingMode mode) {
  if (c) c->state.textMode = mode;
}

namespace {
PortFlushObserver g_portFlushObserver = nullptr;
}  // namespace

void ZemraSetPortFlushObserver(PortFlushObserver observer) { g_portFlushObserver = observer; }

// Reports the union of the boxes painted since the last flush; with nothing painted the observer
// is not called.
void CGContextFlush(CGContextRef c) {
  if (!c) return;
  int* changed = c->changed;
  if (changed[0] >= changed[2] || changed[1] >= changed[3]) return;
  // Rect takes top, left, bottom, right, whereas changed holds x0, y0, x1, y1.
  Rect r{short(changed[1]), short(changed[0]), short(changed[3]), short(changed[2])};
  // Emptied before the observer runs, so anything painted from within it counts towards the next
  // flush.
  changed[0] = changed[1] = changed[2] = changed[3] = 0;
  if (g_portFlushObserver) g_portFlushObserver(c->port, r);
}

// Affects points added from now on; Cairo has already transformed those in the current path.
void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty) {
  if (c) cairo_translate(c->cr, tx, ty);
}

void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy) {
  if (c) cairo_scale(c->cr, sx, sy);
}

void CGContextBeginPath(CGContextRef c) {
  if (c) cairo_new_path(c->cr);
}

void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y) {
  if (c) cairo_move_to(c->cr, x, y);
}

void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y) {
  if (c) cairo_line_to(c->cr, x, y);
}

void CGContextAddArc(CGContextRef c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                     int clockwise) {
  if (!c) return;
  // User space is y up, so Cairo's increasing angles run counter-clockwise as Quartz counts them.
  if (clockwise) {
    // From 0 to pi/2 this runs the long way, through three quarters of the circle, because Cairo
    // lowers the end angle below the start; cairo_arc draws just the quarter.
    cairo_arc_negative(c->cr, x, y, radius, startAngle, endAngle);
  } else {
    cairo_arc(c->cr, x, y, radius, startAngle, endAngle);
  }
}

void CGContextClosePath(CGContextRef c) {
  if (c) cairo_close_path(c->cr);
}

void CGContextStrokePath(CGContextRef c) {
  if (!c) return;
  double x1, y1, x2, y2;
  cairo_stroke_extents(c->cr, &x1, &y1, &x2, &y2);
  PaintInBox(c, DeviceBox(c, x1, y1, x2, y2), StrokeNow, nullptr);
}

void CGContextFillPath(CGContextRef c) {
  if (c) FillCurrentPath(c, FillNow);
}

// Narrows the existing clip and consumes the path. The flag keeps ClearWholePixels from ignoring
// the clip, and goes back to false only by restoring a state saved before it was set.
void CGContextClip(CGContextRef c) {
  if (!c) return;
  c->state.clipped = true;
  cairo_clip(c->cr);
}

// The result is in user space, without the pixel margin that ClipBox adds.
CGRect CGContextGetClipBoundingBox(CGContextRef c) {
  if (!c) return CGRect{};
  double x1, y1, x2, y2;
  cairo_clip_extents(c->cr, &x1, &y1, &x2, &y2);
  return CGRect{{x1, y1}, {x2 - x1, y2 - y1}};
}

void CGContextSaveGState(CGContextRef c) {
  if (!c) return;
  c->saved.push_back(c->state);
  cairo_save(c->cr);
}

void CGContextRestoreGState(CGContextRef c) {
  // An unmatched restore is ignored, as cairo_restore without a save would leave the context in
  // error. The two stacks must move together.
  if (!c || c->saved.empty()) return;
  c->state = c->saved.back();
  c->saved.pop_back();
  cairo_restore(c->cr);
}

void CGContextFillRect(CGContextRef c, CGRect rect) {
  if (c) PaintRect(c, rect, false, FillNow);
}

void CGContextStrokeRect(CGContextRef c, CGRect rect) {
  if (c) PaintRect(c, rect, true, StrokeNow);
}

// Stricter than ClearWholePixels: the matrix must equal the one set at creation, so even a
// whole-pixel translation gives false.
bool ZemraCGContextOnWholePixels(CGContextRef c) {
  if (!c || c->state.clipped) return false;
  cairo_matrix_t m;
  cairo_get_matrix(c->cr, &m);
  return m.xx == 1 && m.yy == -1 && m.xy == 0 && m.yx == 0 && m.x0 == 0 && m.y0 == c->port->height;
}

void CGContextClearRect(CGContextRef c, CGRect rect) {
  if (c) PaintRect(c, rect, false, ClearNow);
}

void CGContextSetRGBFillColor(CGContextRef c, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
  if (!c) return;
  double* f = c->state.fill;
  f[0] = r, f[1] = g, f[2] = b, f[3] = a;
}

void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
  if (!c) return;
  double* s = c->state.stroke;
  s[0] = r, s[1] = g, s[2] = b, s[3] = a;
}

// The width is part of Cairo's own saved state, so CGContextSaveGState covers it without a field
// in State.
void CGContextSetLineWidth(CGContextRef c, CGFloat width) {
  if (c) cairo_set_line_width(c->cr, width);
}

void CGContextSetAlpha(CGContextRef c, CGFloat alpha) {
  if (c) c->state.alpha = std::clamp(alpha, 0.0, 1.0);
}
