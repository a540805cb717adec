#pragma once
// The parameter knob of the edit pages: a lit ring over an unlit ring on the page's background, with the
// value text centred under the ring. Input and reports are the TRZ knob's.
#include "Source/Common/Controls/CTRZCtrlKnob.h"

struct tagQ95lKnobParam {
  int x, y;
  int width, height;
  int backX, backY;      // where the knob lies in the page background
  CLumBmp* pageBack;     // may be null
  int min, max;
  int origin;
  int fineDivisor;       // step mode only
  float centreX, centreY, radius;  // relative to the meter image
  float startAngle, endAngle;
  float halfWidth;
  uint32_t maskColour, spareColour, modRangeColour, modMarkerColour;
  CLumBmp* meter;      // the lit ring; its size is the knob area
  CLumBmp* meterBack;  // the unlit ring; may be null
  int meterX, meterY;
  int cellWidth, cellHeight;
  CLumBmp* font;
  int dispX, dispY, dispLength;
};

struct tagQ95lKnobParamEx : tagQ95lKnobParam, tagLumPropTextParam {
  float dragSensitivity, fineSensitivity;
  int keyStep;
};

class XEKnob : public CTRZCtrlKnob {
 public:
  ~XEKnob() override = default;

  int Create(const tagQ95lKnobParam* param, int id, int userValue);
  int CreateEx(const tagQ95lKnobParamEx* param, int id, int userValue);
  void Draw(CLumDrawContext* ctx) override;
  void DrawValue(CLumDrawContext* ctx) override;
  void DrawString(CLumDrawContext* ctx) override;

  // A new display (position and length) with an empty text.
  void SetDispInfo(int x, int y, int length);
  // The value font; a null font image is refused.
  void SetFontInfo(bool proportional, tagLumBmpFontInfo* font, CLumBmp* fontImage);

 protected:
  void CreateFrom(const tagQ95lKnobParam& p, int id, int userValue);
  // The lit ring at the value (the sectors outside it cleared), kept for the next knob that needs it; null
  // without a ring image.
  CLumBmp* LitRing();

  int m_iPageBackX = 0, m_iPageBackY = 0;
  CLumBmp* m_pPageBack = nullptr;
  CLumBmp* m_pMeterBack = nullptr;
};
