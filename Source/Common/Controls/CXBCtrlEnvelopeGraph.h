#pragma once
// An envelope as points joined by lines over a shaded zone. Editable points are dragged with the mouse or
// moved with the arrow keys; every wanted change goes to the listener as a tagEnvelopeValue and a point
// moves only when its value comes back through SetEnvelopeValue.
#include <cstdint>
#include <vector>

#include "framework/LumControl.h"

struct tagEnvelopeValue {
  int32_t index;
  int32_t level;
  int32_t time;  // length of the segment ending at this point; point 0 has none
};

// 24 words, copied whole by Create.
struct tagXBCtrlEnvelopeGraphParam {
  int32_t x, y, width, height;
  CLumBmp* backImage;
  int32_t backSrcX, backSrcY;
  int32_t pointCount;
  int32_t pointSize;
  CLumBmp* pointNameImage;  // one label per point, six frames stacked
  int32_t minValue, maxValue;
  uint32_t lineColor, zoneColor, spareColor1, spareColor2, pointFillColor, pointFrameColor;
  float valueScale;
  float dragScale;
  int32_t timeKeyStepOffset;
  int32_t zoneBase;  // 0: zone down to the bottom, 1: to the middle line
  int32_t decoupleSustain;
  const int32_t* enablePoints;  // pointCount flags; 0 marks a fixed point
};

class CXBCtrlEnvelopeGraph : public CLumControl {
 public:
  static const tagXBCtrlEnvelopeGraphParam sm_mInitParam;
  static constexpr int kNone = -2;
  static constexpr int kLabelFrames = 6;

  bool Create(const tagXBCtrlEnvelopeGraphParam* param, int id, int userValue);
  void Destroy() override;

  bool GetEnvelopeValue(tagEnvelopeValue* out, int index) const;
  void SetEnvelopeValue(int index, const tagEnvelopeValue* value, bool redraw);
  void SetEnvelopeValue(const tagEnvelopeValue* value, bool redraw);
  void SetPtrValue(void* value, bool redraw) override;
  bool GetEnvelopeAllValue(tagEnvelopeValue* out) const;
  void SetEnvelopeAllValue(const tagEnvelopeValue* values, bool redraw);
  void SetActivePoint(int index, bool takeFocus);
  void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }

  // Position relative to the control's rectangle; the last editable point hit, or kNone.
  int GetPointNumberFromPosition(const tagLumPoint* pt) const;
  void CalcPoints();

  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonUp(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseMove(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLostCapture(CLumMouse* mouse) override;
  int OnKeyDown(int c, int key, int modifiers) override;
  int OnKeyRepeat(int c, int key, int modifiers) override { return OnKeyDown(c, key, modifiers); }

  void Draw(CLumDrawContext* ctx) override;
  void DrawFocus(CLumDrawContext* ctx) override;
  void Erase(CLumDrawContext* ctx) override;

  int PointCount() const { return int(m_values.size()); }
  tagLumPoint PixelPoint(int i) const { return m_points[size_t(i)]; }
  int DraggedPoint() const { return m_iDragged; }
  int FocusedPoint() const { return m_iFocused; }
  const tagXBCtrlEnvelopeGraphParam& Param() const { return m_param; }

 protected:
  void DrawValueRange(CLumDrawContext* ctx);
  void DrawZone(CLumDrawContext* ctx);
  void DrawLines(CLumDrawContext* ctx);
  void DrawPoints(CLumDrawContext* ctx);
  void DrawFocusCalc(CLumDrawContext* ctx, int index);
  bool Editable(int i) const { return m_enable[size_t(i)] != 0; }
  uint32_t Colour(uint32_t c) const;
  void Report(int index, int level, int time);

  tagXBCtrlEnvelopeGraphParam m_param = sm_mInitParam;
  std::vector<tagEnvelopeValue> m_values;
  std::vector<tagLumPoint> m_points;
  std::vector<int32_t> m_enable;  // the record's flags, copied: the caller's array may go
  int m_iDragged = kNone, m_iFocused = kNone, m_iPressed = kNone;
  int m_iLastX = 0, m_iLastY = 0;
  int m_iLastTime = 0, m_iLastLevel = 0;
  float m_fTimeAccum = 0, m_fLevelAccum = 0;
  bool m_bReadOnly = false;
};
