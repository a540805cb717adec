#pragma once
// Small helpers shared by the drawing tests.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/CLumBmp.h"
#include "framework/LumBundle.h"

namespace drawtest {

// A bitmap filled row by row from `pixels` (width * height words).
inline std::unique_ptr<CLumBmp> MakeBmp(int width, int height, const std::vector<uint32_t>& pixels) {
  auto bmp = std::make_unique<CLumBmp>();
  bmp->Create(width, height);
  auto* base = static_cast<uint8_t*>(bmp->LockPixels());
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(bmp->GetRowBytes()));
    for (int x = 0; x < width; ++x) row[x] = pixels[size_t(y) * size_t(width) + size_t(x)];
  }
  bmp->UnlockPixels();
  return bmp;
}

inline std::unique_ptr<CLumBmp> MakeFilled(int width, int height, uint32_t pixel) {
  return MakeBmp(width, height, std::vector<uint32_t>(size_t(width) * size_t(height), pixel));
}

inline void Fill(CLumBmp& bmp, uint32_t pixel) {
  for (int y = 0; y < bmp.GetHeight(); ++y) {
    auto* base = static_cast<uint8_t*>(bmp.LockPixels());
    auto* row = reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(bmp.GetRowBytes()));
    for (int x = 0; x < bmp.GetWidth(); ++x) row[x] = pixel;
    bmp.UnlockPixels();
  }
}

// Points the framework's bundle (where named images are found) at a folder; an empty path clears it.
inline void SetFrameworkBundle(const std::string& bundleDir) {
  if (bundleDir.empty()) {
    LumMacSetBundle(nullptr);
    return;
  }
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(bundleDir.c_str()), CFIndex(bundleDir.size()), true);
  CFBundleRef bundle = url ? CFBundleCreate(nullptr, url) : nullptr;
  LumMacSetBundle(bundle);
  if (bundle) CFRelease(bundle);
  if (url) CFRelease(url);
}

// The alpha blend exactly as specified, one channel at a time: the oracle of the software copies.
inline uint32_t ReferenceBlend(uint32_t s, uint32_t d, uint32_t a16, uint64_t g16) {
  auto wide = [](uint32_t b) { return uint64_t(b) * 256 + 255; };
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    out |= uint32_t((g16 * wide(s >> shift & 255) + (65535 - a16) * wide(d >> shift & 255)) >> 24) << shift;
  }
  const uint32_t alpha = uint32_t(std::min<uint64_t>((a16 + wide(d >> 24)) >> 8, 255));
  return out | alpha << 24;
}

// A source pixel with alpha 0 leaves the destination as it was.
inline uint32_t ReferenceCopy(uint32_t s, uint32_t d) {
  if (!(s >> 24)) return d;
  const uint32_t a16 = (s >> 24) * 256 + 255;
  return ReferenceBlend(s, d, a16, a16);
}

}  // namespace drawtest
