// The glyph strips: white glyphs on transparency, drawn from DejaVu. A glyph with a fixed advance is
// drawn condensed (and then squeezed) where needed and set to end one column before it; every other glyph
// is drawn at its own width from the cell's left edge (squeezed only past its font's room for them), and
// the font manager measures its advance from the strip.
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "resources/ArtTable.h"
#include "style/BmpFontMetrics.h"

namespace {

struct FontStyle {
  const char* family;
  cairo_font_weight_t weight;
  double size;     // pixels
  double baseline; // from the top of the cell
  bool shadow;
  double squeeze = 1.0;  // the face drawn this much narrower: a condensed face for small plates
};

// In the order of the metrics table.
constexpr FontStyle kStyles[kBmpFontCount] = {
    {"DejaVu Sans Condensed", CAIRO_FONT_WEIGHT_NORMAL, 8.5, 8, false},  // TextW4H9
    {"DejaVu Sans Condensed", CAIRO_FONT_WEIGHT_NORMAL, 9.5, 8, false},            // FontGeneva9
    {"DejaVu Sans Condensed", CAIRO_FONT_WEIGHT_NORMAL, 9.5, 8, false},            // FontGeneva9ForControls
    {"DejaVu Sans Condensed", CAIRO_FONT_WEIGHT_NORMAL, 10.5, 9, false},           // FontGeneva10
    {"DejaVu Sans Condensed", CAIRO_FONT_WEIGHT_NORMAL, 10.5, 9, false},           // FontGeneva10ForLabel
    {"DejaVu Sans Condensed", CAIRO_FONT_WEIGHT_BOLD, 10.5, 9, false},   // FontHelvB11
    {"DejaVu Sans Condensed", CAIRO_FONT_WEIGHT_BOLD, 10.5, 9, true},    // FontHelvB11_Shadow
    {"DejaVu Sans", CAIRO_FONT_WEIGHT_BOLD, 11.5, 10, false},            // FontArialB12
    {"DejaVu Sans Condensed", CAIRO_FONT_WEIGHT_BOLD, 9, 7, false, 0.8},  // FontMiniMoji5
    {"DejaVu Sans Condensed", CAIRO_FONT_WEIGHT_NORMAL, 9.5, 8, false, 0.7},  // FontGeneva9Narrow
};

// Codes 0 to 31 are glyph slots: 2 and 4 carry the plus and minus of the fixed-cell value texts; 13, 25 and
// 26 are display glyphs of list texts (a pointer, flat and sharp).
constexpr const char* kLowSlots[32] = {
    nullptr, nullptr, "+", "\u00b1", "-", "\u00d7", "\u00f7", "\u00b0",              // 0-7
    "\u2190", "\u2192", "\u2191", "\u2193", "\u2022", "\u25b8", "\u25c2", "\u25b4",  // 8-15
    "\u25be", "\u266a", "\u221e", "\u00b5", "\u00bd", "\u00bc", "\u00be", "\u2669",  // 16-23
    "\u00b7", "\u266d", "\u266f", "\u221a", "\u2026", "\u2264", "\u2265", "\u2260",  // 24-31
};

// Width of the widest glyph: the strip's width.
// A column this covered right of a glyph's ink is a stroke, not smoothing.
constexpr uint32_t kFaintStroke = 0x50;

int StripWidth(const BmpFontMetrics& m) { return *std::max_element(m.glyphWidth, m.glyphWidth + 128); }

// The first and last solid columns (covered `inkAlpha` or more, as the font manager counts ink) of `text` shown at
// (x, baseline), `sx` times narrower, with `cr`'s face, size and options: hinting moves stems off the outline's box,
// so the ink is placed by what the face draws. `first` is past `last` when nothing is solid.
struct SolidColumns {
  int first, last;
};
SolidColumns SolidColumnsOf(cairo_t* cr, const char* text, double x, double sx, double baseline, int width, int height,
                            int inkAlpha) {
  constexpr int kMargin = 4;  // a stem hinted left of the cell still counts
  cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_A8, width + 2 * kMargin, height);
  cairo_t* p = cairo_create(probe);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_get_font_options(cr, options);
  cairo_set_font_options(p, options);
  cairo_font_options_destroy(options);
  cairo_set_font_face(p, cairo_get_font_face(cr));
  cairo_matrix_t size;
  cairo_get_font_matrix(cr, &size);
  cairo_set_font_matrix(p, &size);
  cairo_translate(p, x + kMargin, baseline);
  cairo_scale(p, sx, 1);
  cairo_move_to(p, 0, 0);
  cairo_show_text(p, text);
  cairo_destroy(p);
  cairo_surface_flush(probe);
  const unsigned char* data = cairo_image_surface_get_data(probe);
  const int stride = cairo_image_surface_get_stride(probe);
  SolidColumns span{width + kMargin, -kMargin - 1};
  for (int col = 0; col < width + 2 * kMargin; ++col)
    for (int y = 0; y < height; ++y)
      if (data[y * stride + col] >= inkAlpha) {
        span.first = std::min(span.first, col - kMargin);
        span.last = std::max(span.last, col - kMargin);
      }
  cairo_surface_destroy(probe);
  return span;
}

