#pragma once
// Slide switches select one of a few positions by where they are clicked: the vertical one has its highest
// position at the top and follows drags; the horizontal one has it at the left and reacts to the press only.
#include "framework/LumControl.h"
#include "framework/LumCtrlHelpers.h"

struct tagLumCtrlSlideSwitchParam : tagLumCtrlStripParam {
  int frames;  // the number of positions
  int reserved;
};
using tagLumCtrlHorizontalSlideSwitchParam = tagLumCtrlSlideSwitchParam;

class CLumCtrlSlideSwitch : public CLumControl {
 public:
  int Create(tagLumCtrlSlideSwitchParam* param, int id, int userValue);

  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonUp(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseRButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseMove(CLumMouse* mouse, int x, int y, int modifiers) override;
  void Destroy() override;
  void Draw(CLumDrawContext* ctx) override;
  void SetIntValue(int value, bool redraw) override { SetClippedIntValue(value, redraw); }

  // The position under a point in control coordinates.
  virtual int PositionFromPoint(int x, int y);
  int FrameIndex();

 protected:
  void ReportPosition(int x, int y);
  void DrawBackground(CLumDrawContext* ctx);

  tagLumCtrlSlideSwitchParam m_param{};
  tagLumPoint m_ptPress{};
};

class CLumCtrlHorizontalSlideSwitch : public CLumCtrlSlideSwitch {
 public:
  int Create(tagLumCtrlHorizontalSlideSwitchParam* param, int id, int userValue) {
    return CLumCtrlSlideSwitch::Create(param, id, userValue);
  }
  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonUp(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseRButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseMove(CLumMouse*, int, int, int) override { return 0; }
  void Draw(CLumDrawContext* ctx) override;
  int PositionFromPoint(int x, int y) override;

  // Shown instead of the position frame while disabled; owners set it.
  CLumBmp* m_pDisabledImage = nullptr;
};
