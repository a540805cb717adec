#pragma once
// Binds a velocity-zone graph to its zones' switches, bottom velocities, cross-fade ranges and curves, and to
// the graph-wide velocity window and oscillator mode. Values pass unchanged. On a drum-kit page the ids
// carry the key in their upper byte, so only the low byte names the parameter there.
#include <array>
#include <vector>

#include "Source/Common/Layers/framework/XEGraphManager.h"

class CTabPageLayer;
class CXBCtrlVeloZoneGraph;
struct tagVeloZoneValue;

class VeloZoneGraphManager : public XEGraphManager {
 public:
  static constexpr int kMaxZones = 8;
  enum List { kOn, kBottom, kRange, kCurve, kHigh, kLow, kMode, kLists };
  static constexpr int kFirstUser[kLists] = {1610, 1620, 1630, 1640, 1650, 1660, 1670};

  // The arrays hold 8, 7, 7, 7, 1, 1 and 1 ids; the graph's zone count says how many are used.
  VeloZoneGraphManager(CTabPageLayer* page, CXBCtrlVeloZoneGraph* graph, const int* on, const int* bottom,
                       const int* range, const int* curve, const int* high, const int* low, const int* mode);

  bool ParamToControl(CLumControl* control, int paramId, int targetMode) override;
  bool ControlToParam(CLumControl* graph, void* value) override;
  CLumControl* Graph() const override;

 private:
  CTabPageLayer* page;
  CXBCtrlVeloZoneGraph* graph;
  std::array<std::vector<int>, kLists> ids;
};
