/*
 * Draws lines, shapes, images and bitmap text through Core Graphics, taking y as measured down
 * from the top. Built on a port, it creates its own context and flips y with the port's height.
 * Built on a context handed in, its line, shape and plain text calls return at once, and image
 * copies flip y with m_viewHeight instead. Image copies end in DrawSourceImage, and bitmap text is
 * a series of such copies. Optional observers, shared by all contexts, are told of lines, images
 * and bitmap texts.
 */
#include "framework/CLumDrawContext.h"
#include "framework/LumTextDrawObserver.h"

#include <algorithm>
#include <cstring>

#include "framework/CLumBmp.h"

namespace {
constexpr float kTwoPi = 6.2831855f;
constexpr float kByteScale = 1.0f / 255.0f;
}  // namespace

CLumDrawContext::CLumDrawContext(CGrafPtr port) : m_port(port) {
  if (!port) return;
  if (CreateCGContextForPort(port, &m_context) != noErr) {
    m_context = nullptr;
    return;
  }
  SyncCGContextOriginWithPort(m_context, port);
  CGContextSetTextDrawingMode(m_context, kCGTextFill);
}

CLumDrawContext::CLumDrawContext(CGContextRef context) : m_context(context) {
  CGContextSetTextDrawingMode(m_context, kCGTextFill);
}

CLumDrawContext::~CLumDrawContext() {
  // Only a context created here for a port is released; one handed in stays the caller's. After a
  // failed creation the port is set but the context is null, hence both tests.
  if (m_port && m_context) CGContextRelease(m_context);
}

// Needs a port, so callers test m_port first. The bounds are read at each call and thus follow a
// resized port.
int CLumDrawContext::PortHeight() const {
  Rect bounds;
  GetPortBounds(m_port, &bounds);
  return bounds.bottom - bounds.top;
}

namespace {
LumLineDrawObserver g_lineObserver = nullptr;
void* g_lineObserverUser = nullptr;
// Where the pen was moved last on this thread, for the line observer.
thread_local float g_penX = 0, g_penY = 0;
}  // namespace

void LumSetLineDrawObserver(LumLineDrawObserver observer, void* user) {
  // A null observer turns the reports off.
  g_lineObserver = observer;
  g_lineObserverUser = user;
}

void CLumDrawContext::MoveTo(float x, float y) {
  if (!m_port) return;
  g_penX = x;
  g_penY = y;
  CGContextBeginPath(m_context);
  // Whole coordinates lie on pixel edges in Core Graphics, so the half pixel centres a thin line
  // on its pixels. In a port 100 high, y = 10 becomes 89.5.
  CGContextMoveToPoint(m_context, x + 0.5f, PortHeight() - 0.5f - y);
}

void CLumDrawContext::MoveTo(int x, int y) { MoveTo(float(x), float(y)); }

void CLumDrawContext::LineTo(float x, float y) {
  if (!m_port) return;
  if (g_lineObserver) g_lineObserver({this, g_penX, g_penY, x, y, m_penColor, m_penWidth}, g_lineObserverUser);
  CGContextAddLineToPoint(m_context, x + 0.5f, PortHeight() - 0.5f - y);
  CGContextClosePath(m_context);
  CGContextStrokePath(m_context);
  // Stroking uses up the path, so a new one is begun at the end point and a chain of LineTo calls
  // carries on from there.
  MoveTo(x, y);
}

void CLumDrawContext::LineTo(int x, int y) { LineTo(float(x), float(y)); }

void CLumDrawContext::ClearRect(float x, float y, float w, float h) {
  if (!m_port) return;
  CGContextBeginPath(m_context);
  // The negative height makes the rectangle hang down from its flipped top edge: in a port 100
  // high, y = 10 and h = 20 cover 70 to 90.
  CGContextClearRect(m_context, CGRectMake(x, PortHeight() - y, w, -h));
}

void CLumDrawContext::ClearRect(int x, int y, int w, int h) { ClearRect(float(x), float(y), float(w), float(h)); }

void CLumDrawContext::ClearRect(tagLumRect* rc) { ClearRect(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top); }

void CLumDrawContext::FillRect(float x, float y, float w, float h) {
  if (!m_port) return;
  CGContextFillRect(m_context, CGRectMake(x, PortHeight() - y, w, -h));
}

