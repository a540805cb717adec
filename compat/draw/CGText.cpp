#include <fontconfig/fontconfig.h>
#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "compat/draw/CGContext.h"
#include "compat/Thread.h"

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

// Cairo refuses a malformed string (and a context that measured one stays in error): such bytes become '?'.
std::string ValidUtf8(const char* text, size_t length) {
  std::string out;
  out.reserve(length);
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  for (size_t i = 0; i < length;) {
    const unsigned char c = p[i];
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    uint32_t cp = n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    bool ok = n > 0 && i + n <= length;
    for (size_t k = 1; ok && k < n; ++k) {
      ok = (p[i + k] & 0xC0) == 0x80;
      cp = cp << 6 | (p[i + k] & 0x3F);
    }
    // No overlong forms, surrogates or code points past U+10FFFF.
    if (ok && n > 1)
      ok = !(n == 2 && cp < 0x80) && !(n == 3 && cp < 0x800) && !(n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) &&
           !(cp >= 0xD800 && cp <= 0xDFFF);
    if (!ok || c == 0) {
      out += '?';
      ++i;
      continue;
    }
    out.append(text + i, n);
    i += n;
  }
  return out;
}

constexpr int kTabColumns = 4;
constexpr double kLineSpacing = 1.25;  // of the font size

// The lines a text shows: a line feed, a return or both together break the line, a tab advances to the
// next column of four, and other control characters show nothing (a font would draw them as boxes).
std::vector<std::string> ShownLines(const std::string& utf8) {
  std::vector<std::string> lines(1);
  size_t column = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
      lines.emplace_back();
      column = 0;
    } else if (c == '\t') {
      do lines.back() += ' ';
      while (++column % kTabColumns != 0);
    } else if (c >= 0x20 && c != 0x7F) {
      lines.back() += char(c);
      column += (c & 0xC0) != 0x80;
    }
  }
  return lines;
}

struct Preparing {
  std::mutex lock;
  std::thread thread;
  std::atomic<bool> running{false};
  // At exit or unload, in whichever order the font caches' release comes.
  ~Preparing() {
    if (thread.joinable()) thread.join();
  }
};

Preparing& ThePreparing() {
  static Preparing preparing;
  return preparing;
}

// A text drawn while the faces are being prepared waits for the rest of that work rather than doing it all
// again beside it (fontconfig's loading takes no lock: two threads would each load it).
void WaitForPreparedFaces() {
  if (ThePreparing().running.load()) ZemraFinishPreparingTextFaces();
}

// Font caches are released at exit so leak checkers see a clean process.
void ReleaseFontCaches() {
  ZemraFinishPreparingTextFaces();
  cairo_debug_reset_static_data();
  FcFini();
}

