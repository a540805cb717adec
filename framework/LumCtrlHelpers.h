#pragma once
// Small questions the standard controls ask of the process-wide mouse and key objects.
#include "framework/LumControl.h"
#include "framework/LumKey.h"
#include "framework/LumMouse.h"

// The head that the creation records of the strip-drawn controls share.
struct tagLumCtrlStripParam {
  int x, y;
  int width;   // 0: the image's width
  int height;  // 0: the image's height / frames
  CLumBmp* image;
  CLumBmp* backImage;  // the page's background under the control
  int backX, backY;
};

inline bool LumCtrlHoldsCapture(CLumControl* control) {
  CLumMouse* mouse = CLumMouse::GetInstance();
  return mouse && mouse->GetCapture() == static_cast<CLumMouseListener*>(control);
}

inline void LumCtrlReleaseKeyObjectFocus() {
  if (CLumKey* key = CLumKey::GetInstance()) key->ReleaseFocus();
}

inline void LumCtrlSetCursor(int id) {
  if (CLumMouse* mouse = CLumMouse::GetInstance()) mouse->SetCursorById(id);
}

// One step of a vertical drag on a value grid: an accumulator off the grid first lands on the next grid value
// in the direction of the movement; upward movement increases. Returns the new, unclamped accumulator.
inline int LumCtrlLinearDrag(int accum, int step, int prevY, int y) {
  if (step <= 0) step = 1;
  if (accum % step != 0) {
    accum = accum / step * step;
    if (y > prevY) accum += step;
  }
  return accum + step * (prevY - y);
}
