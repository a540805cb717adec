/*
 * Adds a caption to the strip-drawn switch, laid out in a bitmap font from a text copy the control
 * owns. Create stores the caption's settings and leaves the rest to CreateEx. Draw paints
 * background, frame, caption and focus in that order, each over the one before.
 */
#include "framework/CLumCtrlTextSwitch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/CLumDrawContext.h"

CLumCtrlTextSwitch::~CLumCtrlTextSwitch() { std::free(m_pText); }

int CLumCtrlTextSwitch::Create(tagLumCtrlTextSwitchParam* param, int id, int userValue) {
  if (!param) return 0;
  m_pFont = param->font;
  // A record without text gets an empty caption.
  char* copy = strdup(param->text ? param->text : "");
  if (copy) {
    std::free(m_pText);
    m_pText = copy;
  }
  m_uColour = param->colour;
  m_iHAlign = param->hAlign;
  m_iHOffset = param->hOffset;
  m_iVAlign = param->vAlign;
  m_iVOffset = param->vOffset;
  // The caption fields are already replaced if CreateEx refuses the record for a missing image or
  // state count.
  return CreateEx(param, id, userValue);
}

void CLumCtrlTextSwitch::SetPtrValue(void* text, bool redraw) {
  if (!text) return;
  // Copied before the old text is freed, so the argument may be what GetText returned.
  char* copy = strdup(static_cast<const char*>(text));
  if (!copy) return;
  std::free(m_pText);
  m_pText = copy;
  if (redraw) SetDirty();
}

void CLumCtrlTextSwitch::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible || !m_pImage) return;
  const int L = m_rc.left, T = m_rc.top, W = GetWidth(), H = GetHeight();
  ctx->ClearRect(L, T, W, H);
  if (m_pBackImage) ctx->CopyBmp(L, T, W, H, m_pBackImage, m_iBackX, m_iBackY);
  DrawFrame(ctx);
  DrawText(ctx);
  if (IsFocused()) DrawFocus(ctx);
}

void CLumCtrlTextSwitch::DrawText(CLumDrawContext* ctx) {
  if (!ctx || !m_pText || !m_pFont) return;
  const int W = GetWidth(), H = GetHeight();
  const int tw = LumGetBmpTextWidth(m_pFont, m_pText);
  int x = 0, width = W;
  switch (m_iHAlign) {
    case 0: x = m_iHOffset; width = W - m_iHOffset; break;
    // A 40-pixel text in a 100-pixel control with offset 5 starts at 35.
    case 1: x = (W - tw) / 2 + m_iHOffset; break;
    // Here the offset is a right margin: the same numbers give a width of 95 and a start at 55.
    case 2: width = W - m_iHOffset; x = width - tw; break;
    default: break;
  }
  const int th = m_pFont->textHeight;
  int y = 0;
  switch (m_iVAlign) {
    case 0: y = m_iVOffset; break;
    case 1: y = (H - th) / 2 + m_iVOffset; break;
    case 2: y = H - th - m_iVOffset; break;
    default: break;
  }
  unsigned int colour = CaptionColour();
  if (!m_bEnabled) {
    // Only the alpha byte fades: 255 at a disabled alpha of 0.5 becomes 127.
    const auto alpha = static_cast<unsigned int>(float(colour >> 24) * m_fDisabledAlpha);
    colour = (colour & 0x00FFFFFFu) | (alpha << 24);
  }
  // A text too large for the control starts at its left or top edge instead of outside it.
  ctx->DrawBmpTextProportional(m_rc.left + std::max(x, 0), m_rc.top + std::max(y, 0), m_pText, width, m_pFont,
                               colour, false);
}
