/*
 * Creates the graph managers that form pages ask for by form class. RegisterGraphManagerMakers
 * installs one maker per class and has to run before a page can get a manager from them. Each
 * maker uses Args to check the control's type and fetch the item's parameter ids, then returns a
 * new manager, or nullptr if either step fails. The arpeggio pattern maker also connects its
 * control to the user patterns in the instrument image.
 */
#include "Source/Common/Layers/graphs/GraphManagerMakers.h"

#include "Source/Common/Controls/CXBCtrlArpAssign.h"
#include "Source/Common/Controls/CXBCtrlArpPat.h"
#include "Source/Common/Controls/CXBCtrlKeyTrkGraph.h"
#include "Source/Common/Controls/CXBCtrlOscImage.h"
#include "Source/Common/Controls/CXBCtrlVeloZoneGraph.h"
#include "Source/Common/Layers/graphs/ArpAssignManager.h"
#include "Source/Common/Layers/graphs/ArpPatManager.h"
#include "Source/Common/Layers/framework/CTabPageLayer.h"
#include "Source/Common/Layers/framework/FormGraphArgs.h"
#include "Source/Common/Layers/graphs/KeyTrkGraphManager.h"
#include "Source/Common/Layers/framework/UIFormInfo.h"
#include "Source/Common/Layers/graphs/OscImageManager.h"
#include "Source/Common/Layers/graphs/VeloZoneGraphManager.h"
#include "model/ArpPatSection.h"

namespace {

// The item's arguments, or nothing for a pseudo id the forms do not use or a control of another kind.
template <class Graph>
Graph* Args(int cls, CLumControl* control, int pseudoId, FormGraphArgs* args) {
  // The cast gives null for a null control as well as for one of another type, and the arguments
  // are then not looked up.
  auto* graph = dynamic_cast<Graph*>(control);
  return graph && GetFormGraphArgs(cls, pseudoId, args) ? graph : nullptr;
}

XEGraphManager* MakeKeyTrk(CTabPageLayer* page, CLumControl* control, int pseudoId) {
  FormGraphArgs a;
  auto* graph = Args<CXBCtrlKeyTrkGraph>(kFormClassKeyTrk, control, pseudoId, &a);
  if (!graph) return nullptr;
  // The argument lists belong to the local a, so these pointers are good only during the
  // constructor call; a manager has to copy what it needs later.
  return new KeyTrkGraphManager(page, graph, a.lists[0].data(), a.lists[1].data(), &a.values[0]);
}

// Two form classes share this control and manager type. The class number only changes which
// arguments are looked up.
XEGraphManager* MakeVeloZone(int cls, CTabPageLayer* page, CLumControl* control, int pseudoId) {
  FormGraphArgs a;
  auto* graph = Args<CXBCtrlVeloZoneGraph>(cls, control, pseudoId, &a);
  if (!graph) return nullptr;
  return new VeloZoneGraphManager(page, graph, a.lists[0].data(), a.lists[1].data(), a.lists[2].data(),
                                  a.lists[3].data(), &a.values[0], &a.values[1], &a.values[2]);
}

XEGraphManager* MakeOscImage(CTabPageLayer* page, CLumControl* control, int pseudoId) {
  FormGraphArgs a;
  auto* image = Args<CXBCtrlOscImage>(kFormClassOscImg, control, pseudoId, &a);
  return image ? new OscImageManager(page, image, a.values[0], a.values[1]) : nullptr;
}

// The pattern control reads user patterns straight from the image: it is given the first user record and
// how many follow it at their fixed step, so that no pattern number can address past them.
void GiveUserPatterns(CXBCtrlArpPat* control, Q52230::IRemoteSynth* synth) {
  using Q52230::CArpPatSectionImpl;
  // With no synth, or a pattern section of another type, this is null and the control ends up with
  // no user patterns.
  auto* patterns = synth ? dynamic_cast<CArpPatSectionImpl*>(synth->GetArpPatterns()) : nullptr;
  // Presets take the numbers below kPresets, so kPresets itself is the first user pattern.
  const auto* first = patterns ? static_cast<const uint8_t*>(patterns->GetArpPatData(CArpPatSectionImpl::kPresets))
                               : nullptr;
  // Both ends count, hence the + 1: if user patterns ran from 5 to 24, there would be 20.
  constexpr int kUser = int(CArpPatSectionImpl::kLastPattern - CArpPatSectionImpl::kPresets) + 1;
  const auto* last = first ? patterns->GetArpPatData(CArpPatSectionImpl::kLastPattern) : nullptr;
  // Checks that the last record lies where equal steps of kRecordSize from the first would put it.
  // If not, the control gets a null pointer and a count of 0, because stepping through the records
  // would read the wrong bytes.
  const bool stepped = last == first + size_t(kUser - 1) * tagArpPatValue::kRecordSize;
  control->SetUserPatterns(stepped ? first : nullptr, stepped ? kUser : 0);
}

XEGraphManager* MakeArpPat(CTabPageLayer* page, CLumControl* control, int pseudoId) {
  FormGraphArgs a;
  auto* pattern = Args<CXBCtrlArpPat>(kFormClassArpPtSw, control, pseudoId, &a);
  if (!pattern) return nullptr;
  // Comes before the manager is made, so that the records are in place by its first
  // synchronisation; without them ArpPatManager shows a user pattern as none.
  GiveUserPatterns(pattern, page->GetRemoteSynth());
  return new ArpPatManager(page, pattern, a.values[0]);
}

XEGraphManager* MakeArpAssign(CTabPageLayer* page, CLumControl* control, int pseudoId) {
  FormGraphArgs a;
  auto* assign = Args<CXBCtrlArpAssign>(kFormClassArpAssign, control, pseudoId, &a);
  // The manager reads this list up to a -1 or 16 ids, so a shorter list must end with -1.
  return assign ? new ArpAssignManager(page, assign, a.lists[0].data()) : nullptr;
}

}  // namespace

void RegisterGraphManagerMakers() {
  CTabPageLayer::SetGraphManagerMaker(kFormClassKeyTrk, MakeKeyTrk);
  // A maker's parameters do not include the form class, so each lambda supplies its own to the
  // shared MakeVeloZone.
  CTabPageLayer::SetGraphManagerMaker(kFormClassVeloZone, [](CTabPageLayer* p, CLumControl* c, int id) {
    return MakeVeloZone(kFormClassVeloZone, p, c, id);
  });
  CTabPageLayer::SetGraphManagerMaker(kFormClassVeloZoneDr, [](CTabPageLayer* p, CLumControl* c, int id) {
    return MakeVeloZone(kFormClassVeloZoneDr, p, c, id);
  });
  CTabPageLayer::SetGraphManagerMaker(kFormClassOscImg, MakeOscImage);
  CTabPageLayer::SetGraphManagerMaker(kFormClassArpPtSw, MakeArpPat);
  CTabPageLayer::SetGraphManagerMaker(kFormClassArpAssign, MakeArpAssign);
}
