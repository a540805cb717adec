/*
 * Draws through a CLumDrawContext into small bitmaps and reads single pixels back to see what was
 * painted. PortFixture ties a context to a bitmap's world, and the final test uses a bare Quartz
 * context instead. Pixel row 0 is the top row on screen, while raw Quartz calls count y upwards
 * from the bottom, so many checks pair a painted pixel with one that a flipped or shifted drawing
 * would hit. A new bitmap is expected to read 0, which therefore stands for "not painted".
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "framework/CLumDrawContext.h"
#include "tests/framework/DrawTestUtil.h"

using drawtest::MakeBmp;

namespace {

// Pixels are 0xAARRGGBB words with straight alpha, so this is opaque red.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr float kPi = 3.14159265f;

// A draw context straight over a bitmap's world: every primitive and copy goes through Quartz.
struct PortFixture {
  // The bitmap is declared before the context because members are destroyed in reverse order: the
  // context goes first, while the world it draws into still exists.
  CLumBmp target;
  std::unique_ptr<CLumDrawContext> ctx;
  PortFixture(int w, int h) {
    target.Create(w, h);
    ctx = std::make_unique<CLumDrawContext>(target.GetGWorld());
  }
  uint32_t At(int x, int y) { return target.GetPixel(x, y); }
};

// The far edges are exclusive: a 10 by 10 fill paints pixels 0 to 9 and leaves 10 alone. The check
// at row 99 catches a missing flip, which would put the square in rows 90 to 99.
TEST(CLumDrawContext, FillRectCoversTheTopRowsOnScreen) {
  PortFixture f(20, 100);
  f.ctx->SetBrushColor(kRed);
  f.ctx->FillRect(0, 0, 10, 10);
  EXPECT_EQ(f.At(0, 0), kRed);
  EXPECT_EQ(f.At(9, 9), kRed);
  EXPECT_EQ(f.At(10, 0), 0u);
  EXPECT_EQ(f.At(0, 10), 0u);
  EXPECT_EQ(f.At(0, 99), 0u);
}

TEST(CLumDrawContext, RectanglesClipToThePortAndToAClip) {
  PortFixture f(20, 20);
  f.ctx->SetBrushColor(kRed);
  // Starting at -5 with size 10, the fill reaches pixel 4 and no further; the part outside the
  // port is cut off, not moved inside.
  f.ctx->FillRect(-5, -5, 10, 10);
  EXPECT_EQ(f.At(4, 4), kRed);
  EXPECT_EQ(f.At(5, 5), 0u);

  // A Quartz clip to device rows 10..19 (the bottom half on screen).
  CGContextRef cg = f.ctx->GetCGContext();
  // The saved state must be restored after the fill, or this clip would also limit the frame and
  // the clearing below.
  CGContextSaveGState(cg);
  CGContextBeginPath(cg);
  CGContextAddLineToPoint(cg, 0, 0);
  CGContextAddLineToPoint(cg, 20, 0);
  CGContextAddLineToPoint(cg, 20, 10);
  CGContextAddLineToPoint(cg, 0, 10);
  CGContextClosePath(cg);
  CGContextClip(cg);
  f.ctx->SetBrushColor(0xFF00FF00);
  // The fill asks for all 20 rows, so only the clip can keep row 9 empty.
  f.ctx->FillRect(10, 0, 10, 20);
  CGContextRestoreGState(cg);
  EXPECT_EQ(f.At(15, 9), 0u) << "above the clip";
  EXPECT_EQ(f.At(15, 10), 0xFF00FF00u);
  EXPECT_EQ(f.At(15, 19), 0xFF00FF00u);

  f.ctx->SetPenColor(0xFF0000FF);
  // The frame spans columns 0 to 9 and rows 10 to 19, so (0, 10) and (9, 19) are its opposite
  // corners, and (5, 15) lies in its hollow middle.
  f.ctx->FrameRect(0, 10, 10, 10);
  EXPECT_EQ(f.At(0, 10), 0xFF0000FFu) << "the frame lies on the outermost pixels inside";
  EXPECT_EQ(f.At(9, 19), 0xFF0000FFu);
  EXPECT_EQ(f.At(5, 15), 0u);
  EXPECT_EQ(f.At(0, 9), 0u);

  f.ctx->ClearRect(0, 0, 2, 2);
  EXPECT_EQ(f.At(1, 1), 0u) << "clearing leaves transparent black";
}

TEST(CLumDrawContext, LinesContinueFromTheirEnd) {
  PortFixture f(12, 12);
  f.ctx->SetPenColor(kRed);
  f.ctx->MoveTo(0, 2);
  f.ctx->LineTo(9, 2);
  // No MoveTo comes between the two lines, so the vertical one can only start at (9, 2) if LineTo
  // moved the current point there.
  f.ctx->LineTo(9, 8);
  EXPECT_EQ(f.At(5, 2), kRed);
  EXPECT_EQ(f.At(5, 1), 0u);
  EXPECT_EQ(f.At(5, 3), 0u);
  EXPECT_EQ(f.At(9, 5), kRed) << "the second segment starts where the first ended";
  EXPECT_EQ(f.At(8, 5), 0u);
  EXPECT_EQ(f.At(10, 5), 0u);
}

// Angles start at 3 o'clock, and y grows downwards in these offsets, so (5, 5) is the lower right
// quarter. It lies about 7.1 pixels from the centre, inside the radius of 10. Mirroring it in
// either axis gives a pixel in a neighbouring quarter, which must stay empty; a reversed sweep
// would fill one of them.
TEST(CLumDrawContext, FilledArcsRunClockwiseOnScreenForPositiveSweeps) {
  struct Case {
    const char* what;
    float sweep;
    int filledX, filledY;  // offsets from the centre of a pixel that must be filled
  };
  const Case cases[] = {
      {"quarter from 3 to 6 o'clock", kPi / 2, 5, 5},
      {"negative sweep from 3 to 12 o'clock", -kPi / 2, 5, -5},
  };
  for (const Case& c : cases) {
    PortFixture f(40, 40);
    f.ctx->SetBrushColor(kRed);
    f.ctx->FillArc(20.0f, 20.0f, 10.0f, 0.0f, c.sweep);
    EXPECT_EQ(f.At(20 + c.filledX, 20 + c.filledY), kRed) << c.what;
    EXPECT_EQ(f.At(20 - 5, 20 + c.filledY), 0u) << c.what;
    EXPECT_EQ(f.At(20 + c.filledX, 20 - c.filledY), 0u) << c.what;
    EXPECT_EQ(f.At(20 + 12, 20), 0u) << c.what << ": outside the radius";
  }

  PortFixture f(40, 40);
  f.ctx->SetBrushColor(kRed);
  f.ctx->FillCircle(20, 20, 10);
  // Only the lower right quarter of the disc is cleared, so the pixels in the lower left and upper
  // right keep their red. The later fill in the corner lies outside the pie and would vanish if
  // the pie's clip were still set.
  f.ctx->ClearArc(20.0f, 20.0f, 10.0f, 0.0f, kPi / 2);
  EXPECT_EQ(f.At(25, 25), 0u) << "the cleared pie";
  EXPECT_EQ(f.At(15, 25), kRed);
  EXPECT_EQ(f.At(25, 15), kRed) << "the clip of the cleared pie does not outlive it";
  f.ctx->FillRect(0, 0, 2, 2);
  EXPECT_EQ(f.At(1, 1), kRed);
}

TEST(CLumDrawContext, CopyBmpLandsUprightThroughTheFlippedSpace) {
  // Each source pixel holds its row plus one in red and its column plus one in blue, so no two are
  // alike and a flipped or shifted copy cannot pass.
  std::vector<uint32_t> px;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) px.push_back(0xFF000000u | uint32_t(y + 1) << 16 | uint32_t(x + 1));
  auto src = MakeBmp(4, 3, px);
  PortFixture f(10, 10);
  f.ctx->CopyBmp(2, 3, 4, 3, src.get(), 0, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(f.At(2 + x, 3 + y), src->GetPixel(x, y)) << x << "," << y;
  EXPECT_EQ(f.At(2, 2), 0u);
  EXPECT_EQ(f.At(2, 6), 0u);

  PortFixture g(10, 10);
  // Target columns 2 to 5 correspond to source columns -3 to 0, so only column 5 receives a pixel.
  // Source rows start at 1 and the bitmap has 3, so rows 1 and 2 land in target rows 0 and 1, and
  // row 2 stays empty.
  g.ctx->CopyBmp(2, 0, 4, 3, src.get(), -3, 1);
  EXPECT_EQ(g.At(5, 0), src->GetPixel(0, 1)) << "a negative source x starts the source at x + 3";
  EXPECT_EQ(g.At(4, 0), 0u);
  EXPECT_EQ(g.At(5, 2), 0u) << "only the two source rows that exist";
}

TEST(CLumDrawContext, CopyBmpAlphaScalesCoverageThroughQuartz) {
  auto src = drawtest::MakeFilled(2, 2, 0xFFFFFFFF);
  PortFixture f(4, 4);
  drawtest::Fill(f.target, 0xFF000000);
  f.ctx->CopyBmpAlpha(0, 0, 2, 2, src.get(), 0.5f, 0, 0);
  const uint32_t p = f.At(0, 0);
  EXPECT_EQ(p >> 24, 255u);
  // Half of white over black is 127.5, and the tolerance allows for rounding either way.
  EXPECT_NEAR(double(p & 255), 128.0, 1.5);
  EXPECT_EQ(f.At(3, 3), 0xFF000000u);
}

TEST(CLumDrawContext, TranslucentPixelsOutsideADrawKeepTheirBytes) {
  PortFixture f(8, 8);
  // With alpha 3, red 200 premultiplies to about 2, and dividing back gives 170, so a needless
  // conversion of this pixel would show.
  drawtest::Fill(f.target, 0x03C81E64);  // would not survive a premultiplied round trip
  f.ctx->SetBrushColor(kRed);
  f.ctx->FillRect(0, 0, 2, 2);
  EXPECT_EQ(f.At(7, 7), 0x03C81E64u);
  EXPECT_EQ(f.At(0, 0), kRed);
}

// Quartz draws straight into the port: translucent pixels inside a draw's box keep their exact bytes
// unless the draw paints them, whatever the draw.
TEST(CLumDrawContext, TranslucentPixelsInsideADrawKeepTheirBytesUnlessPainted) {
  constexpr uint32_t kBack = 0x03C81E64;
  const struct {
    const char* what;
    // Lambdas that capture nothing convert to this plain function pointer, so the context has to
    // be passed in.
    void (*draw)(CLumDrawContext&);
  } kDraws[] = {
      {"frame", [](CLumDrawContext& c) { c.FrameRect(2, 2, 12, 12); }},
      {"text", [](CLumDrawContext& c) { c.DrawText(2, 14, "H H", 3); }},
      {"line", [](CLumDrawContext& c) {
         c.MoveTo(2, 2);
         c.LineTo(13, 13);
       }},
  };
  for (const auto& d : kDraws) {
    SCOPED_TRACE(d.what);
    PortFixture f(16, 16);
    drawtest::Fill(f.target, kBack);
    f.ctx->SetPenColor(kRed);
    f.ctx->SetBrushColor(kRed);
    f.ctx->SetFont("Helvetica", 12);
    d.draw(*f.ctx);
    int painted = 0, kept = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const uint32_t p = f.At(x, y);
        // An exact match means untouched; every other pixel must look painted, which catches one
        // that merely lost precision.
        if (p == kBack) {
          ++kept;
          continue;
        }
        ++painted;
        // Red over almost transparent blue-green: the alpha grows and red leads.
        EXPECT_GE(p >> 24, 3u);
        EXPECT_GT(p >> 16 & 255, p & 255);
      }
    // Both counts are needed: without them the loop would also pass for a draw that painted
    // nothing or one that covered the whole bitmap.
    EXPECT_GT(painted, 5);
    EXPECT_GT(kept, 100);
  }
}

// Clearing part of a pixel leaves it with its colour and part of its alpha, as straight alpha holds it; a
// transparent pixel keeps its bytes.
TEST(CLumDrawContext, ClearingPartOfAPixelKeepsItsStraightColour) {
  const struct {
    uint32_t back;
    uint32_t halfAlpha;  // expected alpha of the half-cleared pixel
    uint32_t covered;    // expected wholly cleared pixel
  } kCases[] = {
      {0xFF336699, 128, 0},
      {0x80336699, 64, 0},
      {0x00FFFFFF, 0, 0x00FFFFFF},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.back);
    PortFixture f(4, 2);
    drawtest::Fill(f.target, k.back);
    // The cleared span runs from x 0.5 to 2.5. It covers half of column 0 and all of column 1, and
    // never reaches column 3, so the three checks see a partly cleared, a wholly cleared and an
    // untouched pixel.
    f.ctx->ClearRect(0.5f, 0.0f, 2.0f, 2.0f);
    const uint32_t edge = f.At(0, 1);
    EXPECT_NEAR(double(edge >> 24), double(k.halfAlpha), 1.5);
    if (k.halfAlpha) {
      EXPECT_EQ(edge & 0xFFFFFF, k.back & 0xFFFFFF);
    }
    EXPECT_EQ(f.At(1, 1), k.covered);
    EXPECT_EQ(f.At(3, 1), k.back);
  }
}

TEST(CLumDrawContext, DrawTextInksWithAFontByName) {
  PortFixture f(60, 20);
  f.ctx->SetBrushColor(0xFFFFFFFF);
  f.ctx->SetFont("Helvetica-Bold", 12);
  f.ctx->DrawText(2, 15, "Hg", 2);
  int inked = 0, above = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x)
      if (f.At(x, y) >> 24) (y < 2 ? above : inked)++;
  EXPECT_GT(inked, 20);
  EXPECT_EQ(above, 0) << "glyphs stand upright on their baseline";
}

// Control characters draw no boxes: a line break starts the next line lower down, a tab reaches the next
// column of four, anything else shows nothing. Each text inks exactly what its plain lines drawn one by one
// ink, the lines a fixed step apart.
TEST(CLumDrawContext, LineBreaksAndTabsLayOutInsteadOfDrawingBoxes) {
  auto draw = [](PortFixture& f, const char* text, double lower) {
    CGContextRef cg = f.ctx->GetCGContext();
    CGContextSetRGBFillColor(cg, 1, 1, 1, 1);
    CGContextSelectFont(cg, "Helvetica", 12, kCGEncodingMacRoman);
    // Quartz measures y from the bottom of the 60-row bitmap, so subtracting puts the baseline 14
    // rows below the top, and a larger `lower` moves the text down.
    ZemraShowUtf8TextAtPoint(cg, 2, 60 - 14 - lower, text, std::strlen(text));
  };
  auto differ = [](PortFixture& a, PortFixture& b) {
    int n = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 160; ++x) n += a.At(x, y) != b.At(x, y);
    return n;
  };
  // The step between lines, found from two plain lines.
  PortFixture two(160, 60);
  draw(two, "AB\nCD", 0);
  int step = 0;
  // The step is measured, not assumed: the search stops at the first offset where two separately
  // drawn lines match the broken text pixel for pixel. If none matches, step stays 0 and the
  // assertion ends the test.
  for (int s = 8; s <= 24 && !step; ++s) {
    PortFixture apart(160, 60);
    draw(apart, "AB", 0);
    draw(apart, "CD", s);
    if (differ(two, apart) == 0) step = s;
  }
  ASSERT_GT(step, 0) << "the second line is the plain line drawn lower down";

  struct Case {
    const char* text;
    std::vector<const char*> lines;
  };
  // A tab pads with spaces to the next multiple of four characters: "Copy" already ends at column
  // 4 and gets four spaces, "A" ends at column 1 and gets three. A carriage return followed by a
  // line feed makes one break, not two.
  const Case cases[] = {{"Receiving...\n20 %", {"Receiving...", "20 %"}},
                        {"AB\r\nCD", {"AB", "CD"}},
                        {"AB\rCD", {"AB", "CD"}},
                        {"Copy\tC", {"Copy    C"}},
                        {"A\tB", {"A   B"}},
                        {"X\x01Y\x7F", {"XY"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PortFixture got(160, 60), want(160, 60);
    draw(got, c.text, 0);
    for (size_t i = 0; i < c.lines.size(); ++i) draw(want, c.lines[i], double(i) * step);
    int inked = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 160; ++x) inked += want.At(x, y) >> 24 != 0;
    // Two blank bitmaps would also be equal, so the expected one must hold some ink.
    EXPECT_GT(inked, 20);
    EXPECT_EQ(differ(got, want), 0);
  }
  // Measuring depends on the font selected in the context; this one still has the font that draw()
  // chose.
  CGContextRef cg = two.ctx->GetCGContext();
  EXPECT_NEAR(ZemraUtf8TextWidth(cg, "ABCD\nx", 6), ZemraUtf8TextWidth(cg, "ABCD", 4), 0.01) << "the widest line's";
}

TEST(CLumDrawContext, WithoutAPortOnlyTheCopiesDraw) {
  CLumBmp view;
  view.Create(6, 6);
  CGContextRef cg = nullptr;
  ASSERT_EQ(CreateCGContextForPort(view.GetGWorld(), &cg), noErr);
  {
    // The inner scope ends the draw context before the Quartz context it was given is released.
    CLumDrawContext ctx(cg);
    ctx.m_viewWidth = 6;
    ctx.m_viewHeight = 6;
    ctx.SetBrushColor(kRed);
    ctx.FillRect(0, 0, 6, 6);
    // A context built from a bare Quartz context has no port, so the fill leaves the view
    // unpainted while the copy below still lands.
    EXPECT_EQ(view.GetPixel(0, 0), 0u);
    auto src = drawtest::MakeFilled(2, 2, 0xFF00FF00);
    ctx.CopyBmp(1, 1, 2, 2, src.get(), 0, 0);
  }
  CGContextRelease(cg);
  EXPECT_EQ(view.GetPixel(1, 1), 0xFF00FF00u);
  EXPECT_EQ(view.GetPixel(3, 3), 0u);
}

}  // namespace
