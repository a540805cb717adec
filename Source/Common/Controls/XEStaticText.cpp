/*
 * Copies a label's description into fields, then paints it in two layers: the back (plate, image
 * part or cleared box) and over it the text, at the point TextOrigin works out from the box, the
 * font and the alignment. Without a font the back alone is drawn. Text arrives through Create or
 * SetPtrValue and is kept as a copy, so the caller's buffer may go afterwards.
 */
#include "Source/Common/Controls/XEStaticText.h"

#include <algorithm>

#include "Source/Common/Controls/SlicedImage.h"
#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"

int XEStaticText::Create(const SXEStaticText* p, int id, int userValue) {
  if (!p) return 0;
  m_pBack = p->back;
  m_iBackX = p->backX;
  m_iBackY = p->backY;
  m_pFont = p->font;
  // A std::string must not be built from a null pointer, so null becomes an empty text.
  m_text = p->text ? p->text : "";
  m_uColour = p->colour;
  m_iHAlign = p->hAlign;
  m_iHMargin = p->hMargin;
  m_iVAlign = p->vAlign;
  m_iVOffset = p->vOffset;
  const int height = p->height ? p->height : (m_pFont ? m_pFont->cellHeight : 0);
  const int result = CLumControl::Create(p->x, p->y, p->width, height, id);
  m_iUserValue = userValue;
  return result;
}

void XEStaticText::SetPtrValue(void* text, bool) {
  if (!text) return;
  m_text = static_cast<const char*>(text);
  SetDirty();
}

int XEStaticText::OnLumMouseLButtonDown(CLumMouse*, int x, int y, int modifiers) {
  return m_pListener ? m_pListener->OnLumCtrlMouseLButtonDown(this, x, y, modifiers) : 0;
}

tagLumPoint XEStaticText::TextOrigin() const {
  const int W = GetWidth(), H = GetHeight();
  const int tw = LumGetBmpTextWidth(m_pFont, m_text.c_str()), th = m_pFont ? m_pFont->textHeight : 0;
  int x = 0, y = 0;
  switch (m_iHAlign) {
    case 0: x = m_iHMargin; break;
    case 1: x = (W - tw) / 2 + m_iHMargin; break;
    case 2: x = W - m_iHMargin - tw; break;
    default: break;
  }
  switch (m_iVAlign) {
    case 0: y = m_iVOffset; break;
    case 1: y = (H - th) / 2 + m_iVOffset; break;
    case 2: y = H - th - m_iVOffset; break;
    default: break;
  }
  // A text larger than its box keeps its start in view: 50 pixels centred in 30 come to -10, which
  // becomes 0.
  return {std::max(x, 0), std::max(y, 0)};
}

void XEStaticText::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  const int L = m_rc.left, T = m_rc.top, W = GetWidth(), H = GetHeight();
  // The box only: covering more would wipe whatever lies under the label on the page.
  if (m_pBack && m_bPlate)
    DrawPlate(ctx);
  else if (m_pBack)
    ctx->CopyBmp(L, T, W, H, m_pBack, m_iBackX, m_iBackY);
  else
    ctx->ClearRect(L, T, W, H);
  if (!m_pFont) return;
  const tagLumPoint at = TextOrigin();
  const int width = m_iHAlign == 0 ? W - m_iHMargin : W - at.x;
  uint32_t colour = m_uColour;
  // Scales the alpha byte and leaves the colour bits: 0xFF at a factor of 0.5 becomes 0x7F.
  if (!m_bEnabled) colour = (colour & 0x00FFFFFFu) | uint32_t(float(colour >> 24) * m_fDisabledAlpha) << 24;
  ctx->DrawBmpTextProportional(L + at.x, T + at.y, m_text.c_str(), width, m_pFont, colour, false);
}

void XEStaticText::DrawPlate(CLumDrawContext* ctx) const {
  constexpr int kEnd = 2;  // the rounded corners
  // For a 40 by 13 image the repeated parts are 16 columns from column 4 and the single row 6.
  const int iw = m_pBack->GetWidth(), ih = m_pBack->GetHeight();
  // Across, the corners and the left half's even field clear of them; down, the gradient with its middle row
  // repeated.
  CopyBmpSliced(ctx, m_pBack, 0, 0, iw, ih, m_rc.left, m_rc.top, GetWidth(), GetHeight(),
                {kEnd, 2 * kEnd, iw / 2 - 2 * kEnd, kEnd}, {ih / 2, ih / 2, 1, ih - ih / 2});
}
