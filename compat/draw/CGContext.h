#pragma once
// Inside of a Quartz context: a Cairo context over a premultiplied scratch copy of its port. Each paint
// converts only the pixels it may touch into the scratch and writes back only those it changed, so
// untouched translucent pixels keep their exact straight-alpha bytes.
#include <cairo.h>

#include <atomic>
#include <string>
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
  };

  std::atomic<int> refs{1};
  GrafPort* port = nullptr;
  cairo_surface_t* scratch = nullptr;
  cairo_t* cr = nullptr;
  State state;
  std::vector<State> saved;
  int changed[4] = {0, 0, 0, 0};  // device box x0, y0, x1, y1 painted since the last flush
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
// Runs `paint` on the Cairo context with the pixels of `box` mirrored into the scratch surface.
void PaintInBox(CGContext* c, const Box& box, void (*paint)(CGContext*, void*), void* arg);

uint32_t Premultiply(uint32_t straight);
uint32_t Unpremultiply(uint32_t premultiplied);

}  // namespace cgcompat
