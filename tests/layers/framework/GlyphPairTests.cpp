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

// Each font's glyph pairs as the forms' texts set them, and every digit, sign and separator pair of the values
// the controls show in any font.
std::map<tagLumBmpFontInfo*, std::set<std::string>> PagePairs() {
  std::map<tagLumBmpFontInfo*, std::set<std::string>> pairs;
  auto add = [&](tagLumBmpFontInfo* font, const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i)
      if (text[i] > ' ' && text[i + 1] > ' ' && text[i] < 127 && text[i + 1] < 127) pairs[font].insert(text.substr(i, 2));
  };
  std::vector<const UI_FORMINFO*> items;
  for (int f = 0; f < g_uiFormInfoBlock.count; ++f)
    for (int i = 0; i < g_uiFormInfoBlock.forms[f].childCount; ++i) items.push_back(&g_uiFormInfoBlock.forms[f].children[i]);
  for (const UI_FORMINFO* item : items)
    if (item->text && item->fontOrImage)
      if (tagLumBmpFontInfo* font = FontManager::mInstance->GetBmpFontInfo(item->fontOrImage)) add(font, item->text);
  const std::string values = "0123456789+-:.";
  for (int f = 0; f < kBmpFontCount; ++f) {
    const BmpFontMetrics& m = GetBmpFontMetrics(f);
    if (m.advance['0'] == m.advance['i'] && m.advance['0'] == m.advance['W']) continue;  // fixed cells
    for (char a : values)
      for (char b : values) add(FontManager::mInstance->GetBmpFontInfo(m.name), std::string{a, b});
  }
  return pairs;
}

// The columns where the text's light pixels stand at `alpha` or above, drawn alone at x 0 (a shadow is dark).
std::vector<bool> Inked(tagLumBmpFontInfo* font, const std::string& text, int width, uint32_t alpha) {
  CLumOffscreenContext ctx(width, font->cellHeight);
  ctx.DrawBmpTextProportional(0, 0, text.c_str(), width, font, 0xFFFFFFFF, false);
  std::vector<bool> inked(size_t(width), false);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < font->cellHeight; ++y)
      if (const uint32_t p = ctx.GetBitmap()->GetPixel(x, y); (p >> 24) >= alpha && (p >> 16 & 0xFF) >= 0x80)
        inked[size_t(x)] = true;
  return inked;
}

TEST_F(GlyphPairs, EveryPairOfThePagesTextsKeepsAColumnOfBackgroundBetweenItsGlyphs) {
  const auto pairs = PagePairs();
  size_t checked = 0;
  std::string touching;
  for (const auto& [font, set] : pairs) {
    std::string name;
    for (int f = 0; f < kBmpFontCount; ++f)
      if (FontManager::mInstance->GetBmpFontInfo(GetBmpFontMetrics(f).name) == font) name = GetBmpFontMetrics(f).name;
    for (const std::string& pair : set) {
      const int width = 3 * font->cellHeight + 40;
      // Where each glyph's body lies (ink of half cover or more), and what the pair covers at all.
      const std::vector<bool> first = Inked(font, pair.substr(0, 1), width, 0x80);
      const std::vector<bool> both = Inked(font, pair, width, kBackgroundAlpha);
      const int pen = font->advance[static_cast<unsigned char>(pair[0])];
      const std::vector<bool> second = Inked(font, pair.substr(1), width, 0x80);
      const int firstEnd = int(std::find(first.rbegin(), first.rend(), true).base() - first.begin());
      const int secondFrom = pen + int(std::find(second.begin(), second.end(), true) - second.begin());
      if (firstEnd == 0 || secondFrom >= width) continue;  // a blank glyph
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
