#include <algorithm>

#include "compat/draw/CoreGraphics.h"
#include "compat/toolbox/CFUtil.h"
#include "compat/x11/X11Session.h"

namespace compat::x11 {

namespace {

void SetFill(CGContextRef c, uint32_t rgb) {
  CGContextSetRGBFillColor(c, (rgb >> 16 & 255) / 255.0, (rgb >> 8 & 255) / 255.0, (rgb & 255) / 255.0, 1);
}

// The drawing calls take Mac Roman bytes.
std::string ToMacRoman(const std::string& utf8) {
  std::string out;
  CFStringRef s = Utf8ToCFString(utf8);
  const bool ok = s && CFStringToUtf8(s, out, kCFStringEncodingMacRoman);
  if (s) CFRelease(s);
  if (ok) return out;
  out.clear();
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += char(c);
    } else if ((c & 0xC0) != 0x80) {
      out += '?';  // one mark for each character that has no form
    }
  }
  return out;
}

}  // namespace

Canvas::Canvas(int width, int height) : width_(std::max(width, 1)), height_(std::max(height, 1)) {
  Rect r{0, 0, short(height_), short(width_)};
  if (NewGWorld(&port_, 32, &r, nullptr, nullptr, kNativeEndianPixMap) != noErr) port_ = nullptr;
  if (port_ && CreateCGContextForPort(port_, &context_) != noErr) context_ = nullptr;
}

Canvas::~Canvas() {
  if (context_) CGContextRelease(context_);
  if (port_) DisposeGWorld(port_);
}

void Canvas::Fill(int x, int y, int w, int h, uint32_t rgb) {
  if (!context_) return;
  SetFill(context_, rgb);
  CGContextFillRect(context_, CGRectMake(x, height_ - y - h, w, h));
}

void Canvas::Frame(int x, int y, int w, int h, uint32_t rgb) {
  Fill(x, y, w, 1, rgb);
  Fill(x, y + h - 1, w, 1, rgb);
  Fill(x, y, 1, h, rgb);
  Fill(x + w - 1, y, 1, h, rgb);
}

void Canvas::Text(int x, int baseline, const std::string& utf8, double size, bool bold, uint32_t rgb) {
  if (!context_ || utf8.empty()) return;
  const std::string bytes = ToMacRoman(utf8);
  SetFill(context_, rgb);
  CGContextSelectFont(context_, bold ? "DejaVu Sans Bold" : "DejaVu Sans", size, kCGEncodingMacRoman);
  CGContextShowTextAtPoint(context_, x, height_ - baseline, bytes.data(), bytes.size());
}

int Canvas::TextWidth(const std::string& utf8, double size) {
  size_t characters = 0;
  for (unsigned char c : utf8) characters += (c & 0xC0) != 0x80;
  return int(double(characters) * size * 0.64 + 0.5);
}

void Canvas::Present(Display& display, NativeWindow window, int x, int y, int w, int h) {
  if (!port_) return;
  PixMapHandle pm = GetGWorldPixMap(port_);
  display.Blit(window, reinterpret_cast<const uint32_t*>(GetPixBaseAddr(pm)), width_, height_,
               size_t((*pm)->rowBytes & 0x3FFF), x, y, w, h);
}

void PushButton::Draw(Canvas& canvas, bool isDefault, bool focused, bool pressed) const {
  using namespace colours;
  canvas.Fill(x, y, width, height, pressed || isDefault ? kHighlight : kButton);
  canvas.Frame(x, y, width, height, focused ? kText : kPanelEdge);
  const int left = x + std::max(4, (width - Canvas::TextWidth(title, 12)) / 2);
  canvas.Text(left, y + height / 2 + 5, title, 12, isDefault, pressed || isDefault ? kHighlightText : kText);
}

}  // namespace compat::x11
