/*
 * Holds a 32-bit picture in a QuickDraw GWorld and fills it from picture resources or PNG data.
 * The loaders that take a PNG name or path end in LoadPNGFromMemory, which decodes straight into a
 * world made by Create; a deferred load stores only the size and path, and Decode does the rest
 * later. Adopt caches the world's pixel address and stride, so each change of world must go
 * through it. Loading drops the former picture, and a failed decode leaves the bitmap empty. The
 * pixel operations at the end work on native 0xAARRGGBB words between LockPixels and UnlockPixels.
 */
#include "framework/CLumBmp.h"

#include "framework/LumBundle.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Read position in the PNG data held in memory; `pos` never passes `size`.
struct PngCursor {
  const unsigned char* data;
  size_t size;
  size_t pos;
};

// libpng requires that an error handler never return. This one drops the message and jumps to the
// setjmp in LoadPNGFromMemory, which cleans up.
[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// A large world's pixels are fresh pages that the decoder is about to write every one of; taking them in one
// call costs half as much as a fault per page. Only whole pages that are written anyway, so the footprint is
// the same; a small world's pages are already touched. A kernel without the call faults them as before.
void TakePages(void* first, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  if (bytes < 16 * page) return;
  // Rounds outwards to page bounds, as madvise wants an aligned start. With 4096-byte pages,
  // 0x10000 bytes at 0x10010 become the range 0x10000 to 0x21000, 17 pages.
  const uintptr_t from = uintptr_t(first) & ~(page - 1);
  const uintptr_t to = (uintptr_t(first) + bytes + page - 1) & ~(page - 1);
  madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)first, (void)bytes;
#endif
}

}  // namespace

void PNGReadProc(png_structp png, png_bytep destination, png_size_t count) {
  auto* cursor = static_cast<PngCursor*>(png_get_io_ptr(png));
  // Comparing with what is left, rather than adding `count` to `pos`, cannot overflow. png_error
  // does not return, so the copy below runs only with enough data.
  if (count > cursor->size - cursor->pos) png_error(png, "read past the end of the data");
  std::memcpy(destination, cursor->data + cursor->pos, count);
  cursor->pos += count;
}

bool LumSaveBmpAsPNG(CLumBmp* bmp, const char* path) { return bmp && ZemraSavePortAsPNG(bmp->GetGWorld(), path); }

CLumBmp::~CLumBmp() { DisposeWorld(); }

void CLumBmp::DisposeWorld() {
  // A pending deferred file belongs to the old picture and must not be decoded into a later one.
  m_deferred.clear();
  if (m_world) DisposeGWorld(m_world);
  // Also clears the cached pixel address and stride, which would otherwise point into the freed
  // world.
  Adopt(nullptr);
  m_width = m_height = m_lockCount = 0;
}

// The old world goes first, so a refused size or a failed allocation leaves an empty bitmap. The
// upper limit is the largest coordinate a Rect's 16-bit fields can hold.
bool CLumBmp::Create(int width, int height) {
  DisposeWorld();
  if (width < 0 || height < 0 || width > 0x7FFF || height > 0x7FFF) return false;
  Rect bounds;
  SetRect(&bounds, 0, 0, short(width), short(height));
  GWorldPtr world = nullptr;
  // A new world's pixels are already all zero.
  if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, kNativeEndianPixMap) != noErr) return false;
  Adopt(world);
  m_width = width;
  m_height = height;
  return true;
}

void CLumBmp::Destroy() { DisposeWorld(); }

// Keeps nothing of the old picture: the new one starts all zero, even at the same size.
bool CLumBmp::Resize(int width, int height) {
  Destroy();
  return Create(width, height);
}

