/*
 * Checks the PNG art of the bundle against the table that describes it, and the routine that
 * rewrites a PNG with unfiltered rows. The files are read raw, so filter bytes come from the
 * chunks themselves, while pixels are decoded twice, by the editor's CLumBmp and by libpng's
 * simplified reader, and compared word for word. The helpers return an empty vector on failure, so
 * the tests assert a size before they compare contents. The rewriting tests make their own small
 * filtered pictures and need nothing from the bundle.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/CLumBmp.h"
#include "resources/ArtTable.h"
#include "tests/support/PngFixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

std::string BundlePath(const char* name) { return std::string(ZEMRA_BUNDLE_RESOURCES) + "/" + name + ".png"; }

// A file that cannot be opened gives an empty vector. Reference then returns nothing, and the size
// assertion in the bundle test names the image.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads a big-endian word, the byte order of every PNG integer. The caller must have checked that
// four bytes are there.
uint32_t Be32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The filter byte of every row, read straight from the chunks; empty when the file is not a whole
// non-interlaced PNG.
std::vector<int> RowFilters(const Bytes& png) {
  // 33 bytes are the 8-byte signature and the whole IHDR chunk (4 length, 4 type, 13 data, 4 CRC),
  // so the fixed offsets read below are in range.
  if (png.size() < 33) return {};
  const uint32_t width = Be32(png, 16), height = Be32(png, 20);
  const int depth = png[24], colourType = png[25], interlace = png[28];
  // Samples per pixel by colour type. Types 1 and 5 do not exist in PNG, and their 0 makes the
  // next line refuse them.
  const int channels[] = {1, 0, 3, 1, 2, 0, 4};
  if (interlace || colourType > 6 || !channels[colourType]) return {};
  // One filter byte, then the row's bits rounded up to whole bytes: 23 RGBA pixels of 8 bits take
  // 1 + (736 + 7) / 8 = 93.
  const size_t stride = 1 + (size_t(width) * size_t(channels[colourType]) * size_t(depth) + 7) / 8;
  Bytes idat;
  // A chunk is 12 bytes around its data, so fewer than 12 remaining bytes end the walk.
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = Be32(png, at);
    // The loop condition keeps this subtraction from wrapping below zero. A length that runs past
    // the file ends the parse before the copy reads beyond the buffer.
    if (length > png.size() - at - 12) return {};
    // The IDAT chunks hold one zlib stream cut into pieces, so they are joined before inflating.
    if (std::string(png.begin() + long(at) + 4, png.begin() + long(at) + 8) == "IDAT")
      idat.insert(idat.end(), png.begin() + long(at) + 8, png.begin() + long(at) + 8 + length);
    at += 12 + length;
  }
  Bytes raw(stride * height);
  uLongf rawSize = raw.size();
  // The buffer has exactly the size the header promises: a longer stream fails in uncompress, and
  // a shorter one shows in rawSize.
  if (uncompress(raw.data(), &rawSize, idat.data(), idat.size()) != Z_OK || rawSize != raw.size()) return {};
  std::vector<int> filters;
  for (size_t y = 0; y < height; ++y) filters.push_back(raw[y * stride]);
  return filters;
}

// Pixels row by row from y = 0, the same order as Reference, so the two vectors compare directly.
std::vector<uint32_t> Decoded(const Bytes& png) {
  CLumBmp bmp;
  if (!bmp.LoadPNGFromMemory(png.data(), png.size())) return {};
  std::vector<uint32_t> out;
  for (int y = 0; y < bmp.GetHeight(); ++y)
    for (int x = 0; x < bmp.GetWidth(); ++x) out.push_back(bmp.GetPixel(x, y));
  return out;
}

// libpng's own simplified reader, a road apart from CLumBmp's: 0xAARRGGBB words, as the editor holds them.
std::vector<uint32_t> Reference(const Bytes& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  // BGRA is the order of the bytes in memory, so alpha is the fourth byte of each pixel and goes
  // to the top of the word.
  image.format = PNG_FORMAT_BGRA;
  Bytes bgra(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bgra.data(), 0, nullptr)) return {};
  std::vector<uint32_t> out;
  for (size_t i = 0; i < bgra.size(); i += 4)
    out.push_back(uint32_t(bgra[i + 3]) << 24 | uint32_t(bgra[i + 2]) << 16 | uint32_t(bgra[i + 1]) << 8 | bgra[i]);
  return out;
}

// Every row of the table was drawn into the bundle at its size, frames stacked vertically.
TEST(ArtTable, EveryImageIsInTheBundleAtItsSize) {
  std::set<std::string> names;
  for (const ArtImage& image : ArtTable()) {
    EXPECT_TRUE(names.insert(image.name).second) << image.name << " twice in the table";
    const std::string path = BundlePath(image.name);
    CLumBmp bmp;
    ASSERT_TRUE(bmp.LoadPNGFromFile(path.c_str(), nullptr, 0)) << path;
    EXPECT_EQ(bmp.GetWidth(), image.width) << image.name;
    EXPECT_EQ(bmp.GetHeight(), image.height * image.frames) << image.name;
  }
  // Keeps an empty or shrunken table from passing because the loop had nothing to check.
  EXPECT_GE(names.size(), 9u);
}

// The editor's decoder gives exactly the pixels of an independent reader for every image of the bundle, and
// every image is stored with unfiltered rows, the form that decodes fastest.
TEST(ArtTable, EveryBundleImageDecodesAsTheReferenceAndIsUnfiltered) {
  for (const ArtImage& image : ArtTable()) {
    const Bytes png = ReadFile(BundlePath(image.name));
    const std::vector<uint32_t> reference = Reference(png);
    // Without this, a file neither reader can decode would give two empty vectors that compare
    // equal.
    ASSERT_EQ(reference.size(), size_t(image.width) * size_t(image.height * image.frames)) << image.name;
    EXPECT_TRUE(Decoded(png) == reference) << image.name << " decodes to other pixels than the reference";
    const std::vector<int> filters = RowFilters(png);
    ASSERT_EQ(filters.size(), size_t(image.height * image.frames)) << image.name;
    EXPECT_EQ(std::set<int>(filters.begin(), filters.end()), std::set<int>{0}) << image.name << " has filtered rows";
  }
}

// Every word the art draws stands whole inside its image and its frame; a switch's label keeps two pixels clear of
// the switch's sides, where its outline and bevel are ("BROWSE" ran over both, "Drum" past its picture's edge).
TEST(ArtTable, EveryWordStandsInsideItsFrameAndASwitchsLabelClearOfItsSides) {
  std::map<std::string, ArtImage> images;
  for (const ArtImage& image : ArtTable()) images.emplace(image.name, image);
  std::ifstream words(std::string(ZEMRA_BUNDLE_RESOURCES) + "/" + kArtWordsFile);
  ASSERT_TRUE(words);
  // Faulty lines are collected rather than asserted one by one, so a single run lists them all.
  std::string line, faults;
  size_t read = 0;
  while (std::getline(words, line)) {
    std::istringstream fields(line);
    std::string name, text;
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(std::getline(fields, name, '\t') && fields >> x >> y >> w >> h) << line;
    auto it = images.find(name);
    ASSERT_NE(it, images.end()) << line;
    ++read;
    const ArtImage& image = it->second;
    // Integer division finds the top of the frame holding y: with frames 20 high, y = 45 gives 40,
    // and the word must end by 60.
    const int frameTop = y / image.height * image.height;
    const int side = name.rfind("Switch_", 0) == 0 ? 2 : 0;
    if (x < side || x + w > image.width - side || y + h > frameTop + image.height) faults += line + "\n";
  }
  EXPECT_GT(read, 100u);
  EXPECT_EQ(faults, "");
}

// A gradient written with libpng's adaptive filters, as a PNG writer filters by default.
Bytes Filtered(int colourType, int depth, bool interlaced) {
  const int width = 23, height = 9;
  const int channels = colourType == PNG_COLOR_TYPE_GRAY ? 1 : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                       : colourType == PNG_COLOR_TYPE_RGB ? 3 : colourType == PNG_COLOR_TYPE_PALETTE ? 1 : 4;
  // Exact only because the depths used are 8 and 16; a depth below 8 would need rounding up.
  const size_t stride = size_t(width * channels * depth / 8);
  testsupport::PngSpec spec{width, height, colourType, depth, Bytes(stride * height), {}, {}, interlaced, PNG_ALL_FILTERS};
  // Palette samples cycle through 0 to 3 to stay within the four colours. The others rise by 7 a
  // byte with 13 more for each row, wrapping at 256.
  for (size_t i = 0; i < spec.samples.size(); ++i)
    spec.samples[i] = uint8_t(colourType == PNG_COLOR_TYPE_PALETTE ? i % 4 : i * 7 + i / stride * 13);
  if (colourType == PNG_COLOR_TYPE_PALETTE) spec.palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  return testsupport::EncodePng(spec);
}

TEST(ArtUnfilteredPNG, KeepsEveryPixelAndStoresRowsUnfiltered) {
  const struct {
    const char* what;
    int colourType, depth;
    bool interlaced;
  } cases[] = {
      {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, false},     {"RGB", PNG_COLOR_TYPE_RGB, 8, false},
      {"grey", PNG_COLOR_TYPE_GRAY, 8, false},          {"grey with alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
      {"16-bit RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 16, false}, {"interlaced RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
  };
  for (const auto& c : cases) {
    const Bytes filtered = Filtered(c.colourType, c.depth, c.interlaced);
    if (!c.interlaced) {
      // If the fixture had no filtered row, the check on the result would prove nothing.
      // Interlaced input is skipped because RowFilters returns empty for it.
      const std::vector<int> before = RowFilters(filtered);
      ASSERT_FALSE(before.empty()) << c.what;
      ASSERT_NE(std::set<int>(before.begin(), before.end()), std::set<int>{0}) << c.what << ": the fixture is not filtered";
    }
    Bytes unfiltered;
    ASSERT_TRUE(ArtUnfilteredPNG(filtered, &unfiltered)) << c.what;
    const std::vector<int> after = RowFilters(unfiltered);
    ASSERT_EQ(after.size(), 9u) << c.what << ": not one whole non-interlaced image";
    EXPECT_EQ(std::set<int>(after.begin(), after.end()), std::set<int>{0}) << c.what;
    // These words hold 8 bits a channel, so 16-bit samples cut to 8 could still compare equal; the
    // header's depth byte, at offset 24, is checked for that.
    const std::vector<uint32_t> pixels = Decoded(filtered);
    ASSERT_EQ(pixels.size(), 23u * 9u) << c.what;
    EXPECT_TRUE(Decoded(unfiltered) == pixels) << c.what << ": pixels changed";
    EXPECT_EQ(unfiltered[24], c.depth) << c.what << ": depth changed";
  }
}

TEST(ArtUnfilteredPNG, RefusesWhatItCannotCopyWhole) {
  const Bytes good = Filtered(PNG_COLOR_TYPE_RGB, 8, false);
  const struct {
    const char* what;
    Bytes in;
  } cases[] = {
      {"empty", {}},
      {"cut in the image data", Bytes(good.begin(), good.end() - 20)},
      {"palette", Filtered(PNG_COLOR_TYPE_PALETTE, 8, false)},
  };
  for (const auto& c : cases) {
    // Starts with bytes in it, so an empty result shows that the call cleared it.
    Bytes out = {1, 2, 3};
    EXPECT_FALSE(ArtUnfilteredPNG(c.in, &out)) << c.what;
    EXPECT_TRUE(out.empty()) << c.what << ": a failure leaves nothing behind";
  }
}

}  // namespace