// Clears what smoothing left right of the glyph's last column of ink (light and covered by `inkAlpha` or more):
// the letter spacing after it is then background, and no faint edge joins the next letter. A stroke that ends in
// a faint column of its own (the arm of a small "r") is drawn up to ink first when `strokes` holds, or the
// letter would lose it.
void ClearPastInk(cairo_t* cr, int height, int inkAlpha, bool strokes) {
  cairo_surface_t* surface = cairo_get_target(cr);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface), width = cairo_image_surface_get_width(surface);
  double x0 = 0, y0 = 0;
  cairo_user_to_device(cr, &x0, &y0);
  const int top = int(std::lround(y0));
  auto pixel = [&](int x, int y) { return reinterpret_cast<uint32_t*>(data + size_t(top + y) * size_t(stride)) + x; };
  int end = 0;
  for (int y = 0; y < height; ++y)
    for (int x = end; x < width; ++x) {
      const uint32_t p = *pixel(x, y);  // premultiplied: light when its red is half its alpha or more
      if (int(p >> 24) >= inkAlpha && 2 * (p >> 16 & 0xFF) >= (p >> 24)) end = x + 1;
    }
  uint32_t faint = 0;
  for (int y = 0; y < height && end < width; ++y) faint = std::max(faint, *pixel(end, y) >> 24);
  if (strokes && end > 0 && end < width && faint >= kFaintStroke) {
    for (int y = 0; y < height; ++y) {
      const uint32_t p = *pixel(end, y);
      const uint32_t a = std::min<uint32_t>(0xFF, (p >> 24) * 0xC0 / faint);
      if (p >> 24) *pixel(end, y) = a << 24 | a << 16 | a << 8 | a;  // white, premultiplied
    }
    ++end;
  }
  for (int y = 0; y < height; ++y)
    for (int x = end; x < width; ++x) *pixel(x, y) = 0;
  cairo_surface_mark_dirty(surface);
}

