#pragma once
// An absolute horizontal slider drawn from a strip: the value picks the frame, a drag puts the value under
// the pointer between the margins. A press reports the current value without moving it.
#include "framework/LumControl.h"

struct tagLumCtrlHozSliderParam {
  int x, y;
  int width, height;  // 0: the strip's width, its height / frames
  CLumBmp* strip;     // required
  CLumBmp* track;     // drawn under the frame
  CLumBmp* back;      // the control erases from it
  int backX, backY;
  int frames;
  int word;
  int min, max;
  int leftMargin, rightMargin;
};

class CLumCtrlHorizontalSlider : public CLumControl {
 public:
  int Create(const tagLumCtrlHozSliderParam* param, int id, int userValue);

  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonUp(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseRButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseMove(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLostCapture(CLumMouse* mouse) override;
  void Draw(CLumDrawContext* ctx) override;
  void SetBackBmp(CLumBmp* bmp, bool redraw) override;
  void SetIntValue(int value, bool redraw) override { SetClippedIntValue(value, redraw); }
  virtual void SetOffsetMode(int mode) { m_iOffsetMode = mode; }

  // The frame the value asks for (offset mode may ask for one past the strip).
  int FrameOf(int value) const;
  // The frame drawn: inside the strip image whatever the value asks for.
  int DrawnFrame(int value) const;

 protected:
  tagLumCtrlHozSliderParam m_param{};
  int m_iOffsetMode = 0;
  tagLumPoint m_ptPress{};
  int m_iDragValue = 0;
  int m_iLastValue = 0;
};
