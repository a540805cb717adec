#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Source/Common/FontManager/FontManager.h"
#include "framework/CLumBmp.h"
#include "framework/CLumOffscreenContext.h"
#include "framework/LumBundle.h"
#include "framework/ResourceManager.h"
#include "style/BmpFontMetrics.h"

namespace {

const char* const kNames[] = {FontManager::FontName_W4H9,        FontManager::FontName_Geneva9,
                              FontManager::FontName_Geneva9_for_Controls, FontManager::FontName_Geneva10,
                              FontManager::FontName_Geneva10_for_Label,   FontManager::FontName_HelvB11,
                              FontManager::FontName_HelvB11_Shadow,       FontManager::FontName_ArialB12,
                              FontManager::FontName_Mini5,                FontManager::FontName_Geneva9_Narrow};

struct Registry : testing::Test {
  void Open(const char* bundleDir) {
    ASSERT_TRUE(ResourceManager::Initialize());
    SetBundle(bundleDir);
    ASSERT_TRUE(FontManager::Initialize());
  }
  void TearDown() override {
    while (FontManager::mRefCounter > 0) FontManager::Uninitialize();
    while (ResourceManager::mRefCounter > 0) ResourceManager::Uninitialize();
    LumMacSetBundle(nullptr);
  }
  static void SetBundle(const char* dir) {
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(dir),
                                                           CFIndex(std::strlen(dir)), true);
    CFBundleRef bundle = url ? CFBundleCreate(nullptr, url) : nullptr;
    LumMacSetBundle(bundle);
    if (bundle) CFRelease(bundle);
    if (url) CFRelease(url);
  }
  tagLumBmpFontInfo* Font(const char* name) { return FontManager::mInstance->GetBmpFontInfo(name); }
};

// The generated strips: 128 rows of the cell height, and no glyph inks past its advance or glyph width (the faint
// edge smoothing leaves may: it is drawn in the letter spacing and cut at the advance).
TEST_F(Registry, TheBuiltStripsMatchTheirMetrics) {
  Open(ZEMRA_BUNDLE_DIR);
  const int cellHeights[] = {10, 10, 10, 11, 11, 12, 12, 12, 9, 10};
  for (int f = 0; f < 10; ++f) {
    tagLumBmpFontInfo* font = Font(kNames[f]);
    ASSERT_NE(font, nullptr) << kNames[f];
    ASSERT_NE(font->image, nullptr) << kNames[f] << ": strip not built";
    EXPECT_EQ(font->cellHeight, cellHeights[f]) << kNames[f];
    EXPECT_EQ(font->image->GetHeight(), 128 * font->cellHeight) << kNames[f];
    int inkedGlyphs = 0;
    for (int c = 1; c < 128; ++c) {
      int right = 0;
      for (int y = 0; y < font->cellHeight; ++y)
        for (int x = 0; x < font->image->GetWidth(); ++x)
          if (IsBmpGlyphInk(font->image->GetPixel(x, c * font->cellHeight + y), GetBmpFontMetrics(f).inkAlpha))
            right = std::max(right, x + 1);
      EXPECT_LE(right, font->advance[c]) << kNames[f] << " code " << c;
      EXPECT_LE(right, font->glyphWidth[c]) << kNames[f] << " code " << c;
      inkedGlyphs += right > 0;
    }
    EXPECT_GT(inkedGlyphs, 90) << kNames[f] << ": letters, digits and the slot glyphs are drawn";
  }
}

TEST_F(Registry, MetricsHoldTheGivenValues) {
  Open(ZEMRA_BUNDLE_DIR);
  EXPECT_EQ(Font("FontHelvB11")->cellHeight, 12);
  EXPECT_EQ(Font("NoSuchFont"), nullptr);
  EXPECT_EQ(LumGetBmpTextWidth(Font("FontArialB12"), "10"), 14);
  EXPECT_EQ(LumGetBmpTextWidth(Font("FontGeneva9"), "Wi"), 10);
  EXPECT_EQ(LumGetBmpTextWidth(Font("TextW4H9"), "1.5"), 12);
  EXPECT_EQ(LumGetBmpTextWidth(Font("FontHelvB11_Shadow"), "MNr"), 19);
  EXPECT_EQ(LumGetBmpTextWidth(Font("FontHelvB11"), "MNr"), 24);
  EXPECT_EQ(Font("FontHelvB11_Shadow")->glyphWidth['M'], 11);
  EXPECT_EQ(LumGetBmpTextWidth(Font("FontGeneva9"), "\x01\x02\x17\x18\x19"), 1 + 10 + 7 + 5 + 7);
  EXPECT_EQ(LumGetBmpTextWidth(Font("FontMiniMoji5"), "W i"), 11);
  EXPECT_STREQ(FontManager::FontName_ParamValue, "FontGeneva9");
  EXPECT_STREQ(FontManager::FontName_ParamLabel, "FontHelvB11");
  EXPECT_STREQ(FontManager::FontName_CategoryLabel, "FontArialB12");
  const int widest[] = {5, 10, 10, 10, 10, 11, 11, 14, 7, 10};
  for (int f = 0; f < 10; ++f) {
    tagLumBmpFontInfo* font = Font(kNames[f]);
    EXPECT_EQ(*std::max_element(font->advance, font->advance + 128), widest[f]) << kNames[f];
  }
}

