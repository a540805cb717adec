/*
 * Draws the boxes, arrows and words that the images are made of. Boxes are layered: a rounded
 * shape in shadow colour, a smaller one on top that leaves a one-pixel rim, then translucent edge
 * lines. Measuring and drawing text both go through SetFont, so the sizes agree, and the centring
 * functions end in Text, the one place that notes words. The list it notes them in is shared
 * state, set by NoteDrawnWords before drawing and reset with null afterwards.
 */
#include "resources/PanelDraw.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace panelstyle {

void SetColour(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
  // At most half the shorter side, so that opposite corners cannot overlap: a 50 x 10 box asked
  // for radius 8 gets 5. A negative radius becomes 0.
  const double r = std::max(0.0, std::min(radius, std::min(w, h) / 2));
  // Without a new sub-path, the first arc would be joined by a line to wherever the current point
  // was. The path is left for the caller to fill or stroke.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void OutlinedBox(cairo_t* cr, double w, double h, Rgb fill, Rgb outline) {
  // The half-pixel inset centres the one-pixel stroke on whole pixels, so it stays sharp. The fill
  // keeps the path because the outline strokes the same one.
  RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, kBoxRadius);
  SetColour(cr, fill);
  cairo_fill_preserve(cr);
  SetColour(cr, outline);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

namespace {
Rgb Darker(Rgb c, double f) { return {c.r * f, c.g * f, c.b * f}; }

// A one-pixel line along the inside of an edge of the box (0 top, 1 left, 2 bottom, 3 right).
void EdgeLine(cairo_t* cr, double x, double y, double w, double h, double inset, int edge, Rgb c, double alpha) {
  cairo_save(cr);
  SetColour(cr, c, alpha);
  cairo_set_line_width(cr, 1);
  // Half a pixel in, so each line covers exactly one row or column: with x 0, w 20 and inset 1,
  // the left line fills column 1 and the right one column 18. The ends stop a pixel short, so that
  // translucent lines do not blend twice where they meet.
  const double l = x + inset + 0.5, t = y + inset + 0.5, r = x + w - inset - 0.5, b = y + h - inset - 0.5;
  switch (edge) {
    case 0: cairo_move_to(cr, l + 1, t); cairo_line_to(cr, r - 1, t); break;
    case 1: cairo_move_to(cr, l, t + 1); cairo_line_to(cr, l, b - 1); break;
    case 2: cairo_move_to(cr, l + 1, b); cairo_line_to(cr, r - 1, b); break;
    default: cairo_move_to(cr, r, t + 1); cairo_line_to(cr, r, b - 1); break;
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}
}  // namespace

void RaisedBox(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb body, bool pressed) {
  cairo_save(cr);
  RoundedRect(cr, x, y, w, h, radius);
  SetColour(cr, kShadow);
  cairo_fill(cr);
  const Rgb face = pressed ? Darker(body, 0.72) : body;
  // A soft vertical gradient: the top catches more light.
  cairo_pattern_t* grad = cairo_pattern_create_linear(0, y, 0, y + h);
  // Added to each channel at the top and clamped to 1; at 0 both stops are equal and the pressed
  // face is flat.
  const double lift = pressed ? 0.0 : 0.08;
  cairo_pattern_add_color_stop_rgb(grad, 0, std::min(1.0, face.r + lift), std::min(1.0, face.g + lift),
                                    std::min(1.0, face.b + lift));
  cairo_pattern_add_color_stop_rgb(grad, 1, face.r, face.g, face.b);
  // One less radius keeps the inner corners concentric with the outer ones, so the rim stays even.
  RoundedRect(cr, x + 1, y + 1, w - 2, h - 2, std::max(0.0, radius - 1));
  cairo_set_source(cr, grad);
  cairo_fill(cr);
  cairo_pattern_destroy(grad);
  if (pressed) {
    EdgeLine(cr, x, y, w, h, 1, 0, kShadow, 0.8);
    EdgeLine(cr, x, y, w, h, 1, 1, kShadow, 0.5);
  } else {
    EdgeLine(cr, x, y, w, h, 1, 0, kHighlight, 0.9);
    EdgeLine(cr, x, y, w, h, 1, 1, kHighlight, 0.6);
    EdgeLine(cr, x, y, w, h, 1, 2, kShadow, 0.5);
    EdgeLine(cr, x, y, w, h, 1, 3, kShadow, 0.35);
  }
  cairo_restore(cr);
}

void RecessedField(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb fill) {
  cairo_save(cr);
  RoundedRect(cr, x, y, w, h, radius);
  SetColour(cr, kShadow);
  cairo_fill(cr);
  RoundedRect(cr, x + 1, y + 1, w - 2, h - 2, std::max(0.0, radius - 1));
  SetColour(cr, fill);
  cairo_fill(cr);
  // The well's own top-left edge lies in shadow; its bottom-right catches the light.
  const bool light = fill.r + fill.g + fill.b > 1.5;
  EdgeLine(cr, x, y, w, h, 1, 0, light ? kFieldShade : kShadow, light ? 1.0 : 0.6);
  EdgeLine(cr, x, y, w, h, 1, 1, light ? kFieldShade : kShadow, light ? 0.7 : 0.4);
  // Inset 0 lays this on the dark rim itself, not inside it; wells under 6 pixels high go without.
  if (h >= 6) EdgeLine(cr, x, y, w, h, 0, 2, kHighlight, 0.45);
  cairo_restore(cr);
}

void Arrow(cairo_t* cr, double cx, double cy, double size, int direction, Rgb colour) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  // Quarter turns run clockwise because y grows downwards, so 1 points right. Before turning, size
  // 10 gives a tip 4 above the centre and a base 10 wide, 3 below it.
  cairo_rotate(cr, direction * M_PI / 2);
  const double s = size / 2;
  cairo_move_to(cr, 0, -s * 0.8);
  cairo_line_to(cr, s, s * 0.6);
  cairo_line_to(cr, -s, s * 0.6);
  cairo_close_path(cr);
  SetColour(cr, colour);
  cairo_fill(cr);
  cairo_restore(cr);
}

