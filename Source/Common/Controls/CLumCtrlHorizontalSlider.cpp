/*
 * Maps a value to a strip frame for drawing and a pointer position to a value for dragging. A
 * press opens an edit with the listener and takes the mouse capture, moves report each changed
 * value while the capture is held, and losing the capture closes the edit. The drag only reports
 * values to the listener; it does not write m_iValue, so the picture follows once the owner sets
 * the value.
 */
#include "Source/Common/Controls/CLumCtrlHorizontalSlider.h"

#include <algorithm>

#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"
#include "framework/LumCtrlHelpers.h"

// The parameters are copied, but the images stay the caller's pointers and must outlive the
// control.
int CLumCtrlHorizontalSlider::Create(const tagLumCtrlHozSliderParam* param, int id, int userValue) {
  if (!param || !param->strip) return 0;
  m_param = *param;
  if (!m_param.width) m_param.width = m_param.strip->GetWidth();
  // A strip without a frame count is one frame.
  if (!m_param.height) m_param.height = m_param.strip->GetHeight() / std::max(m_param.frames, 1);
  m_rc = {m_param.x, m_param.y, m_param.x + m_param.width, m_param.y + m_param.height};
  SetFocusRectFromMargin();
  SetMinIntValue(m_param.min, true);
  SetMaxIntValue(m_param.max, true);
  m_iOffsetMode = 0;
  MarkCreated(id, userValue, true);
  return 1;
}

void CLumCtrlHorizontalSlider::SetBackBmp(CLumBmp* bmp, bool redraw) {
  m_param.back = bmp;
  if (redraw) SetDirty();
}

// The plain mode measures from zero, not from the minimum. The small subtraction keeps the top
// value on the last frame: with 128 frames and a maximum of 127, value 127 gives 127.99 and so
// frame 127. Offset mode starts at frame 1 for the minimum.
int CLumCtrlHorizontalSlider::FrameOf(int v) const {
  const int F = m_param.frames, min = m_iMin, max = m_iMax;
  double f;
  if (m_iOffsetMode) {
    const int span = max - min + 1;
    f = span > 0 ? double((v - min) * F) / span + 1 : 0;
  } else {
    // Neither a zero maximum nor a single frame may divide by zero.
    f = max != 0 && F > 1 ? double(v) / max * F - 1.0 / (F - 1) : 0;
  }
  return std::max(int(f), 0);
}

int CLumCtrlHorizontalSlider::DrawnFrame(int value) const {
  const int h = GetHeight();
  // Counts the frames the image really holds at this height, whatever m_param.frames says.
  const int inStrip = h > 0 && m_param.strip ? m_param.strip->GetHeight() / h : 0;
  return std::clamp(FrameOf(value), 0, std::max(inStrip - 1, 0));
}

void CLumCtrlHorizontalSlider::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  const int L = m_rc.left, T = m_rc.top, W = GetWidth(), H = GetHeight();
  ctx->ClearRect(L, T, W, H);
  if (m_param.back) ctx->CopyBmp(L, T, W, H, m_param.back, m_param.backX, m_param.backY);
  if (m_param.track) ctx->CopyBmp(L, T, W, H, m_param.track, 0, 0);
  const int sourceY = DrawnFrame(m_iValue) * H;
  if (m_bEnabled)
    ctx->CopyBmp(L, T, W, H, m_param.strip, 0, sourceY);
  else
    ctx->CopyBmpAlpha(L, T, W, H, m_param.strip, m_fDisabledAlpha, 0, sourceY);
}

int CLumCtrlHorizontalSlider::OnLumMouseLButtonDown(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonDown(this, x, y, modifiers)) return 1;
  // A press with the command key first sets the listener's default, then goes on as a normal
  // press, so the drag starts from that default.
  if ((modifiers & kLumModCommand) && m_pListener) {
    int value = 0;
    if (m_pListener->OnLumCtrlDefaultIntValueRequired(this, &value)) SetIntValue(value, true);
  }
  m_ptPress = {x, y};
  m_iDragValue = m_iLastValue = m_iValue;
  if (m_pListener) {
    m_pListener->OnLumCtrlBeginEdit(this);
    m_pListener->OnLumCtrlIntValueChanged(this, m_iValue);
  }
  SetMouseCapture();
  SetMouseCursorForMouseDown();
  return 1;
}

int CLumCtrlHorizontalSlider::OnLumMouseMove(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseMove(this, x, y, modifiers)) return 1;
  if (!LumCtrlHoldsCapture(this)) return 0;
  const int W = GetWidth(), L = m_param.leftMargin, R = m_param.rightMargin;
  m_ptPress = {x, y};
  // Outside the margins the last value stands; the width test also keeps the division below from
  // meeting zero.
  if (x < L || x > W - R || W - L - R <= 0) return 1;
  // With a width of 120, margins of 10 and a range of 0 to 127, x = 60 gives 63.
  const int v = int(double(x - L) / double(W - L - R) * (m_iMax - m_iMin) + m_iMin);
  m_iDragValue = v;
  const int clipped = ClipIntValueRange(v);
  if (clipped != m_iLastValue) {
    m_iLastValue = clipped;
    if (m_pListener) m_pListener->OnLumCtrlIntValueChanged(this, clipped);
  }
  return 1;
}

int CLumCtrlHorizontalSlider::OnLumMouseLButtonUp(CLumMouse*, int, int, int) {
  if (LumCtrlHoldsCapture(this)) ReleaseMouseCapture();
  return 1;
}

int CLumCtrlHorizontalSlider::OnLumMouseLostCapture(CLumMouse*) {
  LumCtrlSetCursor(0);
  // Closes the edit opened in OnLumMouseLButtonDown; button up only releases the capture.
  if (m_pListener) m_pListener->OnLumCtrlEndEdit(this);
  return 1;
}

int CLumCtrlHorizontalSlider::OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonDoubleClick(this, x, y, modifiers)) return 1;
  return OnLumMouseLButtonDown(mouse, x, y, modifiers);
}

int CLumCtrlHorizontalSlider::OnLumMouseRButtonDown(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener) m_pListener->OnLumCtrlMouseRButtonDown(this, x, y, modifiers);
  return 1;
}
