#pragma once
// A push or multi-state button drawn from a vertical strip. A press reports the state with bit 31 set, the
// release the plain state; the owner decides the next state and sets it back.
#include "framework/LumControl.h"
#include "framework/LumCtrlHelpers.h"

struct tagLumBmpFontInfo;

struct tagLumCtrlSwitchParam : tagLumCtrlStripParam {
  int states;
};

struct tagLumCtrlSwitchParamEx : tagLumCtrlSwitchParam {
  int singleFrame;    // 1: one frame per state; 0: normal and pressed frames
  int disabledFrame;  // the strip ends with a frame shown while disabled
};

struct tagLumCtrlTextSwitchParam : tagLumCtrlSwitchParamEx {
  tagLumBmpFontInfo* font;
  const char* text;
  unsigned int colour;
  int hAlign, hOffset, vAlign, vOffset;
};

class CLumCtrlSwitch : public CLumControl {
 public:
  static constexpr int kPressed = int(0x80000000u);

  int Create(tagLumCtrlSwitchParam* param, int id, int userValue);
  int CreateEx(tagLumCtrlSwitchParamEx* param, int id, int userValue);

  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonUp(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseRButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseMove(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLostCapture(CLumMouse* mouse) override;
  void Initialize() override;
  void Destroy() override;
  void Draw(CLumDrawContext* ctx) override;
  void SetIntValue(int value, bool redraw) override;
  int OnKeyChar(int c) override;

  // The strip frame shown for the current state, pressed bits and enabled state.
  int FrameIndex();
  int IsPressed() const { return m_uPressed != 0; }
  int GetStateCount() const { return m_iStates; }

 protected:
  int CreateFrom(const tagLumCtrlSwitchParam& param, int singleFrame, int disabledFrame, int frames, int id,
                 int userValue);
  void DrawFrame(CLumDrawContext* ctx);

  CLumBmp* m_pImage = nullptr;
  CLumBmp* m_pBackImage = nullptr;
  int m_iBackX = 0, m_iBackY = 0;
  int m_iStates = 0;
  int m_bSingleFrame = 0, m_bDisabledFrame = 0;
  int m_bSpaceKey = 0;
  int m_iFrames = 0;
  unsigned int m_uPressed = 0;
};
