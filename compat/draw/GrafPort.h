#pragma once
// Inside of an offscreen world, shared by the drawing calls of the platform layer only.
#include <cstddef>
#include <cstdint>

#include "compat/draw/QuickDraw.h"

struct GrafPort {
  uint32_t* pixels = nullptr;
  size_t mappedBytes = 0;  // pixels mapped from the system (returned with munmap), else from the heap
  int width = 0;
  int height = 0;
  PixMap pixMap{};
  PixMapPtr pixMapPtr = nullptr;

  int Stride() const { return (pixMap.rowBytes & 0x3FFF) / 4; }
  uint32_t* Row(int y) const { return pixels + size_t(y) * size_t(Stride()); }
};
