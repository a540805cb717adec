#pragma once
// Integer points and rectangles of the GUI framework. Right and bottom lie outside the rectangle.
#include <cstdint>

struct tagLumPoint {
  int32_t x;
  int32_t y;
};

struct tagLumRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};
