#pragma once
// A strip knob used as a vertical slider: in the linear knob mode the value follows the pointer's
// height (bottom low), or with Shift over a wide range moves one step per pixel.
#include "framework/CLumCtrlKnob.h"

class XERTCSlider : public CLumCtrlKnob {
 public:
  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseMove(CLumMouse* mouse, int x, int y, int modifiers) override;

 protected:
  int m_iLastY = 0;
};
