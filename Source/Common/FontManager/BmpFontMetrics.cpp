/*
 * Builds per-character advance and glyph width tables for the bitmap fonts from compact rules. For
 * each font the character class gives a first advance, the exception string then overrides single
 * codes, and the glyph widths are taken last from the result. The tables are built once, on the
 * first call of GetBmpFontMetrics, and are constant from then on, so the references it returns
 * stay valid.
 */
#include "Source/Common/FontManager/BmpFontMetrics.h"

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
  const char* exceptions;
};

constexpr FontRule kRules[kBmpFontCount] = {
    {"TextW4H9", 10, 10, 5, 5, 5, 5, 5, 5, 5, 5, 0, ".2"},
    {"FontGeneva9", 10, 8, 10, 3, 3, 4, 6, 6, 7, 8, 0, "#0-1=1 #23=7 #24=5 #25-31=7 W8 i3"},
    {"FontGeneva9ForControls", 10, 10, 10, 3, 3, 4, 6, 6, 7, 8, 0, "#0-1=1 #23=7 #24=5 #25-31=7 W8 i3"},
    {"FontGeneva10", 11, 9, 10, 4, 3, 5, 6, 6, 8, 10, 0, "W10 i3"},
    {"FontGeneva10ForLabel", 11, 9, 10, 4, 3, 5, 6, 6, 8, 10, 0, "W10 i3"},
    {"FontHelvB11", 12, 9, 11, 3, 3, 5, 6, 6, 8, 10, 0, "M10 N9 r5 W11"},
    {"FontHelvB11_Shadow", 12, 12, 11, 3, 3, 5, 6, 6, 8, 10, 11, "M8 N7 r4 W11"},
    {"FontArialB12", 12, 10, 12, 3, 3, 5, 7, 7, 9, 12, 0, "W14 i3"},
    {"FontMiniMoji5", 6, 6, 4, 2, 2, 3, 4, 4, 4, 6, 0, "W6 i2"},
};

constexpr const char* kNarrow = "!'(),.:;I[]`ijl|";
constexpr const char* kSemi = "\"*-/frt{}^~";
constexpr const char* kWide = "MWmw@%&";

// The order of the tests decides: 'M' is both wide and upper case and must count as wide. Codes
// below 32 leave first, which also keeps 0 from strchr, where it would match the terminator.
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

// Reads "W8" as advance 8 for 'W' and "#0-1=1" as advance 1 for codes 0 and 1; strtol leaves the
// pointer on the character after the number. '#' and the space are syntax here, so those two need
// their code, as in "#35=n". Codes must stay below 128, the size of the table.
void ApplyExceptions(const char* p, int* advance) {
  while (*p) {
    if (*p == ' ') {
      ++p;
    } else if (*p == '#') {
      char* end;
      const long first = std::strtol(p + 1, &end, 10);
      long last = first;
      if (*end == '-') last = std::strtol(end + 1, &end, 10);
      const long value = std::strtol(end + 1, &end, 10);
      for (long c = first; c <= last; ++c) advance[c] = int(value);
      p = end;
    } else {
      char* end;
      advance[static_cast<unsigned char>(*p)] = int(std::strtol(p + 1, &end, 10));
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
      for (int c = 0; c < 128; ++c) m.advance[c] = ClassAdvance(r, c);
      ApplyExceptions(r.exceptions, m.advance);
      for (int c = 0; c < 128; ++c) m.glyphWidth[c] = r.glyphWidthAll ? r.glyphWidthAll : m.advance[c];
    }
  }
};

}  // namespace

const BmpFontMetrics& GetBmpFontMetrics(int index) {
  static const Table table;
  return table.fonts[index];
}
