#pragma once
// A pitch-bend or modulation wheel from a vertical strip: dragged up and down and, when asked, springing
// back to a rest value on release.
#include "framework/LumControl.h"
#include "framework/LumCtrlHelpers.h"

struct tagLumCtrlWheelParam : tagLumCtrlStripParam {
  int frames;
  int min, max;
  int step;  // value change per pixel
  int rest;
  int springBack;
};

class CLumCtrlWheel : public CLumControl {
 public:
  int Create(tagLumCtrlWheelParam* param, int id, int userValue);

  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonUp(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseMove(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLostCapture(CLumMouse* mouse) override;
  void Destroy() override;
  void Draw(CLumDrawContext* ctx) override;
  void SetIntValue(int value, bool redraw) override { SetClippedIntValue(value, redraw); }

  int FrameIndex(int value);

 protected:
  tagLumCtrlWheelParam m_param{};
  tagLumPoint m_ptPrev{};
  int m_iAccum = 0;
  float m_fPressValue = 0.0f;
  int m_iLastValue = 0;
};
