#pragma once
// The compiled-in metrics of the ten bitmap fonts. Fixed advances (the ones the fonts promise: control
// slots, space, digits and a few letters) are drawn to; every other glyph is drawn at its own width and
// its advance is measured from the strip when the font is loaded (the table's value stands in when the
// strip is missing).
#include <cstdint>

struct BmpFontMetrics {
  const char* name;
  int cellHeight;
  int textHeight;
  int advance[128];
  int glyphWidth[128];
  bool measured[128];  // the advance comes from the glyph as drawn
  int widest;          // no advance is larger
  int advancesOf;      // -1, or the font (drawn before this one) whose measured advances this one takes
  int measuredRoom;    // a measured glyph's ink and its free column fit in this many columns
  int inkAlpha;        // a light pixel covered this much is ink (IsBmpGlyphInk)
};

// A strip pixel (0xAARRGGBB) is ink when it is light and covered by at least its font's ink alpha; a measured
// advance is the ink's width and the letter spacing. The strips leave nothing fainter right of a glyph's ink, so
// that spacing stays background; a thin stroke at the glyph's edge (the arm of a small "r") counts as ink, or it
// would stand in the spacing and run into the next letter. A shadowed font takes the advances of its plain twin.
constexpr int kBmpLetterSpacing = 1;
constexpr int kBmpInkAlpha = 0x70;
inline bool IsBmpGlyphInk(uint32_t argb, int inkAlpha = kBmpInkAlpha) {
  return int(argb >> 24) >= inkAlpha && ((argb >> 16) & 0xFF) >= 0x80;
}

constexpr int kBmpFontCount = 10;

// The fonts in registry order; index 0 to kBmpFontCount - 1.
const BmpFontMetrics& GetBmpFontMetrics(int index);
