/*
 * Turns mouse input on a knob into integer values for its listener and picks the strip frame for
 * the current value. A press fixes the drag mode and the starting values, moves work from that
 * state while the knob holds the capture, and losing the capture ends the edit. Drags report
 * values without storing them, while Draw reads the stored value, so the picture follows a drag
 * when the owner writes the value back.
 */
#include "framework/CLumCtrlKnob.h"

#include <algorithm>
#include <cmath>

#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"
#include "framework/LumCtrlHelpers.h"

namespace {
constexpr float kTwoPi = 6.2831855f;
constexpr float kStartAngle = 4.29351f;      // 246 degrees, 24 degrees left of straight down
constexpr float kSweep = -5.4454274f;        // 312 degrees clockwise
constexpr float kHalfGap = 0.41887903f;      // 24 degrees
constexpr float kRangePerRadian = 0.19098592f;  // 300 degrees of turn cover the whole range
constexpr int kShift = 1, kCommand = 2, kOption = 4;
}  // namespace

// Fails without a record or image, or when the height must be derived and the frame count is not
// positive. A 6400-pixel strip of 100 frames gives a height of 64, which Draw uses as the distance
// between frames.
int CLumCtrlKnob::Create(tagLumCtrlKnobParam* param, int id, int userValue) {
  if (!param || !param->image) return 0;
  m_param = *param;
  if (m_param.width == 0) m_param.width = m_param.image->GetWidth();
  if (m_param.height == 0) {
    if (m_param.frames <= 0) return 0;
    m_param.height = m_param.image->GetHeight() / m_param.frames;
  }
  m_rc = {m_param.x, m_param.y, m_param.x + m_param.width, m_param.y + m_param.height};
  SetFocusRectFromMargin();
  SetMinIntValue(m_param.min, true);
  SetMaxIntValue(m_param.max, true);
  m_fStartAngle = kStartAngle;
  m_fSweep = kSweep;
  m_fHalfGap = kHalfGap;
  m_fSweepReciprocal = 1.0f / kSweep;
  m_bOffsetMode = 0;
  MarkCreated(id, userValue, true);
  return 1;
}

void CLumCtrlKnob::SetBackBmp(CLumBmp* bmp, bool redraw) {
  m_param.backImage = bmp;
  if (redraw) SetDirty();
}

// The point is relative to the knob's own corner. Angles run anticlockwise from the right, and u
// is the angle past the maximum end of the arc. Straight up is 90 degrees, so u is 90 - 246 + 312
// = 156 and the result is 1 - 156 / 312 = 0.5.
float CLumCtrlKnob::ValueFromPoint(int x, int y) {
  const int cx = GetWidth() / 2, cy = GetHeight() / 2;
  float a = std::atan2(float(cy - y), float(x - cx));
  if (a < 0.0f) a += kTwoPi;
  float u = a - m_fStartAngle - m_fSweep;
  float w = u;
  if (w > kTwoPi) w -= kTwoPi;
  else if (w < 0.0f) w += kTwoPi;
  // The gap at the bottom is split in the middle: its right half gives the maximum, its left half
  // the minimum.
  if (w > kTwoPi - m_fHalfGap) return 1.0f;
  if (w > -m_fSweep) return 0.0f;
  if (u > kTwoPi - m_fHalfGap) u -= kTwoPi;
  else if (u < -m_fHalfGap) u += kTwoPi;
  return u / m_fSweep + 1.0f;
}

// Gives the value change for the clockwise angle between two points, cut toward zero: over a range
// of 200, 31 degrees give 31 / 300 * 200, or 20.
int CLumCtrlKnob::PointToValueRelativeCircular(tagLumPoint from, tagLumPoint to) {
  const int cx = GetWidth() / 2, cy = GetHeight() / 2;
  const float a1 = std::atan2(float(from.x - cx), float(cy - from.y));
  float a2 = std::atan2(float(to.x - cx), float(cy - to.y));
  // The sign gives the direction of turn, positive for clockwise. The angles jump from pi to -pi
  // straight down, where a short move would otherwise count as nearly a full turn back.
  const long turn = long(from.y - cy) * (cx - to.x) - long(cx - from.x) * (to.y - cy);
  if (turn > 0 && a1 > a2) a2 += kTwoPi;
  else if (turn < 0 && a1 < a2) a2 -= kTwoPi;
  return int((a2 * kRangePerRadian - a1 * kRangePerRadian) * float(GetMaxIntValue() - GetMinIntValue()));
}

int CLumCtrlKnob::CircularValue(float t) const {
  return m_param.min + int(t * float(m_param.max - m_param.min));
}

void CLumCtrlKnob::Report(int value) {
  if (m_pListener) m_pListener->OnLumCtrlIntValueChanged(this, value);
}

