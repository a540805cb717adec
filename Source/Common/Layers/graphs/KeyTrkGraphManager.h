#pragma once
// Binds a key-tracking graph to its three break keys, four ramps and, for some graphs, the program's
// oscillator mode. Values pass unchanged.
#include <vector>

#include "Source/Common/Layers/framework/XEGraphManager.h"

class CTabPageLayer;
class CXBCtrlKeyTrkGraph;

class KeyTrkGraphManager : public XEGraphManager {
 public:
  static constexpr int kKeys = 3, kRamps = 4, kFirstUser = 100;

  KeyTrkGraphManager(CTabPageLayer* page, CXBCtrlKeyTrkGraph* graph, const int* keyIds, const int* rampIds,
                     const int* modeIds);

  bool ParamToControl(CLumControl* control, int paramId, int targetMode) override;
  bool ControlToParam(CLumControl* graph, void* value) override;
  CLumControl* Graph() const override;

 private:
  CTabPageLayer* page;
  CXBCtrlKeyTrkGraph* graph;
  std::vector<int> keyIds, rampIds, modeIds;
};
