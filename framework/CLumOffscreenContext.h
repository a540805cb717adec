#pragma once
// A draw context whose target is a bitmap. Vector drawing goes through Quartz; every bitmap copy is done
// here in software with exact integer rules, so layers compose identically wherever they are shown.
#include "framework/CLumDrawContext.h"

class CLumBmp;

struct tagLumCharTextParam {
  CLumBmp* image;  // fixed-cell glyph strip
  int32_t cellWidth;
  int32_t cellHeight;
};

class CLumOffscreenContext : public CLumDrawContext {
 public:
  CLumOffscreenContext(int width, int height);
  // Draws into the caller's bitmap, which it does not own.
  explicit CLumOffscreenContext(CLumBmp* bitmap);
  ~CLumOffscreenContext() override;

  using CLumDrawContext::CopyBmp;
  using CLumDrawContext::CopyBmpAlpha;
  // Alpha blend: per channel (a*S16 + (65535-a)*D16) >> 24 with a = A_S*256+255, X16 = X*256+255;
  // alpha min(A_S + A_D + 1, 255). A source pixel with alpha 0 leaves the destination pixel as it was.
  void CopyBmp(int x, int y, int w, int h, CLumBmp* src, int sx, int sy) override;
  // As CopyBmp with the source alpha scaled by `alpha` (0 to 1); refused into a premultiplied target.
  void CopyBmpAlpha(int x, int y, int w, int h, CLumBmp* src, float alpha, int sx, int sy) override;
  // Byte-wise maximum, skipping fully transparent source pixels.
  void CopyBmpMax(int x, int y, int w, int h, CLumBmp* src, int sx, int sy) override;
  // Tints and blends row by row, with no bitmap between.
  void CopyBmpTinted(int x, int y, int w, int h, CLumBmp* src, int sx, int sy, unsigned int colour) override;
  // Each in one pass over the box where that gives the same pixels (no clip path, both sources covering it).
  void ClearAndCopyBmp(int x, int y, int w, int h, CLumBmp* src, int sx, int sy) override;
  void CopyBmpStacked(int x, int y, int w, int h, CLumBmp* under, int ux, int uy, CLumBmp* over, int ox,
                      int oy) override;

  // Moves a rectangle of this bitmap's pixels by (dx, dy) without blending; overlapping moves are exact.
  virtual void MoveRect(tagLumRect* rc, int dx, int dy);
  virtual void CopyToContext(CLumDrawContext* target);
  virtual void CopyToContext(CLumDrawContext* target, int x, int y, int w, int h, int sx, int sy);

  bool Resize(int width, int height);
  // Each destination byte becomes max(0, byte - source alpha).
  void CopyBmpSubUsingAlpha(int x, int y, int w, int h, CLumBmp* src, int sx, int sy);
  // Fixed-cell text; count 0 draws up to the terminating zero, otherwise exactly count bytes.
  void CharTextOut(tagLumCharTextParam* param, int x, int y, char* text, int count);

  CLumBmp* GetBitmap() const { return m_bitmap; }

 private:
  void Attach();

  CLumBmp* m_bitmap = nullptr;
  int32_t m_ownsBitmap = 0;
};
