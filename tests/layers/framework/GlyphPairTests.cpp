// Letters that touch read as other letters ("Curve" as "Cuve"): every two glyphs that meet in a page's text,
// set by the font manager as a page sets them, keep a column of background between their inks.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Source/Common/FontManager/FontManager.h"
#include "Source/Common/Layers/framework/UIFormInfo.h"
#include "framework/CLumBmp.h"
#include "framework/CLumOffscreenContext.h"
#include "framework/ResourceManager.h"
#include "style/BmpFontMetrics.h"
#include "tests/framework/DrawTestUtil.h"

namespace {

// A column is background when no pixel of it is covered by a quarter or more: fainter smoothing does not join
// two strokes.
constexpr uint32_t kBackgroundAlpha = 0x40;

class GlyphPairs : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ResourceManager::Initialize());
    drawtest::SetFrameworkBundle(ZEMRA_BUNDLE_DIR);
    ASSERT_TRUE(FontManager::Initialize());
  }
  void TearDown() override {
    FontManager::Uninitialize();
    ResourceManager::Uninitialize();
    drawtest::SetFrameworkBundle("");
  }
};

// The glyph pairs of the forms' texts in every proportional face (the pages set captions in several, and names
// and values in the plain ones), and every digit, sign and separator pair of the values the controls show.
std::map<tagLumBmpFontInfo*, std::set<std::string>> PagePairs() {
  std::set<std::string> texts = {"0123456789", "+-:.0123456789"};
  for (int f = 0; f < g_uiFormInfoBlock.count; ++f)
    for (int i = 0; i < g_uiFormInfoBlock.forms[f].childCount; ++i)
      if (const char* text = g_uiFormInfoBlock.forms[f].children[i].text; text && *text) texts.insert(text);
  std::map<tagLumBmpFontInfo*, std::set<std::string>> pairs;
  for (int f = 0; f < kBmpFontCount; ++f) {
    const BmpFontMetrics& m = GetBmpFontMetrics(f);
    // Fixed cells keep no spacing. The shadowed face counts too: its shadow, a column right of each letter, is
    // dark, and the light letters must still stand apart.
    if (m.advance['0'] == m.advance['i'] && m.advance['0'] == m.advance['W']) continue;
    tagLumBmpFontInfo* font = FontManager::mInstance->GetBmpFontInfo(m.name);
    for (const std::string& text : texts)
      for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] > ' ' && text[i + 1] > ' ' && text[i] < 127 && text[i + 1] < 127) pairs[font].insert(text.substr(i, 2));
    for (char a : std::string("0123456789+-:."))
      for (char b : std::string("0123456789+-:.")) pairs[font].insert(std::string{a, b});
  }
  return pairs;
}

// The columns where the text's light pixels stand at `alpha` or above, drawn alone at x 0 (a shadow is dark; the
// pixels may be premultiplied).
std::vector<bool> Inked(tagLumBmpFontInfo* font, const std::string& text, int width, uint32_t alpha) {
  CLumOffscreenContext ctx(width, font->cellHeight);
  ctx.DrawBmpTextProportional(0, 0, text.c_str(), width, font, 0xFFFFFFFF, false);
  std::vector<bool> inked(size_t(width), false);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < font->cellHeight; ++y)
      if (const uint32_t p = ctx.GetBitmap()->GetPixel(x, y); (p >> 24) >= alpha && 2 * (p >> 16 & 0xFF) >= (p >> 24))
        inked[size_t(x)] = true;
  return inked;
}

TEST_F(GlyphPairs, EveryPairOfThePagesTextsKeepsAColumnOfBackgroundBetweenItsGlyphs) {
  const auto pairs = PagePairs();
  size_t checked = 0;
  std::string touching;
  for (const auto& [font, set] : pairs) {
    int index = 0;
    while (FontManager::mInstance->GetBmpFontInfo(GetBmpFontMetrics(index).name) != font) ++index;
    const BmpFontMetrics& metrics = GetBmpFontMetrics(index);
    const std::string name = metrics.name;
    for (const std::string& pair : set) {
      const int width = 3 * font->cellHeight + 40;
      // Where each glyph shows alone, and where the pair does.
      const std::vector<bool> first = Inked(font, pair.substr(0, 1), width, kBackgroundAlpha);
      const std::vector<bool> both = Inked(font, pair, width, kBackgroundAlpha);
      const int pen = font->advance[static_cast<unsigned char>(pair[0])];
      const std::vector<bool> second = Inked(font, pair.substr(1), width, kBackgroundAlpha);
      const int firstEnd = int(std::find(first.rbegin(), first.rend(), true).base() - first.begin());
      const int secondFrom = pen + int(std::find(second.begin(), second.end(), true) - second.begin());
      if (firstEnd == 0 || secondFrom >= width) continue;  // a blank glyph
      // A fixed cell of two columns (the knob plates' face's "i") is filled by its glyph: it has no spacing to keep.
      auto filled = [&](char c) { return !metrics.measured[int(c)] && font->advance[int(c)] <= 2; };
      if (filled(pair[0]) || filled(pair[1])) continue;
      ++checked;
      bool gap = false;
      for (int x = firstEnd; x < secondFrom && !gap; ++x) gap = !both[size_t(x)];
      if (!gap) touching += name + " \"" + pair + "\"\n";
    }
  }
  EXPECT_GT(checked, 1000u);
  EXPECT_EQ(touching, "");
}

}  // namespace