bool CLumBmp::Load(int resId) {
  DisposeWorld();
  PicHandle pic = GetPicture(short(resId));
  if (!pic) return false;
  const Rect frame = (*pic)->picFrame;
  Rect bounds;
  SetRect(&bounds, 0, 0, short(frame.right - frame.left), short(frame.bottom - frame.top));
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, kNativeEndianPixMap) != noErr) {
    DisposeHandle(reinterpret_cast<Handle>(pic));
    return false;
  }
  // DrawPicture draws into the current port, so the caller's port and device are saved here and
  // put back once the picture is drawn.
  CGrafPtr savedPort;
  GDHandle savedDevice;
  ::GetGWorld(&savedPort, &savedDevice);
  SetGWorld(world, nullptr);
  ::LockPixels(GetGWorldPixMap(world));
  DrawPicture(pic, &frame);
  ::UnlockPixels(GetGWorldPixMap(world));
  // GetPicture returns a handle that the Resource Manager still owns; detaching it first makes it
  // ours to dispose of.
  DetachResource(reinterpret_cast<Handle>(pic));
  DisposeHandle(reinterpret_cast<Handle>(pic));
  Adopt(world);
  m_width = bounds.right;
  m_height = bounds.bottom;
  SetGWorld(savedPort, savedDevice);
  return true;
}

// Images asked for by number come from picture resources; no PNG decoding takes place.
bool CLumBmp::LoadPNG(int resId) { return Load(resId); }

bool CLumBmp::Load(const char* name) {
  DisposeWorld();
  return LoadPNG(name, nullptr, 0);
}

bool CLumBmp::ResourcePath(const char* name, char* path, size_t size) {
  if (!name) return false;
  char file[256];
  std::snprintf(file, sizeof file, "%s.png", name);
  CFBundleRef bundle = LumMacGetBundle();
  // Only the bundle from LumMacGetBundle is released below. The main bundle follows Core
  // Foundation's Get rule and is not ours to release.
  CFBundleRef lookIn = bundle ? bundle : CFBundleGetMainBundle();
  CFStringRef resource = CFStringCreateWithCString(nullptr, file, kCFStringEncodingUTF8);
  CFURLRef url = lookIn && resource ? CFBundleCopyResourceURL(lookIn, resource, nullptr, nullptr) : nullptr;
  const bool ok = url && CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), CFIndex(size));
  if (url) CFRelease(url);
  if (resource) CFRelease(resource);
  if (bundle) CFRelease(bundle);
  return ok;
}

bool CLumBmp::LoadPNG(const char* name, unsigned char* scratch, unsigned long scratchSize) {
  DisposeWorld();
  char path[1024];
  return ResourcePath(name, path, sizeof path) && LoadPNGFromFile(path, scratch, scratchSize);
}

// Sets the width and height but makes no world, so the size can be asked for before any pixels
// exist. True means that the header was sound, not that the image will decode.
bool CLumBmp::LoadPNGDeferred(const char* name) {
  DisposeWorld();
  char path[1024];
  if (!ResourcePath(name, path, sizeof path)) return false;
  // The header only (signature, IHDR length and type, then width and height, big-endian): the rest of the file
  // is read when the pixels are first used.
  unsigned char head[24];
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && read(fd, head, sizeof head) == ssize_t(sizeof head);
  close(fd);
  static const unsigned char kHead[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  if (!ok || std::memcmp(head, kHead, sizeof kHead) != 0) return false;
  // The bytes 00 00 01 40 give 320, whatever the machine's own byte order.
  auto be32 = [&](size_t at) {
    return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 | head[at + 3];
  };
  // In the bounds the decoder accepts.
  const uint32_t width = be32(16), height = be32(20);
  // The width limit works out at 4092 pixels, or 16368 bytes a row, within the 0x3FFF that the
  // row-bytes field holds.
  if (width == 0 || height == 0 || width > 0x3FFF / 4 - 3 || height > 0x7FFF) return false;
  m_width = int32_t(width);
  m_height = int32_t(height);
  m_deferred = path;
  return true;
}

void CLumBmp::Decode() {
  // The path and size are taken out first because loading goes through DisposeWorld, which clears
  // all three members.
  const std::string path = std::move(m_deferred);
  m_deferred.clear();
  const int width = m_width, height = m_height;
  // If the file has gone, is damaged or has changed size since the header was read, a blank world
  // of the announced size takes its place, so dimensions already handed out stay true.
  if (!LoadPNGFromFile(path.c_str(), nullptr, 0) || m_width != width || m_height != height) Create(width, height);
}

// Reads the whole file into the caller's scratch buffer if it fits, else into a temporary one.
// Scratch is needed only until the return. When called directly, a file that cannot be opened or
// read leaves the present picture alone, since that is dropped only in LoadPNGFromMemory.
bool CLumBmp::LoadPNGFromFile(const char* path, unsigned char* scratch, unsigned long scratchSize) {
  if (!path) return false;
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  struct stat st;
  if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(file);
    return false;
  }
  const size_t size = size_t(st.st_size);
  std::unique_ptr<unsigned char[]> owned;
  unsigned char* buffer = scratch;
  if (!scratch || size > scratchSize) {
    // An empty file still gets one byte, so the buffer is not null; the decoder then fails on its
    // first read. A failed allocation gives null and ends in false.
    owned.reset(new (std::nothrow) unsigned char[size ? size : 1]);
    buffer = owned.get();
  }
  bool ok = buffer && std::fread(buffer, 1, size, file) == size;
  std::fclose(file);
  return ok && LoadPNGFromMemory(buffer, size);
}

