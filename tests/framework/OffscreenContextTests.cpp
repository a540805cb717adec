/*
 * Draws small bitmaps through an offscreen context and reads single pixels back to pin its
 * blending, clipping, moving, text and resizing. Expected values come from three sources:
 * hand-worked constants, a reference that computes one pixel at a time, and a twin target drawn in
 * separate steps. Pixels are 0xAARRGGBB words. A context built from a size brings its own bitmap,
 * while one built from a bitmap draws into that bitmap, which the test then reads directly. The
 * random generators have fixed seeds, so a failure repeats with the same pixels.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "framework/CLumOffscreenContext.h"
#include "tests/framework/DrawTestUtil.h"

using drawtest::MakeBmp;
using drawtest::MakeFilled;

namespace {

// Each byte scaled by the matching byte of the colour.
uint32_t Tinted(uint32_t p, uint32_t colour) {
  // Each channel, alpha included, becomes product >> 8 and is rounded down. Full by full is 255 *
  // 255 >> 8 = 254, so even an opaque white tint darkens a little and no tinted pixel is fully
  // opaque.
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) out |= ((p >> shift & 255) * (colour >> shift & 255) >> 8) << shift;
  return out;
}

// One source pixel drawn over one destination pixel; the text is printed when the case fails.
struct BlendCase {
  const char* what;
  uint32_t src, dst, expected;
};

// The worked values of the blend rules.
TEST(CLumOffscreenContext, CopyBmpBlendsByTheIntegerRule) {
  // The alphas show the rule's edges. 0x80 + 0x90 passes 255 and stops at 0xFF, while 0x10 + 0x20
  // gives 0x31, one more than the plain sum. In these two rows the alpha is fixed by hand and only
  // the colours come from the reference. A source of alpha 0 leaves the destination whole, its
  // alpha included, but alpha 1 already changes it.
  const BlendCase cases[] = {
      {"opaque source keeps its colour", 0xFF123456, 0x80FFFFFF, 0xFF123456},
      {"opaque over opaque", 0xFFABCDEF, 0xFF000000, 0xFFABCDEF},
      {"transparent black over opaque white leaves it", 0x00000000, 0xFFFFFFFF, 0xFFFFFFFF},
      {"transparent colour over a translucent pixel leaves it", 0x00FF00FF, 0x40102030, 0x40102030},
      {"transparent over transparent leaves it", 0x00000000, 0x00000000, 0x00000000},
      {"alpha 1 over opaque white still blends", 0x01000000, 0xFFFFFFFF, 0xFFFEFEFE},
      {"white at 128 over opaque black", 0x80FFFFFF, 0xFF000000, 0xFF818181},
      {"black at 128 over opaque white", 0x80000000, 0xFFFFFFFF, 0xFF7F7F7F},
      {"alpha sums saturate", 0x80FF0000, 0x90000000, 0xFF000000 | (drawtest::ReferenceCopy(0x80FF0000, 0x90000000) & 0xFFFFFF)},
      {"alpha sum below 255", 0x10000000, 0x20000000, 0x31000000 | (drawtest::ReferenceCopy(0x10000000, 0x20000000) & 0xFFFFFF)},
  };
  for (const BlendCase& c : cases) {
    // A new context for each case, so no result carries over into the next.
    CLumOffscreenContext ctx(1, 1);
    drawtest::Fill(*ctx.GetBitmap(), c.dst);
    auto src = MakeFilled(1, 1, c.src);
    ctx.CopyBmp(0, 0, 1, 1, src.get(), 0, 0);
    EXPECT_EQ(ctx.GetBitmap()->GetPixel(0, 0), c.expected) << c.what;
  }
}

// Rows of every length (vector body and tail) against the rule computed channel by channel: a random row,
// one with every other source pixel fully transparent, one transparent throughout and one of opaque and
// transparent source pixels alone.
TEST(CLumOffscreenContext, CopyBmpMatchesTheRuleOnRandomPixels) {
  std::mt19937 rng(7);
  // Lengths below four, multiples of four and lengths one past a multiple (5, 13, 37), so leftover
  // pixels at the end of a row are reached as well as whole groups.
  for (int width : {1, 3, 4, 5, 8, 13, 37}) {
    constexpr int kRows = 4;
    std::vector<uint32_t> s(size_t(width) * kRows), d(s.size());
    for (auto& p : s) p = rng();
    for (auto& p : d) p = rng();
    // Row 0 stays random. Row 1 loses its alpha in the odd columns, row 2 everywhere, and row 3 is
    // clear in every third column and opaque in the others.
    for (size_t x = 0; x < size_t(width); ++x) {
      if (x % 2) s[size_t(width) + x] &= 0x00FFFFFFu;
      s[2 * size_t(width) + x] &= 0x00FFFFFFu;
      // Only opaque and clear pixels, over a destination that is neither.
      s[3 * size_t(width) + x] = x % 3 ? s[3 * size_t(width) + x] | 0xFF000000u : s[3 * size_t(width) + x] & 0x00FFFFFFu;
      d[3 * size_t(width) + x] = (d[3 * size_t(width) + x] & 0x00FFFFFFu) | 0x80000000u;
    }
    auto target = MakeBmp(width, kRows, d);
    CLumOffscreenContext over(target.get());
    auto src = MakeBmp(width, kRows, s);
    over.CopyBmp(0, 0, width, kRows, src.get(), 0, 0);
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < width; ++x) {
        const size_t i = size_t(y) * size_t(width) + size_t(x);
        // The reference needs the destination as it was before the draw, which d still holds.
        ASSERT_EQ(target->GetPixel(x, y), drawtest::ReferenceCopy(s[i], d[i])) << "width " << width << " at " << x;
      }
    }
  }
}

// The tinted copy (text) against the tint and the blend done one after the other by the oracle: rows of every
// length, opaque and translucent, and a box reaching past the source, whose missing pixels are transparent
// black.
TEST(CLumOffscreenContext, CopyBmpTintedIsTheBlendOfTheTintedSource) {
  std::mt19937 rng(11);
  // All four channels differ, so a tint applied to the wrong channel gives a wrong pixel.
  const uint32_t colour = 0xC0FF8040;
  auto tint = [&](uint32_t p) { return Tinted(p, colour); };
  for (int width : {1, 3, 7, 8, 13, 37}) {
    // With 2, the box starts at source row 2, so target rows 2 and 3 ask for source rows 4 and 5,
    // which do not exist.
    for (int rowsPastSource : {0, 2}) {
      constexpr int kRows = 4;
      std::vector<uint32_t> s(size_t(width) * kRows), d(s.size());
      for (auto& p : s) p = rng();
      for (auto& p : d) p = rng();
      for (int x = 0; x < width; ++x) s[size_t(x)] |= 0xFF000000u;  // an opaque row
      // Alpha is left at 0 or 1, and 1 * 0xC0 >> 8 is 0. Such a pixel must count as transparent
      // after the tint even though it was not before.
      for (int x = 0; x < width; ++x) s[size_t(width) + size_t(x)] &= 0x01FFFFFFu;  // one the tint makes clear
      auto target = MakeBmp(width, kRows, d);
      CLumOffscreenContext over(target.get());
      auto src = MakeBmp(width, kRows, s);
      over.CopyBmpTinted(0, 0, width, kRows, src.get(), 0, rowsPastSource, colour);
      for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < width; ++x) {
          const int sy = y + rowsPastSource;
          // A missing source pixel is taken as 0. Tinted it is still 0, so the destination must
          // come through unchanged there.
          const uint32_t in = sy < kRows ? s[size_t(sy) * size_t(width) + size_t(x)] : 0;
          ASSERT_EQ(target->GetPixel(x, y), drawtest::ReferenceCopy(tint(in), d[size_t(y) * size_t(width) + size_t(x)]))
              << "width " << width << " at " << x << "," << y << " rows past " << rowsPastSource;
        }
      }
    }
  }
}

// Glyph-sized tinted copies onto a plain colour, drawn again and again as text is: each draw is the oracle's
// blend of the source's present pixels over the destination's present pixels, after the source's pixels
// changed in place, with another plain colour, another tint, and a destination plain but for one pixel.
TEST(CLumOffscreenContext, RepeatedTintedCopiesFollowTheSourceTheColourAndTheBackground) {
  std::mt19937 rng(5);
  constexpr int kRows = 10;
  for (int width : {1, 5, 8}) {
    std::vector<uint32_t> s(size_t(width) * kRows);
    for (auto& p : s) p = rng();
    auto src = MakeBmp(width, kRows, s);
    // Each row after the second changes one thing against the row before it. The source bitmap
    // lives through all the steps while target and context are new, so a result remembered from an
    // earlier draw of this source would show up as a wrong pixel.
    const struct {
      const char* what;
      uint32_t plain, colour;
      bool changeSource;
      int odd;  // index of a destination pixel that differs, or -1
    } steps[] = {{"first draw", 0xFFDCDFDA, 0xFF4B4B4B, false, -1},
                 {"the same again", 0xFFDCDFDA, 0xFF4B4B4B, false, -1},
                 {"source changed in place", 0xFFDCDFDA, 0xFF4B4B4B, true, -1},
                 {"another plain colour", 0xFF30333A, 0xFF4B4B4B, false, -1},
                 {"another tint", 0xFF30333A, 0xC0FF8040, false, -1},
                 {"one destination pixel differs", 0xFF30333A, 0xC0FF8040, false, width * kRows - 1}};
    for (const auto& step : steps) {
      SCOPED_TRACE(testing::Message() << step.what << ", width " << width);
      // The new pixels go in through the locked memory, with no drawing call. Rows are copied
      // singly because the bitmap's row length need not equal width * 4. The vector s changes with
      // them, so the reference follows.
      if (step.changeSource) {
        for (auto& p : s) p = rng();
        auto* base = static_cast<uint8_t*>(src->LockPixels());
        for (int y = 0; y < kRows; ++y)
          std::memcpy(base + size_t(y) * size_t(src->GetRowBytes()), &s[size_t(y) * size_t(width)], size_t(width) * 4);
        src->UnlockPixels();
      }
      // The target is rebuilt for each step; otherwise translucent tints would pile up on earlier
      // results.
      std::vector<uint32_t> d(s.size(), step.plain);
      if (step.odd >= 0) d[size_t(step.odd)] = 0xFF102030;
      auto target = MakeBmp(width, kRows, d);
      CLumOffscreenContext over(target.get());
      over.CopyBmpTinted(0, 0, width, kRows, src.get(), 0, 0, step.colour);
      for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < width; ++x) {
          const size_t i = size_t(y) * size_t(width) + size_t(x);
          ASSERT_EQ(target->GetPixel(x, y), drawtest::ReferenceCopy(Tinted(s[i], step.colour), d[i]))
              << "at " << x << "," << y;
        }
      }
    }
  }
}

// The one-pass forms against the steps they stand for, done one after the other on a twin target: random
// pixels with opaque runs (an opaque top source hides what lies under it), rows of every length, a box the
// target cuts, a source box the target cuts, and a source smaller than the box (the steps themselves then).
TEST(CLumOffscreenContext, OnePassDrawsEqualTheirStepsOneAfterTheOther) {
  std::mt19937 rng(5);
  // About two pixels in three are made opaque and the rest keep a random alpha. Then every fifth
  // pixel has an even chance of losing its alpha, so runs of opaque pixels are broken by clear
  // ones.
  auto pixels = [&](int w, int h) {
    std::vector<uint32_t> p(size_t(w) * size_t(h));
    for (auto& v : p) v = rng() % 3 == 0 ? rng() : (rng() | 0xFF000000u);
    for (size_t i = 0; i < p.size(); i += 5) p[i] &= rng() % 2 ? 0x00FFFFFFu : 0xFFFFFFFFu;  // some see-through
    return p;
  };
  // Box position and size in the target, then the offset into the source.
  struct Case {
    const char* what;
    int x, y, w, h, sx, sy;
  };
  // The cut cases, worked out: x 30 with width 20 leaves columns 30 to 36 of 37. x -3, y -1 starts
  // the visible part at source column 3, row 1. Offset 4, 2 leaves 33 source columns and 4 rows
  // for a box of 37 by 6, yet the clearing must still cover the whole box.
  const Case cases[] = {{"whole", 0, 0, 37, 6, 0, 0},       {"one column", 3, 1, 1, 4, 2, 1},
                        {"eight", 1, 0, 8, 6, 0, 0},        {"cut by the target", 30, 2, 20, 9, 1, 0},
                        {"left of the target", -3, -1, 13, 5, 0, 0}, {"past the source", 0, 0, 37, 6, 4, 2}};
  constexpr int kW = 37, kH = 6;
  for (const Case& c : cases) {
    const auto d = pixels(kW, kH);
    auto under = MakeBmp(kW, kH, pixels(kW, kH));
    auto over = MakeBmp(kW, kH, pixels(kW, kH));
    // Both targets start from the same pixels, so a difference at the end can only come from the
    // drawing.
    auto oneTarget = MakeBmp(kW, kH, d), stepsTarget = MakeBmp(kW, kH, d);
    CLumOffscreenContext one(oneTarget.get()), steps(stepsTarget.get());
    // Stands for ClearRect followed by CopyBmp on the same box.
    one.ClearAndCopyBmp(c.x, c.y, c.w, c.h, under.get(), c.sx, c.sy);
    steps.ClearRect(c.x, c.y, c.w, c.h);
    steps.CopyBmp(c.x, c.y, c.w, c.h, under.get(), c.sx, c.sy);
    // The offsets are swapped for the upper source, so the two sources are read at different
    // places. In the "one column" case the lower starts at 2, 1 and the upper at 1, 2. Using one
    // offset for both would fail.
    one.CopyBmpStacked(c.x, c.y, c.w, c.h, under.get(), c.sx, c.sy, over.get(), c.sy, c.sx);
    // Lower source first, upper last; the blend depends on this order. Both targets still carry
    // the result of the first pair of draws, so the comparison below covers both forms.
    steps.CopyBmp(c.x, c.y, c.w, c.h, under.get(), c.sx, c.sy);
    steps.CopyBmp(c.x, c.y, c.w, c.h, over.get(), c.sy, c.sx);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        ASSERT_EQ(oneTarget->GetPixel(x, y), stepsTarget->GetPixel(x, y)) << c.what << " at " << x << "," << y;
  }
}

TEST(CLumOffscreenContext, CopyBmpAlphaScalesTheSourceAlpha) {
  struct Case {
    const char* what;
    uint32_t src, dst;
    float factor;
    uint32_t expected;
  };
  // Half of opaque white gives 0x80 in each colour, one less than the 0x81 of a source whose own
  // alpha is 0x80. At factor 1 the result equals that of the plain copy.
  const Case cases[] = {
      {"half of opaque white over black", 0xFFFFFFFF, 0xFF000000, 0.5f, 0xFF808080},
      {"factor 1 equals CopyBmp", 0x80FFFFFF, 0xFF000000, 1.0f, 0xFF818181},
      {"factor 0 leaves a transparent-source blend", 0xFFFFFFFF, 0xFFFFFFFF, 0.0f, 0xFFFFFFFF},
      {"a transparent source leaves the destination", 0x00FFFFFF, 0xFF000000, 1.0f, 0xFF000000},
  };
  for (const Case& c : cases) {
    CLumOffscreenContext ctx(1, 1);
    drawtest::Fill(*ctx.GetBitmap(), c.dst);
    auto src = MakeFilled(1, 1, c.src);
    ctx.CopyBmpAlpha(0, 0, 1, 1, src.get(), c.factor, 0, 0);
    EXPECT_EQ(ctx.GetBitmap()->GetPixel(0, 0), c.expected) << c.what;
  }
}

TEST(CLumOffscreenContext, CopyBmpAlphaOfAPremultipliedSourceWeighsColoursByTheFactor) {
  CLumOffscreenContext ctx(1, 1);
  drawtest::Fill(*ctx.GetBitmap(), 0xFF000000);
  auto src = MakeFilled(1, 1, 0x80FFFFFF);
  src->MakeAlphaPreMultiplied();  // 0x80808080
  ctx.CopyBmpAlpha(0, 0, 1, 1, src.get(), 0.5f, 0, 0);
  // The alpha 0x80 scaled by one half is 64, giving the weight 64 * 256 + 255 = 16639. The colours
  // already carry their alpha, so they take the factor alone, int(0.5 * 65535) = 32767, and are
  // not scaled by alpha a second time.
  const uint32_t k = uint32_t(int(128 * 0.5f));
  const uint32_t expected = drawtest::ReferenceBlend(0x80808080, 0xFF000000, k * 256 + 255, uint64_t(int(0.5f * 65535.0f)));
  EXPECT_EQ(ctx.GetBitmap()->GetPixel(0, 0), expected);
}

TEST(CLumOffscreenContext, CopyBmpAlphaRefusesAPremultipliedTarget) {
  CLumOffscreenContext ctx(1, 1);
  // An opaque pixel keeps its value when premultiplied, so the final check can compare with the
  // colour filled in here. Either draw of opaque white would have changed it.
  drawtest::Fill(*ctx.GetBitmap(), 0xFF102030);
  ctx.GetBitmap()->MakeAlphaPreMultiplied();
  auto straight = MakeFilled(1, 1, 0xFFFFFFFF);
  auto premultiplied = MakeFilled(1, 1, 0xFFFFFFFF);
  premultiplied->MakeAlphaPreMultiplied();
  ctx.CopyBmpAlpha(0, 0, 1, 1, straight.get(), 1.0f, 0, 0);
  ctx.CopyBmpAlpha(0, 0, 1, 1, premultiplied.get(), 1.0f, 0, 0);
  EXPECT_EQ(ctx.GetBitmap()->GetPixel(0, 0), 0xFF102030u);
}

TEST(CLumOffscreenContext, MaxAndSubtractRules) {
  CLumOffscreenContext ctx(2, 1);
  // Second pixel, channel by channel: the larger of 80 and 10, 40 and 20, 50 and 70, 60 and 80
  // (hex) gives 0x80407080.
  auto dst = MakeBmp(2, 1, {0x80405060, 0x80405060});
  CLumOffscreenContext maxCtx(dst.get());
  auto src = MakeBmp(2, 1, {0x00FFFFFF, 0x10207080});
  maxCtx.CopyBmpMax(0, 0, 2, 1, src.get(), 0, 0);
  EXPECT_EQ(dst->GetPixel(0, 0), 0x80405060u) << "alpha 0 sources are skipped even with larger colours";
  EXPECT_EQ(dst->GetPixel(1, 0), 0x80407080u);

  // Works on the result of the maximum. The source's alpha is taken from every channel, alpha
  // included: 0x80405060 less 0x30 each is 0x50102030. With 0xFF each channel stops at 0 instead
  // of wrapping round.
  auto sub = MakeBmp(2, 1, {0x30000000, 0xFF000000});
  maxCtx.CopyBmpSubUsingAlpha(0, 0, 2, 1, sub.get(), 0, 0);
  EXPECT_EQ(dst->GetPixel(0, 0), 0x50102030u);
  EXPECT_EQ(dst->GetPixel(1, 0), 0x00000000u);
}

// Opaque source whose pixel (x, y) encodes its own position.
std::unique_ptr<CLumBmp> PositionBmp(int width, int height) {
  // The column goes into the blue byte and the row into the green one, so 0xFF00031D names column
  // 29 of row 3. Both must stay below 256 to be told apart.
  std::vector<uint32_t> px;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) px.push_back(0xFF000000u | uint32_t(y) << 8 | uint32_t(x));
  return MakeBmp(width, height, px);
}

TEST(CLumOffscreenContext, CopiesClipAgainstBothBitmaps) {
  auto src = PositionBmp(30, 4);
  CLumOffscreenContext ctx(20, 4);
  // Five columns fall off the left, so target columns 0 to 14 take source columns 7 to 21, and 21
  // is 0x15.
  ctx.CopyBmp(-5, 0, 20, 1, src.get(), 2, 0);
  EXPECT_EQ(ctx.GetBitmap()->GetPixel(0, 0), 0xFF000007u) << "starts at column 0 with source column sx + 5";
  EXPECT_EQ(ctx.GetBitmap()->GetPixel(14, 0), 0xFF000015u);
  EXPECT_EQ(ctx.GetBitmap()->GetPixel(15, 0), 0u) << "15 columns wide";

  // Source columns -3 to -1 do not exist, so target columns 0 to 2 keep their blank pixels.
  ctx.CopyBmp(0, 1, 20, 1, src.get(), -3, 0);
  EXPECT_EQ(ctx.GetBitmap()->GetPixel(2, 1), 0u);
  EXPECT_EQ(ctx.GetBitmap()->GetPixel(3, 1), 0xFF000000u) << "source column 0 lands at x + 3";

  // The source has columns 25 to 29 and rows 2 and 3 left, so only target columns 10 to 14 are
  // drawn although the box is 20 wide and 5 high.
  ctx.CopyBmp(10, 2, 20, 5, src.get(), 25, 2);
  EXPECT_EQ(ctx.GetBitmap()->GetPixel(14, 3), 0xFF00031Du) << "only the columns and rows that exist";
  EXPECT_EQ(ctx.GetBitmap()->GetPixel(15, 3), 0u);
}

TEST(CLumOffscreenContext, MoveRectShiftsOverlappingPixelsExactly) {
  auto bmp = PositionBmp(4, 3);
  CLumOffscreenContext ctx(bmp.get());
  tagLumRect all{0, 0, 4, 3};
  // Row 0 receives row 1 and row 1 receives row 2. What leaves the rectangle is lost, and the
  // strip nothing moves into keeps its pixels.
  ctx.MoveRect(&all, 0, -1);
  EXPECT_EQ(bmp->GetPixel(2, 0), 0xFF000102u) << "every row up by one";
  EXPECT_EQ(bmp->GetPixel(2, 1), 0xFF000202u);
  EXPECT_EQ(bmp->GetPixel(2, 2), 0xFF000202u) << "the bottom row stays";

  auto right = PositionBmp(4, 3);
  CLumOffscreenContext ctx2(right.get());
  // Source and destination overlap within each row. Copying from left to right in place would
  // smear column 0 over the row, and column 3 would read 0xFF000100 instead of 0xFF000102.
  ctx2.MoveRect(&all, 1, 0);
  EXPECT_EQ(right->GetPixel(0, 1), 0xFF000100u) << "column 0 stays";
  EXPECT_EQ(right->GetPixel(1, 1), 0xFF000100u);
  EXPECT_EQ(right->GetPixel(3, 1), 0xFF000102u);

  auto down = PositionBmp(4, 3);
  CLumOffscreenContext ctx3(down.get());
  // A diagonal move: (0, 1) gets the old (1, 0), and (2, 2) gets the old (3, 1). Going down, a row
  // must be read before the row above it is written there.
  ctx3.MoveRect(&all, -1, 1);
  EXPECT_EQ(down->GetPixel(0, 1), 0xFF000001u);
  EXPECT_EQ(down->GetPixel(2, 2), 0xFF000103u);
}

TEST(CLumOffscreenContext, CopyToContextBlendsIntoAnotherOffscreen) {
  CLumOffscreenContext big(20, 20);
  drawtest::Fill(*big.GetBitmap(), 0xFF00FF00);
  CLumOffscreenContext small(10, 10);
  // The larger source is cut to the 10 by 10 target; its last pixel shows that the whole target is
  // covered.
  big.CopyToContext(&small);
  EXPECT_EQ(small.GetBitmap()->GetPixel(9, 9), 0xFF00FF00u);
  EXPECT_EQ(small.GetBitmap()->GetPixel(0, 0), 0xFF00FF00u);
}

TEST(CLumOffscreenContext, CharTextOutDrawsFixedCells) {
  // Strip of 128 cells 2 x 1: the cell of code c is opaque with blue = c.
  std::vector<uint32_t> px;
  // Two equal pixels for each code make one row of the strip, so a cell's row number is its
  // character code.
  for (int c = 0; c < 128; ++c) px.insert(px.end(), 2, 0xFF000000u | uint32_t(c));
  auto strip = MakeBmp(2, 128, px);
  tagLumCharTextParam param{strip.get(), 2, 1};
  CLumOffscreenContext ctx(10, 1);
  char empty[] = "";
  ctx.CharTextOut(&param, 0, 0, empty, 0);
  EXPECT_EQ(ctx.GetBitmap()->GetPixel(0, 0), 0u) << "count 0 and an empty text draw nothing";

  // Count 0 draws up to the terminator. Cells are 2 wide: 'A' fills columns 0 and 1, the high byte
  // still takes up columns 2 and 3, and 'B' starts at column 4.
  char text[] = {'A', char(0xC1), 'B', 0};
  ctx.CharTextOut(&param, 0, 0, text, 0);
  EXPECT_EQ(ctx.GetBitmap()->GetPixel(1, 0), 0xFF000041u);
  EXPECT_EQ(ctx.GetBitmap()->GetPixel(2, 0), 0u) << "a byte of 128 or more leaves its cell blank";
  EXPECT_EQ(ctx.GetBitmap()->GetPixel(4, 0), 0xFF000042u);
}

TEST(CLumOffscreenContext, ResizeGivesANewBlankTarget) {
  CLumOffscreenContext ctx(4, 4);
  drawtest::Fill(*ctx.GetBitmap(), 0xFFFFFFFF);
  // The bitmap is fetched again after the resize, and (7, 1) lies outside the old 4 by 4 area. It
  // must read 0, not the white filled in before.
  ASSERT_TRUE(ctx.Resize(8, 2));
  EXPECT_EQ(ctx.GetBitmap()->GetWidth(), 8);
  EXPECT_EQ(ctx.GetBitmap()->GetPixel(7, 1), 0u);
  ctx.SetBrushColor(0xFF0000FF);
  ctx.FillRect(0, 0, 8, 2);
  EXPECT_EQ(ctx.GetBitmap()->GetPixel(7, 1), 0xFF0000FFu) << "vector drawing follows the new world";

  // A zero width is refused, but the old target is gone all the same.
  EXPECT_FALSE(ctx.Resize(0, 2));
  ctx.FillRect(0, 0, 8, 2);  // no world left: draws nothing and must not touch freed pixels
}

}  // namespace