void DropArrow(cairo_t* cr, double cx, double cy, double size, Rgb colour) { Arrow(cr, cx, cy, size, 2, colour); }

namespace {
// Not owned, and null when nothing is noted. Being one global, it serves a single rendering at a
// time.
std::vector<DrawnWords>* g_words = nullptr;

// Changes the context's font state, so callers wrap it in save and restore. Fixed antialiasing and
// hinting keep the surface's defaults from altering the glyphs.
void SetFont(cairo_t* cr, double size, bool bold) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}
}  // namespace

double Text(cairo_t* cr, double x, double y, const char* text, double size, Rgb colour, bool bold) {
  cairo_save(cr);
  SetFont(cr, size, bold);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text, &ext);
  cairo_move_to(cr, x, y);
  SetColour(cr, colour);
  cairo_show_text(cr, text);
  // Text without ink, such as a space, is not noted but still returns its advance.
  if (g_words && ext.width > 0) {
    double x0 = x + ext.x_bearing, y0 = y + ext.y_bearing, x1 = x0 + ext.width, y1 = y0 + ext.height;
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    // Rounded outwards so the box holds all the ink: from 10.3 to 25.2 gives left 10 and width 16.
    // Mapping two corners is enough while the context is only shifted or scaled, not rotated.
    const int left = int(std::floor(x0)), top = int(std::floor(y0));
    g_words->push_back({text, left, top, int(std::ceil(x1)) - left, int(std::ceil(y1)) - top});
  }
  cairo_restore(cr);
  return ext.x_advance;
}

void NoteDrawnWords(std::vector<DrawnWords>* words) { g_words = words; }

double TextInkWidth(cairo_t* cr, const char* text, double size, bool bold) {
  cairo_save(cr);
  SetFont(cr, size, bold);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text, &ext);
  cairo_restore(cr);
  return ext.width;
}

void CentredText(cairo_t* cr, double cx, double y, const char* text, double size, Rgb colour, bool bold) {
  cairo_save(cr);
  SetFont(cr, size, bold);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text, &ext);
  cairo_restore(cr);
  // Centres the advance, not the ink, and rounds the start to a whole unit: cx 20 with advance 15
  // starts at 13, not 12.5.
  Text(cr, std::round(cx - ext.x_advance / 2), y, text, size, colour, bold);
}

void CentredTextWithin(cairo_t* cr, double cx, double y, const char* text, double size, Rgb colour, bool bold,
                       double room) {
  // Scales about cx, which stays in place: with cx 50 and scale 0.8, x 30 moves to 34. It changes
  // the transform, so each use sits between save and restore.
  const auto narrowed = [&](double scale) {
    cairo_translate(cr, cx, 0);
    cairo_scale(cr, scale, 1);
    cairo_translate(cr, -cx, 0);
  };
  // Measured as drawn: the glyphs are hinted on the pixels of the narrowed set.
  const auto inkAt = [&](double scale) {
    cairo_save(cr);
    narrowed(scale);
    // The measured width is in the narrowed units; multiplying by scale turns it back into the
    // caller's, in which room is given.
    const double ink = TextInkWidth(cr, text, size, bold) * scale;
    cairo_restore(cr);
    return ink;
  };
  // Full width is tried first, then steps of 0.02. Ink of 100 in a room of 91 would stop near 0.90
  // if hinting changed nothing. Narrowing ends at about 0.7 even if the text is still too wide, so
  // very long text can exceed room.
  double scale = 1;
  while (scale > 0.7 && inkAt(scale) > room) scale -= 0.02;
  cairo_save(cr);
  narrowed(scale);
  CentredText(cr, cx, y, text, size, colour, bold);
  cairo_restore(cr);
}

}  // namespace panelstyle
