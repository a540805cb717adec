/*
 * Turns a pointer position into a whole number and paints that number back as a position. A press
 * takes the capture and then runs the move handler, which asks the virtual ValueAt for the value,
 * marks the control dirty and tells the listener. The bar overrides ValueAt and Draw for its
 * framed image and shares the mouse handling. The listener is asked before the value changes, and
 * a non-zero answer ends the handling there.
 */
#include "Source/Common/Controls/XESlider.h"

#include <algorithm>
#include <cmath>

#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"
#include "framework/LumCtrlHelpers.h"
#include "framework/ResourceManager.h"

namespace {
CLumBmp* Image(const char* name) {
  ResourceManager* images = ResourceManager::GetInstance();
  return images ? images->LoadImage(name) : nullptr;
}
}  // namespace

int XESlider::Create(int x, int y, int width, int height, CLumBmp* back, int backX, int backY, int id) {
  m_pMarker = Image("Image_RedArrow_Up_W6");
  m_pBack = back;
  m_iBackX = backX;
  m_iBackY = backY;
  SetMinIntValue(0, false);
  SetMaxIntValue(100, false);
  m_iValue = 0;
  CLumControl::Create(x, y, width, height, id);
  MarkCreated(id, 0, true);
  return 1;
}

void XESlider::SetIntValue(int value, bool redraw) {
  m_iValue = value;
  if (redraw) SetDirty();
}

// Multiplies before dividing so that whole-number division keeps its precision: with 0 to 100 and
// 202 pixels, x = 100 gives 101 * 100 / 202 = 50. A zero width gives 0 instead of a division by
// zero.
int XESlider::ValueAt(int x) const {
  const int w = GetWidth();
  return w > 0 ? (m_iMax - m_iMin + 1) * x / w : 0;
}

int XESlider::OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonDown(this, x, y, modifiers)) return 1;
  SetMouseCapture();
  // Needs the capture taken just above: without it the move handler returns at once and a plain
  // click would set nothing.
  OnLumMouseMove(mouse, x, y, modifiers);
  return 1;
}

int XESlider::OnLumMouseMove(CLumMouse*, int x, int y, int modifiers) {
  if (!LumCtrlHoldsCapture(this)) return 0;
  if (m_pListener && m_pListener->OnLumCtrlMouseMove(this, x, y, modifiers)) return 1;
  m_iValue = ValueAt(x);
  SetDirty();
  if (m_pListener) m_pListener->OnLumCtrlIntValueChanged(this, m_iValue);
  return 1;
}

int XESlider::OnLumMouseLButtonUp(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonUp(this, x, y, modifiers)) return 1;
  if (LumCtrlHoldsCapture(this)) ReleaseMouseCapture();
  return 1;
}

void XESlider::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  const int L = m_rc.left, T = m_rc.top, W = GetWidth(), H = GetHeight();
  ctx->ClearRect(L, T, W, H);
  if (m_pBack) ctx->CopyBmp(L, T, W, H, m_pBack, m_iBackX, m_iBackY);
  if (!m_pMarker) return;
  const int mw = m_pMarker->GetWidth(), mh = m_pMarker->GetHeight();
  const int x = L + W * m_iValue / (m_iMax - m_iMin + 1), y = T + (H - mh) / 2;
  if (m_bEnabled)
    ctx->CopyBmp(x, y, mw, mh, m_pMarker, 0, 0);
  else
    ctx->CopyBmpAlpha(x, y, mw, mh, m_pMarker, m_fDisabledAlpha, 0, 0);
}

int XEArpLengthBar::Create(int x, int y, int id) {
  m_pBack = Image("HorizontalValueBar_ArpLength_Back");
  if (!m_pBack) return 0;
  SetMinIntValue(0, false);
  SetMaxIntValue(127, false);
  m_iValue = 0;
  m_fDisabledAlpha = 0.25f;
  CLumControl::Create(x, y, m_pBack->GetWidth(), m_pBack->GetHeight(), id);
  MarkCreated(id, 0, true);
  return 1;
}

// The scale runs over the width less the two frame columns. A captured drag may go past an end, so
// the result is held to 0 to 127.
int XEArpLengthBar::ValueAt(int x) const {
  const int w = GetWidth() - 2;
  return std::clamp(w > 0 ? (m_iMax - m_iMin + 1) * x / w : 0, 0, 127);
}

void XEArpLengthBar::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible || !m_pBack) return;
  const int L = m_rc.left, T = m_rc.top, W = GetWidth(), H = GetHeight();
  // No clearing: the image's transparent corners show the panel under the bar.
  if (m_bEnabled)
    ctx->CopyBmp(L, T, W, H, m_pBack, 0, 0);
  else
    ctx->CopyBmpAlpha(L, T, W, H, m_pBack, m_fDisabledAlpha, 0, 0);
  // Fills the inside of the frame, rounded: a bar of 130 pixels has 128 inside, so value 64 fills
  // 64 and 127 leaves one column empty.
  const int width = int(std::lround(double(m_iValue) * (W - 2) / (m_iMax - m_iMin + 1)));
  ctx->SetBrushColor(m_bEnabled ? 0xFF4E62DBu : 0x804E62DBu);
  ctx->FillRect(L + 1, T + 1, width, H - 2);
}