void DrawGlyph(cairo_t* cr, const ArtImage& image, int code) {
  const BmpFontMetrics& m = GetBmpFontMetrics(image.arg);
  const FontStyle& style = kStyles[image.arg];
  char ascii[2] = {char(code), 0};
  const char* text = code < 32 ? kLowSlots[code] : code < 127 ? ascii : nullptr;
  if (!text || code == ' ') return;
  const int room = m.measured[code] ? m.measuredRoom : std::min(m.advance[code], m.glyphWidth[code]);
  // Letters keep a free column on their right; the narrowest glyphs may use their whole advance.
  const int ink = room >= 3 ? room - 1 : room;
  if (ink < 1) return;
  cairo_rectangle(cr, 0, 0, ink, image.height);
  cairo_clip(cr);

  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_select_font_face(cr, style.family, CAIRO_FONT_SLANT_NORMAL, style.weight);
  cairo_matrix_t size;
  cairo_matrix_init_scale(&size, style.size * style.squeeze, style.size);
  cairo_set_font_matrix(cr, &size);

  cairo_text_extents_t ext;
  cairo_text_extents(cr, text, &ext);
  const double shadow = style.shadow ? 1 : 0;
  const double target = ink - shadow;
  // A glyph too wide for its advance (the bold digits) takes the condensed face before it is squeezed.
  if (ext.width > target && std::strstr(style.family, "Condensed") == nullptr) {
    cairo_select_font_face(cr, "DejaVu Sans Condensed", CAIRO_FONT_SLANT_NORMAL, style.weight);
    cairo_text_extents(cr, text, &ext);
  }
  // A fixed glyph whose solid columns fit is not squeezed for its outline's faint edge, which the clip cuts: a
  // squeezed digit loses a column of its stems.
  const auto solidWidth = [&](double scale) {
    const SolidColumns s = SolidColumnsOf(cr, text, std::round(-ext.x_bearing * scale), scale, style.baseline,
                                          ink + 2, image.height, m.inkAlpha);
    return s.last - s.first + 1;
  };
  const bool fits = ext.width <= target || (!m.measured[code] && solidWidth(1.0) <= target);
  double sx = !fits && ext.width > 0 ? target / ext.width : 1.0;
  // Glyphs stand on whole pixels so that hinted stems stay crisp. A measured glyph's ink starts at the cell's edge;
  // a fixed one's solid columns are centred in the cell short of the letter spacing (its shadow kept), rounded to
  // the left, so that digits of one ink width stand at one column whatever the face's bearings: "A032" keeps the
  // gaps of "A000".
  double x = std::round(-ext.x_bearing * sx);
  // A measured glyph's first column is its first half-covered one, as it always was.
  const SolidColumns solid =
      SolidColumnsOf(cr, text, x, sx, style.baseline, ink + 2, image.height, m.measured[code] ? 0x80 : m.inkAlpha);
  if (m.measured[code] && sx == 1 && solid.first > 0 && solid.first <= solid.last) x -= solid.first;
  if (!m.measured[code] && solid.first <= solid.last) {
    const int width = solid.last - solid.first + 1;
    x += std::clamp((ink - width) / 2, 0, std::max(0, int(target) - width)) - solid.first;
  }
  // A fixed letter whose solid ink falls short of its cell (the plain faces' "W", squeezed into it, ends in faint
  // tips) is widened until it fills the cell: its advance is the font's, and the empty columns after it read as a
  // space ("W ide").
  if (!m.measured[code] && std::isalpha(code) && target >= 5) {
    const auto solidAt = [&](double at, double wider) {
      return SolidColumnsOf(cr, text, at, wider, style.baseline, ink + 2, image.height, m.inkAlpha);
    };
    const auto span = [](SolidColumns columns) { return columns.last - columns.first + 1; };
    for (double wider = sx + 0.02; span(solidAt(x, sx)) < int(target) && wider < 1.5; wider += 0.02) {
      const double at = std::round(-ext.x_bearing * wider);
      const SolidColumns columns = solidAt(at, wider);
      if (span(columns) > int(target)) break;  // past the cell: the last width that fitted stays
      sx = wider;
      x = at - columns.first;
    }
  }
  auto show = [&](double dx, double dy, double r, double g, double b, double a) {
    cairo_save(cr);
    cairo_translate(cr, x + dx, style.baseline + dy);
    cairo_scale(cr, sx, 1);
    cairo_move_to(cr, 0, 0);
    cairo_set_source_rgba(cr, r, g, b, a);
    cairo_show_text(cr, text);
    cairo_restore(cr);
  };
  show(0, 0, 1, 1, 1, 1);
  // Bold strokes end in ink of their own; the squeezed faces stay as narrow as they are drawn.
  if (m.measured[code])
    ClearPastInk(cr, image.height, m.inkAlpha,
                 !style.shadow && style.squeeze == 1.0 && style.weight == CAIRO_FONT_WEIGHT_NORMAL);
  // The shadow goes under the letter afterwards: the letter's smoothing past its ink, cleared above, would join it
  // to the next letter's.
  if (style.shadow) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OVER);
    show(1, 1, 0, 0, 0, 0.7);
    cairo_restore(cr);
  }
}

}  // namespace

void AddFontStrips(std::vector<ArtImage>& table) {
  for (int f = 0; f < kBmpFontCount; ++f) {
    const BmpFontMetrics& m = GetBmpFontMetrics(f);
    table.push_back(ArtImage{m.name, StripWidth(m), m.cellHeight, 128, DrawGlyph, f});
  }
}
