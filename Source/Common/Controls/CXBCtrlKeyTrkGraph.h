#pragma once
// A keyboard-tracking curve over the 128 keys: zero at the centre key, four ramps around the low, centre
// and high keys, each segment cut where it leaves the -99..99 range. Display only.
#include <array>
#include <cstdint>

#include "framework/LumControl.h"

struct tagKeyTrkValue {
  int32_t index;
  int32_t key;      // entry 0 the low key, 1 the centre key, 2 the high key
  int32_t ramp;     // -100..100; +-100 is an infinite slope
  int32_t oscMode;  // graph-wide, kept in entry 0
};

// 15 words, copied whole by Create.
struct tagXBCtrlKeyTrkGraphParam {
  int32_t x, y, width, height;
  int32_t spareHeight;
  CLumBmp* backImage;
  CLumBmp* keyImage;  // the keyboard strip drawn under the graph
  int32_t backSrcX, backSrcY;
  int32_t pointCount;  // at most 4
  int32_t minValue, maxValue;
  int32_t rampScaleMode;  // 2: the amplifier's ramp divisors
  uint32_t lineColor;
  float spareScale;
};

class CXBCtrlKeyTrkGraph : public CLumControl {
 public:
  static const tagXBCtrlKeyTrkGraphParam sm_mInitParam;
  static constexpr int kEntries = 4, kSegments = 5;
  static constexpr int kKeyRows = 11;  // the keyboard strip under the graph
  // The second oscillator's graphs, veiled while the program does not use it.
  static constexpr int kSecondOscIds[2] = {0x12503, 0x12505};

  bool Create(const tagXBCtrlKeyTrkGraphParam* param, int id, int userValue);
  void Destroy() override;

  bool GetKeyTrkValue(tagKeyTrkValue* out, int index) const;
  void SetKeyTrkValue(int index, const tagKeyTrkValue* value, bool redraw);
  void SetKeyTrkValue(const tagKeyTrkValue* value, bool redraw);
  void SetPtrValue(void* value, bool redraw) override;
  bool GetKeyTrkAllValue(tagKeyTrkValue* out) const;
  void SetKeyTrkAllValue(const tagKeyTrkValue* values, bool redraw);
  void CalcPoints();

  void Draw(CLumDrawContext* ctx) override;
  void Erase(CLumDrawContext* ctx) override;

  bool IsVeiled() const;
  // Segment s in key and ramp units, as CalcPoints left it.
  tagLumPoint SegmentStart(int s) const { return m_start[size_t(s)]; }
  tagLumPoint SegmentEnd(int s) const { return m_end[size_t(s)]; }
  // Whether DrawLines draws segment s (an infinite inner ramp hides the outer segment beyond it).
  bool SegmentDrawn(int s) const;
  int RampDivisor(int ramp) const;

 protected:
  void DrawLines(CLumDrawContext* ctx);
  int Entries() const { return m_bValues ? std::min(m_param.pointCount, kEntries) : 0; }

  tagXBCtrlKeyTrkGraphParam m_param = sm_mInitParam;
  std::array<tagKeyTrkValue, kEntries> m_values{};
  bool m_bValues = false;
  std::array<tagLumPoint, kSegments> m_start{}, m_end{};
};
