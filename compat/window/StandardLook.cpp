/*
 * Draws filled boxes, one-pixel frames and UTF-8 text into a port through a Core Graphics context
 * that each painter creates and releases itself. Callers count y from the top while the context
 * counts it from the bottom, so the port height read at construction flips each position. Without
 * a context, drawing calls return early and widths measure 0.
 */
#include "compat/window/StandardLook.h"

namespace compat::look {

namespace {

void SetFill(CGContextRef c, uint32_t rgb) {
  CGContextSetRGBFillColor(c, (rgb >> 16 & 255) / 255.0, (rgb >> 8 & 255) / 255.0, (rgb & 255) / 255.0, 1);
}

}  // namespace

Painter::Painter(CGrafPtr port) {
  if (!port || CreateCGContextForPort(port, &context_) != noErr) {
    context_ = nullptr;
    return;
  }
  Rect bounds{};
  GetPortBounds(port, &bounds);
  height_ = bounds.bottom - bounds.top;
}

Painter::~Painter() {
  if (context_) CGContextRelease(context_);
}

void Painter::Fill(int x, int y, int w, int h, uint32_t rgb) {
  if (!context_ || w <= 0 || h <= 0) return;
  SetFill(context_, rgb);
  // The context wants the box's lower edge: in a port 100 high, y 10 and h 20 give 70, so the box
  // fills 70 to 90 from the bottom.
  CGContextFillRect(context_, CGRectMake(x, height_ - y - h, w, h));
}

void Painter::Frame(int x, int y, int w, int h, uint32_t rgb) {
  Fill(x, y, w, 1, rgb);
  Fill(x, y + h - 1, w, 1, rgb);
  Fill(x, y, 1, h, rgb);
  Fill(x + w - 1, y, 1, h, rgb);
}

void Painter::Text(int x, int baseline, const std::string& utf8, double size, bool bold, uint32_t rgb) {
  if (!context_ || utf8.empty()) return;
  SetFill(context_, rgb);
  CGContextSelectFont(context_, bold ? kBoldFont : kFont, size, kCGEncodingMacRoman);
  ZemraShowUtf8TextAtPoint(context_, x, height_ - baseline, utf8.data(), utf8.size());
}

void Painter::ClippedText(int x, int baseline, const std::string& utf8, double size, bool bold, uint32_t rgb,
                          int clipX, int clipY, int clipW, int clipH) {
  if (!context_ || clipW <= 0 || clipH <= 0) return;
  CGContextSaveGState(context_);
  const CGFloat left = clipX, right = clipX + clipW, top = height_ - clipY, bottom = height_ - clipY - clipH;
  CGContextBeginPath(context_);
  CGContextMoveToPoint(context_, left, bottom);
  CGContextAddLineToPoint(context_, right, bottom);
  CGContextAddLineToPoint(context_, right, top);
  CGContextAddLineToPoint(context_, left, top);
  CGContextClosePath(context_);
  CGContextClip(context_);
  Text(x, baseline, utf8, size, bold, rgb);
  CGContextRestoreGState(context_);
}

int Painter::TextWidth(const std::string& utf8, double size, bool bold) {
  if (!context_) return 0;
  CGContextSelectFont(context_, bold ? kBoldFont : kFont, size, kCGEncodingMacRoman);
  // Rounds up so the text fits the width: 12.3 becomes 13, while a whole 12 stays 12.
  return int(ZemraUtf8TextWidth(context_, utf8.data(), utf8.size()) + 0.999);
}

}  // namespace compat::look
