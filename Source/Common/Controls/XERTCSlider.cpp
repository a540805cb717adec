/*
 * Turns a vertical drag into a value, absolute or relative to the last pointer height, and leaves
 * drag modes below 2 to the base knob.
 */
#include "Source/Common/Controls/XERTCSlider.h"

#include "framework/LumCtrlHelpers.h"

int XERTCSlider::OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) {
  m_iLastY = y;
  return CLumCtrlKnob::OnLumMouseLButtonDown(mouse, x, y, modifiers);
}

int XERTCSlider::OnLumMouseMove(CLumMouse* mouse, int x, int y, int modifiers) {
  if (GetDragMode() < 2) return CLumCtrlKnob::OnLumMouseMove(mouse, x, y, modifiers);
  if (m_pListener && m_pListener->OnLumCtrlMouseMove(this, x, y, modifiers)) return 1;
  if (!LumCtrlHoldsCapture(this)) return 1;
  const int range = m_iMax - m_iMin, h = GetHeight();
  int value;
  if (range >= 128 && (modifiers & kLumModShift))
    value = m_iValue + m_iLastY - y;
  else
    value = h > 0 ? (range + 1) * (h - y) / h : m_iValue;  // a slider of no height has nowhere to point
  SetDirty();
  value = ClipIntValueRange(value);
  // Kept up to date in absolute moves too, so pressing Shift in mid-drag continues from the
  // current height without a jump.
  m_iLastY = y;
  if (value != m_iValue) {
    m_iValue = value;
    if (m_pListener) m_pListener->OnLumCtrlIntValueChanged(this, value);
  }
  return 1;
}
