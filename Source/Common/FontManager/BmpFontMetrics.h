#pragma once
// The compiled-in metrics of the nine bitmap fonts. The art generator draws each strip to these advances,
// so the strips and the program always agree.

struct BmpFontMetrics {
  const char* name;
  int cellHeight;
  int textHeight;
  int advance[128];
  int glyphWidth[128];
};

constexpr int kBmpFontCount = 9;

// The fonts in registry order; index 0 to kBmpFontCount - 1.
const BmpFontMetrics& GetBmpFontMetrics(int index);