int CLumCtrlKnob::OnLumMouseLButtonDown(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonDown(this, x, y, modifiers)) return 1;
  // The default is stored before the starting values are read below, so a linear or relative drag
  // goes on from it.
  if ((modifiers & kCommand) && m_pListener) {
    int value = 0;
    if (m_pListener->OnLumCtrlDefaultIntValueRequired(this, &value)) SetIntValue(value, true);
  }
  m_ptPrev = {x, y};
  m_fPressValue = GetFloatValue();
  m_iAccum = m_iLastValue = GetIntValue();
  m_iDragMode = sm_iGlobalKnobMode;
  // Option changes the mode for this drag alone: linear becomes angle, and the other modes become
  // linear.
  if (modifiers & kOption) m_iDragMode = sm_iGlobalKnobMode == 2 ? 0 : 2;
  if (m_pListener) {
    switch (m_iDragMode) {
      case 0:
        m_fCircular = ValueFromPoint(x, y);
        m_iLastValue = CircularValue(m_fCircular);
        m_pListener->OnLumCtrlBeginEdit(this);
        Report(m_iLastValue);
        break;
      case 1:
        m_pListener->OnLumCtrlBeginEdit(this);
        break;
      default:
        m_pListener->OnLumCtrlBeginEdit(this);
        Report(m_iLastValue);
        break;
    }
  } else if (m_iDragMode == 0) {
    m_fCircular = ValueFromPoint(x, y);
    m_iLastValue = CircularValue(m_fCircular);
  }
  SetMouseCapture();
  SetMouseCursorForMouseDown();
  LumCtrlReleaseKeyObjectFocus();
  return 1;
}

int CLumCtrlKnob::OnLumMouseMove(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseMove(this, x, y, modifiers)) return 1;
  if (!LumCtrlHoldsCapture(this)) return 1;
  if (m_iDragMode == 0) {
    float t = ValueFromPoint(x, y);
    // A jump across the gap pins the knob to the end it left until the pointer comes back.
    if (m_fCircular - t > 0.5f) t = 1.0f;
    else if (t - m_fCircular > 0.5f) t = 0.0f;
    else m_fCircular = t;
    const int value = CircularValue(t);
    if (value != m_iLastValue) {
      m_iLastValue = value;
      Report(value);
    }
  } else if (m_iDragMode == 1) {
    const int v = m_iAccum + PointToValueRelativeCircular(m_ptPrev, {x, y});
    if (v == m_iAccum) return 1;  // slow movements add up from the same previous point
    m_ptPrev = {x, y};
    // The sum stays unclipped, so an overshoot must be turned back first: at 120 with a maximum of
    // 100, the report stays 100 until 20 are undone.
    m_iAccum = v;
    m_iLastValue = ClipIntValueRange(v);
    Report(m_iLastValue);
  } else {
    m_iAccum = LumCtrlLinearDrag(m_iAccum, (modifiers & kShift) ? 1 : m_param.linearStep, m_ptPrev.y, y);
    m_ptPrev = {x, y};
    const int value = ClipIntValueRange(m_iAccum);
    if (value != m_iLastValue) {
      m_iLastValue = value;
      Report(value);
    }
  }
  return 1;
}

// The edit is closed in OnLumMouseLostCapture instead, so it also ends when the capture goes
// without a button release.
int CLumCtrlKnob::OnLumMouseLButtonUp(CLumMouse*, int, int, int) {
  if (LumCtrlHoldsCapture(this)) ReleaseMouseCapture();
  return 1;
}

int CLumCtrlKnob::OnLumMouseLostCapture(CLumMouse*) {
  LumCtrlSetCursor(0);
  if (m_pListener) m_pListener->OnLumCtrlEndEdit(this);
  return 1;
}

int CLumCtrlKnob::OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) {
  if (m_pListener) {
    if (int answer = m_pListener->OnLumCtrlMouseLButtonDoubleClick(this, x, y, modifiers)) return answer;
  }
  return OnLumMouseLButtonDown(mouse, x, y, modifiers);
}

int CLumCtrlKnob::OnLumMouseRButtonDown(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener) m_pListener->OnLumCtrlMouseRButtonDown(this, x, y, modifiers);
  return 1;
}

int CLumCtrlKnob::FrameIndex(int value) {
  const int frames = m_param.frames;
  if (frames <= 1) return 0;
  const int min = GetMinIntValue(), max = GetMaxIntValue();
  int frame;
  if (m_bOffsetMode || max == 0) {
    // A zero maximum would divide by zero below: such a knob maps its range as the offset mode does.
    const long range = long(max) - min + 1;
    // Counts from the minimum: 0 to 127 over 64 frames puts 64 in frame 32 and 127 in frame 63.
    frame = range > 0 ? int((long(value) - min) * frames / range) : 0;
  } else {
    // The small subtraction keeps the maximum inside the strip: with 64 frames, 64 - 1 / 63 cuts
    // to 63. Values are measured from zero here, not from the minimum.
    frame = int(float(value) / float(max) * float(frames) - 1.0f / float(frames - 1));
  }
  return std::clamp(frame, 0, frames - 1);
}

void CLumCtrlKnob::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  const int L = m_rc.left, T = m_rc.top, W = GetWidth(), H = GetHeight();
  const int frame = FrameIndex(GetIntValue());
  ctx->ClearRect(float(L), float(T), float(W), float(H));
  if (m_param.backImage) ctx->CopyBmp(L, T, W, H, m_param.backImage, m_param.backX, m_param.backY);
  if (m_bEnabled) ctx->CopyBmp(L, T, W, H, m_param.image, 0, frame * H);
  else ctx->CopyBmpAlpha(L, T, W, H, m_param.image, m_fDisabledAlpha, 0, frame * H);
}
