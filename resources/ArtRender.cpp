/*
 * Draws an image's frames one below another on a single Cairo surface, encodes that as PNG in
 * memory, then decodes and rewrites the PNG with unfiltered rows. Data goes from the surface
 * through Append into a temporary vector, from there through ReadRows into Rows, and out through
 * WriteUnfiltered. Errors inside libpng jump back to the setjmp of the running function, which
 * frees its structs and returns false.
 */
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <png.h>

#include <cstring>

#include "resources/ArtTable.h"

namespace {
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<unsigned char>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// The read position in a PNG held in memory; pos never passes the vector's size, which ReadSome
// relies on.
struct Cursor {
  const std::vector<unsigned char>* in;
  size_t pos;
};

void ReadSome(png_structp png, png_bytep to, png_size_t count) {
  auto* cursor = static_cast<Cursor*>(png_get_io_ptr(png));
  // Subtracting instead of adding to pos keeps the test free of overflow. png_error does not
  // return, so a short input never reaches the memcpy.
  if (count > cursor->in->size() - cursor->pos) png_error(png, "read past the end");
  std::memcpy(to, cursor->in->data() + cursor->pos, count);
  cursor->pos += count;
}

void WriteSome(png_structp png, png_bytep data, png_size_t count) {
  auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + count);
}

// WriteSome leaves nothing buffered. Given a null flush, libpng could install its stdio one, which
// would take the vector for a FILE.
void FlushNothing(png_structp) {}

struct Rows {
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0;
  size_t stride = 0;
  std::vector<unsigned char> bytes;
  // Pointers into bytes, so a copied Rows would still point at the original's pixels.
  std::vector<png_bytep> starts;
};

bool ReadRows(const std::vector<unsigned char>& in, Rows* rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  Cursor cursor{&in, 0};
  // A failed png also leaves info null, so the test stops before setjmp touches a null png.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &cursor, ReadSome);
  png_read_info(png, info);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // Cairo writes RGB or RGBA only; a palette or colour key would need copying as well.
  if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE || png_get_valid(png, info, PNG_INFO_tRNS))
    png_error(png, "palette or colour key");
  rows->width = png_get_image_width(png, info);
  rows->height = png_get_image_height(png, info);
  rows->depth = png_get_bit_depth(png, info);
  rows->colourType = png_get_color_type(png, info);
  rows->stride = png_get_rowbytes(png, info);
  // Sized in full before any row pointer is taken, as a later resize could move the buffer.
  rows->bytes.resize(rows->stride * rows->height);
  for (png_uint_32 y = 0; y < rows->height; ++y) rows->starts.push_back(rows->bytes.data() + y * rows->stride);
  png_read_image(png, rows->starts.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

bool WriteUnfiltered(const Rows& rows, std::vector<unsigned char>* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  // Only the header values and pixels are carried over; other chunks of the input are dropped.
  png_set_write_fn(png, out, WriteSome, FlushNothing);
  png_set_IHDR(png, info, rows.width, rows.height, rows.depth, rows.colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.starts.data()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool ArtUnfilteredPNG(const std::vector<unsigned char>& in, std::vector<unsigned char>* out) {
  // Cleared before reading, so in and out must be different vectors.
  out->clear();
  Rows rows;
  const bool ok = ReadRows(in, &rows) && WriteUnfiltered(rows, out);
  if (!ok) out->clear();
  return ok;
}

bool ArtRenderPNG(const ArtImage& image, std::vector<unsigned char>* png, std::vector<panelstyle::DrawnWords>* words) {
  png->clear();
  panelstyle::NoteDrawnWords(words);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height * image.frames);
  cairo_t* cr = cairo_create(surface);
  for (int frame = 0; frame < image.frames; ++frame) {
    cairo_save(cr);
    // Text notes device coordinates, so this shift also puts its word boxes in the stacked image:
    // frame 2 of a 12-pixel-high image starts at y 24.
    cairo_translate(cr, 0, double(frame) * image.height);
    cairo_rectangle(cr, 0, 0, image.width, image.height);
    cairo_clip(cr);
    image.draw(cr, image, frame);
    cairo_restore(cr);
  }
  // The list belongs to the caller and must not be written to after this call.
  panelstyle::NoteDrawnWords(nullptr);
  cairo_destroy(cr);
  std::vector<unsigned char> filtered;
  // A surface that could not be created reports its error here, since Cairo returns an error
  // object and not null.
  const bool ok = cairo_surface_write_to_png_stream(surface, Append, &filtered) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok && ArtUnfilteredPNG(filtered, png);
}

void ArtReleaseCaches() {
  // Cairo goes first, because its cached fonts hold fontconfig objects.
  cairo_debug_reset_static_data();
  FcFini();
}
