#pragma once
// A range with soft edges on one bar: the outer handles (zone minimum and maximum) and the inner ones
// (slope minimum and maximum); the band between them is the slope. Needles light single values. Handle
// moves go to the listener as {kind, value}; the page sets the handles back.
#include <cstdint>
#include <vector>

#include "framework/CLumEditTextEngine.h"
#include "framework/LumControl.h"

struct tagP8CtrlZoneSlopeBarParam {
  int32_t x, y;
  int32_t width, height;  // 0: the back image's
  int32_t backOffsetX, backOffsetY;
  CLumBmp* backImage;  // required
  int32_t barX, barY;
  int32_t barWidth, barHeight;  // 0: the zone-bar image's
  CLumBmp* zoneBarImage;        // required
  CLumBmp* slopeBarImage;
  uint32_t innerNeedleColour, outerNeedleColour;
  int32_t minimum, maximum;
  float pixelsPerUnit;
};

struct tagZoneSlopeBarValue {
  int32_t kind;  // 0..3 the handles, 4 needle on, 5 needle off, 6 clear all needles
  int32_t value;
};

class Q95ZoneSlopeBar : public CLumControl, public CLumEditTextEngineListener {
 public:
  enum { kZoneMin, kZoneMax, kSlopeMin, kSlopeMax, kNeedleOn, kNeedleOff, kClearNeedles };

  int Create(const tagP8CtrlZoneSlopeBarParam* param, int id, int userValue);
  void Destroy() override;

  void SetParamZoneMin(int v, bool redraw) { SetHandle(kZoneMin, v, redraw); }
  void SetParamZoneMax(int v, bool redraw) { SetHandle(kZoneMax, v, redraw); }
  void SetParamSlopeMin(int v, bool redraw) { SetHandle(kSlopeMin, v, redraw); }
  void SetParamSlopeMax(int v, bool redraw) { SetHandle(kSlopeMax, v, redraw); }
  void SetParamNeedleOn(int v, bool redraw) { SetNeedle(v, 1, redraw); }
  void SetParamNeedleOff(int v, bool redraw) { SetNeedle(v, -1, redraw); }
  void SetParamClearAllNeedles(int, bool redraw);
  void SetParameter(int kind, int value, bool redraw);
  using CLumControl::SetParameter;
  void SetPtrValue(void* value, bool redraw) override;

  int GetNumValues() const { return m_param.maximum - m_param.minimum + 1; }
  int GetValueOnTheBar(int x) const;
  int GetHandle(int kind) const { return m_handles[kind]; }
  int GetNeedle(int v) const;
  int DragMode() const { return m_iDragMode; }

  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonUp(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseMove(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLostCapture(CLumMouse* mouse) override;
  void Draw(CLumDrawContext* ctx) override;

 protected:
  void SetHandle(int kind, int v, bool redraw);
  void SetNeedle(int v, int state, bool redraw);
  bool InBarArea(int x, int y) const;
  // Pixel of value v along the bar: v x (bar width / N), truncated.
  int Pixel(int v) const;
  void DrawSpan(CLumDrawContext* ctx, int from, int to, bool slope);
  void Report(int kind, int value);

  tagP8CtrlZoneSlopeBarParam m_param{};
  int m_handles[4] = {0, 0, 0, 0};
  std::vector<int> m_needles;
  int m_iDragMode = 0;
  float m_fAccum = 0;
  int m_iLastX = 0, m_iLastValue = 0;
  uint32_t m_uPressTime = 0;
};
