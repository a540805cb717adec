#include "Source/Common/Controls/XEKnob.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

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
  ctx->ClearRect(L, T, W, H);
  if (m_pPageBack) ctx->CopyBmp(L, T, W, H, m_pPageBack, m_iPageBackX, m_iPageBackY);
  if (m_pMeterBack) {
    if (m_bEnabled)
      ctx->CopyBmp(L + m_iBackX, T + m_iBackY, W, H, m_pMeterBack, 0, 0);
    else
      ctx->CopyBmpAlpha(L + m_iBackX, T + m_iBackY, W, H, m_pMeterBack, m_fDisabledAlpha, 0, 0);
  }
  DrawValue(ctx);
  if (m_pFontImage && m_iDispLength > 0) DrawString(ctx);
  if (IsFocused()) DrawFocus(ctx);
}

// The lit ring with the sectors outside the value cleared, over the unlit ring.
void XEKnob::DrawValue(CLumDrawContext* ctx) {
  if (!m_pBackImage) return;
  const int w = m_pBackImage->GetWidth(), h = m_pBackImage->GetHeight();
  CLumOffscreenContext ring(w, h);
  ring.CopyBmp(0, 0, w, h, m_pBackImage, 0, 0);
  if (m_iMax != m_iMin) {
    float a1, a2;
    LitArc(&a1, &a2);
    const float cx = m_fCentreX + 0.5f, cy = m_fCentreY + 0.5f;
    XEClearSector(&ring, cx, cy, m_fRadius, m_fStartAngle, a2);
    XEClearSector(&ring, cx, cy, m_fRadius, a1, m_fEndAngle);
  }
  if (m_bEnabled)
    ctx->CopyBmp(m_rc.left, m_rc.top, GetWidth(), GetHeight(), ring.GetBitmap(), 0, 0);
  else
    ctx->CopyBmpAlpha(m_rc.left, m_rc.top, GetWidth(), GetHeight(), ring.GetBitmap(), m_fDisabledAlpha, 0, 0);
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