TEST_F(Registry, AMissingStripStillRegistersItsRecord) {
  Open("/nonexistent-folder");
  tagLumBmpFontInfo* font = Font("FontMiniMoji5");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->image, nullptr);
  CLumOffscreenContext ctx(20, 10);
  ctx.DrawBmpTextProportional(0, 0, "Hi", 20, font, 0xFFFFFFFF, false);  // draws nothing
  EXPECT_EQ(ctx.GetBitmap()->GetPixel(1, 3), 0u);
}

TEST_F(Registry, ReferencesCount) {
  Open(ZEMRA_BUNDLE_DIR);
  FontManager* registry = FontManager::mInstance;
  ASSERT_TRUE(FontManager::Initialize());
  FontManager::Uninitialize();
  EXPECT_EQ(FontManager::mInstance, registry);
  FontManager::Uninitialize();
  EXPECT_EQ(FontManager::mInstance, nullptr);
}

// Value texts in a real strip: tinted, cut at the width, with the plus glyph of slot 2.
TEST_F(Registry, ProportionalTextFromARealStrip) {
  Open(ZEMRA_BUNDLE_DIR);
  tagLumBmpFontInfo* font = Font("FontGeneva9");
  CLumOffscreenContext ctx(80, 10);
  ctx.DrawBmpTextProportional(0, 0, "\x02" "12", 80, font, 0xFFFFC000, false);
  uint32_t brightest = 0;
  int inked = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 80; ++x) {
      const uint32_t p = ctx.GetBitmap()->GetPixel(x, y);
      if (!(p >> 24)) continue;
      ++inked;
      EXPECT_LT(x, LumGetBmpTextWidth(font, "\x02" "12"));
      if ((p >> 24) > (brightest >> 24)) brightest = p;
      EXPECT_EQ(p & 0xFF, 0u) << "the tint has no blue";
    }
  EXPECT_GT(inked, 10);
  EXPECT_GE(brightest >> 16 & 0xFF, 0xF0u);
  if (std::getenv("ZEMRA_SAVE_PNG")) LumSaveBmpAsPNG(ctx.GetBitmap(), "font-sample.png");
}

// Every glyph's ink (its shadow too; the faint edge smoothing leaves lies in the spacing) stays within its advance,
// and a measured glyph's ends at its free column, so text reads without gaps (a fixed glyph is centred in its
// cell); one line per font is saved as font-lines.png (in the test's folder) for a person to look at.
TEST_F(Registry, GlyphsEndAtTheirAdvanceAndWordsHaveNoGaps) {
  Open(ZEMRA_BUNDLE_DIR);
  for (int f = 0; f < kBmpFontCount; ++f) {
    const char* name = kNames[f];
    tagLumBmpFontInfo* font = Font(name);
    ASSERT_NE(font->image, nullptr) << name;
    for (int c = 33; c < 127; ++c) {
      int inkEnd = 0, strongEnd = 0;
      for (int y = c * font->cellHeight; y < (c + 1) * font->cellHeight; ++y)
        for (int x = 0; x < font->image->GetWidth(); ++x) {
          const uint32_t p = font->image->GetPixel(x, y);
          if (p >> 24) inkEnd = std::max(inkEnd, x + 1);
          if (IsBmpGlyphInk(p, GetBmpFontMetrics(f).inkAlpha)) strongEnd = std::max(strongEnd, x + 1);
        }
      if (inkEnd == 0) continue;
      if (GetBmpFontMetrics(f).measured[c]) {
        EXPECT_GE(inkEnd, font->advance[c] - kBmpLetterSpacing - 1) << name << " '" << char(c) << "' leaves a gap";
      }
      EXPECT_LE(strongEnd, font->advance[c]) << name << " '" << char(c) << "' inks past its advance";
    }
  }

  // The widest run of empty columns inside a word of the label font.
  auto widestGap = [&](const char* name, const char* word) {
    tagLumBmpFontInfo* font = Font(name);
    CLumOffscreenContext ctx(120, font->cellHeight);
    ctx.DrawBmpTextProportional(0, 0, word, 120, font, 0xFFFFFFFF, false);
    std::vector<bool> inked(120);
    for (int x = 0; x < 120; ++x)
      for (int y = 0; y < font->cellHeight; ++y) inked[size_t(x)] = inked[size_t(x)] || (ctx.GetBitmap()->GetPixel(x, y) >> 24) != 0;
    const auto first = std::find(inked.begin(), inked.end(), true), last = std::find(inked.rbegin(), inked.rend(), true).base();
    int widest = 0, run = 0;
    for (auto it = first; it != last; ++it) {
      run = *it ? 0 : run + 1;
      widest = std::max(widest, run);
    }
    return widest;
  };
  EXPECT_LE(widestGap(FontManager::FontName_ParamLabel, "Knob"), kBmpLetterSpacing);
  EXPECT_LE(widestGap(FontManager::FontName_CategoryLabel, "Knob"), kBmpLetterSpacing);

  const char* line = "Knob Curve DrumKit Setting A032 -094 50:50";
  CLumOffscreenContext sheet(240, 14 * 10);
  sheet.SetBrushColor(0xFF2A2D33);
  sheet.FillRect(0, 0, 240, 14 * 10);
  for (int f = 0; f < 10; ++f)
    sheet.DrawBmpTextProportional(2, 1 + 14 * f, line, 236, Font(kNames[f]), 0xFFE8EAED, false);
  EXPECT_TRUE(LumSaveBmpAsPNG(sheet.GetBitmap(), "font-lines.png"));
}

