#include "Source/Common/Controls/XEKnob.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"
#include "framework/CLumOffscreenContext.h"

int XEKnob::Create(const tagQ95lKnobParam* param, int id, int userValue) {
  if (!param) return 0;
  m_iFineDivisor = std::max(param->fineDivisor, 1);
  m_bSensitivityMode = 0;
  CreateFrom(*param, id, userValue);
  return 1;
}

int XEKnob::CreateEx(const tagQ95lKnobParamEx* param, int id, int userValue) {
  if (!param) return 0;
  m_fDragSensitivity = param->dragSensitivity;
  m_fFineSensitivity = param->fineSensitivity;
  m_iKeyStep = param->keyStep;
  TakePropText(*param);
  CreateFrom(*param, id, userValue);
  m_pEngine->m_bProportional = m_bProportional;
  if (m_bProportional) {
    m_pEngine->m_pFont = m_pPropFont;
    m_pEngine->m_iAlignment = 1;
  }
  m_bSensitivityMode = 1;
  return 1;
}

void XEKnob::CreateFrom(const tagQ95lKnobParam& q, int id, int userValue) {
  m_iPageBackX = q.backX;
  m_iPageBackY = q.backY;
  m_pPageBack = q.pageBack;
  m_pMeterBack = q.meterBack;
  // The lit ring is the base's face image; its place in the control is the knob area. No cap is drawn.
  const tagTRZCtrlKnobParam p{q.x, q.y, q.width, q.height, q.min, q.max, q.origin, q.fineDivisor, q.centreX,
                              q.centreY, q.radius, q.startAngle, q.endAngle, q.halfWidth, q.maskColour,
                              q.spareColour, q.modRangeColour, q.modMarkerColour, q.meter, q.meterX, q.meterY,
                              q.cellWidth, q.cellHeight, q.font, q.dispX, q.dispY, q.dispLength, nullptr};
  CTRZCtrlKnob::CreateFrom(p, id, userValue);
}

void XEKnob::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  const int L = m_rc.left, T = m_rc.top, W = GetWidth(), H = GetHeight();
  if (m_pPageBack)
    ctx->ClearAndCopyBmp(L, T, W, H, m_pPageBack, m_iPageBackX, m_iPageBackY);
  else
    ctx->ClearRect(L, T, W, H);
  // The unlit and the lit ring in one pass where they lie on the same pixels.
  CLumBmp* ring = m_pMeterBack && m_bEnabled && m_iBackX == 0 && m_iBackY == 0 ? LitRing() : nullptr;
  if (ring) {
    ctx->CopyBmpStacked(L, T, W, H, m_pMeterBack, 0, 0, ring, 0, 0);
  } else {
    if (m_pMeterBack) {
      if (m_bEnabled)
        ctx->CopyBmp(L + m_iBackX, T + m_iBackY, W, H, m_pMeterBack, 0, 0);
      else
        ctx->CopyBmpAlpha(L + m_iBackX, T + m_iBackY, W, H, m_pMeterBack, m_fDisabledAlpha, 0, 0);
    }
    DrawValue(ctx);
  }
  if (m_pFontImage && m_iDispLength > 0) DrawString(ctx);
  if (IsFocused()) DrawFocus(ctx);
}

namespace {

// Rings already drawn, by ring image, geometry and lit arc. A page holds many knobs on one ring image and
// their values are whole steps, so most redraws find their ring here rather than clearing two antialiased
// sectors again. Each shape keeps a copy of the image it was drawn from: an image changed, or another at
// the address of a freed one, never gets a stale ring.
class RingCache {
 public:
  struct Geometry {
    float cx, cy, r, start, end;
    bool operator==(const Geometry& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
  };

  // The ring for `arc` (a key of the lit arc's bits), drawn by `draw` into a new bitmap when not held.
  template <class Draw>
  CLumBmp* Ring(CLumBmp* image, const Geometry& g, uint64_t arc, Draw draw) {
    Shape& shape = ShapeFor(image, g);
    auto found = shape.rings.find(arc);
    if (found != shape.rings.end()) return found->second.get();
    if (shape.rings.size() >= kRingsPerShape) shape.rings.clear();
    auto ring = std::make_unique<CLumBmp>();
    if (!draw(ring.get())) return nullptr;
    return shape.rings.emplace(arc, std::move(ring)).first->second.get();
  }

 private:
  static constexpr size_t kShapes = 8, kRingsPerShape = 256;
  struct Shape {
    const CLumBmp* image;
    Geometry geometry;
    int w, h;
    std::vector<uint32_t> pixels;
    std::unordered_map<uint64_t, std::unique_ptr<CLumBmp>> rings;
  };

  // Compares the image with the held copy, or with `take` copies it.
  static bool SamePixels(CLumBmp* image, std::vector<uint32_t>& pixels, bool take) {
    const int w = image->GetWidth(), h = image->GetHeight();
    auto* base = static_cast<const uint8_t*>(image->LockPixels());
    bool same = true;
    for (int y = 0; y < h && base; ++y) {
      const void* row = base + size_t(y) * size_t(image->GetRowBytes());
      uint32_t* held = pixels.data() + size_t(y) * size_t(w);
      if (take)
        std::memcpy(held, row, size_t(w) * 4);
      else if (std::memcmp(held, row, size_t(w) * 4) != 0)
        same = false;
    }
    image->UnlockPixels();
    return same;
  }