void CLumDrawContext::FillRect(int x, int y, int w, int h) { FillRect(float(x), float(y), float(w), float(h)); }

void CLumDrawContext::FillRect(tagLumRect* rc) { FillRect(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top); }

void CLumDrawContext::FrameRect(float x, float y, float w, float h) {
  if (!m_port) return;
  // A stroke is centred on its path, so the path runs half a pixel inside the rectangle. With x =
  // 0 and w = 10 it goes from 0.5 to 9.5, and a pen of width 1 fills columns 0 to 9.
  CGContextStrokeRect(m_context, CGRectMake(x + 0.5f, PortHeight() - 0.5f - y, w - 1, 1 - h));
}

void CLumDrawContext::FrameRect(int x, int y, int w, int h) { FrameRect(float(x), float(y), float(w), float(h)); }

void CLumDrawContext::FrameRect(tagLumRect* rc) { FrameRect(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top); }

void CLumDrawContext::FillCircle(float x, float y, float r) { FillArc(x, y, r, 0.0f, kTwoPi, false); }

void CLumDrawContext::FrameCircle(float x, float y, float r) { FrameArc(x, y, r, 0.0f, kTwoPi, false); }

void CLumDrawContext::FillArc(float x, float y, float r, float start, float end, bool clockwise) {
  if (!m_port) return;
  const float cy = PortHeight() - y;
  CGContextBeginPath(m_context);
  // Starting at the centre makes the filled shape a pie slice instead of a segment cut off by a
  // chord.
  CGContextMoveToPoint(m_context, x, cy);
  CGContextAddArc(m_context, x, cy, r, start, end, clockwise);
  CGContextFillPath(m_context);
}

void CLumDrawContext::FillArc(float x, float y, float r, float start, float sweep) {
  // A positive sweep runs clockwise: start 0 and sweep 1.5 end at -1.5. The overloads differ only
  // in the trailing bool, so leaving it out turns an end angle into a sweep.
  FillArc(x, y, r, start, start - sweep, sweep >= 0);
}

void CLumDrawContext::FrameArc(float x, float y, float r, float start, float end, bool clockwise) {
  if (!m_port) return;
  CGContextBeginPath(m_context);
  // No move to the centre here, so only the curve is stroked and not the radii.
  CGContextAddArc(m_context, x + 0.5f, PortHeight() - 0.5f - y, r, start, end, clockwise);
  CGContextStrokePath(m_context);
}

void CLumDrawContext::FrameArc(float x, float y, float r, float start, float sweep) {
  FrameArc(x, y, r, start, start - sweep, sweep >= 0);
}

void CLumDrawContext::ClearArc(float x, float y, float r, float start, float end, bool clockwise) {
  if (!m_port) return;
  Rect bounds;
  GetPortBounds(m_port, &bounds);
  const float cy = PortHeight() - y;
  // A clip can only be narrowed, so the saved state is what brings the old one back.
  CGContextSaveGState(m_context);
  CGContextBeginPath(m_context);
  CGContextMoveToPoint(m_context, x, cy);
  CGContextAddArc(m_context, x, cy, r, start, end, clockwise);
  CGContextClosePath(m_context);
  CGContextClip(m_context);
  // Clears the port's whole bounds and relies on the clip to confine that to the slice.
  CGContextClearRect(m_context, CGRectMake(bounds.left, bounds.top, bounds.right - bounds.left,
                                           bounds.bottom - bounds.top));
  CGContextRestoreGState(m_context);
}

void CLumDrawContext::ClearArc(float x, float y, float r, float start, float sweep) {
  ClearArc(x, y, r, start, start - sweep, sweep >= 0);
}

