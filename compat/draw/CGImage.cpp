/*
 * Wraps caller-owned pixel bytes as images and draws them into a context. A provider holds the
 * bytes and their release callback, and an image keeps a reference to its provider together with
 * the layout and decode ranges. CGContextDrawImage converts the image to a temporary premultiplied
 * surface on each draw, then lets PaintInBox run PaintImage with it. The bytes are read at draw
 * time, so they must stay valid until the provider's last release.
 */
#include <algorithm>
#include <cmath>

#include "compat/draw/CGContext.h"

struct CGDataProvider {
  std::atomic<int> refs{1};
  void* info = nullptr;
  const uint8_t* data = nullptr;
  size_t size = 0;
  CGDataProviderReleaseDataCallback release = nullptr;
};

// Carries no colour data: CGImageCreate ignores the space it is given.
struct CGColorSpace {
  std::atomic<int> refs{1};
};

// Has no count of its own, so one CGImageRelease ends it.
struct CGImage {
  int width = 0;
  int height = 0;
  size_t bytesPerRow = 0;
  CGBitmapInfo info = 0;
  CGDataProvider* provider = nullptr;
  bool hasDecode = false;
  // Pairs of low and high, in the order alpha, red, green, blue.
  double decode[8] = {0, 1, 0, 1, 0, 1, 0, 1};
};

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback release) {
  auto* p = new CGDataProvider;
  p->info = info;
  p->data = static_cast<const uint8_t*>(data);
  p->size = size;
  p->release = release;
  return p;
}

// The callback, if there is one, runs once, when the last holder lets go; that may be an image
// rather than the creator.
void CGDataProviderRelease(CGDataProviderRef p) {
  if (!p || --p->refs > 0) return;
  if (p->release) p->release(p->info, p->data, p->size);
  delete p;
}

CGColorSpaceRef CGColorSpaceCreateDeviceRGB() { return new CGColorSpace; }

void CGColorSpaceRelease(CGColorSpaceRef s) {
  if (s && --s->refs == 0) delete s;
}

// Accepts 32-bit pixels with 8-bit components and returns null for anything else. The last row
// needs no padding: two rows of 3 pixels at 16 bytes per row need 16 + 12 = 28 bytes.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef, CGBitmapInfo info, CGDataProviderRef provider,
                         const CGFloat* decode, bool, CGColorRenderingIntent) {
  if (!provider || bitsPerComponent != 8 || bitsPerPixel != 32 || width == 0 || height == 0) return nullptr;
  if (width > 32767 || height > 32767 || bytesPerRow < width * 4) return nullptr;
  // Every row must lie inside the provider's bytes.
  if ((height - 1) * bytesPerRow + width * 4 > provider->size) return nullptr;
  auto* image = new CGImage;
  image->width = int(width);
  image->height = int(height);
  image->bytesPerRow = bytesPerRow;
  image->info = info;
  image->provider = provider;
  // The image's own reference lets the caller release the provider straight away.
  ++provider->refs;
  if (decode) {
    image->hasDecode = true;
    // Eight values are read, so the caller's array must hold four pairs.
    std::copy(decode, decode + 8, image->decode);
  }
  return image;
}

void CGImageRelease(CGImageRef image) {
  if (!image) return;
  CGDataProviderRelease(image->provider);
  delete image;
}

