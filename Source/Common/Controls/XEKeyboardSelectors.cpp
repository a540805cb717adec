/*
 * Puts two controls on one shared keyboard bitmap and turns pointer positions into octave numbers
 * for the first of them. Create has to succeed before anything else, since it loads the pictures,
 * sets the value range and takes the control's size from the pictures. Mouse events go to the
 * listener first, and one it handles ends there. Otherwise a press takes the mouse capture and the
 * release gives it back. Both Draw methods repaint the page background before the keyboard, which
 * removes the marker from its old place.
 */
#include "Source/Common/Controls/XEKeyboardSelectors.h"

#include <algorithm>

#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"
#include "framework/LumCtrlHelpers.h"
#include "framework/ResourceManager.h"

namespace {

CLumBmp* Image(const char* name) {
  ResourceManager* images = ResourceManager::GetInstance();
  return images ? images->LoadImage(name) : nullptr;
}

void DrawBack(CLumDrawContext* ctx, const tagLumRect& r, CLumBmp* back, int backX, int backY) {
  ctx->ClearRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  if (back) ctx->CopyBmp(r.left, r.top, r.right - r.left, r.bottom - r.top, back, backX, backY);
}

}  // namespace

// ---- octave selector ---------------------------------------------------------------------------------------

int XEOctaveSelector::Create(int x, int y, CLumBmp* back, int backX, int backY, int id) {
  m_pKeyboard = Image("Image_Keyboard");
  // Leaves before the base Create, because the control's size comes from this bitmap.
  if (!m_pKeyboard) return 0;
  m_pBack = back;
  m_iBackX = backX;
  m_iBackY = backY;
  SetMinIntValue(0, false);
  SetMaxIntValue(10, false);
  m_iValue = 0;
  CLumControl::Create(x, y, m_pKeyboard->GetWidth() + 4, m_pKeyboard->GetHeight() + 4, id);
  MarkCreated(id, 0, true);
  return 1;
}

void XEOctaveSelector::SetIntValue(int value, bool redraw) {
  m_iValue = value;
  if (redraw) SetDirty();
}

// Cuts x into columns of 49 pixels: 120 gives octave 2. A captured drag can run past the picture,
// so the clamp holds 600, which divides to 12, at 10.
int XEOctaveSelector::OctaveAt(int x) const { return std::clamp(x / kOctaveWidth, m_iMin, m_iMax); }

int XEOctaveSelector::OnLumMouseLButtonDown(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonDown(this, x, y, modifiers)) return 1;
  SetMouseCapture();
  m_iValue = OctaveAt(x);
  // Reported even when unchanged: the page binds the same keys again.
  if (m_pListener) m_pListener->OnLumCtrlIntValueChanged(this, m_iValue);
  SetDirty();
  return 1;
}

int XEOctaveSelector::OnLumMouseMove(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseMove(this, x, y, modifiers)) return 1;
  if (!LumCtrlHoldsCapture(this)) return 0;
  const int octave = OctaveAt(x);
  // Movement inside the same octave is handled but not reported, so a drag tells the listener only
  // about changes.
  if (octave == m_iValue) return 1;
  m_iValue = octave;
  if (m_pListener) m_pListener->OnLumCtrlIntValueChanged(this, m_iValue);
  SetDirty();
  return 1;
}

int XEOctaveSelector::OnLumMouseLButtonUp(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonUp(this, x, y, modifiers)) return 1;
  if (LumCtrlHoldsCapture(this)) ReleaseMouseCapture();
  return 1;
}

void XEOctaveSelector::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  DrawBack(ctx, m_rc, m_pBack, m_iBackX, m_iBackY);
  const int L = m_rc.left, T = m_rc.top;
  if (m_pKeyboard) ctx->CopyBmp(L + 2, T + 2, m_pKeyboard->GetWidth(), m_pKeyboard->GetHeight(), m_pKeyboard, 0, 0);
  // The last octave gets a narrower frame: the keys end at 127, so octave 10 has just the eight
  // from 120 up.
  const int x = L + kOctaveWidth * m_iValue, width = m_iValue == 10 ? 37 : 51;
  ctx->SetPenColor(kFrameColour);
  ctx->FrameRect(x, T, width, 26);
  ctx->FrameRect(x + 1, T + 1, width, 26);
}

// ---- key selector ------------------------------------------------------------------------------------------

int XEKeySelector::Create(int x, int y, CLumBmp* back, int backX, int backY, int id) {
  m_pKeyboard = Image("Image_Keyboard");
  m_pArrow = Image("Image_RedArrow_Down");
  if (!m_pKeyboard || !m_pArrow) return 0;
  m_pBack = back;
  m_iBackX = backX;
  m_iBackY = backY;
  SetMinIntValue(0, false);
  SetMaxIntValue(127, false);
  m_iValue = 0;
  // The height stacks the arrow, one free pixel row and the keyboard, matching the offsets used in
  // Draw.
  CLumControl::Create(x, y, m_pKeyboard->GetWidth() + 4, m_pKeyboard->GetHeight() + m_pArrow->GetHeight() + 1, id);
  MarkCreated(id, 0, true);
  return 1;
}

void XEKeySelector::SetIntValue(int value, bool redraw) {
  // The clamp also protects ArrowX, which indexes kNoteOffset with key % 12: a negative key would
  // read before the table.
  m_iValue = std::clamp(value, 0, 127);
  if (redraw) SetDirty();
}

int XEKeySelector::OnLumMouseLButtonDown(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonDown(this, x, y, modifiers)) return 1;
  SetMouseCapture();
  return 1;
}

int XEKeySelector::OnLumMouseLButtonUp(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonUp(this, x, y, modifiers)) return 1;
  if (LumCtrlHoldsCapture(this)) ReleaseMouseCapture();
  return 1;
}

void XEKeySelector::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  DrawBack(ctx, m_rc, m_pBack, m_iBackX, m_iBackY);
  const int L = m_rc.left, T = m_rc.top;
  const int arrowH = m_pArrow ? m_pArrow->GetHeight() : 0;
  if (m_pKeyboard)
    ctx->CopyBmp(L + 2, T + arrowH + 1, m_pKeyboard->GetWidth(), m_pKeyboard->GetHeight(), m_pKeyboard, 0, 0);
  // Key 60 puts the arrow 49 * 5 + 4 - 3 = 246 pixels from the control's left edge.
  if (m_pArrow) ctx->CopyBmp(L + ArrowX(m_iValue), T, m_pArrow->GetWidth(), arrowH, m_pArrow, 0, 0);
}