// Draws part of a bitmap without scaling: whatever is cut from the source is cut from the target
// too. originY is the height that y is flipped from; decode is null for a plain copy, or a table
// that rescales the components.
void CLumDrawContext::DrawSourceImage(CGContextRef context, int originY, int x, int y, int w, int h, CLumBmp* src,
                                      int sx, int sy, const CGFloat* decode) {
  if (!src) return;
  // The right edge is cut while sx may still be negative. For a bitmap 100 wide, sx = -10 and w =
  // 200 first give w = 110; the next step then moves x by 10 and leaves w = 100.
  if (sx + w > src->GetWidth()) w = src->GetWidth() - sx;
  if (sx < 0) {
    x -= sx;
    w += sx;
    sx = 0;
  }
  // Negative means the area lies wholly outside the bitmap. Returning before LockPixels leaves no
  // lock to undo.
  if (w < 0) return;
  if (sy + h > src->GetHeight()) h = src->GetHeight() - sy;
  if (sy < 0) {
    y -= sy;
    h += sy;
    sy = 0;
  }
  if (h < 0) return;
  auto* base = static_cast<uint8_t*>(src->LockPixels());
  if (!base) return;
  const size_t stride = size_t(src->GetRowBytes());
  const uint8_t* first = base + size_t(sy) * stride + size_t(sx) * 4;
  // The last row counts only its w pixels, since a full stride from an inner column would run past
  // the buffer. With w = 20, h = 3 and a stride of 400 that is 2 * 400 + 80 = 880 bytes.
  const size_t bytes = h > 0 ? size_t(h - 1) * stride + size_t(w) * 4 : 0;
  // The provider refers to the bitmap's own pixels and has no release callback, so they must stay
  // locked until the image has been drawn and released.
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, first, bytes, nullptr);
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  // Each pixel lies in memory as alpha, red, green, blue, with the colours not premultiplied.
  CGImageRef image = CGImageCreate(size_t(w), size_t(h), 8, 32, stride, space,
                                   kCGBitmapByteOrder32Big | kCGImageAlphaFirst, provider, decode, false,
                                   kCGRenderingIntentDefault);
  // A zero width or height yields no image; the release below accepts null.
  if (image) CGContextDrawImage(context, CGRectMake(x, originY - y, w, -h), image);
  CGImageRelease(image);
  CGColorSpaceRelease(space);
  CGDataProviderRelease(provider);
  src->UnlockPixels();
}

namespace {
LumImageDrawObserver g_imageObserver = nullptr;
void* g_imageObserverUser = nullptr;
}  // namespace

void LumSetImageDrawObserver(LumImageDrawObserver observer, void* user) {
  g_imageObserver = observer;
  g_imageObserverUser = user;
}

void LumNoteImageDraw(const LumImageDraw& draw) {
  if (g_imageObserver) g_imageObserver(draw, g_imageObserverUser);
}

void CLumDrawContext::CopyBmp(int x, int y, int w, int h, CLumBmp* src, int sx, int sy) {
  // Noted before any clipping or null check, so the observer sees the request as it was made.
  LumNoteImageDraw({this, x, y, w, h, src, sx, sy});
  if (!m_port) {
    MacCopyBmpHIView(x, y, w, h, src, sx, sy);
    return;
  }
  DrawSourceImage(m_context, PortHeight(), x, y, w, h, src, sx, sy, nullptr);
}

void CLumDrawContext::ClearAndCopyBmp(int x, int y, int w, int h, CLumBmp* src, int sx, int sy) {
  // Without the clearing, old content would show through the bitmap's transparent pixels.
  ClearRect(x, y, w, h);
  CopyBmp(x, y, w, h, src, sx, sy);
}

void CLumDrawContext::CopyBmpStacked(int x, int y, int w, int h, CLumBmp* under, int ux, int uy, CLumBmp* over,
                                     int ox, int oy) {
  CopyBmp(x, y, w, h, under, ux, uy);
  CopyBmp(x, y, w, h, over, ox, oy);
}

// The tinted pixels go through a bitmap kept for the thread, so that no draw allocates one.
void CLumDrawContext::CopyBmpTinted(int x, int y, int w, int h, CLumBmp* src, int sx, int sy, unsigned int colour) {
  static thread_local CLumBmp tinted;
  if (!src || w <= 0 || h <= 0) return;
  // FilterColor is given a width but no height, so the bitmap's height is kept equal to h. Its
  // width only grows at a given height, so narrower glyphs reuse it.
  if ((tinted.GetWidth() < w || tinted.GetHeight() != h) && !tinted.Create(std::max(w, tinted.GetWidth()), h)) return;
  tinted.FilterColor(colour, src, sx, sy, w);
  // An image observer gets this shared bitmap as the source; the thread's next tinted draw
  // overwrites its pixels.
  CopyBmp(x, y, w, h, &tinted, 0, 0);
}

