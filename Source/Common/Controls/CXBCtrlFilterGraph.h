#pragma once
// The magnitude response of one filter over a picture, with one handle: left and right change the cutoff,
// up and down the resonance. Wanted changes go to the listener as a tagFilterValue; the handle moves when
// the value comes back through SetFilterValue. CXBCtrlFilterGraph draws the four-pole curve,
// CXBCtrlTG01FilterGraph the two-pole one.
#include <cstdint>
#include <vector>

#include "framework/LumControl.h"

struct tagFilterValue {
  int32_t index;
  int32_t yValue;  // resonance + 99
  int32_t xValue;  // cutoff x 2
  int32_t bypass;
};

// 22 words, copied whole by Create.
struct tagXBCtrlFilterGraphParam {
  int32_t x, y, width, height;
  CLumBmp* backImage;
  CLumBmp* frameImage;
  int32_t backSrcX, backSrcY;
  int32_t filterType;
  int32_t pointSize;
  CLumBmp* pointNameImage;
  int32_t minValue, maxValue;
  uint32_t lineColor, zoneColor, spareColor1, spareColor2, pointFillColor, pointFrameColor;
  float valueScale;
  float dragScale;
  int32_t cutoffKeyStepOffset;
};

class CXBCtrlFilterGraph : public CLumControl {
 public:
  static const tagXBCtrlFilterGraphParam sm_mInitParam;
  static constexpr int kNone = -2;
  static constexpr int kCutoffSteps = 100;
  // Pole coefficient without resonance, pole coefficient g and loop coefficient h per cutoff index.
  static const float (&FilterCoefTBLHighPassWave())[kCutoffSteps][3];
  static const int sm_aiConvertCutoffRealWave[kCutoffSteps];
  static const int sm_aiConvertCutoffRoutingJumpWave[kCutoffSteps];

  ~CXBCtrlFilterGraph() override = default;
  bool Create(const tagXBCtrlFilterGraphParam* param, int id, int userValue);
  void Destroy() override;

  void SetFilterType(int type, bool redraw);
  int GetFilterType() const { return m_iFilterType; }
  void SetFilterValue(int index, const tagFilterValue* value, bool redraw);
  void SetFilterValue(const tagFilterValue* value, bool redraw);
  void SetPtrValue(void* value, bool redraw) override;
  void SetFilterAllValue(const tagFilterValue* values, bool redraw);
  bool GetFilterValue(tagFilterValue* out, int index) const;
  bool GetFilterAllValue(tagFilterValue* out) const;
  void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }

  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonUp(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseMove(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLostCapture(CLumMouse* mouse) override;
  int OnKeyDown(int c, int key, int modifiers) override;
  int OnKeyRepeat(int c, int key, int modifiers) override { return OnKeyDown(c, key, modifiers); }
  void Draw(CLumDrawContext* ctx) override;
  void DrawFocus(CLumDrawContext* ctx) override;
  void Erase(CLumDrawContext* ctx) override;

  virtual int GetPointNumberFromPosition(const tagLumPoint* pt) const;
  virtual void CalcPoints();
  virtual void DrawPoints(CLumDrawContext* ctx);
  virtual void DrawCurve(CLumDrawContext* ctx, int cutoff, int resonance, int type);
  virtual void DrawRegion(CLumDrawContext* ctx);
  virtual void DrawFocusCalc(CLumDrawContext* ctx, int index);
  virtual int ConvertCutoffValue(int position) const;

  tagLumPoint PixelPoint(int i) const { return m_points[size_t(i)]; }
  int DraggedPoint() const { return m_iDragged; }
  int FocusedPoint() const { return m_iFocused; }

 protected:
  static constexpr int kEntries = 2;  // room for a second handle that nothing draws
  static constexpr float kFloor = -90.0f;
  // One sample of a curve: level L and position relative to the control's rectangle.
  void BeginCurve();
  void PlotSample(CLumDrawContext* ctx, float level, float sx, float sy);
  void Report(int index, int yValue, int xValue);
  uint32_t Colour(uint32_t c) const;

  tagXBCtrlFilterGraphParam m_param = sm_mInitParam;
  int m_iFilterType = 0;
  int m_iPointCount = 1;
  std::vector<tagFilterValue> m_values;
  std::vector<tagLumPoint> m_points;
  int m_iDragged = kNone, m_iFocused = kNone;
  int m_iLastX = 0, m_iLastY = 0, m_iLastXValue = 0, m_iLastYValue = 0;
  float m_fXAccum = 0, m_fYAccum = 0;
  bool m_bReadOnly = false;
  // The curve being plotted.
  bool m_bBelowFloor = false, m_bFirstSample = true;
  float m_fPrevX = 0, m_fPrevY = 0;
};

class CXBCtrlTG01FilterGraph : public CXBCtrlFilterGraph {
 public:
  void DrawCurve(CLumDrawContext* ctx, int cutoff, int resonance, int type) override;
  int ConvertCutoffValue(int position) const override;
  // The two-pole coefficients F and D of cutoff u and resonance v, both 0..1.
  static void GenMMFCoef(double u, double v, double* F, double* D);
};
