#pragma once
// The offscreen context's bitmap blend onto pixels that no bitmap holds.
#include <cstddef>

class CLumBmp;

// CopyBmp's blend of w x h pixels of `src` at (sx, sy) straight onto 32-bit pixels (a window's port: width x
// height, rowBytes apart), at (x, y), clipped to both. Allocates nothing.
void LumBlendBmpOntoPixels(void* pixels, int width, int height, size_t rowBytes, CLumBmp* src, int x, int y, int w,
                           int h, int sx, int sy);