void CLumDrawContext::CopyBmp(tagLumRect* rc, CLumBmp* src, int sx, int sy) {
  CopyBmp(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, src, sx, sy);
}

void CLumDrawContext::CopyBmpAlpha(int x, int y, int w, int h, CLumBmp* src, float alpha, int sx, int sy) {
  LumNoteImageDraw({this, x, y, w, h, src, sx, sy, alpha});
  if (!m_port) {
    MacCopyBmpAlphaHIView(x, y, w, h, src, alpha, sx, sy);
    return;
  }
  // One pair of lowest and highest output per component: at alpha 0.5 the first component spans 0
  // to 0.5, while the other three keep their full range.
  const CGFloat decode[8] = {0, alpha, 0, 1, 0, 1, 0, 1};
  DrawSourceImage(m_context, PortHeight(), x, y, w, h, src, sx, sy, decode);
}

void CLumDrawContext::CopyBmpAlpha(tagLumRect* rc, CLumBmp* src, float alpha, int sx, int sy) {
  CopyBmpAlpha(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, src, alpha, sx, sy);
}

void CLumDrawContext::CopyBmpMax(int, int, int, int, CLumBmp*, int, int) {}

void CLumDrawContext::Scroll(tagLumRect*, int, int) {}

void CLumDrawContext::SetAlpha(float alpha) { CGContextSetAlpha(m_context, alpha); }

void CLumDrawContext::MacCopyBmpHIView(int x, int y, int w, int h, CLumBmp* src, int sx, int sy) {
  // There is no port to measure on this path, so m_viewHeight must hold the view's height by now.
  DrawSourceImage(m_context, m_viewHeight, x, y, w, h, src, sx, sy, nullptr);
}

void CLumDrawContext::MacCopyBmpAlphaHIView(int x, int y, int w, int h, CLumBmp* src, float alpha, int sx, int sy) {
  const CGFloat decode[8] = {0, alpha, 0, 1, 0, 1, 0, 1};
  DrawSourceImage(m_context, m_viewHeight, x, y, w, h, src, sx, sy, decode);
}

void CLumDrawContext::Flush() { CGContextFlush(m_context); }

void CLumDrawContext::SetBrushColor(unsigned int c) {
  // The colour's bytes are alpha, red, green and blue from the top: 0x80FF0000 is red at about
  // half strength.
  CGContextSetRGBFillColor(m_context, (c >> 16 & 255) * kByteScale, (c >> 8 & 255) * kByteScale,
                           (c & 255) * kByteScale, (c >> 24) * kByteScale);
  m_brushColor = c;
}

void CLumDrawContext::SetPenColor(unsigned int c) {
  CGContextSetRGBStrokeColor(m_context, (c >> 16 & 255) * kByteScale, (c >> 8 & 255) * kByteScale,
                             (c & 255) * kByteScale, (c >> 24) * kByteScale);
  // Kept, like the pen width, for LineTo to pass to its observer.
  m_penColor = c;
}

void CLumDrawContext::SetPenWidth(float width) {
  CGContextSetLineWidth(m_context, width);
  m_penWidth = width;
}

void CLumDrawContext::SetFont(const char* name, float size) {
  // Makes DrawText read its bytes as MacRoman, so UTF-8 text beyond ASCII comes out as other
  // characters.
  CGContextSelectFont(m_context, name, size, kCGEncodingMacRoman);
}

void CLumDrawContext::SetFontSize(float size) { CGContextSetFontSize(m_context, size); }

void CLumDrawContext::SetFontCharacterSpacing(float spacing) { CGContextSetCharacterSpacing(m_context, spacing); }

void CLumDrawContext::DrawText(float x, float y, const char* text, unsigned long length) {
  if (!m_port) return;
  // y is the baseline of the text, not its top.
  CGContextShowTextAtPoint(m_context, x, PortHeight() - y, text, length);
}

