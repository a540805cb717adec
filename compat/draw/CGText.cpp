#include <fontconfig/fontconfig.h>
#include <iconv.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "compat/draw/CGContext.h"

namespace {

struct Face {
  const char* family;
  cairo_font_slant_t slant;
  cairo_font_weight_t weight;
};

bool Has(const std::string& lower, const char* word) { return lower.find(word) != std::string::npos; }

// Font names of the platform map onto the openly licensed DejaVu families, which fontconfig resolves.
Face FaceFor(const std::string& name) {
  std::string lower;
  for (char ch : name) lower += char(std::tolower(static_cast<unsigned char>(ch)));
  Face f{"DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL};
  if (Has(lower, "mono") || Has(lower, "courier") || Has(lower, "monaco")) {
    f.family = "DejaVu Sans Mono";
  } else if (Has(lower, "times") || Has(lower, "serif") || Has(lower, "georgia")) {
    f.family = "DejaVu Serif";
  }
  if (Has(lower, "bold") || Has(lower, "black") || Has(lower, "heavy")) f.weight = CAIRO_FONT_WEIGHT_BOLD;
  if (Has(lower, "italic") || Has(lower, "oblique")) f.slant = CAIRO_FONT_SLANT_ITALIC;
  return f;
}

std::string MacRomanToUtf8(const char* text, size_t length) {
  std::string out;
  iconv_t cd = iconv_open("UTF-8", "MACINTOSH");
  if (cd == iconv_t(-1)) {
    for (size_t i = 0; i < length; ++i) out += (text[i] & 0x80) ? '?' : text[i];
    return out;
  }
  out.resize(length * 3 + 4);
  char* in = const_cast<char*>(text);
  size_t inLeft = length;
  char* dst = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0 && iconv(cd, &in, &inLeft, &dst, &outLeft) == size_t(-1)) {
    // Skip a byte the table does not know.
    ++in;
    --inLeft;
  }
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

// Font caches are released at exit so leak checkers see a clean process.
void ReleaseFontCaches() {
  cairo_debug_reset_static_data();
  FcFini();
}

struct TextDraw {
  double x, y;
  std::string utf8;
};

void PaintText(CGContext* c, void* arg) {
  auto* t = static_cast<TextDraw*>(arg);
  const CGContext::State& st = c->state;
  const Face face = FaceFor(st.fontName);
  cairo_save(c->cr);
  cairo_translate(c->cr, t->x, t->y);
  // Glyphs are drawn upright in the y-up space.
  cairo_scale(c->cr, 1, -1);
  cairo_select_font_face(c->cr, face.family, face.slant, face.weight);
  cairo_set_font_size(c->cr, st.fontSize);
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  if (cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(c->cr), 0, 0, t->utf8.data(), int(t->utf8.size()),
                                       &glyphs, &count, nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS) {
    for (int i = 0; i < count; ++i) glyphs[i].x += st.spacing * i;
    cairo_glyph_path(c->cr, glyphs, count);
    const double* colour = st.textMode == kCGTextStroke ? st.stroke : st.fill;
    cairo_set_source_rgba(c->cr, colour[0], colour[1], colour[2], colour[3] * st.alpha);
    if (st.textMode == kCGTextStroke) {
      cairo_stroke(c->cr);
    } else {
      cairo_fill(c->cr);
    }
    cairo_glyph_free(glyphs);
  }
  cairo_restore(c->cr);
}

}  // namespace

void CGContextSelectFont(CGContextRef c, const char* name, CGFloat size, CGTextEncoding) {
  if (!c || !name) return;
  c->state.fontName = name;
  c->state.fontSize = size;
}

void CGContextSetFontSize(CGContextRef c, CGFloat size) {
  if (c) c->state.fontSize = size;
}

void CGContextSetCharacterSpacing(CGContextRef c, CGFloat spacing) {
  if (c) c->state.spacing = spacing;
}

void CGContextShowTextAtPoint(CGContextRef c, CGFloat x, CGFloat y, const char* text, size_t length) {
  if (!c || !text || length == 0 || c->state.textMode == kCGTextInvisible) return;
  static const bool registered = std::atexit(ReleaseFontCaches) == 0;
  (void)registered;
  TextDraw draw{x, y, MacRomanToUtf8(text, length)};
  cairo_path_t* path = cairo_copy_path(c->cr);
  cairo_new_path(c->cr);
  cgcompat::PaintInBox(c, cgcompat::ClipBox(c), PaintText, &draw);
  cairo_new_path(c->cr);
  if (path->status == CAIRO_STATUS_SUCCESS) cairo_append_path(c->cr, path);
  cairo_path_destroy(path);
}
