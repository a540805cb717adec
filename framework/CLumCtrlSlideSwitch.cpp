/*
 * Turns a press or drag on a strip-drawn switch into one of a few positions and offers it to the
 * listener. The mouse handlers do not store the value: ReportPosition only notifies, and the
 * picture follows once the control's value has been set. The vertical class captures the mouse on
 * a press, reports while it holds the capture and ends the edit on release. The horizontal one
 * reuses that path, but measures along x and ignores moves.
 */
#include "framework/CLumCtrlSlideSwitch.h"

#include <algorithm>

#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"
#include "framework/LumCtrlHelpers.h"

int CLumCtrlSlideSwitch::Create(tagLumCtrlSlideSwitchParam* param, int id, int userValue) {
  // A default height needs a positive frame count; so does the range.
  if (!param || !param->image || param->frames <= 0) return 0;
  // The record is copied, but the images it points to are read at each draw and must live as long.
  m_param = *param;
  if (m_param.width == 0) m_param.width = m_param.image->GetWidth();
  // A strip 120 pixels high with 4 frames gives a control 30 pixels high.
  if (m_param.height == 0) m_param.height = m_param.image->GetHeight() / m_param.frames;
  m_rc = {m_param.x, m_param.y, m_param.x + m_param.width, m_param.y + m_param.height};
  SetMinIntValue(0, true);
  SetMaxIntValue(m_param.frames - 1, true);
  MarkCreated(id, userValue, false);
  return 1;
}

void CLumCtrlSlideSwitch::Destroy() {
  m_bCreated = 0;
  CLumControl::Destroy();
}

int CLumCtrlSlideSwitch::PositionFromPoint(int, int y) {
  const int max = GetMaxIntValue();
  // The top step is the highest position. With height 90 and 3 frames a step is 30 pixels, so y =
  // 10 gives 2 and y = 70 gives 0; a drag beyond either end is clamped to it.
  int step = GetHeight() / std::max(m_param.frames, 1);
  // A control with fewer pixels than positions would otherwise divide by zero.
  if (step == 0) step = 1;
  return std::clamp(max - y / step, 0, std::max(max, 0));
}

int CLumCtrlHorizontalSlideSwitch::PositionFromPoint(int x, int) {
  const int max = GetMaxIntValue();
  // Width 80 with 4 frames makes steps of 20, so x = 5 gives 3 and x = 65 gives 0.
  int step = GetWidth() / std::max(m_param.frames, 1);
  if (step == 0) step = 1;
  return std::clamp(max - x / step, 0, std::max(max, 0));
}

void CLumCtrlSlideSwitch::ReportPosition(int x, int y) {
  const int position = PositionFromPoint(x, y);
  // The comparison is with the control's own value, so a listener that does not set it back hears
  // the same position again at the next move.
  if (position != GetIntValue() && m_pListener) m_pListener->OnLumCtrlIntValueChanged(this, position);
}

int CLumCtrlSlideSwitch::OnLumMouseLButtonDown(CLumMouse*, int x, int y, int modifiers) {
  if (!m_bEnabled) return 0;
  // A nonzero answer means the listener took the press: no capture and no edit follow.
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonDown(this, x, y, modifiers)) return 1;
  LumCtrlReleaseKeyObjectFocus();
  m_ptPress = {x, y};
  SetMouseCapture();
  SetMouseCursorForMouseDown();
  // The edit opens before the first report, so that this change already belongs to it.
  if (m_pListener) m_pListener->OnLumCtrlBeginEdit(this);
  ReportPosition(x, y);
  return 1;
}

int CLumCtrlSlideSwitch::OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) {
  return OnLumMouseLButtonDown(mouse, x, y, modifiers);
}

int CLumCtrlSlideSwitch::OnLumMouseMove(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseMove(this, x, y, modifiers)) return 1;
  if (LumCtrlHoldsCapture(this)) ReportPosition(x, y);
  return 1;
}

int CLumCtrlSlideSwitch::OnLumMouseLButtonUp(CLumMouse*, int, int, int) {
  // Only a press that got the capture opened an edit, so another release must not end one.
  if (LumCtrlHoldsCapture(this)) {
    if (m_pListener) m_pListener->OnLumCtrlEndEdit(this);
    ReleaseMouseCapture();
  }
  return 1;
}

int CLumCtrlSlideSwitch::OnLumMouseRButtonDown(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener) m_pListener->OnLumCtrlMouseRButtonDown(this, x, y, modifiers);
  return 1;
}

int CLumCtrlHorizontalSlideSwitch::OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) {
  // Answers 1 while disabled, where the base class answers 0.
  if (!m_bEnabled) return 1;
  return CLumCtrlSlideSwitch::OnLumMouseLButtonDown(mouse, x, y, modifiers);
}

int CLumCtrlHorizontalSlideSwitch::OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) {
  return OnLumMouseLButtonDown(mouse, x, y, modifiers);
}

int CLumCtrlHorizontalSlideSwitch::OnLumMouseLButtonUp(CLumMouse* mouse, int x, int y, int modifiers) {
  if (!m_bEnabled) return 1;
  return CLumCtrlSlideSwitch::OnLumMouseLButtonUp(mouse, x, y, modifiers);
}

int CLumCtrlHorizontalSlideSwitch::OnLumMouseRButtonDown(CLumMouse* mouse, int x, int y, int modifiers) {
  if (!m_bEnabled) return 1;
  return CLumCtrlSlideSwitch::OnLumMouseRButtonDown(mouse, x, y, modifiers);
}

int CLumCtrlSlideSwitch::FrameIndex() { return std::clamp(GetIntValue(), 0, std::max(m_param.frames - 1, 0)); }

void CLumCtrlSlideSwitch::DrawBackground(CLumDrawContext* ctx) {
  const int L = m_rc.left, T = m_rc.top, W = GetWidth(), H = GetHeight();
  if (m_param.backImage) ctx->CopyBmp(L, T, W, H, m_param.backImage, m_param.backX, m_param.backY);
  else ctx->ClearRect(float(L), float(T), float(W), float(H));
}

void CLumCtrlSlideSwitch::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_param.image) return;
  const int L = m_rc.left, T = m_rc.top, W = GetWidth(), H = GetHeight();
  DrawBackground(ctx);
  // Frames are taken to lie H rows apart, so a height given in the record has to equal the strip's
  // frame height.
  if (m_bEnabled) ctx->CopyBmp(L, T, W, H, m_param.image, 0, FrameIndex() * H);
  else ctx->CopyBmpAlpha(L, T, W, H, m_param.image, m_fDisabledAlpha, 0, FrameIndex() * H);
}

void CLumCtrlHorizontalSlideSwitch::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_param.image) return;
  const int L = m_rc.left, T = m_rc.top, W = GetWidth(), H = GetHeight();
  DrawBackground(ctx);
  // Without a disabled image the position frame is drawn at full strength, unlike in the vertical
  // switch.
  if (!m_bEnabled && m_pDisabledImage) ctx->CopyBmp(L, T, W, H, m_pDisabledImage, 0, 0);
  else ctx->CopyBmp(L, T, W, H, m_param.image, 0, FrameIndex() * H);
}
