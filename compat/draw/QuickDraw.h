#pragma once
// Offscreen worlds: our own 32-bit pixel buffers. A pixel is the native word 0xAARRGGBB with straight
// alpha, rows run top-down, and the row-bytes field carries the pixmap flag in its top bits (mask 0x3FFF).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "compat/toolbox/MacTypes.h"

using Ptr = char*;
using GWorldFlags = uint32_t;

enum : GWorldFlags {
  kNativeEndianPixMap = 1u << 8,
};

struct PixMap {
  Ptr baseAddr;
  short rowBytes;  // bit 15 marks a pixmap; the stride is rowBytes & 0x3FFF
  Rect bounds;
  short pixelSize;
};
using PixMapPtr = PixMap*;
using PixMapHandle = PixMapPtr*;

struct GrafPort;
using CGrafPtr = GrafPort*;
using GWorldPtr = CGrafPtr;
using GDHandle = struct GDevice**;
using CTabHandle = struct ColorTable**;

struct Picture {
  short picSize;
  Rect picFrame;
};
using PicHandle = Picture**;
using Handle = char**;

// Depth must be 32; the bounds must be non-empty and at most 4092 pixels wide so the stride fits the
// 14-bit row-bytes field. Pixels start all zero.
OSErr NewGWorld(GWorldPtr* world, short pixelDepth, const Rect* bounds, CTabHandle colours, GDHandle device,
                GWorldFlags flags);
void DisposeGWorld(GWorldPtr world);
void GetGWorld(CGrafPtr* port, GDHandle* device);
void SetGWorld(CGrafPtr port, GDHandle device);
void SetRect(Rect* r, short left, short top, short right, short bottom);

PixMapHandle GetGWorldPixMap(GWorldPtr world);
PixMapHandle GetPortPixMap(CGrafPtr port);
Boolean LockPixels(PixMapHandle pm);
void UnlockPixels(PixMapHandle pm);
// The top row.
Ptr GetPixBaseAddr(PixMapHandle pm);
Rect* GetPortBounds(CGrafPtr port, Rect* bounds);

// There are no picture resources: every id is missing.
PicHandle GetPicture(short id);
void DrawPicture(PicHandle pic, const Rect* frame);
void DetachResource(Handle h);
void DisposeHandle(Handle h);

// Who shows ports on a screen: CGContextFlush tells it which part of the port the context painted since
// its last flush (port coordinates). One observer, the window layer.
using PortFlushObserver = void (*)(CGrafPtr port, const Rect& changed);
void ZemraSetPortFlushObserver(PortFlushObserver observer);

// Development aid: writes the port's pixels as an 8-bit RGBA PNG file (straight alpha). False on failure.
bool ZemraSavePortAsPNG(CGrafPtr port, const char* path);
// A PNG file's bytes as straight-alpha 0xAARRGGBB words, rows top-down. False, leaving the outputs as they
// were, when the bytes are no PNG picture or a side of it is longer than `maxSide`.
bool ZemraReadPNG(const uint8_t* data, size_t size, int maxSide, std::vector<uint32_t>* pixels, int* width,
                  int* height);
