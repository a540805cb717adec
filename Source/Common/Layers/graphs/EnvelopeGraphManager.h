#pragma once
// Binds an envelope graph to the level and time parameters of its six points. The graph shows 0 to 198;
// bipolar levels are centred on 99, unipolar levels and all times are doubled.
#include <vector>

#include "Source/Common/Layers/framework/XEGraphManager.h"

class CTabPageLayer;
class CXBCtrlEnvelopeGraph;

class EnvelopeGraphManager : public XEGraphManager {
 public:
  static constexpr int kPoints = 6;
  static constexpr int kLevelUser = 610, kTimeUser = 620;

  // Six level ids and six time ids, by point; -1 where the point has no such parameter.
  EnvelopeGraphManager(CTabPageLayer* page, CXBCtrlEnvelopeGraph* graph, const int* levelIds, const int* timeIds);

  bool ParamToControl(CLumControl* control, int paramId, int targetMode) override;
  bool ControlToParam(CLumControl* graph, void* value) override;
  CLumControl* Graph() const override;

 private:
  bool Bipolar() const;

  CTabPageLayer* page;
  CXBCtrlEnvelopeGraph* graph;
  std::vector<int> levelIds, timeIds;
};