namespace {

// Maps 0..255 linearly onto the range. An inverted range of 1 to 0 turns 64 into 191, and results
// outside 0..1 are cut.
uint8_t Decode(uint32_t value, const double* range) {
  return uint8_t(std::lrint(std::clamp(range[0] + (range[1] - range[0]) * value / 255.0, 0.0, 1.0) * 255.0));
}

// The image's pixels as a premultiplied Cairo surface; this is where straight alpha crosses into Cairo.
cairo_surface_t* ToCairo(const CGImage* image) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image->width, image->height);
  // A failed surface is returned as it is; the caller checks its status and destroys it.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return s;
  auto* out = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  const int outStride = cairo_image_surface_get_stride(s) / 4;
  const uint32_t alphaInfo = image->info & kCGBitmapAlphaInfoMask;
  // Colour ranges of 0 to 1 change nothing, so three lookups per pixel are saved when just the
  // alpha range matters.
  const bool colourDecode = image->hasDecode && !(image->decode[2] == 0 && image->decode[3] == 1 &&
                                                  image->decode[4] == 0 && image->decode[5] == 1 &&
                                                  image->decode[6] == 0 && image->decode[7] == 1);
  for (int y = 0; y < image->height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image->provider->data + size_t(y) * image->bytesPerRow);
    uint32_t* dst = out + size_t(y) * outStride;
    for (int x = 0; x < image->width; ++x) {
      uint32_t p = row[x];
      // The top byte carries no alpha in this layout, so it is made opaque before any alpha range
      // applies.
      if (alphaInfo == kCGImageAlphaNoneSkipFirst) p |= 0xFF000000u;
      if (image->hasDecode) {
        // Alpha is taken first because rebuilding the colours leaves the top byte zero.
        uint32_t a = Decode(p >> 24, image->decode);
        if (colourDecode) {
          p = Decode(p >> 16 & 255, image->decode + 2) << 16 | Decode(p >> 8 & 255, image->decode + 4) << 8 |
              Decode(p & 255, image->decode + 6);
        }
        p = a << 24 | (p & 0xFFFFFF);
      }
      dst[x] = alphaInfo == kCGImageAlphaPremultipliedFirst ? p : cgcompat::Premultiply(p);
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

struct ImageDraw {
  cairo_surface_t* surface;
  CGRect rect;
  int width, height;
};

void PaintImage(CGContext* c, void* arg) {
  auto* d = static_cast<ImageDraw*>(arg);
  cairo_save(c->cr);
  // Starts at the rectangle's top edge and scales y downwards, so that row 0 comes out on top.
  // With y = 10, height 50 and 25 rows, row 0 starts at 60 and each row takes 2 units down to 10.
  cairo_translate(c->cr, d->rect.origin.x, d->rect.origin.y + d->rect.size.height);
  cairo_scale(c->cr, d->rect.size.width / d->width, -d->rect.size.height / d->height);
  cairo_set_source_surface(c->cr, d->surface, 0, 0);
  // The filter belongs to the source pattern, so it has to follow cairo_set_source_surface.
  cairo_pattern_set_filter(cairo_get_source(c->cr), CAIRO_FILTER_NEAREST);
  cairo_paint_with_alpha(c->cr, c->state.alpha);
  cairo_restore(c->cr);
}

}  // namespace

void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image) {
  if (!c || !image) return;
  // A negative size describes the same area from its other edge: x = 100 with width -40 becomes x
  // = 60 with width 40. The image is not mirrored.
  if (rect.size.width < 0) {
    rect.origin.x += rect.size.width;
    rect.size.width = -rect.size.width;
  }
  if (rect.size.height < 0) {
    rect.origin.y += rect.size.height;
    rect.size.height = -rect.size.height;
  }
  // A zero size would give PaintImage a scale that cannot be inverted, which Cairo treats as an
  // error.
  if (rect.size.width == 0 || rect.size.height == 0) return;
  const cgcompat::Box box = cgcompat::DeviceBox(c, rect.origin.x, rect.origin.y, rect.origin.x + rect.size.width,
                                                rect.origin.y + rect.size.height);
  // Tested before ToCairo, which converts the whole image however little of it shows.
  if (box.Empty()) return;
  cairo_surface_t* surface = ToCairo(image);
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    ImageDraw draw{surface, rect, image->width, image->height};
    // The caller's path survives an image draw.
    cairo_path_t* path = cairo_copy_path(c->cr);
    cgcompat::PaintInBox(c, box, PaintImage, &draw);
    cairo_new_path(c->cr);
    if (path->status == CAIRO_STATUS_SUCCESS) cairo_append_path(c->cr, path);
    cairo_path_destroy(path);
  }
  cairo_surface_destroy(surface);
}
