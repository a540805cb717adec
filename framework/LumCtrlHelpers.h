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

// The text colour of a control drawn enabled or not, its field then faded by `disabledAlpha` into the dark page.
// A field faded well into it is dark itself: its dark text, faded as well, would vanish into it (about 1:1), so
// it turns light, as the page's own captions are.
constexpr unsigned int kLumDisabledTextOnFadedField = 0xFFEDEEF2u;
inline unsigned int LumCtrlTextColour(unsigned int colour, bool enabled, float disabledAlpha) {
  if (enabled) return colour;
  const unsigned r = colour >> 16 & 0xFF, g = colour >> 8 & 0xFF, b = colour & 0xFF;
  if (disabledAlpha < 0.5f && r * 3 + g * 6 + b < 128 * 10) return kLumDisabledTextOnFadedField;
  return (colour & 0x00FFFFFFu) | static_cast<unsigned int>(float(colour >> 24) * disabledAlpha) << 24;
}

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
