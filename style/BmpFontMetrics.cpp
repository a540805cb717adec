#include "style/BmpFontMetrics.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Advances by character class, then exceptions. Exceptions are "Xn" (character X, advance n) or
// "#a-b=n" / "#a=n" (codes a to b).
struct FontRule {
  const char* name;
  int cellHeight, textHeight;
  int control;  // codes 0 to 31
  int space, narrow, semi, lower, digit, upper, wide;
  int glyphWidthAll;  // 0: every glyph is as wide as its advance
  const char* exceptions;  // fixed advances besides codes 0 to 31, space and digits
  bool allFixed;           // a fixed-cell font
  int advancesOf = -1;     // a font whose measured advances this one shares (a shadowed twin)
  int measuredRoom = 0;    // the advance a measured glyph is drawn within; 0: the widest
  int inkAlpha = kBmpInkAlpha;
};

constexpr FontRule kRules[kBmpFontCount] = {
    {"TextW4H9", 10, 10, 5, 5, 5, 5, 5, 5, 5, 5, 0, ".2", true},
    {"FontGeneva9", 10, 8, 10, 3, 3, 4, 6, 5, 7, 8, 0, "#0-1=1 #23=7 #24=5 #25-31=7 W8", false},
    {"FontGeneva9ForControls", 10, 10, 10, 3, 3, 4, 6, 5, 7, 8, 0, "#0-1=1 #23=7 #24=5 #25-31=7 W8", false},
    {"FontGeneva10", 11, 9, 10, 4, 3, 5, 6, 6, 8, 10, 0, "W10", false},
    {"FontGeneva10ForLabel", 11, 9, 10, 4, 3, 5, 6, 6, 8, 10, 0, "W10", false},
    {"FontHelvB11", 12, 9, 11, 3, 3, 5, 6, 6, 8, 10, 0, "M10 N9 r5 W11", false},
    {"FontHelvB11_Shadow", 12, 12, 11, 3, 3, 5, 6, 6, 8, 10, 11, "M8 N7 r4 W11", false, 5},
    {"FontArialB12", 12, 10, 12, 3, 3, 5, 7, 7, 9, 12, 0, "W14", false},
    // Knob labels of nine capitals sit on 44 px plates: a face squeezed to four fifths, capitals seven rows tall.
    {"FontMiniMoji5", 9, 9, 4, 2, 2, 3, 4, 5, 5, 7, 0, "W7 i2", false, -1, 0},
    // FontGeneva9 squeezed, for the names a narrow box cannot hold in the plain face: its ink is half covered,
    // as a fainter edge would widen the names it is there to hold.
    {"FontGeneva9Narrow", 10, 8, 10, 2, 2, 3, 5, 5, 6, 7, 0, "#0-1=1 #23=7 #24=5 #25-31=7 W7 i2", false, -1, 0, 0x80},
};

constexpr const char* kNarrow = "!'(),.:;I[]`ijl|";
constexpr const char* kSemi = "\"*-/frt{}^~";
constexpr const char* kWide = "MWmw@%&";

int ClassAdvance(const FontRule& r, int c) {
  if (c < 32) return r.control;
  if (c == ' ' || c == 127) return r.space;
  if (std::isdigit(c)) return r.digit;
  if (std::strchr(kNarrow, c)) return r.narrow;
  if (std::strchr(kSemi, c)) return r.semi;
  if (std::strchr(kWide, c)) return r.wide;
  if (std::isupper(c)) return r.upper;
  return r.lower;
}

void ApplyExceptions(const char* p, int* advance, bool* measured) {
  while (*p) {
    if (*p == ' ') {
      ++p;
    } else if (*p == '#') {
      char* end;
      const long first = std::strtol(p + 1, &end, 10);
      long last = first;
      if (*end == '-') last = std::strtol(end + 1, &end, 10);
      const long value = std::strtol(end + 1, &end, 10);
      for (long c = first; c <= last && c < 128; ++c) {
        advance[c] = int(value);
        measured[c] = false;
      }
      p = end;
    } else {
      char* end;
      const unsigned char c = static_cast<unsigned char>(*p);
      advance[c] = int(std::strtol(p + 1, &end, 10));
      measured[c] = false;
      p = end;
    }
  }
}

struct Table {
  BmpFontMetrics fonts[kBmpFontCount];
  Table() {
    for (int f = 0; f < kBmpFontCount; ++f) {
      const FontRule& r = kRules[f];
      BmpFontMetrics& m = fonts[f];
      m.name = r.name;
      m.cellHeight = r.cellHeight;
      m.textHeight = r.textHeight;
      for (int c = 0; c < 128; ++c) {
        m.advance[c] = ClassAdvance(r, c);
        m.measured[c] = !r.allFixed && c > ' ' && c < 127 && !std::isdigit(c);
      }
      ApplyExceptions(r.exceptions, m.advance, m.measured);
      m.advancesOf = r.advancesOf;
      m.widest = 0;
      for (int c = 0; c < 128; ++c)
        if (!m.measured[c]) m.widest = std::max(m.widest, m.advance[c]);
      for (int c = 0; c < 128; ++c) m.glyphWidth[c] = r.glyphWidthAll ? r.glyphWidthAll : m.advance[c];
      m.measuredRoom = r.measuredRoom ? r.measuredRoom : m.widest;
      m.inkAlpha = r.inkAlpha;
    }
  }
};

}  // namespace

const BmpFontMetrics& GetBmpFontMetrics(int index) {
  static const Table table;
  return table.fonts[index];
}
