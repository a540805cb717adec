#pragma once
// How up to eight velocity zones share the velocity range: a lane per zone from its top velocity down to
// its bottom one, the cross-fade into the next zone as a tapering edge, border lines and the velocity
// window's bar at the right. Display only.
#include <cstdint>
#include <vector>

#include "framework/LumControl.h"

// Twelve words; words 7 to 10 are not transferred.
struct tagVeloZoneValue {
  int32_t index;  // 0 the highest zone
  int32_t zoneOn;
  int32_t bottomVelocity;
  int32_t xfadeRange;
  int32_t xfadeCurve;    // 0 linear, 1 power, 2 layer
  int32_t velocityHigh;  // graph-wide, kept in zone 0
  int32_t velocityLow;   // graph-wide, kept in zone 0
  int32_t words[4];
  int32_t oscMode;  // graph-wide, kept in zone 0: 2 and 3 are the drum modes
};

// 13 words, copied whole by Create.
struct tagXBCtrlVeloZoneGraphParam {
  int32_t x, y, width, height;
  int32_t fieldWidth;
  CLumBmp* backImage;
  int32_t backSrcX, backSrcY;
  int32_t zoneCount;
  int32_t minValue, maxValue;
  uint32_t lineColor;
  float spareScale;
};

class CXBCtrlVeloZoneGraph : public CLumControl {
 public:
  static const tagXBCtrlVeloZoneGraphParam sm_mInitParam;
  static constexpr int kVeiledId = 0x12601;  // the second oscillator's graph
  static constexpr int kNoBarId = 0x12602;
  static constexpr int kColumns = 8;

  bool Create(const tagXBCtrlVeloZoneGraphParam* param, int id, int userValue);
  void Destroy() override;
  bool GetVeloZoneValue(tagVeloZoneValue* out, int index) const;
  void SetVeloZoneValue(int index, const tagVeloZoneValue* value, bool redraw);
  void SetVeloZoneValue(const tagVeloZoneValue* value, bool redraw);
  void SetPtrValue(void* value, bool redraw) override;
  bool GetVeloZoneAllValue(tagVeloZoneValue* out) const;
  void SetVeloZoneAllValue(const tagVeloZoneValue* values, bool redraw);

  void EnableGraph(bool enable);
  virtual void Enabled();
  virtual void Disabled();
  void EnableClient(int index);
  void DisableClient(int index);
  void EnableSegment(int index, bool enable);

  void AdjustFieldRect();
  int VerticalScaler(int velocity) const;
  void CalculateClientRect();
  void CalcPoints() {}
  void Draw(CLumDrawContext* ctx) override;
  void Erase(CLumDrawContext* ctx) override;
  bool IsVeiled() const;

  struct Lane {
    int left, top, bottom;  // relative to the control
  };
  Lane LaneOf(int zone) const { return {m_zones[size_t(zone)].left, m_zones[size_t(zone)].top, m_zones[size_t(zone)].bottom}; }
  int ZoneCount() const { return int(m_zones.size()); }
  int LaneWidth() const { return m_iLaneWidth; }
  const tagLumRect& Field() const { return m_field; }

 protected:
  struct Zone {
    int zoneOn = 0, bottomVelocity = 1, xfadeRange = 0, xfadeCurve = 0, velocityHigh = 0, velocityLow = 0, oscMode = 0;
    int valueCount = 0, laneWidthLess2 = 0, two = 2, skip = 0;
    int enable = 1;
    int left = 0, top = 0, bottom = 0;
  };
  bool Drums() const { return !m_zones.empty() && (m_zones[0].oscMode == 2 || m_zones[0].oscMode == 3); }
  void DrawLane(CLumDrawContext* ctx);
  void DrawLines(CLumDrawContext* ctx, int zone);
  void Line(CLumDrawContext* ctx, int x0, int y0, int x1, int y1);
  // One pixel column of a bar, covering what a one-pixel line from y0 to y1 would.
  void Column(CLumDrawContext* ctx, int x, int y0, int y1, uint32_t colour);

  tagXBCtrlVeloZoneGraphParam m_param = sm_mInitParam;
  std::vector<Zone> m_zones;
  std::vector<int> m_clients;
  std::vector<int> m_effectiveBottom;
  int m_iMin = 0, m_iMax = 127, m_iCount = 128;
  tagLumRect m_field{};
  int m_iLaneWidth = 2;
  bool m_bGraphEnabled = true;
};