// The faces most texts use, measured once: fontconfig's configuration and the font files are then loaded.
void PrepareFaces() {
  compat::NameThisThread("zemra-fonts");
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  for (const char* name : {"DejaVu Sans", "DejaVu Sans Bold"}) {
    const Face face = FaceFor(name);
    cairo_select_font_face(cr, face.family, face.slant, face.weight);
    cairo_set_font_size(cr, 12);
    cairo_text_extents_t extents{};
    cairo_text_extents(cr, "Ag", &extents);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void PaintTextPath(CGContext* c, void*) {
  const CGContext::State& st = c->state;
  const double* colour = st.textMode == kCGTextStroke ? st.stroke : st.fill;
  cairo_set_source_rgba(c->cr, colour[0], colour[1], colour[2], colour[3] * st.alpha);
  if (st.textMode == kCGTextStroke) {
    cairo_stroke(c->cr);
  } else {
    cairo_fill(c->cr);
  }
}

// Builds the glyph outlines of every line as the current path and paints them within their own extents only.
void PaintText(CGContext* c, double x, double y, const std::vector<std::string>& lines) {
  const CGContext::State& st = c->state;
  const Face face = FaceFor(st.fontName);
  cairo_save(c->cr);
  cairo_translate(c->cr, x, y);
  // Glyphs are drawn upright in the y-up space.
  cairo_scale(c->cr, 1, -1);
  cairo_select_font_face(c->cr, face.family, face.slant, face.weight);
  cairo_set_font_size(c->cr, st.fontSize);
  bool any = false;
  // The glyphs' own boxes bound the fill, with a margin: the outline's extents would cost a tessellation.
  double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
  for (size_t line = 0; line < lines.size(); ++line) {
    const std::string& text = lines[line];
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (text.empty() || cairo_scaled_font_text_to_glyphs(
                            cairo_get_scaled_font(c->cr), 0, double(line) * st.fontSize * kLineSpacing, text.data(),
                            int(text.size()), &glyphs, &count, nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
      continue;
    for (int i = 0; i < count; ++i) glyphs[i].x += st.spacing * i;
    cairo_text_extents_t e{};
    cairo_scaled_font_glyph_extents(cairo_get_scaled_font(c->cr), glyphs, count, &e);
    if (count > 0 && (e.width > 0 || e.height > 0)) {
      x1 = std::min(x1, glyphs[0].x + e.x_bearing);
      y1 = std::min(y1, glyphs[0].y + e.y_bearing);
      x2 = std::max(x2, glyphs[0].x + e.x_bearing + e.width);
      y2 = std::max(y2, glyphs[0].y + e.y_bearing + e.height);
    }
    cairo_glyph_path(c->cr, glyphs, count);
    cairo_glyph_free(glyphs);
    any = true;
  }
  if (any) {
    constexpr double kMargin = 2;
    if (st.textMode == kCGTextStroke) {
      cairo_stroke_extents(c->cr, &x1, &y1, &x2, &y2);
    } else if (x1 <= x2) {
      x1 -= kMargin, y1 -= kMargin, x2 += kMargin, y2 += kMargin;
    } else {
      x1 = y1 = x2 = y2 = 0;  // no ink: nothing to paint
    }
    cgcompat::PaintInBox(c, cgcompat::DeviceBox(c, x1, y1, x2, y2), PaintTextPath, nullptr);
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
  if (!text) return;
  const std::string utf8 = MacRomanToUtf8(text, length);
  ZemraShowUtf8TextAtPoint(c, x, y, utf8.data(), utf8.size());
}

void ZemraShowUtf8TextAtPoint(CGContextRef c, CGFloat x, CGFloat y, const char* utf8, size_t length) {
  if (!c || !utf8 || length == 0 || c->state.textMode == kCGTextInvisible) return;
  static const bool registered = std::atexit(ReleaseFontCaches) == 0;
  (void)registered;
  WaitForPreparedFaces();
  const std::vector<std::string> lines = ShownLines(ValidUtf8(utf8, length));
  cairo_path_t* path = cairo_copy_path(c->cr);
  cairo_new_path(c->cr);
  PaintText(c, x, y, lines);
  cairo_new_path(c->cr);
  if (path->status == CAIRO_STATUS_SUCCESS) cairo_append_path(c->cr, path);
  cairo_path_destroy(path);
}

CGFloat ZemraUtf8TextWidth(CGContextRef c, const char* utf8, size_t length) {
  if (!c || !utf8 || length == 0) return 0;
  static const bool registered = std::atexit(ReleaseFontCaches) == 0;
  (void)registered;
  WaitForPreparedFaces();
  const Face face = FaceFor(c->state.fontName);
  cairo_save(c->cr);
  cairo_select_font_face(c->cr, face.family, face.slant, face.weight);
  cairo_set_font_size(c->cr, c->state.fontSize);
  // The widest line.
  CGFloat widest = 0;
  for (const std::string& text : ShownLines(ValidUtf8(utf8, length))) {
    cairo_text_extents_t extents{};
    cairo_text_extents(c->cr, text.c_str(), &extents);
    size_t characters = 0;
    for (unsigned char ch : text) characters += (ch & 0xC0) != 0x80;
    widest = std::max(widest, extents.x_advance + c->state.spacing * CGFloat(characters > 0 ? characters - 1 : 0));
  }
  cairo_restore(c->cr);
  return widest;
}

void ZemraPrepareTextFaces() {
  Preparing& p = ThePreparing();
  std::lock_guard<std::mutex> guard(p.lock);
  if (p.thread.joinable()) return;
  static const bool registered = std::atexit(ReleaseFontCaches) == 0;
  (void)registered;
  try {
    p.thread = std::thread(&PrepareFaces);
    p.running = true;
  } catch (const std::system_error&) {
    // No thread: the first text loads them where it is drawn, as it would have.
  }
}

void ZemraFinishPreparingTextFaces() {
  Preparing& p = ThePreparing();
  std::lock_guard<std::mutex> guard(p.lock);
  if (p.thread.joinable()) p.thread.join();
  p.running = false;
}
