#pragma once
// PNG files written in memory by libpng: the tests' own fixtures for the readers of pictures.
#include <png.h>

#include <cstdint>
#include <vector>

namespace testsupport {

struct PngSpec {
  int width, height, colourType, depth;
  std::vector<uint8_t> samples;  // rows packed as the format wants them
  std::vector<png_color> palette;
  std::vector<png_byte> trans;
  bool interlaced = false;
  int filters = 0;  // libpng's row filters to choose from (PNG_ALL_FILTERS, ...); 0: its default
};

inline void AppendPng(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// The file's bytes, or none when libpng refuses the description.
inline std::vector<uint8_t> EncodePng(const PngSpec& spec) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, AppendPng, nullptr);
  png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.depth, spec.colourType,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!spec.palette.empty()) png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
  if (!spec.trans.empty()) png_set_tRNS(png, info, spec.trans.data(), int(spec.trans.size()), nullptr);
  if (spec.filters) png_set_filter(png, PNG_FILTER_TYPE_BASE, spec.filters);
  png_write_info(png, info);
  const size_t rowBytes = spec.samples.size() / size_t(spec.height);
  std::vector<png_bytep> rows;
  for (int y = 0; y < spec.height; ++y)
    rows.push_back(const_cast<png_bytep>(spec.samples.data() + size_t(y) * rowBytes));
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace testsupport
