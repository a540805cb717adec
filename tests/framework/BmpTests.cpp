#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/CLumBmp.h"
#include "tests/framework/DrawTestUtil.h"
#include "tests/support/PngFixture.h"
#include "tests/support/Resident.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::PngSpec;
const auto Encode = testsupport::EncodePng;

std::vector<uint32_t> Pixels(CLumBmp& bmp) {
  std::vector<uint32_t> out;
  for (int y = 0; y < bmp.GetHeight(); ++y)
    for (int x = 0; x < bmp.GetWidth(); ++x) out.push_back(bmp.GetPixel(x, y));
  return out;
}

// Loads from an exactly sized heap copy, so any read past the end is caught.
bool LoadExact(CLumBmp& bmp, const std::vector<uint8_t>& bytes) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
  std::memcpy(copy.get(), bytes.data(), bytes.size());
  return bmp.LoadPNGFromMemory(copy.get(), bytes.size());
}

// 3 x 2 opaque greys (0, 0x80, 0xFF / 0x40, 0xC0, 0x20) written in every colour layout.
const uint8_t kGrey[6] = {0x00, 0x80, 0xFF, 0x40, 0xC0, 0x20};
const std::vector<uint32_t> kGreyArgb = {0xFF000000, 0xFF808080, 0xFFFFFFFF, 0xFF404040, 0xFFC0C0C0, 0xFF202020};

PngSpec GreyAs(int colourType, int depth) {
  PngSpec s{3, 2, colourType, depth, {}, {}, {}};
  for (int i = 0; i < 6; ++i) {
    const uint8_t g = kGrey[i];
    auto put = [&](uint8_t v) {
      s.samples.push_back(v);
      if (depth == 16) s.samples.push_back(v);
    };
    switch (colourType) {
      case PNG_COLOR_TYPE_GRAY: put(g); break;
      case PNG_COLOR_TYPE_GRAY_ALPHA: put(g), put(0xFF); break;
      case PNG_COLOR_TYPE_RGB: put(g), put(g), put(g); break;
      case PNG_COLOR_TYPE_RGB_ALPHA: put(g), put(g), put(g), put(0xFF); break;
      case PNG_COLOR_TYPE_PALETTE:
        s.samples.push_back(uint8_t(i));
        s.palette.push_back(png_color{g, g, g});
        break;
    }
  }
  return s;
}

TEST(CLumBmp, EveryColourLayoutLoadsToTheSameArgb) {
  struct Case {
    const char* what;
    PngSpec spec;
  };
  PngSpec interlaced = GreyAs(PNG_COLOR_TYPE_RGB_ALPHA, 8);
  interlaced.interlaced = true;
  const Case cases[] = {
      {"8-bit RGBA", GreyAs(PNG_COLOR_TYPE_RGB_ALPHA, 8)}, {"8-bit RGB", GreyAs(PNG_COLOR_TYPE_RGB, 8)},
      {"palette", GreyAs(PNG_COLOR_TYPE_PALETTE, 8)},      {"8-bit grey", GreyAs(PNG_COLOR_TYPE_GRAY, 8)},
      {"grey with alpha", GreyAs(PNG_COLOR_TYPE_GRAY_ALPHA, 8)},
      {"16-bit RGBA", GreyAs(PNG_COLOR_TYPE_RGB_ALPHA, 16)}, {"16-bit grey", GreyAs(PNG_COLOR_TYPE_GRAY, 16)},
      {"interlaced", interlaced},
  };
  for (const Case& c : cases) {
    CLumBmp bmp;
    ASSERT_TRUE(LoadExact(bmp, Encode(c.spec))) << c.what;
    EXPECT_EQ(bmp.GetWidth(), 3) << c.what;
    EXPECT_EQ(bmp.GetHeight(), 2) << c.what;
    EXPECT_EQ(Pixels(bmp), kGreyArgb) << c.what;
  }
}

TEST(CLumBmp, AlphaComesFromTheAlphaChannelOrTheTransparencyChunk) {
  PngSpec rgba{2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {0xFF, 0x00, 0x00, 0x80, 0x10, 0x20, 0x30, 0x00}, {}, {}};
  CLumBmp a;
  ASSERT_TRUE(LoadExact(a, Encode(rgba)));
  EXPECT_EQ(Pixels(a), (std::vector<uint32_t>{0x80FF0000, 0x00102030})) << "straight alpha, colours kept";

  PngSpec palette{3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {0x00, 0x80}};
  CLumBmp p;
  ASSERT_TRUE(LoadExact(p, Encode(palette)));
  EXPECT_EQ(Pixels(p), (std::vector<uint32_t>{0x00FF0000, 0x8000FF00, 0xFF0000FF}));

  PngSpec bits{8, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA5}, {}, {}};
  CLumBmp b;
  ASSERT_TRUE(LoadExact(b, Encode(bits)));
  EXPECT_EQ(Pixels(b), (std::vector<uint32_t>{0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF000000,
                                              0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}))
      << "1-bit grey loads as opaque black and white";
}

