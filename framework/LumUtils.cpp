/*
 * Gathers small helpers for points and rectangles, platform structures and strings, byte order,
 * debug text, temporary files and memory. The geometry and string-copy functions use their
 * pointers unchecked, so callers must pass valid ones. Blocks from LumAlignedAlloc carry a hidden
 * distance in front and must go back through LumAlignedFree; the other allocators return plain C
 * heap blocks for LumMemFree.
 */
#include "framework/LumUtils.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compat/toolbox/PrivateFiles.h"
#include "framework/LumTime.h"

void LumSetPoint(tagLumPoint* pt, int x, int y) {
  pt->x = x;
  pt->y = y;
}

void LumAddPoint(const tagLumPoint* a, tagLumPoint* b) {
  b->x += a->x;
  b->y += a->y;
}

// Subtracts a from b and leaves the result in b: a (1, 2) and b (5, 5) make b (4, 3).
void LumSubPoint(const tagLumPoint* a, tagLumPoint* b) {
  b->x -= a->x;
  b->y -= a->y;
}

int LumEqualPoint(const tagLumPoint* a, const tagLumPoint* b) { return a->x == b->x && a->y == b->y; }

void MacPoint2LumPoint(tagLumPoint* pt, const Point* macPoint) {
  pt->x = macPoint->h;
  pt->y = macPoint->v;
}

void LumPoint2MacPoint(Point* macPoint, const tagLumPoint* pt) {
  // Only 16 bits fit, so coordinates must stay within -32768 to 32767; 40000 would arrive as
  // -25536.
  macPoint->h = int16_t(pt->x);
  macPoint->v = int16_t(pt->y);
}

void LumSetRect(tagLumRect* rc, int left, int top, int right, int bottom) {
  rc->left = left;
  rc->top = top;
  rc->right = right;
  rc->bottom = bottom;
}

void LumUnionRect(tagLumRect* dst, const tagLumRect* a, const tagLumRect* b) {
  // Built in a local so that dst may be the same rectangle as a or b. Empty rectangles count like
  // others: (0, 0, 0, 0) joined with (10, 10, 20, 20) gives (0, 0, 20, 20).
  tagLumRect u;
  u.left = a->left < b->left ? a->left : b->left;
  u.top = a->top < b->top ? a->top : b->top;
  u.right = a->right > b->right ? a->right : b->right;
  u.bottom = a->bottom > b->bottom ? a->bottom : b->bottom;
  *dst = u;
}

int LumGetRectWidth(const tagLumRect* rc) { return rc->right - rc->left; }
int LumGetRectHeight(const tagLumRect* rc) { return rc->bottom - rc->top; }

void MacRect2LumRect(tagLumRect* rc, const Rect* macRect) {
  LumSetRect(rc, macRect->left, macRect->top, macRect->right, macRect->bottom);
}

void LumRect2MacRect(Rect* macRect, const tagLumRect* rc) {
  macRect->top = int16_t(rc->top);
  macRect->left = int16_t(rc->left);
  macRect->bottom = int16_t(rc->bottom);
  macRect->right = int16_t(rc->right);
}

void LumSwap32(void* p) {
  // Copying through a local lets p have any alignment.
  uint32_t v;
  std::memcpy(&v, p, 4);
  v = __builtin_bswap32(v);
  std::memcpy(p, &v, 4);
}

void LumSwap32Array(void* p, int count) {
  for (int i = 0; i < count; ++i) LumSwap32(static_cast<uint8_t*>(p) + 4 * i);
}

void LumDebugStr(const char* text) {
  std::fputs(text ? text : "", stdout);
  std::fputc('\n', stdout);
}

void LumDebugPrintf(const char*, ...) {}

int LumGetTempDirectory(char* buf, int size) {
  std::string dir;
  // The size must include the terminator: a path of 10 bytes needs 11. On failure buf is left as
  // it was.
  if (!buf || size < 1 || !compat::PrivateTempDirectory(dir) || dir.size() + 1 > size_t(size)) return 0;
  std::memcpy(buf, dir.c_str(), dir.size() + 1);
  return 1;
}

int LumCreateTempFileName(const char* prefix, char* buf, int size, const char* suffix) {
  std::string dir;
  if (!prefix || !buf || size < 1 || !compat::PrivateTempDirectory(dir)) return 0;
  unsigned long stamp = LumGetSystemTimeMs();
  // The clock only supplies a starting point; a name already taken moves on to the next number, so
  // stamp 0x12ab34 gives "_0012ab34", then "_0012ab35". On success the file exists, empty and
  // closed, and belongs to the caller.
  for (int attempt = 0; attempt < 1000; ++attempt, ++stamp) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "_%08lx", stamp & 0xFFFFFFFFul);
    std::string name = dir + prefix + hex + (suffix ? suffix : "");
    if (name.size() + 1 > size_t(size)) return 0;
    int fd = compat::CreateExclusiveFile(name);
    if (fd >= 0) {
      close(fd);
      std::memcpy(buf, name.c_str(), name.size() + 1);
      return 1;
    }
    // Only a name collision is worth another try; other errors would repeat.
    if (errno != EEXIST) return 0;
  }
  return 0;
}

void* LumMemAlloc(size_t size) { return std::malloc(size); }
void* LumMemRealloc(void* p, size_t size) { return std::realloc(p, size); }
void LumMemFree(void* p) { std::free(p); }
// A request for 0 bytes becomes 1, so null always means failure.
void* LumMemAllocClear(size_t size) { return std::calloc(1, size ? size : 1); }

void* LumMemReallocClear(void* p, size_t size) {
  void* q = std::realloc(p, size);
  // Clears the whole block, including bytes carried over from p. If realloc fails for a nonzero
  // size, p is still allocated and still the caller's.
  if (q) std::memset(q, 0, size);
  return q;
}

void* LumMemSet(void* p, int value, size_t count) { return std::memset(p, value, count); }

void* LumAlignedAlloc(size_t size, size_t alignment) {
  if (alignment == 0 || (alignment & (alignment - 1)) != 0) return nullptr;
  auto* raw = static_cast<uint8_t*>(std::malloc(size + alignment + 4));
  if (!raw) return nullptr;
  // Rounding down and adding one alignment lands 5 to alignment + 4 bytes past raw, which leaves
  // room for the 4-byte distance and stays within the extra bytes requested. With raw 0x1003 and
  // alignment 16: 0x1007, 0x1000, then 0x1010, a distance of 13.
  uintptr_t at = ((reinterpret_cast<uintptr_t>(raw) + 4) & ~uintptr_t(alignment - 1)) + alignment;
  uint32_t distance = uint32_t(at - reinterpret_cast<uintptr_t>(raw));
  std::memcpy(raw + distance - 4, &distance, 4);
  return raw + distance;
}

void LumAlignedFree(void* p) {
  if (!p) return;
  uint32_t distance;
  std::memcpy(&distance, static_cast<uint8_t*>(p) - 4, 4);
  std::free(static_cast<uint8_t*>(p) - distance);
}

void LumMacC2PStringCopy(unsigned char* dst, const char* src) {
  size_t n = std::strlen(src);
  if (n > 255) n = 255;
  // The text moves before the length byte is written, so both strings may share one buffer. dst
  // needs up to 256 bytes.
  std::memmove(dst + 1, src, n);
  dst[0] = uint8_t(n);
}

void LumMacP2CStringCopy(char* dst, const unsigned char* src) {
  // The length is read before the move can overwrite it, which permits conversion in place. dst
  // needs n + 1 bytes, at most 256.
  size_t n = src[0];
  std::memmove(dst, src + 1, n);
  dst[n] = 0;
}
