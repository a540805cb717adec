/*
 * Turns vertical drags on a strip-drawn wheel into value changes for the listener. A press records
 * the starting value, each captured move adds to m_iAccum, and the clipped result is reported when
 * it differs from the last one. Releasing the button only gives up the capture; the return to rest
 * and the end of the edit are sent from OnLumMouseLostCapture.
 */
#include "framework/CLumCtrlWheel.h"

#include <algorithm>

#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"
#include "framework/LumCtrlHelpers.h"

namespace {
constexpr int kShift = 1, kCommand = 2;
}

int CLumCtrlWheel::Create(tagLumCtrlWheelParam* param, int id, int userValue) {
  if (!param || !param->image) return 0;
  // A missing height is found by dividing by the frame count, so that must be positive then; with
  // a height given, FrameIndex copes with zero frames.
  if (param->height == 0 && param->frames <= 0) return 0;
  m_param = *param;
  if (m_param.width == 0) m_param.width = m_param.image->GetWidth();
  if (m_param.height == 0) m_param.height = m_param.image->GetHeight() / m_param.frames;
  m_rc = {m_param.x, m_param.y, m_param.x + m_param.width, m_param.y + m_param.height};
  SetMinIntValue(m_param.min, true);
  SetMaxIntValue(m_param.max, true);
  MarkCreated(id, userValue, true);
  return 1;
}

void CLumCtrlWheel::Destroy() {
  m_bCreated = 0;
  CLumControl::Destroy();
}

int CLumCtrlWheel::OnLumMouseLButtonDown(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonDown(this, x, y, modifiers)) return 1;
  LumCtrlReleaseKeyObjectFocus();
  if (m_pListener) {
    m_pListener->OnLumCtrlBeginEdit(this);
    int value = 0;
    // A default supplied by the listener is set before the drag's starting values are read below,
    // so the drag continues from it.
    if ((modifiers & kCommand) && m_pListener->OnLumCtrlDefaultIntValueRequired(this, &value))
      SetIntValue(value, true);
  }
  m_ptPrev = {x, y};
  m_iAccum = m_iLastValue = GetIntValue();
  m_fPressValue = GetFloatValue();
  SetMouseCapture();
  SetMouseCursorForMouseDown();
  return 1;
}

int CLumCtrlWheel::OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) {
  return OnLumMouseLButtonDown(mouse, x, y, modifiers);
}

int CLumCtrlWheel::OnLumMouseMove(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseMove(this, x, y, modifiers)) return 1;
  if (!LumCtrlHoldsCapture(this)) return 1;
  // The accumulator itself is not clipped, only the value taken from it, so a drag past an end has
  // to come back as far before the value moves again.
  m_iAccum = LumCtrlLinearDrag(m_iAccum, (modifiers & kShift) ? 1 : m_param.step, m_ptPrev.y, y);
  m_ptPrev = {x, y};
  const int value = ClipIntValueRange(m_iAccum);
  if (value != m_iLastValue) {
    m_iLastValue = value;
    if (m_pListener) m_pListener->OnLumCtrlIntValueChanged(this, value);
  }
  return 1;
}

int CLumCtrlWheel::OnLumMouseLButtonUp(CLumMouse*, int, int, int) {
  if (LumCtrlHoldsCapture(this)) ReleaseMouseCapture();
  return 1;
}

int CLumCtrlWheel::OnLumMouseLostCapture(CLumMouse*) {
  if (!m_pListener) return 1;
  // The rest value goes out before the edit ends, so that it still belongs to the edit.
  if (m_param.springBack) m_pListener->OnLumCtrlIntValueChanged(this, m_param.rest);
  m_pListener->OnLumCtrlEndEdit(this);
  return 1;
}

int CLumCtrlWheel::FrameIndex(int value) {
  // Counts both ends, which keeps the maximum on the last frame: for 0 to 127 and 64 frames, 127 *
  // 64 / 128 gives frame 63.
  const long range = long(GetMaxIntValue()) - GetMinIntValue() + 1;
  if (range <= 0 || m_param.frames <= 0) return 0;
  return std::clamp(int((long(value) - GetMinIntValue()) * m_param.frames / range), 0, m_param.frames - 1);
}

void CLumCtrlWheel::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  const int L = m_rc.left, T = m_rc.top, W = GetWidth(), H = GetHeight();
  ctx->ClearRect(float(L), float(T), float(W), float(H));
  if (m_param.backImage) {
    ctx->CopyBmp(L, T, W, H, m_param.backImage, m_param.backX, m_param.backY);
  } else {
    // Opaque black stands in for a missing background, behind the frame's transparent pixels.
    ctx->SetBrushColor(0xFF000000u);
    ctx->FillRect(float(L), float(T), float(W), float(H));
  }
  ctx->CopyBmp(L, T, W, H, m_param.image, 0, FrameIndex(GetIntValue()) * H);
}