bool CLumBmp::LoadPNGFromMemory(const unsigned char* data, size_t size) {
  DisposeWorld();
  if (!data) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  // The cursor and the row list are declared before setjmp, so that an error jump does not skip
  // their construction and the destructor of `rows` runs on both ways out.
  PngCursor cursor{data, size, 0};
  std::vector<png_bytep> rows;
  // Errors raised by libpng, and the png_longjmp below, land here. The decoder may have stopped
  // halfway through the rows with the pixels locked, so the lock is released before the world is
  // disposed of.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    if (m_lockCount) UnlockPixels();
    DisposeWorld();
    return false;
  }
  png_set_read_fn(png, &cursor, PNGReadProc);
  // A world's stride must fit its 14-bit row-bytes field.
  png_set_user_limits(png, 0x3FFF / 4 - 3, 0x7FFF);
  png_read_info(png, info);
  const int width = int(png_get_image_width(png, info));
  const int height = int(png_get_image_height(png, info));
  const int colourType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  // These steps bring palette, low-depth, 16-bit and grey images to 8-bit RGB, and turn a tRNS
  // chunk into a real alpha channel.
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_expand(png);
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_expand(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand(png);
  if (depth > 8) png_set_strip_16(png);
  // Grey with alpha goes to RGBA as well, so every image ends with four channels.
  if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  // Each pixel is the native word 0xAARRGGBB: bytes A R G B in memory on a big-endian machine, B G R A here.
  const bool big = std::endian::native == std::endian::big;
  if (!big) png_set_bgr(png);
  // Images without alpha become opaque: R 0x10, G 0x20, B 0x30 gives the word 0xFF102030. The test
  // looks at the file's own colour type, but libpng adds no filler to rows that already gained
  // alpha from tRNS.
  if (!(colourType & PNG_COLOR_MASK_ALPHA)) png_set_filler(png, 0xFF, big ? PNG_FILLER_BEFORE : PNG_FILLER_AFTER);
  if (big) png_set_swap_alpha(png);
  png_set_interlace_handling(png);
  // Must follow all the transformation calls, as it fixes the row size tested next.
  png_read_update_info(png, info);
  // Checked before any pixel is written: a row must be exactly four bytes per pixel. A failed
  // Create takes the same way out as a decoding error.
  if (png_get_rowbytes(png, info) != size_t(width) * 4 || !Create(width, height)) png_longjmp(png, 1);
  auto* base = static_cast<png_bytep>(LockPixels());
  const size_t stride = size_t(GetRowBytes());
  // The last row counts only its pixels, not the padding up to the stride.
  TakePages(base, stride * size_t(height - 1) + size_t(width) * 4);
  rows.resize(size_t(height));
  for (int y = 0; y < height; ++y) rows[size_t(y)] = base + size_t(y) * stride;
  png_read_image(png, rows.data());
  // Reads on to the closing chunk, so data that ends before it fails the load even though the
  // pixels are complete.
  png_read_end(png, nullptr);
  UnlockPixels();
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Does not dispose of the former world or set the width and height; callers do both. The mask
// strips the flag bits at the top of rowBytes: 0x8640 gives 0x0640, or 1600 bytes.
void CLumBmp::Adopt(GWorldPtr world) {
  m_world = world;
  PixMapHandle pm = GetGWorldPixMap(world);
  m_pixels = pm && *pm ? GetPixBaseAddr(pm) : nullptr;
  m_rowBytes = pm && *pm ? (*pm)->rowBytes & 0x3FFF : 0;
}

// Outside the picture, or without pixels, the result is 0, which cannot be told from a transparent
// black pixel.
uint32_t CLumBmp::GetPixel(int x, int y) {
  if (x < 0 || x >= m_width || y < 0 || y >= m_height) return 0;
  auto* base = static_cast<uint8_t*>(LockPixels());
  if (!base) return 0;
  const uint32_t p = reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(GetRowBytes()))[x];
  UnlockPixels();
  return p;
}

