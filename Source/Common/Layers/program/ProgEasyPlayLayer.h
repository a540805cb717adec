#pragma once
// The easy play page: the four macro knobs ("flavors"), each on a panel of its own with a slider for its
// value, a picture selector for the macro preset it takes its assignments from (a click opens the preset
// browser) and four selectors for which of the preset's targets it drives. Moving a slider shows the flavor
// and its value in the main window's display for a while; the write button asks for the write dialog.
#include "Source/Common/Layers/program/ProgEditLayer.h"

class CLumCtrlSwitch;

class ProgEasyPlayLayer : public ProgEditLayer {
 public:
  static constexpr int kWriteButtonId = 80228;
  static constexpr int kKnobs = 4, kTargets = 4;

  explicit ProgEasyPlayLayer(IRemoteSynth* synth);

  int OnCreate() override;
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  int OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) override;
  int OnLumCtrlMouseLButtonUp(CLumControl* control, int x, int y, int modifiers) override;

  // "     Flavor 3 = -25": what a slider shows in the main window's display.
  static std::string FlavorText(int knob, int value);
  CLumCtrlSwitch* GetWriteButton() const { return m_pWriteButton; }

 private:
  void CreateKnob(int k);

  CLumCtrlSwitch* m_pWriteButton = nullptr;
};
