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
#include <utility>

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

// The solid columns (at least half covered) that `text`, shown at (x, baseline) with `cr`'s face, size and
// options and widened by `sx`, covers: [first, end), or {0, 0} for none. Hinting moves stems off the outline's
// box, so where a glyph's ink lies is found by drawing it.
std::pair<int, int> SolidColumns(cairo_t* cr, const char* text, double x, double sx, double baseline, int width,
                                 int height) {
  cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  cairo_t* p = cairo_create(probe);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_get_font_options(cr, options);
  cairo_set_font_options(p, options);
  cairo_font_options_destroy(options);
  cairo_set_font_face(p, cairo_get_font_face(cr));
  cairo_matrix_t size;
  cairo_get_font_matrix(cr, &size);
  cairo_set_font_matrix(p, &size);
  cairo_translate(p, x, baseline);
  cairo_scale(p, sx, 1);
  cairo_move_to(p, 0, 0);
  cairo_show_text(p, text);
  cairo_destroy(p);
  cairo_surface_flush(probe);
  const unsigned char* data = cairo_image_surface_get_data(probe);
  const int stride = cairo_image_surface_get_stride(probe);
  int first = width, end = 0;
  for (int y = 0; y < height; ++y)
    for (int c = 0; c < width; ++c)
      if (data[y * stride + c] >= 0x80) {
        first = std::min(first, c);
        end = std::max(end, c + 1);
      }
  cairo_surface_destroy(probe);
  return first < end ? std::pair{first, end} : std::pair{0, 0};
}

// The glyph's cell in the strip as drawn so far: premultiplied pixels, row 0 at the cell's top.
class Cell {
 public:
  explicit Cell(cairo_t* cr) : m_surface(cairo_get_target(cr)) {
    cairo_surface_flush(m_surface);
    m_data = cairo_image_surface_get_data(m_surface);
    m_stride = cairo_image_surface_get_stride(m_surface);
    width = cairo_image_surface_get_width(m_surface);
    double x0 = 0, y0 = 0;
    cairo_user_to_device(cr, &x0, &y0);
    m_top = int(std::lround(y0));
  }
  ~Cell() { cairo_surface_mark_dirty(m_surface); }
  uint32_t* At(int x, int y) const {
    return reinterpret_cast<uint32_t*>(m_data + size_t(m_top + y) * size_t(m_stride)) + x;
  }
  // The columns of ink, light and covered by `inkAlpha` or more (red half the alpha or more, premultiplied), in
  // the cell's first `height` rows: [first, end), or {0, 0} for none.
  std::pair<int, int> Ink(int height, int inkAlpha) const {
    int first = width, end = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (const uint32_t p = *At(x, y); int(p >> 24) >= inkAlpha && 2 * (p >> 16 & 0xFF) >= (p >> 24)) {
          first = std::min(first, x);
          end = std::max(end, x + 1);
        }
    return first < end ? std::pair{first, end} : std::pair{0, 0};
  }
  int width = 0;

 private:
  cairo_surface_t* m_surface;
  unsigned char* m_data = nullptr;
  int m_stride = 0, m_top = 0;
};

// Clears what smoothing left right of the glyph's last column of ink (light and covered by `inkAlpha` or more):
// the letter spacing after it is then background, and no faint edge joins the next letter. A stroke that ends in
// a faint column of its own (the arm of a small "r") is drawn up to ink first when `strokes` holds, or the
// letter would lose it.
void ClearPastInk(cairo_t* cr, int height, int inkAlpha, bool strokes) {
  const Cell cell(cr);
  const int width = cell.width;
  int end = cell.Ink(height, inkAlpha).second;
  uint32_t faint = 0;
  for (int y = 0; y < height && end < width; ++y) faint = std::max(faint, *cell.At(end, y) >> 24);
  if (strokes && end > 0 && end < width && faint >= kFaintStroke) {
    for (int y = 0; y < height; ++y) {
      const uint32_t p = *cell.At(end, y);
      const uint32_t a = std::min<uint32_t>(0xFF, (p >> 24) * 0xC0 / faint);
      if (p >> 24) *cell.At(end, y) = a << 24 | a << 16 | a << 8 | a;  // white, premultiplied
    }
    ++end;
  }
  for (int y = 0; y < height; ++y)
    for (int x = end; x < width; ++x) *cell.At(x, y) = 0;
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
  double sx = ext.width > target && ext.width > 0 ? target / ext.width : 1.0;
  // Measured glyphs start at the cell's edge, on whole pixels so that hinted stems stay crisp. Fixed ones have
  // their ink centred in the cell: digits of one width then stand at even pitch, whatever the face's bearings.
  double x = sx < 1 || m.measured[code] ? std::round(-ext.x_bearing * sx) : std::round(target - ext.width - ext.x_bearing);
  if (!m.measured[code] && sx == 1) x = std::floor((target - ext.width) / 2 - ext.x_bearing);
  if (m.measured[code] && sx == 1) x -= SolidColumns(cr, text, x, 1, style.baseline, ink + 2, image.height).first;
  // A fixed letter whose solid ink falls short of its cell (the plain faces' "W", squeezed into it, ends in
  // faint tips) is widened until it fills the cell: its advance is the font's, and the empty columns after it
  // read as a space ("W ide").
  if (!m.measured[code] && std::isalpha(code) && target >= 5) {
    const auto solid = [&](double at, double wider) {
      return SolidColumns(cr, text, at, wider, style.baseline, ink + 4, image.height);
    };
    const auto span = [](std::pair<int, int> columns) { return columns.second - columns.first; };
    for (double wider = sx + 0.02; span(solid(x, sx)) < int(target) && wider < 1.5; wider += 0.02) {
      const double at = std::round(-ext.x_bearing * wider);
      const std::pair<int, int> columns = solid(at, wider);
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
  // The outline's box centres a digit only roughly: hinting left a "2" a column right of a "0", and "5020" read
  // as "50 20". The ink as the font counts it is centred instead, the glyph drawn again where that needs it.
  if (!m.measured[code] && std::isdigit(code)) {
    const auto [first, end] = Cell(cr).Ink(image.height, m.inkAlpha);
    const int shift = end > first ? int(std::floor((target - (end - first)) / 2)) - first : 0;
    if (shift != 0) {
      cairo_save(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
      cairo_paint(cr);  // within the clip: this cell
      cairo_restore(cr);
      x += shift;
      show(0, 0, 1, 1, 1, 1);
    }
  }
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
