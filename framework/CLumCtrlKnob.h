#pragma once
// A rotary knob drawn from a vertical strip of rotation frames. The host's knob mode, read at each press,
// decides whether the pointer's angle, the angle it sweeps or its vertical movement turns it.
#include "framework/LumControl.h"
#include "framework/LumCtrlHelpers.h"

struct tagLumCtrlKnobParam : tagLumCtrlStripParam {
  int frames;
  int reserved;
  int min, max;
  int linearStep;  // value change per pixel in linear mode
};

class CLumCtrlKnob : public CLumControl {
 public:
  int Create(tagLumCtrlKnobParam* param, int id, int userValue);

  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonUp(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseRButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseMove(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLostCapture(CLumMouse* mouse) override;
  void Draw(CLumDrawContext* ctx) override;
  void SetBackBmp(CLumBmp* bmp, bool redraw) override;
  void SetIntValue(int value, bool redraw) override { SetClippedIntValue(value, redraw); }
  virtual void SetKnobMode(int) {}
  virtual void SetOffsetMode(int on) { m_bOffsetMode = on ? 1 : 0; }

  float ValueFromPoint(int x, int y);
  int PointToValueRelativeCircular(tagLumPoint from, tagLumPoint to);
  static long InternalDiv(long a, long b) { return b ? a / b : 0; }
  static long InternalRoundTo(long a, long b) { return b ? a / b * b : a; }

  // The strip frame shown for a value.
  int FrameIndex(int value);
  int GetDragMode() const { return m_iDragMode; }

 protected:
  tagLumCtrlKnobParam m_param{};
  tagLumPoint m_ptPrev{};
  int m_iAccum = 0;
  float m_fPressValue = 0.0f;
  int m_iLastValue = 0;
  int m_bOffsetMode = 0;
  int m_iDragMode = 2;
  float m_fStartAngle = 0.0f;
  float m_fSweep = 0.0f;
  float m_fHalfGap = 0.0f;
  float m_fSweepReciprocal = 0.0f;
  float m_fCircular = 0.0f;

 private:
  int CircularValue(float t) const;
  void Report(int value);
};
