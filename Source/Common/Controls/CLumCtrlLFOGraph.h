#pragma once
// One cycle of a program LFO: the plain wave (a light area once shape or phase change it) and, over it, the
// wave as its shape and phase change it.
// The page sets type, shape and phase and asks for a recalculation; the graph takes no input of its own.
#include <array>
#include <cstdint>
#include <memory>

#include "Source/Common/Controls/CLFOWaveformTemplate.h"
#include "framework/LumControl.h"

// 11 words.
struct tagLumCtrlLFOGraphParam {
  int32_t x, y, width, height;
  CLumBmp* background;
  int32_t backX, backY;
  int32_t word;
  uint32_t colour0;  // not drawn
  uint32_t colour1;  // the main trace
  uint32_t colour2;  // the reference trace
};

class CLumCtrlLFOGraph : public CLumControl {
 public:
  static const tagLumCtrlLFOGraphParam sm_mInitParam;
  static constexpr int kPoints = 140, kAmplitude = 70;
  static constexpr int kRandomPhase = 37;
  using Trace = std::array<tagLumPoint, kPoints>;

  CLumCtrlLFOGraph() = default;
  ~CLumCtrlLFOGraph() override = default;
  int Create(const tagLumCtrlLFOGraphParam* param, int id, int userValue);
  void Destroy() override;

  void SetLFOType(int type);
  // The page's settings; each asks for a recalculation before the next draw.
  void SetShape(int shape);
  void SetPhase(int phase, int offset);
  void Calc(bool redraw);
  void CalcPoints();
  // 280 bytes: the raw values, then the shaped ones.
  void SetPtrValue(void* value, bool redraw) override;

  void Draw(CLumDrawContext* ctx) override;
  void Erase(CLumDrawContext* ctx) override;
  void DrawLines(CLumDrawContext* ctx);

  virtual int OnMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers);
  virtual int OnMouseLButtonUp(CLumMouse* mouse, int x, int y, int modifiers);
  virtual int OnMouseMove(CLumMouse* mouse, int x, int y, int modifiers);

  CLFOWaveformTemplate* GetTemplate() const { return m_template.get(); }
  const Trace& TraceA() const { return m_traceA; }
  const Trace& TraceB() const { return m_traceB; }
  const Trace& TraceC() const { return m_traceC; }
  const Trace& TraceD() const { return m_traceD; }
  bool PointsValid() const { return m_bPointsValid; }

 protected:
  void DrawTrace(CLumDrawContext* ctx, const Trace& t, uint32_t colour, float width);

  int m_iType = 0, m_iPhase = 0, m_iShape = 0, m_iPhaseOffset = 0;
  std::unique_ptr<CLFOWaveformTemplate> m_template;
  tagLumCtrlLFOGraphParam m_param = sm_mInitParam;
  bool m_bPointsValid = false;
  Trace m_traceA{}, m_traceB{}, m_traceC{}, m_traceD{};
  std::array<signed char, kPoints> m_raw{}, m_shaped{};
};
