#pragma once
// The framework's free functions: integer points and rectangles and their platform forms, byte swapping,
// debug output, temporary file names, heap helpers and length-prefixed strings.
#include <cstddef>
#include <cstdint>

#include "compat/toolbox/MacTypes.h"

// Right and bottom lie outside: a point is inside when left <= x < right and top <= y < bottom.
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

void LumSetPoint(tagLumPoint* pt, int x, int y);
void LumAddPoint(const tagLumPoint* a, tagLumPoint* b);  // b += a
void LumSubPoint(const tagLumPoint* a, tagLumPoint* b);  // b -= a
int LumEqualPoint(const tagLumPoint* a, const tagLumPoint* b);
void MacPoint2LumPoint(tagLumPoint* pt, const Point* macPoint);
void LumPoint2MacPoint(Point* macPoint, const tagLumPoint* pt);
void LumSetRect(tagLumRect* rc, int left, int top, int right, int bottom);
void LumUnionRect(tagLumRect* dst, const tagLumRect* a, const tagLumRect* b);
int LumGetRectWidth(const tagLumRect* rc);
int LumGetRectHeight(const tagLumRect* rc);
void MacRect2LumRect(tagLumRect* rc, const Rect* macRect);
void LumRect2MacRect(Rect* macRect, const tagLumRect* rc);

void LumSwap32(void* p);
void LumSwap32Array(void* p, int count);

// Text and a line end to standard output.
void LumDebugStr(const char* text);
// Every framework debug message goes through here; it prints nothing.
void LumDebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The per-user temporary folder, ending in '/'; 0 when it does not fit in size bytes or cannot be had.
int LumGetTempDirectory(char* buf, int size);
// <temp folder><prefix>_<8 hex digits of the ms clock>[suffix]. The file is created empty (exclusively,
// never through a link) so that the name is ours; the next value is tried when a name is taken.
// 0 when prefix or buf is null, size < 1, or the name does not fit in size bytes.
int LumCreateTempFileName(const char* prefix, char* buf, int size, const char* suffix);

void* LumMemAlloc(size_t size);
void* LumMemRealloc(void* p, size_t size);
void LumMemFree(void* p);
void* LumMemAllocClear(size_t size);
// Reallocates, then zeroes the whole new block (old contents included); null when it fails.
void* LumMemReallocClear(void* p, size_t size);
void* LumMemSet(void* p, int value, size_t count);
// alignment is a power of two; the 32-bit word below the result holds its distance from the raw block.
void* LumAlignedAlloc(size_t size, size_t alignment);
void LumAlignedFree(void* p);

// Zero-terminated to length-prefixed (at most 255 characters) and back.
void LumMacC2PStringCopy(unsigned char* dst, const char* src);
void LumMacP2CStringCopy(char* dst, const unsigned char* src);
