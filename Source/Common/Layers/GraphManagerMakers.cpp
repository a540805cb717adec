/*
 * Connects graph controls on a tab page with the managers that work them.
 * RegisterGraphManagerMakers gives CTabPageLayer a maker for each of three graph classes. A maker
 * checks the control's type, has the arguments for the pseudo id filled in, and builds the manager
 * from them, or returns null when either step fails.
 */
#include "Source/Common/Layers/GraphManagerMakers.h"

#include "Source/Common/Controls/CXBCtrlKeyTrkGraph.h"
#include "Source/Common/Controls/CXBCtrlVeloZoneGraph.h"
#include "Source/Common/Layers/CTabPageLayer.h"
#include "Source/Common/Layers/FormGraphArgs.h"
#include "Source/Common/Layers/KeyTrkGraphManager.h"
#include "Source/Common/Layers/UIFormInfo.h"
#include "Source/Common/Layers/VeloZoneGraphManager.h"

namespace {

// The item's arguments, or nothing for a pseudo id the forms do not use or a control of another kind.
template <class Graph>
Graph* Args(int cls, CLumControl* control, int pseudoId, FormGraphArgs* args) {
  // The cast comes first, so a null control or one of another type gives null before the arguments
  // are looked up.
  auto* graph = dynamic_cast<Graph*>(control);
  return graph && GetFormGraphArgs(cls, pseudoId, args) ? graph : nullptr;
}

XEGraphManager* MakeKeyTrk(CTabPageLayer* page, CLumControl* control, int pseudoId) {
  FormGraphArgs a;
  auto* graph = Args<CXBCtrlKeyTrkGraph>(kFormClassKeyTrk, control, pseudoId, &a);
  if (!graph) return nullptr;
  return new KeyTrkGraphManager(page, graph, a.lists[0].data(), a.lists[1].data(), &a.values[0]);
}

// Serves both velocity zone classes; `cls` is handed on so that the pseudo id is looked up for the
// right one.
XEGraphManager* MakeVeloZone(int cls, CTabPageLayer* page, CLumControl* control, int pseudoId) {
  FormGraphArgs a;
  auto* graph = Args<CXBCtrlVeloZoneGraph>(cls, control, pseudoId, &a);
  if (!graph) return nullptr;
  return new VeloZoneGraphManager(page, graph, a.lists[0].data(), a.lists[1].data(), a.lists[2].data(),
                                  a.lists[3].data(), &a.values[0], &a.values[1], &a.values[2]);
}

}  // namespace

void RegisterGraphManagerMakers() {
  CTabPageLayer::SetGraphManagerMaker(kFormClassKeyTrk, MakeKeyTrk);
  // The maker's signature has no room for the class, so each lambda fixes its own; MakeKeyTrk
  // serves one class and fits as it is.
  CTabPageLayer::SetGraphManagerMaker(kFormClassVeloZone, [](CTabPageLayer* p, CLumControl* c, int id) {
    return MakeVeloZone(kFormClassVeloZone, p, c, id);
  });
  CTabPageLayer::SetGraphManagerMaker(kFormClassVeloZoneDr, [](CTabPageLayer* p, CLumControl* c, int id) {
    return MakeVeloZone(kFormClassVeloZoneDr, p, c, id);
  });
}
