#include "compat/draw/QuickDraw.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

#include "compat/draw/GrafPort.h"

namespace {

constexpr int kMaxRowBytes = 0x3FFF;
// Rows are padded to 16 bytes so the blend loops can work on whole vectors of four pixels.
constexpr int kRowAlign = 16;
// Large worlds (page surfaces, decoded pictures) take their pixels straight from the system: they come zeroed
// and untouched pages cost no memory, and a freed world goes back at once rather than staying in the
// allocator's heap, where a page made and dropped would keep the process's footprint at its peak.
constexpr size_t kMapFrom = 128 * 1024;

CGrafPtr g_currentPort = nullptr;
GDHandle g_currentDevice = nullptr;

}  // namespace

OSErr NewGWorld(GWorldPtr* world, short pixelDepth, const Rect* bounds, CTabHandle, GDHandle, GWorldFlags) {
  if (!world || !bounds || pixelDepth != 32) return paramErr;
  *world = nullptr;
  const int width = bounds->right - bounds->left;
  const int height = bounds->bottom - bounds->top;
  if (width <= 0 || height <= 0) return paramErr;
  const int rowBytes = (width * 4 + kRowAlign - 1) / kRowAlign * kRowAlign;
  if (rowBytes > kMaxRowBytes) return paramErr;
  const size_t size = (size_t(rowBytes) * size_t(height) + 63) / 64 * 64;
  void* pixels = nullptr;
  if (size >= kMapFrom) {
    pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pixels == MAP_FAILED) return memFullErr;
  } else {
    pixels = std::aligned_alloc(64, size);
    if (!pixels) return memFullErr;
    std::memset(pixels, 0, size);
  }
  auto* port = new GrafPort;
  port->pixels = static_cast<uint32_t*>(pixels);
  port->mappedBytes = size >= kMapFrom ? size : 0;
  port->width = width;
  port->height = height;
  port->pixMap.baseAddr = static_cast<Ptr>(pixels);
  port->pixMap.rowBytes = short(0x8000 | rowBytes);
  port->pixMap.bounds = Rect{0, 0, short(height), short(width)};
  port->pixMap.pixelSize = 32;
  port->pixMapPtr = &port->pixMap;
  *world = port;
  return noErr;
}

void DisposeGWorld(GWorldPtr world) {
  if (!world) return;
  if (g_currentPort == world) g_currentPort = nullptr;
  if (world->mappedBytes)
    munmap(world->pixels, world->mappedBytes);
  else
    std::free(world->pixels);
  delete world;
}

void GetGWorld(CGrafPtr* port, GDHandle* device) {
  if (port) *port = g_currentPort;
  if (device) *device = g_currentDevice;
}

void SetGWorld(CGrafPtr port, GDHandle device) {
  g_currentPort = port;
  g_currentDevice = device;
}

void SetRect(Rect* r, short left, short top, short right, short bottom) {
  r->left = left;
  r->top = top;
  r->right = right;
  r->bottom = bottom;
}

PixMapHandle GetGWorldPixMap(GWorldPtr world) { return world ? &world->pixMapPtr : nullptr; }

PixMapHandle GetPortPixMap(CGrafPtr port) { return GetGWorldPixMap(port); }

Boolean LockPixels(PixMapHandle pm) { return pm && *pm && (*pm)->baseAddr; }

void UnlockPixels(PixMapHandle) {}

Ptr GetPixBaseAddr(PixMapHandle pm) { return pm && *pm ? (*pm)->baseAddr : nullptr; }

Rect* GetPortBounds(CGrafPtr port, Rect* bounds) {
  if (!bounds) return nullptr;
  *bounds = port ? port->pixMap.bounds : Rect{0, 0, 0, 0};
  return bounds;
}

PicHandle GetPicture(short) { return nullptr; }

void DrawPicture(PicHandle, const Rect*) {}

void DetachResource(Handle) {}

void DisposeHandle(Handle) {}