// The letters of one word and the digits of one number keep even gaps: a digit's ink stands at the column of its
// cell that any digit of its width takes, and a narrow letter is measured, not set in a wider cell ("A0 32",
// "30 0 0ms" and "Drumk it0 0 0" were drawn so). In the value faces a digit's gap is a letter's.
TEST_F(Registry, LettersAndDigitsKeepEvenGaps) {
  Open(ZEMRA_BUNDLE_DIR);
  // The solid columns of a glyph in its strip: first and last.
  auto ink = [](tagLumBmpFontInfo* font, int f, unsigned char c) {
    std::pair<int, int> span{font->image->GetWidth(), -1};
    for (int y = c * font->cellHeight; y < (c + 1) * font->cellHeight; ++y)
      for (int x = 0; x < font->image->GetWidth(); ++x)
        if (IsBmpGlyphInk(font->image->GetPixel(x, y), GetBmpFontMetrics(f).inkAlpha))
          span = {std::min(span.first, x), std::max(span.second, x)};
    return span;
  };
  // The gaps between the inks of neighbouring characters of `text` that `kind` takes, drawn at the font's advances.
  auto gaps = [&](int f, const std::string& text, int (*kind)(int)) {
    tagLumBmpFontInfo* font = Font(kNames[f]);
    std::vector<int> out;
    for (size_t i = 0, pen = 0; i + 1 < text.size(); pen += size_t(font->advance[(unsigned char)text[i]]), ++i) {
      const unsigned char a = text[i], b = text[i + 1];
      if (kind(a) && kind(b))
        out.push_back(font->advance[a] + ink(font, f, b).first - ink(font, f, a).second - 1);
    }
    return out;
  };
  auto spread = [](const std::vector<int>& g) {
    return g.empty() ? 0 : *std::max_element(g.begin(), g.end()) - *std::min_element(g.begin(), g.end());
  };
  const char* const words[] = {"A032", "CC#037", "3000ms", "Drumkit000", "C064", "0778", "1234567890"};
  // TextW4H9 sets every character in a cell of its own; the squeezed narrow face's thinnest digits stand mid-cell.
  for (int f = 1; f < kBmpFontCount - 1; ++f) {
    ASSERT_NE(Font(kNames[f])->image, nullptr) << kNames[f];
    for (const char* word : words) {
      EXPECT_LE(spread(gaps(f, word, isalpha)), 1) << kNames[f] << " letters of \"" << word << "\"";
      // The tab captions' shadowed face holds no number of two digits; its shadow lightens a glyph's faint edge.
      if (kNames[f] != FontManager::FontName_HelvB11_Shadow) {
        EXPECT_LE(spread(gaps(f, word, isdigit)), 1) << kNames[f] << " digits of \"" << word << "\"";
      }
    }
  }
  for (int f : {1, 2}) {  // FontGeneva9 and its twin for controls
    for (const char* number : {"3000", "0000", "1290", "A032", "Drumkit"}) {
      for (int g : gaps(f, number, isalnum)) EXPECT_EQ(g, kBmpLetterSpacing) << kNames[f] << " \"" << number << "\"";
    }
  }
}

}  // namespace
