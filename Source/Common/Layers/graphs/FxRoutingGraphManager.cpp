/*
 * Keeps one id list per kind of routing parameter and moves single words between those parameters
 * and the graph's entries. The position in a list is the graph entry's index, and stand-by bars
 * carry it in their user value. ParamToControl changes one word of one entry; ControlToParam
 * writes every writable word that the reported entry has a parameter for. Word connects a list
 * number to its field in both directions.
 */
#include "Source/Common/Layers/graphs/FxRoutingGraphManager.h"

#include <algorithm>

#include "Source/Common/Controls/CXBCtrlFxRoutingGraph.h"
#include "Source/Common/Layers/framework/CTabPageLayer.h"
#include "Source/Common/Layers/graphs/GraphStandBy.h"

namespace {

constexpr int kProgramEdit = 3;

// These lists hold a single id, and their bars carry kSharedUser itself, which stands for entry 0.
bool Shared(int list) {
  return list == FxRoutingGraphManager::kSourceMode || list == FxRoutingGraphManager::kSecondSourceBus;
}

// Returns a pointer into v, so one switch serves both reading and writing. The default case takes
// the kit-bus lists, kKitBus1 to kKitBus5 giving kitBus[0] to kitBus[4]; a number outside the
// enum's lists would index past the array.
int32_t* Word(tagFxRoutingValue& v, int list) {
  switch (list) {
    case FxRoutingGraphManager::kEffectType: return &v.slotEffectType;
    case FxRoutingGraphManager::kAux: return &v.slotAux;
    case FxRoutingGraphManager::kChainTo: return &v.slotChainTo;
    case FxRoutingGraphManager::kChain: return &v.slotChain;
    case FxRoutingGraphManager::kOutputBus: return &v.slotOutputBus;
    case FxRoutingGraphManager::kKitRouting: return &v.kitRouting;
    case FxRoutingGraphManager::kSourceBus: return &v.sourceBus;
    case FxRoutingGraphManager::kSourceMode: return &v.sourceMode;
    case FxRoutingGraphManager::kSecondSourceBus: return &v.secondSourceBus;
    default: return &v.kitBus[list - FxRoutingGraphManager::kKitBus1];
  }
}

// Slot e's list of chain targets (e from 0) starts at the next slot, number e + 2 in the graph's count from 1.
int ChainTargetOf(int position, int slot) { return position + slot + 2; }
// Inverse of ChainTargetOf. For slot 0, position 2 becomes target 4, and 4 - 0 - 2 gives 2 again.
int PositionOf(int chainTarget, int slot) { return chainTarget - slot - 2; }

}  // namespace

FxRoutingGraphManager::FxRoutingGraphManager(CTabPageLayer* page, CXBCtrlFxRoutingGraph* graph,
                                             const int* effectTypes, const int* aux, const int* chainTo,
                                             const int* chain, const int* outputs, const int* kitRouting,
                                             const int* sourceBuses, const int* sourceMode,
                                             const int* const kitBus[5], const int* secondSourceBus)
    : page(page), graph(graph) {
  Fixed(kKitRouting, kitRouting, 2);
  Fixed(kSourceMode, sourceMode, 1);
  Ended(kSourceBus, sourceBuses, true);
  Fixed(kEffectType, effectTypes, 5);
  Fixed(kAux, aux, 5);
  Fixed(kChainTo, chainTo, 3);
  Fixed(kChain, chain, 4);
  Fixed(kOutputBus, outputs, 5);
  for (int n = 0; n < 5; ++n) Ended(List(kKitBus1 + n), kitBus[n], false);
  Fixed(kSecondSourceBus, secondSourceBus, 1);
}

// Reads exactly count ids, so the array must hold that many. A -1 gets no bar but keeps its place,
// since later ids would otherwise shift to the wrong slot.
void FxRoutingGraphManager::Fixed(List list, const int* in, int count) {
  // Depends on the enum order: the per-slot lists must stay first, up to kOutputBus.
  const bool slot = list <= kOutputBus;
  for (int k = 0; k < count; ++k) {
    ids[size_t(list)].push_back(in[k]);
    if (in[k] == -1) continue;
    const GraphStandBy where = slot ? GraphStandBy{200, 1000 + 15 * k, 0, 127} : GraphStandBy{10, 1000, -100, 100};
    // The oscillator mode is a program edit parameter whatever the page shows.
    if (list == kSourceMode)
      MakeGraphStandBy(page, in[k], kSharedUser, where, kProgramEdit);
    else
      MakeGraphStandBy(page, in[k], Shared(list) ? kSharedUser : kFirstUser + k, where);
  }
}

// Stops at the first -1 or after kMaxSources ids, so a full array of 16 needs no end mark. With
// keepEnd the mark is stored as well: ids 5, 6, -1 leave three entries instead of two.
void FxRoutingGraphManager::Ended(List list, const int* in, bool keepEnd) {
  for (int k = 0; k < kMaxSources; ++k) {
    if (in[k] == -1) {
      if (keepEnd) ids[size_t(list)].push_back(-1);
      return;
    }
    ids[size_t(list)].push_back(in[k]);
    MakeGraphStandBy(page, in[k], kFirstUser + k, {10, 1000, -100, 100});
  }
}

bool FxRoutingGraphManager::ControlToParam(CLumControl* control, void* value) {
  if (control != graph || !value) return false;
  tagFxRoutingValue v = *static_cast<const tagFxRoutingValue*>(value);
  bool wrote = false;
  for (int list = 0; list < kLists; ++list) {
    if (list >= kKitBus1 && list <= kKitBus5) continue;  // read-only here
    const std::vector<int>& l = ids[size_t(list)];
    // The same index is tried in every list and short lists drop out. Index 3 can write a type,
    // switch, chain switch and output, but no chain target, as that list has three entries.
    if (v.index < 0 || size_t(v.index) >= l.size() || l[size_t(v.index)] == -1) continue;
    const int word = *Word(v, list);
    page->PutParamValue(list == kSourceMode ? kProgramEdit : page->GetTargetMode(), l[size_t(v.index)],
                        list == kChainTo ? PositionOf(word, v.index) : word);
    wrote = true;
  }
  return wrote;
}

bool FxRoutingGraphManager::ParamToControl(CLumControl* control, int paramId, int) {
  if (!graph || !control) return false;
  for (int list = 0; list < kLists; ++list) {
    const std::vector<int>& l = ids[size_t(list)];
    if (std::find(l.begin(), l.end(), paramId) == l.end()) continue;
    // A bar marked 102 gives entry 2, and a shared one marked 990 gives entry 0. A control whose
    // user value is below the base is not one of the bars and is refused.
    const int e = control->m_iUserValue - (Shared(list) ? kSharedUser : kFirstUser);
    if (e < 0) return false;
    tagFxRoutingValue entry{};
    // Fetches the whole entry so that its other words survive the write back. An entry the graph
    // does not have still counts as handled.
    if (!graph->GetFxRoutingValue(&entry, e)) return true;
    const bool kitBus = list >= kKitBus1 && list <= kKitBus5;
    const int value = control->GetIntValue();
    *Word(entry, list) = kitBus && !control->IsEnabled() ? -1 : list == kChainTo ? ChainTargetOf(value, e) : value;
    graph->SetFxRoutingValue(e, &entry, true);
    return true;
  }
  return false;
}

CLumControl* FxRoutingGraphManager::Graph() const { return graph; }
