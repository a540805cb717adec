#pragma once
// The editor's rotary knob: a value meter of lit and masked sectors over a face image, with an optional
// value display that can be typed into. Drags, arrow keys and typed text become proposals to the
// listener; the owner sets the value and its text back.
#include <cstdint>

#include "framework/LumPropText.h"
#include "framework/LumTypedEntry.h"

struct tagLumBmpFontInfo;

struct tagTRZCtrlKnobParam {
  int x, y;
  int width, height;  // 0: the foreground image's
  int min, max;
  int origin;
  int fineDivisor;  // step mode: pixels per value step with Shift
  float centreX, centreY, radius;
  float startAngle, endAngle;  // radians of the minimum and the maximum
  float halfWidth;             // a lit arc is never narrower than twice this
  uint32_t maskColour, spareColour, modRangeColour, modMarkerColour;
  CLumBmp* backImage;  // the meter face; its rectangle is the knob area
  int backX, backY;
  int cellWidth, cellHeight;  // 0: from the font image
  CLumBmp* font;              // fixed-cell value font
  int dispX, dispY, dispLength;
  CLumBmp* foreImage;  // the knob cap; required
};

struct tagTRZCtrlKnobParamEx : tagTRZCtrlKnobParam {
  float dragSensitivity, fineSensitivity;  // value units per pixel
  int keyStep;
};

struct tagTRZCtrlKnobParamEx2 : tagTRZCtrlKnobParamEx, tagLumPropTextParam {};

class CTRZCtrlKnob : public CLumTypedEntryControl {
 public:
  enum { kFocusKnob = 0, kFocusDisplay = 1 };
  enum { kDragNone = 0, kDragKnob = 1, kDragDisplay = 2 };

  CTRZCtrlKnob();
  ~CTRZCtrlKnob() override;

  int Create(const tagTRZCtrlKnobParam* param, int id, int userValue);
  int CreateEx(const tagTRZCtrlKnobParamEx* param, int id, int userValue);
  int CreateEx2(const tagTRZCtrlKnobParamEx2* param, int id, int userValue);

  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonUp(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseRButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseMove(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLostCapture(CLumMouse* mouse) override;
  void Destroy() override;
  void Draw(CLumDrawContext* ctx) override;
  void DrawFocus(CLumDrawContext* ctx) override;
  void SetBackBmp(CLumBmp* bmp, bool redraw) override;
  void SetIntValue(int value, bool redraw) override { SetClippedIntValue(value, redraw); }
  void SetPtrValue(void* text, bool redraw) override;
  int OnKeyDown(int c, int key, int modifiers) override;

  void OnLumEditTextEngineReturn(CLumEditTextEngine*) override;

  void SetModValue(int value, bool redraw);
  void EnterEdit(const char* text);
  void LeaveEdit() override;
  int IsKnobArea(int x, int y) const;
  int IsDisplayArea(int x, int y) const;
  virtual void DrawValue(CLumDrawContext* ctx);
  void DrawModValue(CLumDrawContext* ctx);
  virtual void DrawString(CLumDrawContext* ctx);

  // The meter angle of a value (radians, counter-clockwise with y up).
  float AngleOf(int value) const;
  // The lit arc between value and origin, widened to twice the half-width: [a1, a2] with a1 <= a2.
  void LitArc(float* a1, float* a2) const;
  const char* GetValueText() const { return m_pValueText; }
  int GetModValue() const { return m_iModValue; }

 protected:
  // The three creations share all but the mode's fields.
  int CreateFrom(const tagTRZCtrlKnobParam& p, int id, int userValue);
  void AllocValueText();
  void TakePropText(const tagLumPropTextParam& p) {
    m_bProportional = p.proportional;
    m_pPropFont = p.propFont;
    m_uTextColour = p.textColour;
  }
  void Propose(int value);
  int OnLButtonDown(int x, int y);
  int OnLButtonDownEx(CLumMouse* mouse, int x, int y, int modifiers);
  int OnMove(int y, int modifiers);
  int OnMoveEx(CLumMouse* mouse, int x, int y, int modifiers);
  void TakeFocusOrRelease(int index);

  int m_bSensitivityMode = 0;
  int m_iOrigin = 0;
  int m_iFineDivisor = 10;
  float m_fDragSensitivity = 1.0f, m_fFineSensitivity = 0.1f;
  int m_iKeyStep = 10;
  int m_bProportional = 0;
  tagLumBmpFontInfo* m_pPropFont = nullptr;
  uint32_t m_uTextColour = 0;
  float m_fCentreX = 0, m_fCentreY = 0, m_fRadius = 0;
  float m_fStartAngle = 0, m_fEndAngle = 0, m_fHalfWidth = 0;
  uint32_t m_uMaskColour = 0xFF000000u, m_uSpareColour = 0xFFFFFFFFu;
  uint32_t m_uModRangeColour = 0x7FFF0000u, m_uModMarkerColour = 0xFFFF0000u;
  CLumBmp* m_pBackImage = nullptr;
  int m_iBackX = 0, m_iBackY = 0, m_iBackWidth = 0, m_iBackHeight = 0;
  int m_iCellWidth = 1, m_iCellHeight = 1;
  CLumBmp* m_pFontImage = nullptr;
  int m_iDispX = 0, m_iDispY = 0, m_iDispLength = 0;
  CLumBmp* m_pForeImage = nullptr;
  int m_iModValue = 0;
  char* m_pValueText = nullptr;
  int m_iStepAccum = 0;
  int m_iDragValue = 0;
  float m_fSensAccum = 0;
  tagLumPoint m_ptLast{};
  uint32_t m_uLastMoveTime = 0;
  int m_iDragState = kDragNone;
  uint32_t m_uDimColour = 0x7F000000u;
};

// Fills the sector that runs clockwise on the screen from angle `from` to angle `to`.
void XEFillSector(CLumDrawContext* ctx, float cx, float cy, float r, float from, float to);
void XEClearSector(CLumDrawContext* ctx, float cx, float cy, float r, float from, float to);
// Two 3-pixel strokes at each corner of the frame (l, t) - (r, b).
void XEDrawCornerMarks(CLumDrawContext* ctx, int l, int t, int r, int b);
