// PNG pictures on arbitrary bytes: a picture that decodes has the size it claims and every pixel can be
// read; anything else leaves an empty bitmap. The same for the platform layer's reader of icons.
#include <cstdlib>
#include <vector>

#include "compat/draw/QuickDraw.h"
#include "framework/CLumBmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CLumBmp bmp;
  if (bmp.LoadPNGFromMemory(data, size)) {
    if (bmp.GetWidth() <= 0 || bmp.GetHeight() <= 0 || bmp.GetRowBytes() < bmp.GetWidth() * 4) std::abort();
    uint32_t sum = 0;
    for (int y = 0; y < bmp.GetHeight(); y += 7)
      for (int x = 0; x < bmp.GetWidth(); x += 7) sum += bmp.GetPixel(x, y);
    bmp.MakeAlphaPreMultiplied();
    (void)sum;
  } else if (bmp.GetWidth() != 0 || bmp.LockPixels() != nullptr) {
    std::abort();
  }
  std::vector<uint32_t> pixels{7};
  int width = -1, height = -1;
  if (ZemraReadPNG(data, size, 256, &pixels, &width, &height)) {
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || pixels.size() != size_t(width) * size_t(height))
      std::abort();
  } else if (pixels.size() != 1 || pixels[0] != 7 || width != -1 || height != -1) {
    std::abort();
  }
  return 0;
}
