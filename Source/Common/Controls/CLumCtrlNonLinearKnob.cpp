/*
 * Picks a strip frame for the value and draws it over the background, blended when the control is
 * disabled.
 */
#include "Source/Common/Controls/CLumCtrlNonLinearKnob.h"

#include <algorithm>

#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"

int CLumCtrlNonLinearKnob::NonLinearFrame(int value) const {
  const int frames = m_param.frames, min = m_iMin, max = m_iMax, c = m_iCenterValue;
  if (frames <= 1) return 0;
  int frame;
  if (!m_bOffsetMode) {
    // A zero maximum has no fraction of the strip to show.
    frame = max != 0 ? int(float(value) / float(max) * float(frames) - 1.0f / float(frames - 1)) : 0;
  } else {
    // The centre lands on frame half, and the + 1 in each divisor keeps both sides inside their
    // half. With 128 frames, a range of 20 to 300 and a centre of 120, 119 gives 62, 120 gives 64
    // and 300 gives 127.
    const int half = frames / 2;
    if (value < c)
      frame = c - min + 1 > 0 ? (value - min) * half / (c - min + 1) : 0;
    else
      frame = max - c + 1 > 0 ? half + (value - c) * half / (max - c + 1) : half;
  }
  return std::clamp(frame, 0, frames - 1);
}

void CLumCtrlNonLinearKnob::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible || !m_param.image) return;
  const int L = m_rc.left, T = m_rc.top, W = GetWidth(), H = GetHeight();
  const int sourceY = NonLinearFrame(m_iValue) * H;
  ctx->ClearRect(L, T, W, H);
  if (m_param.backImage) ctx->CopyBmp(L, T, W, H, m_param.backImage, m_param.backX, m_param.backY);
  if (m_bEnabled)
    ctx->CopyBmp(L, T, W, H, m_param.image, 0, sourceY);
  else
    ctx->CopyBmpAlpha(L, T, W, H, m_param.image, m_fDisabledAlpha, 0, sourceY);
}