void CLumBmp::MakeAlphaPreMultiplied() {
  // Scaling a second time would darken the colours again.
  if (m_preMultiplied) return;
  auto* base = static_cast<uint8_t*>(LockPixels());
  if (base) {
    const size_t stride = size_t(GetRowBytes());
    for (int y = 0; y < m_height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(base + size_t(y) * stride);
      for (int x = 0; x < m_width; ++x) {
        const uint32_t p = row[x];
        const uint32_t a = p >> 24;
        // Using a + 1 lets the shift by 8 stand in for a division by 255, and keeps opaque pixels
        // exact: 255 gives a factor of 256. With alpha 128 a channel of 200 becomes 200 * 129 >> 8
        // = 100; alpha 0 clears the colour.
        const uint32_t f = a ? a + 1 : 0;
        row[x] = a << 24 | ((p >> 16 & 255) * f >> 8) << 16 | ((p >> 8 & 255) * f >> 8) << 8 | ((p & 255) * f >> 8);
      }
    }
    UnlockPixels();
  }
  m_preMultiplied = 1;
}

// Writes `source`, read from (sx, sy) on, into this bitmap with each channel scaled by the
// matching channel of `colour`. It covers the full height but only the first `columns` columns;
// those to the right keep their pixels.
void CLumBmp::FilterColor(unsigned int colour, CLumBmp* source, int sx, int sy, int columns) {
  if (!source) return;
  auto* dst = static_cast<uint8_t*>(LockPixels());
  if (!dst) return;
  auto* src = static_cast<uint8_t*>(source->LockPixels());
  if (!src) {
    UnlockPixels();
    return;
  }
  const uint32_t ca = colour >> 24, cr = colour >> 16 & 255, cg = colour >> 8 & 255, cb = colour & 255;
  const size_t dstStride = size_t(GetRowBytes()), srcStride = size_t(source->GetRowBytes());
  const int width = std::clamp(columns, 0, m_width);
  for (int y = 0; y < m_height; ++y) {
    auto* out = reinterpret_cast<uint32_t*>(dst + size_t(y) * dstStride);
    const int srcY = sy + y;
    const bool rowInside = srcY >= 0 && srcY < source->m_height;
    const auto* in = rowInside ? reinterpret_cast<const uint32_t*>(src + size_t(srcY) * srcStride) : nullptr;
    for (int x = 0; x < width; ++x) {
      const int srcX = sx + x;
      // Positions outside the source read as 0, so the destination is cleared there rather than
      // left as it was.
      const uint32_t p = rowInside && srcX >= 0 && srcX < source->m_width ? in[srcX] : 0;
      // Each product is shifted by 8: 200 under a filter of 128 gives 100, and 255 under 255 gives
      // 254.
      out[x] = ((p >> 24) * ca >> 8) << 24 | ((p >> 16 & 255) * cr >> 8) << 16 | ((p >> 8 & 255) * cg >> 8) << 8 |
               ((p & 255) * cb >> 8);
    }
  }
  source->UnlockPixels();
  UnlockPixels();
}