namespace {
LumTextDrawObserver g_textObserver = nullptr;
void* g_textObserverUser = nullptr;

// The columns from the pen's start to the last glyph's last column, tabs stepped as the drawing steps them.
int InkWidth(tagLumBmpFontInfo* font, const char* text, int x, bool expandTabs) {
  // pen moves by the advances while ink keeps the rightmost glyph column. Two letters of width 7
  // and advance 8 from x = 0 give 15, not 16.
  int pen = x, ink = x;
  for (const char* p = text; *p; ++p) {
    const int c = static_cast<unsigned char>(*p) & 0x7F;
    if (c == 13) {
      // The stops lie at multiples of 40 from the context's left edge, not from the text's start:
      // a pen at 50 moves by 30 to 80.
      pen += expandTabs ? 40 - pen % 40 : 0;
      continue;
    }
    if (c != ' ' && font->glyphWidth[c] > 0) ink = std::max(ink, pen + font->glyphWidth[c]);
    pen += font->advance[c];
  }
  return ink - x;
}
}  // namespace

void LumSetTextDrawObserver(LumTextDrawObserver observer, void* user) {
  g_textObserver = observer;
  g_textObserverUser = user;
}

void CLumDrawContext::DrawBmpText(int x, int y, const char* text, int count, CLumBmp* strip, int cellWidth,
                                  int cellHeight) {
  if (!strip || !text) return;
  if (cellWidth == 0) cellWidth = strip->GetWidth();
  // The strip holds 128 cells, one above the other, so a height of 1280 gives cells of 10.
  if (cellHeight == 0) cellHeight = strip->GetHeight() / 128;
  if (g_textObserver) {
    // The observer gets two widths, both without trailing spaces: the whole text and the part
    // count allows. Ten characters, count 4 and cells of 8 give 80 and 32.
    int length = int(std::strlen(text));
    while (length > 0 && text[length - 1] == ' ') --length;
    g_textObserver({this, x, y, text, length * cellWidth, std::min(count, length) * cellWidth, nullptr, 0, false, strip,
                    cellWidth, cellHeight},
                   g_textObserverUser);
  }
  for (int i = 0; i < count && text[i]; ++i) {
    // A byte above 127 becomes negative and asks for rows above the strip, which DrawSourceImage
    // clips away; its cell stays empty but still takes up space.
    const int code = static_cast<signed char>(text[i]);
    CopyBmp(x + i * cellWidth, y, cellWidth, cellHeight, strip, 0, code * cellHeight);
  }
}

void CLumDrawContext::DrawBmpTextProportional(int x, int y, const char* text, int maxWidth, tagLumBmpFontInfo* font,
                                              unsigned int colour, bool expandTabs) {
  if (!font || !font->image || !text) return;
  if (g_textObserver)
    g_textObserver({this, x, y, text, InkWidth(font, text, x, expandTabs), maxWidth, font, colour, expandTabs, nullptr,
                    0, 0},
                   g_textObserverUser);
  int remaining = maxWidth;
  int pen = x;
  for (const char* p = text; *p; ++p) {
    // Seven bits keep the index below 128, so a byte 0xC1 is drawn as 0x41.
    const int c = static_cast<unsigned char>(*p) & 0x7F;
    if (c == 13) {
      const int step = expandTabs ? 40 - pen % 40 : 0;
      pen += step;
      // The skipped columns use up the width too, so maxWidth is measured from x.
      remaining -= step;
      continue;
    }
    // A glyph at the limit is cut, not dropped: with 3 columns left, one of width 8 shows its
    // first 3.
    const int w = std::min({font->glyphWidth[c], remaining, font->image->GetWidth()});
    if (w > 0) CopyBmpTinted(pen, y, w, font->cellHeight, font->image, 0, c * font->cellHeight, colour);
    pen += font->advance[c];
    remaining -= font->advance[c];
    if (remaining < 1) break;
  }
}

int LumGetBmpTextWidth(tagLumBmpFontInfo* font, const char* text) {
  if (!font || !text) return 0;
  int width = 0;
  // Adds up advances, so trailing spaces count, and code 13 counts its table advance instead of a
  // step to the next stop.
  for (const char* p = text; *p; ++p) width += font->advance[static_cast<unsigned char>(*p) & 0x7F];
  return width;
}
