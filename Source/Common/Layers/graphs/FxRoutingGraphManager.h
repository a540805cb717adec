#pragma once
// Binds an effect routing graph to the insert-effect slots' types, switches, chains and outputs and to the
// sources' buses and kit-bus words. Values pass unchanged but two: a chain target, which the parameter gives as
// its place in the slot's list of later slots ("IFX3" is 0 of IFX2's) and the graph takes as the slot's number (3);
// and a kit-bus word whose parameter is read-only (its stand-by bar disabled), which counts as none.
#include <array>
#include <vector>

#include "Source/Common/Layers/framework/XEGraphManager.h"

class CTabPageLayer;
class CXBCtrlFxRoutingGraph;

class FxRoutingGraphManager : public XEGraphManager {
 public:
  // Lists in the order a synchronised id is looked for.
  enum List {
    kEffectType, kAux, kChainTo, kChain, kOutputBus, kKitRouting, kSourceBus, kKitBus1, kKitBus5 = kKitBus1 + 4,
    kSourceMode, kSecondSourceBus, kLists
  };
  static constexpr int kFirstUser = 100, kSharedUser = 990, kMaxSources = 16;

  // Effect types (5), on/off switches (5), chain targets (3), chain switches (4), outputs (5), kit routing
  // (2), source buses (up to 16, ended by -1), source mode (1), kit-bus words 1 to 5 (up to 16 each, ended
  // by -1) and the second source's bus (1).
  FxRoutingGraphManager(CTabPageLayer* page, CXBCtrlFxRoutingGraph* graph, const int* effectTypes, const int* aux,
                        const int* chainTo, const int* chain, const int* outputs, const int* kitRouting,
                        const int* sourceBuses, const int* sourceMode, const int* const kitBus[5],
                        const int* secondSourceBus);

  bool ParamToControl(CLumControl* control, int paramId, int targetMode) override;
  bool ControlToParam(CLumControl* graph, void* value) override;
  CLumControl* Graph() const override;

 private:
  void Fixed(List list, const int* ids, int count);
  void Ended(List list, const int* ids, bool keepEnd);

  CTabPageLayer* page;
  CXBCtrlFxRoutingGraph* graph;
  std::array<std::vector<int>, kLists> ids;
};
