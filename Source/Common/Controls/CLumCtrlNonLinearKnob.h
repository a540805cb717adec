#pragma once
// A strip knob whose frames follow a centre value: each side of the centre uses half of the frames
// (the tempo knob, whose 120 sits at the middle frame).
#include "framework/CLumCtrlKnob.h"

class CLumCtrlNonLinearKnob : public CLumCtrlKnob {
 public:
  void Draw(CLumDrawContext* ctx) override;
  virtual void SetCenterValue(int value) { m_iCenterValue = value; }

  // The strip frame of a value, always inside the strip.
  int NonLinearFrame(int value) const;

 protected:
  int m_iCenterValue = 0;
};
