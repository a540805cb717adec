/*
 * Draws the contents of our own windows in an offscreen 32-bit port and copies them to X. A Canvas
 * owns the port and the painter bound to it; Fill, Frame and Text change only that buffer, and
 * nothing is visible until Present blits it. WindowModal pairs a top-level X window with a canvas
 * of the same size, and PushButton draws itself on whichever canvas it is given.
 */
#include <algorithm>

#include "compat/x11/X11Session.h"

namespace compat::x11 {

Canvas::Canvas(int width, int height) : width_(std::max(width, 1)), height_(std::max(height, 1)) {
  Rect r{0, 0, short(height_), short(width_)};
  if (NewGWorld(&port_, 32, &r, nullptr, nullptr, kNativeEndianPixMap) != noErr) port_ = nullptr;
  painter_ = std::make_unique<look::Painter>(port_);
}

Canvas::~Canvas() {
  // The painter was built on the port, so it goes before the port is disposed.
  painter_.reset();
  if (port_) DisposeGWorld(port_);
}

void Canvas::Fill(int x, int y, int w, int h, uint32_t rgb) { painter_->Fill(x, y, w, h, rgb); }
void Canvas::Frame(int x, int y, int w, int h, uint32_t rgb) { painter_->Frame(x, y, w, h, rgb); }
void Canvas::Text(int x, int baseline, const std::string& utf8, double size, bool bold, uint32_t rgb) {
  painter_->Text(x, baseline, utf8, size, bold, rgb);
}

int Canvas::TextWidth(const std::string& utf8, double size) {
  size_t characters = 0;
  // UTF-8 continuation bytes are skipped, so an accented letter of two bytes counts once. The
  // width is an estimate: "Save" at size 12 gives 4 * 12 * 0.64 = 30.72, rounded to 31.
  for (unsigned char c : utf8) characters += (c & 0xC0) != 0x80;
  return int(double(characters) * size * 0.64 + 0.5);
}

void Canvas::Present(Display& display, NativeWindow window, int x, int y, int w, int h) {
  if (!port_) return;
  PixMapHandle pm = GetGWorldPixMap(port_);
  // The top two bits of rowBytes are flags, not part of the stride.
  display.Blit(window, reinterpret_cast<const uint32_t*>(GetPixBaseAddr(pm)), width_, height_,
               size_t((*pm)->rowBytes & 0x3FFF), x, y, w, h);
}

WindowModal::~WindowModal() {
  if (native) session.display().Destroy(native);
}

void WindowModal::Open(int width, int height, const std::string& title) {
  Display& d = session.display();
  int x = 0, y = 0;
  session.PlaceOverOwner(width, height, &x, &y);
  native = d.CreateTopLevel(x, y, width, height, title);
  canvas = std::make_unique<Canvas>(width, height);
  // Without a window the modal counts as done at once, but the canvas exists, so drawing still has
  // a target.
  if (!native) {
    done = true;
    return;
  }
  d.SetDialogType(native);
  d.SetTransientFor(native, session.OwnerWindow());
  d.Show(native);
  // X refuses the focus to a window that is not yet viewable, hence the wait of up to a second.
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
