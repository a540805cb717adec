#pragma once
// The plate over a realtime knob that names what the knob does. A name wider than the plate ("Portamento
// Time", "LFO1 Pitch Depth") is set on two lines, broken at the blank nearest its middle.
#include <string>
#include <vector>

#include "framework/CLumCtrlTextSwitch.h"

class KnobPlate : public CLumCtrlTextSwitch {
 public:
  // The text's lines as drawn: one, or two when the whole is wider than the plate and has a blank.
  std::vector<std::string> Lines() const;
  void DrawText(CLumDrawContext* ctx) override;

  // Room a line keeps from the plate's sides: none, the plates stand 1 px apart and "Portamento" takes all 44 px.
  static constexpr int kMargin = 0;
};