  Shape& ShapeFor(CLumBmp* image, const Geometry& g) {
    const int w = image->GetWidth(), h = image->GetHeight();
    for (Shape& s : shapes_) {
      if (s.image != image || !(s.geometry == g)) continue;
      if (s.w == w && s.h == h && SamePixels(image, s.pixels, false)) return s;
      s.rings.clear();
      s.w = w, s.h = h;
      s.pixels.assign(size_t(w) * size_t(h), 0);
      SamePixels(image, s.pixels, true);
      return s;
    }
    if (shapes_.size() >= kShapes) shapes_.erase(shapes_.begin());
    Shape& s = shapes_.emplace_back(Shape{image, g, w, h, std::vector<uint32_t>(size_t(w) * size_t(h)), {}});
    SamePixels(image, s.pixels, true);
    return s;
  }

  std::vector<Shape> shapes_;
};

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

}  // namespace

// The lit ring with the sectors outside the value cleared, over the unlit ring.
void XEKnob::DrawValue(CLumDrawContext* ctx) {
  CLumBmp* drawn = LitRing();
  if (!drawn) return;
  if (m_bEnabled)
    ctx->CopyBmp(m_rc.left, m_rc.top, GetWidth(), GetHeight(), drawn, 0, 0);
  else
    ctx->CopyBmpAlpha(m_rc.left, m_rc.top, GetWidth(), GetHeight(), drawn, m_fDisabledAlpha, 0, 0);
}

CLumBmp* XEKnob::LitRing() {
  if (!m_pBackImage) return nullptr;
  const int w = m_pBackImage->GetWidth(), h = m_pBackImage->GetHeight();
  const bool cut = m_iMax != m_iMin;
  float a1 = 0, a2 = 0;
  if (cut) LitArc(&a1, &a2);
  const float cx = m_fCentreX + 0.5f, cy = m_fCentreY + 0.5f;
  // Drawing threads (one per editor window at most) each keep their own rings.
  thread_local RingCache rings;
  const uint64_t arc = cut ? uint64_t(Bits(a1)) << 32 | Bits(a2) : ~uint64_t(0);
  return rings.Ring(m_pBackImage, {cx, cy, m_fRadius, m_fStartAngle, m_fEndAngle}, arc, [&](CLumBmp* to) {
    if (!to->Create(w, h)) return false;
    CLumOffscreenContext ring(to);
    ring.CopyBmp(0, 0, w, h, m_pBackImage, 0, 0);
    if (cut) {
      XEClearSector(&ring, cx, cy, m_fRadius, m_fStartAngle, a2);
      XEClearSector(&ring, cx, cy, m_fRadius, a1, m_fEndAngle);
    }
    return true;
  });
}

void XEKnob::DrawString(CLumDrawContext* ctx) {
  const int L = m_rc.left, W = GetWidth(), y = m_rc.top + m_iDispY;
  if (m_bEditing) {
    m_pEngine->m_uTextColour = 0xFF000000u;
    m_pEngine->Draw(ctx, L + 5, y, W - 10, m_iCellHeight);
    return;
  }
  if (!m_pValueText) return;
  if (m_bProportional && m_pPropFont) {
    const int x = L + (W - LumGetBmpTextWidth(m_pPropFont, m_pValueText)) / 2 + 1;
    ctx->DrawBmpTextProportional(x, y, m_pValueText, m_iCellWidth * m_iDispLength, m_pPropFont,
                                 m_bEnabled ? m_uTextColour : 0xFF808080u, false);
  } else {
    const int count = int(strnlen(m_pValueText, size_t(m_iDispLength)));
    const int x = L + (W - count * m_iCellWidth) / 2 + 1;
    ctx->DrawBmpText(x, y, m_pValueText, count, m_pFontImage, m_iCellWidth, m_iCellHeight);
  }
}

void XEKnob::SetDispInfo(int x, int y, int length) {
  m_iDispX = x;
  m_iDispY = y;
  m_iDispLength = length;
  std::free(m_pValueText);
  m_pValueText = static_cast<char*>(std::calloc(size_t(std::max(length, 0)) + 1, 1));
  SetDirty();
}

void XEKnob::SetFontInfo(bool proportional, tagLumBmpFontInfo* font, CLumBmp* fontImage) {
  if (!fontImage) return;
  if ((proportional ? 1 : 0) == m_bProportional && font == m_pPropFont && m_pFontImage) return;
  m_bProportional = proportional ? 1 : 0;
  m_pPropFont = font;
  m_pFontImage = fontImage;
  m_iCellWidth = fontImage->GetWidth();
  m_iCellHeight = fontImage->GetHeight() / 128;
  m_pEngine->SetDrawParameters(m_pFontImage, 0x2B0000FFu, 0xFF000000u, m_iCellWidth, m_iCellHeight, 0);
  m_pEngine->m_bProportional = m_bProportional;
  if (m_bProportional) {
    m_pEngine->m_pFont = m_pPropFont;
    m_pEngine->m_iAlignment = 1;
  }
  SetDirty();
}
