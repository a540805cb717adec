#pragma once
// The one pixel container of the user interface: 32-bit words 0xAARRGGBB (straight alpha unless marked
// premultiplied), rows top-down with a stride of GetRowBytes(), held in an offscreen world.
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "compat/draw/QuickDraw.h"

class CLumBmp {
 public:
  CLumBmp() = default;
  virtual ~CLumBmp();
  CLumBmp(const CLumBmp&) = delete;
  CLumBmp& operator=(const CLumBmp&) = delete;

  // New all-zero pixels; false leaves the bitmap empty.
  virtual bool Create(int width, int height);
  // Picture resources by id; there are none, so these fail.
  virtual bool Load(int resId);
  // The PNG resource "<name>.png" of the framework's bundle (LumMacGetBundle), else of the main bundle.
  virtual bool Load(const char* name);
  virtual bool LoadPNG(int resId);
  virtual bool LoadPNG(const char* name, unsigned char* scratch, unsigned long scratchSize);
  // A whole PNG file of `size` bytes in memory; the decoder never reads past it.
  virtual bool LoadPNGFromMemory(const unsigned char* data, size_t size);
  virtual bool LoadPNGFromFile(const char* path, unsigned char* scratch, unsigned long scratchSize);
  // As LoadPNG, but only the size is read now: the file is read and decoded at the pixels' first use, so art
  // of pages never shown costs its header's reading only. Pixels that then fail to decode stay transparent.
  bool LoadPNGDeferred(const char* name);
  virtual void Destroy();

  bool Resize(int width, int height);
  // Pointer to the top row, or null for an empty bitmap; calls nest. Inline: every bitmap copy locks twice.
  void* LockPixels() {
    if (!m_pixels && !m_deferred.empty()) Decode();
    if (m_pixels) ++m_lockCount;
    return m_pixels;
  }
  void UnlockPixels() {
    if (m_lockCount > 0) --m_lockCount;
  }
  int GetRowBytes() const {
    if (!m_deferred.empty()) const_cast<CLumBmp*>(this)->Decode();
    return m_rowBytes;
  }
  // 0 outside the bitmap.
  uint32_t GetPixel(int x, int y);
  void MakeAlphaPreMultiplied();
  // Fills this whole bitmap (or only its first `columns`) from `source` at (sx, sy), each byte scaled by the
  // matching byte of `colour`. Pixels the source does not have count as transparent black.
  void FilterColor(unsigned int colour, CLumBmp* source, int sx, int sy, int columns = 0x7FFF);

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  bool IsPreMultiplied() const { return m_preMultiplied != 0; }
  GWorldPtr GetGWorld() const {
    if (!m_deferred.empty()) const_cast<CLumBmp*>(this)->Decode();
    return m_world;
  }

 private:
  void DisposeWorld();
  // Reads and decodes the deferred PNG file into pixels of the size already given.
  void Decode();
  // The file path of the bundle's PNG "<name>.png"; false when it has none.
  static bool ResourcePath(const char* name, char* path, size_t size);
  // Takes the world and keeps where its pixels lie (a world's pixels stay where they are for its life).
  void Adopt(GWorldPtr world);

  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_lockCount = 0;
  int32_t m_preMultiplied = 0;
  GWorldPtr m_world = nullptr;
  void* m_pixels = nullptr;
  int32_t m_rowBytes = 0;
  std::string m_deferred;  // the path of a PNG file not decoded yet
};

// libpng read callback: copies from the cursor installed by LoadPNGFromMemory, failing at its end.
void PNGReadProc(png_structp png, png_bytep destination, png_size_t count);

// Development aid: writes the bitmap (or any port) as a PNG file.
bool LumSaveBmpAsPNG(CLumBmp* bmp, const char* path);
