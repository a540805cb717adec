#pragma once
// Inside of a Quartz context: a Cairo context drawing straight into its port's pixels. An opaque pixel has
// the same bytes in the port's straight form and in Cairo's premultiplied one, so a paint converts only
// the translucent pixels of the box it may touch, and gives back the exact straight bytes of those it
// left alone.
#include <cairo.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "compat/draw/CoreGraphics.h"
#include "compat/draw/GrafPort.h"

struct CGContext {
  struct State {
    double fill[4] = {0, 0, 0, 1};
    double stroke[4] = {0, 0, 0, 1};
    double alpha = 1;
    std::string fontName = "Helvetica";
    double fontSize = 12;
    double spacing = 0;
    CGTextDrawingMode textMode = kCGTextFill;
    bool clipped = false;  // a clip path is set (saved and restored with Cairo's own clip)
  };

  std::atomic<int> refs{1};
  GrafPort* port = nullptr;
  cairo_surface_t* surface = nullptr;  // over the port's own pixels
  cairo_t* cr = nullptr;
  State state;
  std::vector<State> saved;
  int changed[4] = {0, 0, 0, 0};  // device box x0, y0, x1, y1 painted since the last flush
  // The translucent pixels of the box being painted, with their straight bytes, in address order.
  std::vector<std::pair<uint32_t*, uint32_t>> translucent;
  std::vector<uint32_t> cleared;  // the box of a clear as it was
};

namespace cgcompat {

// Device pixel box [x0, x1) x [y0, y1).
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

// Device box of a user-space rectangle, grown by a pixel for anti-aliasing and cut to the clip and port.
Box DeviceBox(CGContext* c, double x1, double y1, double x2, double y2);
// The whole clip area.
Box ClipBox(CGContext* c);
// Runs `paint` on the Cairo context with the pixels of `box` in Cairo's premultiplied form meanwhile.
void PaintInBox(CGContext* c, const Box& box, void (*paint)(CGContext*, void*), void* arg);

// Inline: images convert every pixel they draw.
inline uint32_t Premultiply(uint32_t p) {
  const uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  auto ch = [a](uint32_t c) { return (c * a + 127) / 255; };
  return a << 24 | ch(p >> 16 & 255) << 16 | ch(p >> 8 & 255) << 8 | ch(p & 255);
}

// kUnpremultiplied[a][c] = min(255, (c * 255 + a / 2) / a): a table instead of three divisions a pixel.
inline constexpr std::array<std::array<uint8_t, 256>, 256> kUnpremultiplied = [] {
  std::array<std::array<uint8_t, 256>, 256> t{};
  for (uint32_t a = 1; a < 256; ++a)
    for (uint32_t c = 0; c < 256; ++c) t[a][c] = uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
  return t;
}();

inline uint32_t Unpremultiply(uint32_t p) {
  const uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  const auto& t = kUnpremultiplied[a];
  return a << 24 | uint32_t(t[p >> 16 & 255]) << 16 | uint32_t(t[p >> 8 & 255]) << 8 | t[p & 255];
}

}  // namespace cgcompat
