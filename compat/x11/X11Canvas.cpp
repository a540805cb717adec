#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "compat/draw/CoreGraphics.h"
#include "compat/x11/X11Session.h"

namespace compat::x11 {

namespace {

void SetFill(CGContextRef c, uint32_t rgb) {
  CGContextSetRGBFillColor(c, (rgb >> 16 & 255) / 255.0, (rgb >> 8 & 255) / 255.0, (rgb & 255) / 255.0, 1);
}

// The drawing calls take Mac Roman bytes; a character without a form there shows as '?'.
std::string ToMacRoman(const std::string& utf8) {
  std::string out;
  iconv_t cd = iconv_open("MACINTOSH", "UTF-8");
  if (cd == iconv_t(-1)) return utf8;
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  while (inLeft > 0) {
    char buffer[256];
    char* to = buffer;
    size_t outLeft = sizeof buffer;
    const size_t rc = iconv(cd, &in, &inLeft, &to, &outLeft);
    out.append(buffer, size_t(to - buffer));
    if (rc != size_t(-1) || errno == E2BIG) continue;
    if (errno == EINVAL) break;  // a cut sequence at the end
    out += '?';
    do {
      ++in;
      --inLeft;
    } while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
  }
  iconv_close(cd);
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

WindowModal::~WindowModal() {
  if (native) session.display().Destroy(native);
}

void WindowModal::Open(int width, int height, bool topLevel, const std::string& title) {
  Display& d = session.display();
  const int x = (d.ScreenWidth() - width) / 2, y = std::max(0, (d.ScreenHeight() - height) / 3);
  native = topLevel ? d.CreateTopLevel(x, y, width, height, title) : d.CreatePopup(x, y, width, height);
  canvas = std::make_unique<Canvas>(width, height);
  if (!native) {
    done = true;
    return;
  }
  d.Show(native);
  d.WaitMapped(native, 1000);
  d.SetInputFocus(native);
}

void WindowModal::Present() { canvas->Present(session.display(), native); }

void PushButton::Draw(Canvas& canvas, bool isDefault, bool focused, bool pressed) const {
  using namespace colours;
  canvas.Fill(x, y, width, height, pressed || isDefault ? kHighlight : kButton);
  canvas.Frame(x, y, width, height, focused ? kText : kPanelEdge);
  const int left = x + std::max(4, (width - Canvas::TextWidth(title, 12)) / 2);
  canvas.Text(left, y + height / 2 + 5, title, 12, isDefault, pressed || isDefault ? kHighlightText : kText);
}

}  // namespace compat::x11
