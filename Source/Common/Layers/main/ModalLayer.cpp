/*
 * Turns a press that misses the controls into a close request, and paints the dimming.
 */
#include "Source/Common/Layers/main/ModalLayer.h"

#include "framework/CLumDrawContext.h"
#include "framework/LumControl.h"

int ModalLayer::OnLumMouseLButtonDown(CLumMouse*, int x, int y, int) {
  if (FindControlByPosition(x, y, true)) return 0;
  // Hidden right away, since the flag is only acted on later.
  for (CLumControl* c : GetControls()) c->Hide(false);
  mCloseRequested = 1;
  return 1;
}

void ModalLayer::OnDrawBackground(CLumDrawContext* ctx) {
  if (!ctx) return;
  // Cleared first because the dim colour is half transparent and would blend with what was there.
  ctx->ClearRect(0, 0, GetWidth(), GetHeight());
  ctx->SetBrushColor(kDimColour);
  ctx->FillRect(0, 0, GetWidth(), GetHeight());
}
