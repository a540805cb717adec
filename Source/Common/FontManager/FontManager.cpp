/*
 * Fills static font records from the metrics table, replaces some advances by ones measured on the
 * loaded strips, and maps names to the records. Initialize and Uninitialize count the users of the
 * one instance, which the first builds and the last deletes. The records are filled in index
 * order, which matters to a font that borrows its advances from another.
 */
#include "Source/Common/FontManager/FontManager.h"

#include <algorithm>

#include "framework/CLumBmp.h"
#include "framework/ResourceManager.h"
#include "style/BmpFontMetrics.h"

const char* FontManager::FontName_ParamValue = FontManager::FontName_Geneva9;
const char* FontManager::FontName_ParamLabel = FontManager::FontName_HelvB11;
const char* FontManager::FontName_CategoryLabel = FontManager::FontName_ArialB12;

FontManager* FontManager::mInstance = nullptr;
int FontManager::mRefCounter = 0;

namespace {
// The static records; they outlive the registry, their strips belong to the image cache.
tagLumBmpFontInfo g_fonts[kBmpFontCount];

// Advances of the glyphs drawn at their own width: their ink and the letter spacing, as the strip shows
// them (kerning is left alone). Blank glyphs keep the table's value.
void MeasureAdvances(const BmpFontMetrics& m, tagLumBmpFontInfo& info) {
  // The lending font must have a lower index, so that its record is already measured when it is
  // copied.
  if (m.advancesOf >= 0) {
    for (int c = 0; c < 128; ++c)
      if (m.measured[c]) info.advance[c] = g_fonts[m.advancesOf].advance[c];
    return;
  }
  CLumBmp* strip = info.image;
  // A strip is a column of 128 cells. A shorter one would be read past its end, so the table's
  // advances stay.
  if (!strip || strip->GetHeight() < 128 * m.cellHeight) return;
  for (int c = 0; c < 128; ++c) {
    if (!m.measured[c]) continue;
    int inkEnd = 0;
    // Scans from the right and stops at the furthest ink found so far, as only ink beyond it can
    // widen the glyph.
    for (int y = c * m.cellHeight; y < (c + 1) * m.cellHeight; ++y)
      for (int x = strip->GetWidth() - 1; x >= inkEnd; --x)
        if (IsBmpGlyphInk(strip->GetPixel(x, y), m.inkAlpha)) {
          inkEnd = x + 1;
          break;
        }
    if (inkEnd == 0) continue;
    info.advance[c] = std::min(inkEnd + kBmpLetterSpacing, m.widest);
    // A width that equalled the table's advance follows the new one; a fixed width is left.
    if (info.glyphWidth[c] == m.advance[c]) info.glyphWidth[c] = info.advance[c];
  }
}

}  // namespace

FontManager::FontManager() {
  ResourceManager* images = ResourceManager::GetInstance();
  for (int f = 0; f < kBmpFontCount; ++f) {
    const BmpFontMetrics& m = GetBmpFontMetrics(f);
    tagLumBmpFontInfo& info = g_fonts[f];
    std::copy(m.advance, m.advance + 128, info.advance);
    std::copy(m.glyphWidth, m.glyphWidth + 128, info.glyphWidth);
    info.cellHeight = m.cellHeight;
    info.textHeight = m.textHeight;
    info.image = images ? images->LoadImage(m.name) : nullptr;
    MeasureAdvances(m, info);
    fonts_[m.name] = &info;
  }
}

bool FontManager::Initialize() {
  if (mRefCounter == 0 && !mInstance) mInstance = new FontManager;
  if (!mInstance) return false;
  ++mRefCounter;
  return true;
}

void FontManager::Uninitialize() {
  if (mRefCounter <= 0) return;
  if (--mRefCounter == 0) {
    delete mInstance;
    mInstance = nullptr;
  }
}

tagLumBmpFontInfo* FontManager::GetBmpFontInfo(const std::string& name) {
  auto it = fonts_.find(name);
  return it == fonts_.end() ? nullptr : it->second;
}
