#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include "resources/ArtTable.h"

namespace {
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<unsigned char>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}
}  // namespace

bool ArtRenderPNG(const ArtImage& image, std::vector<unsigned char>* png) {
  png->clear();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height * image.frames);
  cairo_t* cr = cairo_create(surface);
  for (int frame = 0; frame < image.frames; ++frame) {
    cairo_save(cr);
    cairo_translate(cr, 0, double(frame) * image.height);
    cairo_rectangle(cr, 0, 0, image.width, image.height);
    cairo_clip(cr);
    image.draw(cr, image, frame);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png_stream(surface, Append, png) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

void ArtReleaseCaches() {
  cairo_debug_reset_static_data();
  FcFini();
}
