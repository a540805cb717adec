/*
 * Shows an image and gives Draw and Erase one shared painting step: Erase paints the picture, and
 * Draw calls it before fading a disabled control.
 */
#include "Source/Common/Controls/XEStaticBmp.h"

#include <algorithm>

#include "Source/Common/Controls/SlicedImage.h"
#include "Source/Common/Controls/XEGraphDraw.h"
#include "framework/CLumDrawContext.h"

int XEStaticBmp::Create(const SXEStaticBmp* p, int id, int userValue) {
  if (!p) return 0;
  m_pImage = p->image;
  m_iSourceX = p->sourceX;
  m_iSourceY = p->sourceY;
  CLumControl::Create(p->x, p->y, p->width, p->height, id);
  MarkCreated(id, userValue, true);
  return 1;
}

void XEStaticBmp::Erase(CLumDrawContext* ctx) {
  if (!ctx || !m_pImage) return;
  if (m_iFrameEdge > 0) CopyBmpFramed(ctx, m_pImage, m_rc.left, m_rc.top, GetWidth(), GetHeight(), m_iFrameEdge);
  else ctx->CopyBmp(m_rc.left, m_rc.top, GetWidth(), GetHeight(), m_pImage, m_iSourceX, m_iSourceY);
}

void XEStaticBmp::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  Erase(ctx);
  // The picture has just been painted afresh, so the veil goes on once and does not deepen with
  // repeated draws.
  if (m_bEnabled) return;
  XEGraphFade(ctx, m_rc.left, m_rc.top, GetWidth(), GetHeight(), m_fDisabledAlpha, m_uDisabledColour);
}
