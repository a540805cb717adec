#pragma once
// The Quartz context calls the framework uses, over offscreen worlds. Origin bottom-left, y up, one unit
// per pixel. Colours are straight-alpha components 0 to 1.
#include <cstddef>
#include <cstdint>

#include "compat/draw/QuickDraw.h"

using CGFloat = double;

struct CGPoint {
  CGFloat x, y;
};
struct CGSize {
  CGFloat width, height;
};
struct CGRect {
  CGPoint origin;
  CGSize size;
};
inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat w, CGFloat h) { return CGRect{{x, y}, {w, h}}; }

using CGContextRef = struct CGContext*;
using CGImageRef = struct CGImage*;
using CGDataProviderRef = struct CGDataProvider*;
using CGColorSpaceRef = struct CGColorSpace*;

using CGBitmapInfo = uint32_t;
enum : CGBitmapInfo {
  kCGImageAlphaPremultipliedFirst = 2,
  kCGImageAlphaFirst = 4,
  kCGImageAlphaNoneSkipFirst = 6,
  kCGBitmapAlphaInfoMask = 0x1F,
  kCGBitmapByteOrder32Big = 4u << 12,
};

enum CGColorRenderingIntent {
  kCGRenderingIntentDefault,
  kCGRenderingIntentAbsoluteColorimetric,
  kCGRenderingIntentRelativeColorimetric,
  kCGRenderingIntentPerceptual,
  kCGRenderingIntentSaturation,
};

enum CGTextDrawingMode {
  kCGTextFill,
  kCGTextStroke,
  kCGTextFillStroke,
  kCGTextInvisible,
};

enum CGTextEncoding {
  kCGEncodingFontSpecific,
  kCGEncodingMacRoman,
};

// Contexts over a port.
OSStatus CreateCGContextForPort(CGrafPtr port, CGContextRef* context);
OSStatus SyncCGContextOriginWithPort(CGContextRef context, CGrafPtr port);
CGContextRef CGContextRetain(CGContextRef context);
void CGContextRelease(CGContextRef context);
void CGContextSetRenderingIntent(CGContextRef context, CGColorRenderingIntent intent);
void CGContextSetTextDrawingMode(CGContextRef context, CGTextDrawingMode mode);
void CGContextFlush(CGContextRef context);
void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy);

// Paths.
void CGContextBeginPath(CGContextRef context);
void CGContextMoveToPoint(CGContextRef context, CGFloat x, CGFloat y);
void CGContextAddLineToPoint(CGContextRef context, CGFloat x, CGFloat y);
// Angles in radians counter-clockwise from +x; a nonzero flag runs the arc clockwise.
void CGContextAddArc(CGContextRef context, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle,
                     CGFloat endAngle, int clockwise);
void CGContextClosePath(CGContextRef context);
void CGContextStrokePath(CGContextRef context);
void CGContextFillPath(CGContextRef context);
void CGContextClip(CGContextRef context);
// The clip's bounds in user space: the port's where no path clips.
CGRect CGContextGetClipBoundingBox(CGContextRef context);
void CGContextSaveGState(CGContextRef context);
void CGContextRestoreGState(CGContextRef context);

// Rectangles; a negative width or height is measured the other way. Clearing leaves transparent black.
void CGContextFillRect(CGContextRef context, CGRect rect);
void CGContextStrokeRect(CGContextRef context, CGRect rect);
void CGContextClearRect(CGContextRef context, CGRect rect);

// State.
void CGContextSetRGBFillColor(CGContextRef context, CGFloat r, CGFloat g, CGFloat b, CGFloat a);
void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat r, CGFloat g, CGFloat b, CGFloat a);
void CGContextSetLineWidth(CGContextRef context, CGFloat width);
void CGContextSetAlpha(CGContextRef context, CGFloat alpha);

// Images over caller memory, read only while drawn. Pixels are the 32-bit words 0xAARRGGBB of our worlds
// (alpha first; straight, premultiplied or skipped as the bitmap info says). An optional decode array of
// eight values maps each component's 0..1 onto [decode[2i], decode[2i+1]], alpha first.
using CGDataProviderReleaseDataCallback = void (*)(void* info, const void* data, size_t size);
CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback release);
void CGDataProviderRelease(CGDataProviderRef provider);
CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
void CGColorSpaceRelease(CGColorSpaceRef space);
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo info, CGDataProviderRef provider,
                         const CGFloat* decode, bool shouldInterpolate, CGColorRenderingIntent intent);
void CGImageRelease(CGImageRef image);
// The image's first row lands at the top of the rectangle (the larger y).
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);

// Text by font name, mapped onto the DejaVu faces; bytes are Mac Roman.
void CGContextSelectFont(CGContextRef context, const char* name, CGFloat size, CGTextEncoding encoding);
void CGContextSetFontSize(CGContextRef context, CGFloat size);
void CGContextSetCharacterSpacing(CGContextRef context, CGFloat spacing);
void CGContextShowTextAtPoint(CGContextRef context, CGFloat x, CGFloat y, const char* text, size_t length);
// The platform layer's own windows take their texts as UTF-8: drawn in the selected font, and the pen's
// advance over them.
void ZemraShowUtf8TextAtPoint(CGContextRef context, CGFloat x, CGFloat y, const char* utf8, size_t length);
CGFloat ZemraUtf8TextWidth(CGContextRef context, const char* utf8, size_t length);
// Loads the font configuration and the usual faces on a thread of its own (unless one runs already),
// so that the first text drawn finds them ready instead of loading them on the drawing thread.
void ZemraPrepareTextFaces();
// Returns once that thread has ended; the first text drawn meanwhile waits for it too.
void ZemraFinishPreparingTextFaces();
// Whether user space is the port's own pixels, only flipped, with no clip path: a clear of a rectangle on
// whole pixels then clears exactly those pixels.
bool ZemraCGContextOnWholePixels(CGContextRef context);