TEST(CLumBmp, TruncatedOrCorruptDataFailsCleanly) {
  const std::vector<uint8_t> good = Encode(GreyAs(PNG_COLOR_TYPE_RGB_ALPHA, 8));
  ASSERT_GT(good.size(), 60u);
  for (size_t cut : {size_t(0), size_t(1), size_t(8), size_t(20), size_t(33), good.size() / 2, good.size() - 13,
                     good.size() - 1}) {
    CLumBmp bmp;
    std::vector<uint8_t> part(good.begin(), good.begin() + long(cut));
    if (part.empty()) part.push_back(0x89);
    EXPECT_FALSE(LoadExact(bmp, part)) << "cut at " << cut;
    EXPECT_EQ(bmp.GetWidth(), 0) << "a failed load leaves the bitmap empty";
    EXPECT_EQ(bmp.LockPixels(), nullptr);
  }
  const struct {
    const char* what;
    size_t at;
  } corruptions[] = {{"signature", 1}, {"header length", 10}, {"header CRC", 29}, {"image data", good.size() - 20}};
  for (const auto& c : corruptions) {
    std::vector<uint8_t> bad = good;
    bad[c.at] ^= 0x5A;
    CLumBmp bmp;
    EXPECT_FALSE(LoadExact(bmp, bad)) << c.what;
  }
  PngSpec huge = GreyAs(PNG_COLOR_TYPE_GRAY, 8);
  std::vector<uint8_t> wide = Encode(huge);
  // Width field patched to 100000: refused before any pixels are made (the CRC is patched to match).
  wide[16] = 0, wide[17] = 1, wide[18] = 0x86, wide[19] = 0xA0;
  const uint32_t crc = uint32_t(crc32(0, wide.data() + 12, 17));
  wide[29] = uint8_t(crc >> 24), wide[30] = uint8_t(crc >> 16), wide[31] = uint8_t(crc >> 8), wide[32] = uint8_t(crc);
  CLumBmp bmp;
  EXPECT_FALSE(LoadExact(bmp, wide));
}

struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    path = testsupport::MakeTempFolder("zemra-bmp");
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::filesystem::create_directories((path / name).parent_path());
    FILE* f = std::fopen((path / name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
};

TEST(CLumBmp, NamedLoadsResolveInTheResourceFolder) {
  TempFolder dir;
  const std::vector<uint8_t> png = Encode(GreyAs(PNG_COLOR_TYPE_RGB, 8));
  dir.Write("Test.vst/Contents/Resources/Knob.png", png);
  drawtest::SetFrameworkBundle((dir.path / "Test.vst").string());
  CLumBmp bmp;
  EXPECT_TRUE(bmp.Load("Knob"));
  EXPECT_EQ(Pixels(bmp), kGreyArgb);
  EXPECT_FALSE(bmp.Load("Missing"));
  EXPECT_EQ(bmp.GetWidth(), 0);

  std::vector<uint8_t> small(16), big(4096);
  EXPECT_TRUE(bmp.LoadPNG("Knob", small.data(), small.size())) << "a scratch buffer too small is not used";
  EXPECT_TRUE(bmp.LoadPNG("Knob", big.data(), big.size()));
  EXPECT_TRUE(std::equal(png.begin(), png.end(), big.begin())) << "the file was read into the scratch buffer";
  EXPECT_FALSE(bmp.LoadPNGFromFile(dir.path.c_str(), nullptr, 0)) << "a folder is not a file";
  drawtest::SetFrameworkBundle("");
  EXPECT_FALSE(bmp.Load("Knob"));
}

TEST(CLumBmp, LocksNestAndPixelsOutsideReadZero) {
  CLumBmp bmp;
  EXPECT_EQ(bmp.LockPixels(), nullptr);
  ASSERT_TRUE(bmp.Create(3, 2));
  EXPECT_GE(bmp.GetRowBytes(), 12);
  EXPECT_EQ(bmp.GetRowBytes() & 3, 0);
  EXPECT_NE(bmp.LockPixels(), nullptr);
  EXPECT_NE(bmp.LockPixels(), nullptr);
  bmp.UnlockPixels();
  bmp.UnlockPixels();
  bmp.UnlockPixels();  // one too many does nothing
  EXPECT_NE(bmp.LockPixels(), nullptr);
  bmp.UnlockPixels();
  drawtest::Fill(bmp, 0xFF112233);
  EXPECT_EQ(bmp.GetPixel(2, 1), 0xFF112233u);
  for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}}) EXPECT_EQ(bmp.GetPixel(x, y), 0u);
  EXPECT_FALSE(bmp.Create(5000, 1)) << "wider than a world's stride can hold";
  EXPECT_EQ(bmp.GetWidth(), 0);
}

