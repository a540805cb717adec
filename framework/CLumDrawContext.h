#pragma once
// What every Draw handler receives: top-left origin, y down, colours 0xAARRGGBB, over a Quartz context
// whose origin is bottom-left. The float forms are the primitives; the int and rectangle forms call them
// through the virtual slots.
#include <cstdint>

#include "compat/draw/CoreGraphics.h"
#include "framework/LumUtils.h"

class CLumBmp;

// A bitmap font: its glyph strip holds 128 rows of cellHeight pixels, code c in row c from x = 0.
struct tagLumBmpFontInfo {
  CLumBmp* image;
  int32_t glyphWidth[128];
  int32_t advance[128];
  int32_t cellHeight;
  int32_t textHeight;
};

class CLumDrawContext {
 public:
  // Over a port: creates and owns its Quartz context.
  explicit CLumDrawContext(CGrafPtr port);
  // Over a borrowed, flipped view context: only the bitmap copies draw (into the view's height).
  explicit CLumDrawContext(CGContextRef context);
  virtual ~CLumDrawContext();
  CLumDrawContext(const CLumDrawContext&) = delete;
  CLumDrawContext& operator=(const CLumDrawContext&) = delete;

  virtual void MoveTo(float x, float y);
  virtual void MoveTo(int x, int y);
  virtual void LineTo(float x, float y);
  virtual void LineTo(int x, int y);
  virtual void ClearRect(float x, float y, float w, float h);
  virtual void ClearRect(int x, int y, int w, int h);
  virtual void ClearRect(tagLumRect* rc);
  virtual void FillRect(float x, float y, float w, float h);
  virtual void FillRect(int x, int y, int w, int h);
  virtual void FillRect(tagLumRect* rc);
  virtual void FrameRect(float x, float y, float w, float h);
  virtual void FrameRect(int x, int y, int w, int h);
  virtual void FrameRect(tagLumRect* rc);
  virtual void FillCircle(float x, float y, float r);
  virtual void FrameCircle(float x, float y, float r);
  virtual void FillArc(float x, float y, float r, float start, float end, bool clockwise);
  virtual void FillArc(float x, float y, float r, float start, float sweep);
  virtual void FrameArc(float x, float y, float r, float start, float end, bool clockwise);
  virtual void FrameArc(float x, float y, float r, float start, float sweep);
  virtual void ClearArc(float x, float y, float r, float start, float end, bool clockwise);
  virtual void ClearArc(float x, float y, float r, float start, float sweep);
  virtual void CopyBmp(int x, int y, int w, int h, CLumBmp* src, int sx, int sy);
  virtual void CopyBmp(tagLumRect* rc, CLumBmp* src, int sx, int sy);
  virtual void CopyBmpAlpha(int x, int y, int w, int h, CLumBmp* src, float alpha, int sx, int sy);
  virtual void CopyBmpAlpha(tagLumRect* rc, CLumBmp* src, float alpha, int sx, int sy);
  virtual void CopyBmpMax(int x, int y, int w, int h, CLumBmp* src, int sx, int sy);
  // CopyBmp of the source with each byte scaled by the matching byte of `colour` (CLumBmp::FilterColor);
  // source pixels outside the source count as transparent black.
  virtual void CopyBmpTinted(int x, int y, int w, int h, CLumBmp* src, int sx, int sy, unsigned int colour);
  // The box cleared, then `src` blended into it.
  virtual void ClearAndCopyBmp(int x, int y, int w, int h, CLumBmp* src, int sx, int sy);
  // `under` blended into the box, then `over`.
  virtual void CopyBmpStacked(int x, int y, int w, int h, CLumBmp* under, int ux, int uy, CLumBmp* over, int ox,
                              int oy);
  virtual void Scroll(tagLumRect* rc, int dx, int dy);
  virtual void SetAlpha(float alpha);
  virtual void MacCopyBmpHIView(int x, int y, int w, int h, CLumBmp* src, int sx, int sy);
  virtual void MacCopyBmpAlphaHIView(int x, int y, int w, int h, CLumBmp* src, float alpha, int sx, int sy);

  void Flush();
  void SetBrushColor(unsigned int colour);
  void SetPenColor(unsigned int colour);
  void SetPenWidth(float width);
  void SetFont(const char* name, float size);
  void SetFontSize(float size);
  void SetFontCharacterSpacing(float spacing);
  void DrawText(float x, float y, const char* text, unsigned long length);
  void SetSmoothingMode(int) {}
  // Fixed cells: cell width 0 is the strip's width, cell height 0 its height / 128.
  void DrawBmpText(int x, int y, const char* text, int count, CLumBmp* strip, int cellWidth, int cellHeight);
  // Proportional glyphs tinted with `colour`, cut at maxWidth; byte 13 is a tab to the next 40 pixels
  // when expandTabs is set.
  void DrawBmpTextProportional(int x, int y, const char* text, int maxWidth, tagLumBmpFontInfo* font,
                               unsigned int colour, bool expandTabs);

  CGrafPtr GetPort() const { return m_port; }
  CGContextRef GetCGContext() const { return m_context; }
  unsigned int GetBrushColor() const { return m_brushColor; }
  unsigned int GetPenColor() const { return m_penColor; }
  float GetPenWidth() const { return m_penWidth; }

  // Set by the owner of a borrowed context; the view copies flip with the height.
  int32_t m_viewWidth = 0;
  int32_t m_viewHeight = 0;

 protected:
  int PortHeight() const;
  // Shared by the port and view copies: an image of the clipped source drawn with its top-left at
  // (x, originY - y) in the given context.
  void DrawSourceImage(CGContextRef context, int originY, int x, int y, int w, int h, CLumBmp* src, int sx, int sy,
                       const CGFloat* decode);

  CGrafPtr m_port = nullptr;
  CGContextRef m_context = nullptr;
  uint32_t m_brushColor = 0;
  uint32_t m_penColor = 0;
  float m_penWidth = 1.0f;
};

// Sum of the advances of the text's bytes; 0 for a null font. Bytes of 128 or more use their low 7 bits.
int LumGetBmpTextWidth(tagLumBmpFontInfo* font, const char* text);
