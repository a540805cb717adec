#include <gtest/gtest.h>

#include "framework/CLumOffscreenContext.h"
#include "tests/framework/DrawTestUtil.h"

namespace {

// A strip of 128 cells 6 x 2; the glyph of code c is opaque white over its first glyphWidth[c] columns.
struct SyntheticFont {
  std::unique_ptr<CLumBmp> strip;
  tagLumBmpFontInfo info{};
  SyntheticFont() {
    for (int c = 0; c < 128; ++c) info.advance[c] = info.glyphWidth[c] = 2;
    info.glyphWidth['A'] = 4, info.advance['A'] = 6;
    info.glyphWidth['B'] = 3, info.advance['B'] = 3;
    info.glyphWidth['C'] = 6, info.advance['C'] = 6;
    info.cellHeight = 2;
    info.textHeight = 2;
    std::vector<uint32_t> px;
    for (int c = 0; c < 128; ++c)
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x) px.push_back(x < info.glyphWidth[c] ? 0xFFFFFFFF : 0);
    strip = drawtest::MakeBmp(6, 256, px);
    info.image = strip.get();
  }
};

// Columns of row y that hold ink (a blank cell copied over transparency only raises alpha to 1).
std::string Ink(CLumBmp* bmp, int y) {
  std::string s;
  for (int x = 0; x < bmp->GetWidth(); ++x) s += bmp->GetPixel(x, y) >> 24 > 1 ? '#' : '.';
  return s;
}

TEST(DrawBmpTextProportional, PenMovesByTheAdvances) {
  SyntheticFont font;
  CLumOffscreenContext ctx(16, 3);
  ctx.DrawBmpTextProportional(2, 1, "AB", 100, &font.info, 0xFFFFFFFF, false);
  EXPECT_EQ(Ink(ctx.GetBitmap(), 0), "................");
  EXPECT_EQ(Ink(ctx.GetBitmap(), 1), "..####..###.....");
  EXPECT_EQ(Ink(ctx.GetBitmap(), 2), "..####..###.....");
  EXPECT_EQ(LumGetBmpTextWidth(&font.info, "AB"), 9);
  EXPECT_EQ(LumGetBmpTextWidth(&font.info, ""), 0);
  EXPECT_EQ(LumGetBmpTextWidth(nullptr, "AB"), 0);
  EXPECT_EQ(LumGetBmpTextWidth(&font.info, "\xC1"), 6) << "high bytes use their low seven bits";
}

TEST(DrawBmpTextProportional, TheLastGlyphIsCutAtTheWidth) {
  SyntheticFont font;
  CLumOffscreenContext ctx(20, 2);
  ctx.DrawBmpTextProportional(0, 0, "CCC", 10, &font.info, 0xFFFFFFFF, false);
  EXPECT_EQ(Ink(ctx.GetBitmap(), 0), "##########..........");
}

TEST(DrawBmpTextProportional, TabsStopEveryFortyPixelsOfTheContext) {
  SyntheticFont font;
  struct Case {
    int x;
    bool expand;
    int inkAt;
  };
  for (const Case& c : {Case{47, true, 80}, Case{80, true, 120}, Case{47, false, 47}}) {
    CLumOffscreenContext ctx(130, 2);
    ctx.DrawBmpTextProportional(c.x, 0, "\rA", 200, &font.info, 0xFFFFFFFF, c.expand);
    EXPECT_EQ(Ink(ctx.GetBitmap(), 0).find('#'), size_t(c.inkAt)) << "from " << c.x;
  }
}

TEST(DrawBmpTextProportional, GlyphsTakeTheTint) {
  SyntheticFont font;
  for (uint32_t colour : {0xFF4080C0u, 0x80FF0000u}) {
    CLumOffscreenContext ctx(8, 2);
    ctx.DrawBmpTextProportional(0, 0, "A", 8, &font.info, colour, false);
    const uint32_t tinted = (255 * (colour >> 24) >> 8) << 24 | (255 * (colour >> 16 & 255) >> 8) << 16 |
                            (255 * (colour >> 8 & 255) >> 8) << 8 | (255 * (colour & 255) >> 8);
    EXPECT_EQ(ctx.GetBitmap()->GetPixel(1, 1), drawtest::ReferenceCopy(tinted, 0)) << std::hex << colour;
  }
  CLumOffscreenContext ctx(8, 2);
  tagLumBmpFontInfo noImage = font.info;
  noImage.image = nullptr;
  ctx.DrawBmpTextProportional(0, 0, "A", 8, &noImage, 0xFFFFFFFF, false);
  ctx.DrawBmpTextProportional(0, 0, "A", 8, nullptr, 0xFFFFFFFF, false);
  EXPECT_EQ(Ink(ctx.GetBitmap(), 0), "........");
}

TEST(DrawBmpText, FixedCellsStopAtTheTerminatingZero) {
  SyntheticFont font;
  CLumOffscreenContext ctx(20, 2);
  ctx.DrawBmpText(1, 0, "AB", 5, font.strip.get(), 0, 0);
  EXPECT_EQ(Ink(ctx.GetBitmap(), 1), ".####..###..........") << "cells as wide as the strip, 256 / 128 rows high";
  ctx.DrawBmpText(0, 0, "A", 1, nullptr, 0, 0);
}

}  // namespace
