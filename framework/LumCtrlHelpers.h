#pragma once
// Small pieces the standard controls share: how they draw disabled, and questions they ask of the process-wide
// mouse and key objects.
#include "framework/CLumDrawContext.h"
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

// A control drawn disabled fades into the dark page by its disabled alpha. A field faded well into it (an alpha
// below a half) would end half-way, a mid grey on which neither dark nor light text reads (about 3.5:1), so it
// goes all the way to a dark well: the field's own shape at a tenth of its brightness, its text light as the
// page's own captions are.
constexpr unsigned int kLumDisabledTextOnFadedField = 0xFFEDEEF2u;
constexpr unsigned int kLumDisabledWellTint = 0xFF1A1A1Au;  // each channel scaled by a tenth, the alpha kept
inline bool LumCtrlFadesToWell(bool enabled, float disabledAlpha) { return !enabled && disabledAlpha < 0.5f; }

// The text colour of a control drawn enabled or not.
inline unsigned int LumCtrlTextColour(unsigned int colour, bool enabled, float disabledAlpha) {
  if (enabled) return colour;
  if (LumCtrlFadesToWell(enabled, disabledAlpha)) return kLumDisabledTextOnFadedField;
  return (colour & 0x00FFFFFFu) | static_cast<unsigned int>(float(colour >> 24) * disabledAlpha) << 24;
}

// A control's field (a value's box, a list's frame) drawn enabled or not.
inline void LumCtrlDrawField(CLumDrawContext* ctx, int x, int y, int w, int h, CLumBmp* image, int sx, int sy,
                             bool enabled, float disabledAlpha) {
  if (enabled)
    ctx->CopyBmp(x, y, w, h, image, sx, sy);
  else if (LumCtrlFadesToWell(enabled, disabledAlpha))
    ctx->CopyBmpTinted(x, y, w, h, image, sx, sy, kLumDisabledWellTint);
  else
    ctx->CopyBmpAlpha(x, y, w, h, image, disabledAlpha, sx, sy);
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