using testsupport::ResidentKB;

// Small and large (page-sized) buffers start clear however often they are made, and a large one freed leaves
// the process: a page made and dropped must not keep its memory.
TEST(CLumBmp, BuffersStartClearAndALargeOneFreedLeavesTheProcess) {
  for (const auto& [width, height] : {std::pair{7, 5}, {800, 400}}) {
    for (int round = 0; round < 3; ++round) {
      CLumBmp bmp;
      ASSERT_TRUE(bmp.Create(width, height));
      for (int y = 0; y < height; y += height / 4 + 1)
        for (int x = 0; x < width; x += width / 4 + 1) ASSERT_EQ(bmp.GetPixel(x, y), 0u) << width << " round " << round;
      drawtest::Fill(bmp, 0xFF445566);
    }
  }
  // The first big buffer freed teaches the C allocator to keep the next ones of its size in its heap.
  for (int round = 0; round < 2; ++round) {
    const long before = ResidentKB();
    {
      CLumBmp big;
      ASSERT_TRUE(big.Create(2000, 2000));
      drawtest::Fill(big, 0xFF010203);
      EXPECT_GT(ResidentKB(), before + 12000) << "16 MB drawn";
    }
    // A sanitizer keeps up to an eighth of it as its shadow; a buffer left in the heap keeps all 16 MB.
    EXPECT_LT(ResidentKB(), before + 4000) << "freed, round " << round;
  }
}

TEST(CLumBmp, PremultiplyOnceAndKeepTheMark) {
  auto bmp = drawtest::MakeBmp(3, 1, {0x80FF0000, 0x00FFFFFF, 0xFF102030});
  bmp->MakeAlphaPreMultiplied();
  EXPECT_EQ(bmp->GetPixel(0, 0), 0x80800000u) << "255 * 129 >> 8";
  EXPECT_EQ(bmp->GetPixel(1, 0), 0u);
  EXPECT_EQ(bmp->GetPixel(2, 0), 0xFF102030u);
  bmp->MakeAlphaPreMultiplied();
  EXPECT_EQ(bmp->GetPixel(0, 0), 0x80800000u) << "a second call changes nothing";
  bmp->Destroy();
  EXPECT_TRUE(bmp->IsPreMultiplied());
}

TEST(CLumBmp, FilterColorMultipliesEachByte) {
  auto src = drawtest::MakeBmp(2, 2, {0xFFFFFFFF, 0x80FF8000, 0x11111111, 0x22222222});
  CLumBmp dst;
  dst.Create(2, 1);
  dst.FilterColor(0xFFFFFFFF, src.get(), 0, 0);
  EXPECT_EQ(dst.GetPixel(0, 0), 0xFEFEFEFEu) << "255 * 255 >> 8";
  EXPECT_EQ(dst.GetPixel(1, 0), 0x7FFE7F00u);
  dst.FilterColor(0, src.get(), 0, 0);
  EXPECT_EQ(dst.GetPixel(0, 0), 0u);
  dst.FilterColor(0xFFFFFFFF, src.get(), 1, 1);
  EXPECT_EQ(dst.GetPixel(0, 0), 0x21212121u);
  EXPECT_EQ(dst.GetPixel(1, 0), 0u) << "pixels the source lacks are transparent";
}

TEST(LumSaveBmpAsPNG, WritesWhatLoadsBack) {
  TempFolder dir;
  auto bmp = drawtest::MakeBmp(2, 2, {0xFF102030, 0x80FFFFFF, 0x00000000, 0xFF00FF00});
  const std::string path = (dir.path / "dump.png").string();
  ASSERT_TRUE(LumSaveBmpAsPNG(bmp.get(), path.c_str()));
  CLumBmp back;
  ASSERT_TRUE(back.LoadPNGFromFile(path.c_str(), nullptr, 0));
  EXPECT_EQ(Pixels(back), Pixels(*bmp));
  EXPECT_FALSE(LumSaveBmpAsPNG(bmp.get(), (dir.path / "no/such/dir.png").c_str()));
}

}  // namespace
