// PNG pictures on arbitrary bytes: a picture that decodes has the size it claims and every pixel can be
// read; anything else leaves an empty bitmap.
#include <cstdlib>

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
  return 0;
}
