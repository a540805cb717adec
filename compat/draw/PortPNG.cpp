/*
 * Converts between 32-bit pixel words and PNG. Saving sends a port row by row through libpng's
 * write calls, whose errors come back by long jump; reading decodes PNG bytes in memory through
 * the simplified png_image calls, which report errors by return value.
 */
#include <png.h>

#include <cstdio>
#include <vector>

#include "compat/OutputFile.h"
#include "compat/draw/GrafPort.h"

namespace {

// The caller says why a save failed, in its own words; libpng's own line would only repeat it unasked.
[[noreturn]] void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

}  // namespace

bool ZemraSavePortAsPNG(CGrafPtr port, const char* path) {
  if (!port || !port->pixels || !path) return false;
  FILE* file = compat::OpenOutputFile(path);
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &QuietError, &QuietWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(size_t(port->width) * 4);
  // Volatile, and declared with the row buffer ahead of setjmp, so that both still hold good after
  // a libpng error jumps back.
  volatile bool ok = false;
  if (info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(port->width), png_uint_32(port->height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < port->height; ++y) {
      // Row steps by the padded stride: a port 5 pixels wide has 8 words a row, and the last 3 are
      // not written.
      const uint32_t* src = port->Row(y);
      for (int x = 0; x < port->width; ++x) {
        const uint32_t p = src[x];
        png_byte* d = &row[size_t(x) * 4];
        // The word 0x80112233 becomes the bytes 11 22 33 80.
        d[0] = png_byte(p >> 16), d[1] = png_byte(p >> 8), d[2] = png_byte(p), d[3] = png_byte(p >> 24);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  // Closing comes first so that it happens after an error too; its result also catches a failed
  // final flush.
  return std::fclose(file) == 0 && ok;
}

bool ZemraReadPNG(const uint8_t* data, size_t size, int maxSide, std::vector<uint32_t>* pixels, int* width,
                  int* height) {
  if (!data || !pixels || !width || !height) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return false;
  if (image.width == 0 || image.height == 0 || image.width > png_uint_32(maxSide) ||
      image.height > png_uint_32(maxSide)) {
    png_image_free(&image);
    return false;
  }
  // Blue, green, red, alpha in memory: the word 0xAARRGGBB on this little-endian machine.
  image.format = PNG_FORMAT_BGRA;
  // Decoding goes to a local buffer, so a failure part-way leaves the caller's vector alone.
  std::vector<uint32_t> read(size_t(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, read.data(), png_int_32(image.width * 4), nullptr)) {
    png_image_free(&image);
    return false;
  }
  *pixels = std::move(read);
  *width = int(image.width);
  *height = int(image.height);
  // png_image_finish_read has released libpng's state by now, so no png_image_free is needed.
  return true;
}
