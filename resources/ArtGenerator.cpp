// Writes every image of the art table into the folder given as the only argument.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "resources/ArtTable.h"

namespace {

bool WriteImage(const ArtImage& image, const std::filesystem::path& folder) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height * image.frames);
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
  // Written beside the target and renamed, so a reader never sees half an image.
  const std::filesystem::path target = folder / (std::string(image.name) + ".png");
  const std::filesystem::path temp = folder / (std::string(image.name) + ".png.tmp");
  const bool ok = cairo_surface_write_to_png(surface, temp.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  std::error_code error;
  if (ok) std::filesystem::rename(temp, target, error);
  return ok && !error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }
  int failed = 0;
  for (const ArtImage& image : ArtTable()) {
    if (!WriteImage(image, folder)) {
      std::fprintf(stderr, "cannot write %s\n", image.name);
      ++failed;
    }
  }
  // Font caches are released so leak checkers see a clean exit.
  cairo_debug_reset_static_data();
  FcFini();
  return failed ? 1 : 0;
}
