/*
 * Translates between the graph's zone records and seven lists of parameter ids. The constructor
 * fills the lists and binds a hidden bar to each id in use; ParamToControl finds the list that
 * holds the changed id, derives the zone from the bar's user value and updates one word, while
 * ControlToParam writes an edited record back.
 */
#include "Source/Common/Layers/graphs/VeloZoneGraphManager.h"

#include <algorithm>

#include "Source/Common/Controls/CXBCtrlVeloZoneGraph.h"
#include "Source/Common/Layers/framework/CTabPageLayer.h"
#include "Source/Common/Layers/graphs/GraphStandBy.h"

namespace {

constexpr int kDrumKitMode = 8;
// The record's word each list carries, in list order.
constexpr int tagVeloZoneValue::*kWords[] = {
    &tagVeloZoneValue::zoneOn,       &tagVeloZoneValue::bottomVelocity, &tagVeloZoneValue::xfadeRange,
    &tagVeloZoneValue::xfadeCurve,   &tagVeloZoneValue::velocityHigh,   &tagVeloZoneValue::velocityLow,
    &tagVeloZoneValue::oscMode};

}  // namespace

VeloZoneGraphManager::VeloZoneGraphManager(CTabPageLayer* page, CXBCtrlVeloZoneGraph* graph, const int* on,
                                           const int* bottom, const int* range, const int* curve, const int* high,
                                           const int* low, const int* mode)
    : page(page), graph(graph) {
  const int zones = std::clamp(graph ? graph->ZoneCount() : 0, 0, kMaxZones);
  const int* arrays[kLists] = {on, bottom, range, curve, high, low, mode};
  // With three zones this stores 3 switches, 2 each of bottom, range and curve, and 1 each of
  // high, low and mode. User values step by 10 per list, so the limit of 8 zones keeps the lists
  // from overlapping.
  for (int list = 0; list < kLists; ++list) {
    // The last zone has no bottom, range or curve of its own: it reaches down to velocity 1.
    const int count = list == kOn ? zones : list <= kCurve ? std::max(zones - 1, 0) : 1;
    for (int k = 0; k < count; ++k) {
      ids[size_t(list)].push_back(arrays[list][k]);
      MakeGraphStandBy(page, arrays[list][k], kFirstUser[list] + k,
                       {list == kOn ? 10 : list * 100, 1000 + 15 * k,
                        list == kOn ? 0 : -100, list == kOn ? 127 : 100});
    }
  }
}

bool VeloZoneGraphManager::ControlToParam(CLumControl* control, void* value) {
  if (control != graph || !value) return false;
  const auto* v = static_cast<const tagVeloZoneValue*>(value);
  bool wrote = false;
  for (int list = 0; list < kMode; ++list) {
    const std::vector<int>& l = ids[size_t(list)];
    // Shorter lists drop out here: with three zones, index 2 reaches a switch but no bottom, range
    // or curve, and high and low are written for index 0 alone.
    if (v->index < 0 || size_t(v->index) >= l.size() || l[size_t(v->index)] == -1) continue;
    page->PutParamValue(page->GetTargetMode(), l[size_t(v->index)], v->*kWords[list]);
    wrote = true;
  }
  return wrote;
}

bool VeloZoneGraphManager::ParamToControl(CLumControl* control, int paramId, int targetMode) {
  if (!graph || !control) return false;
  const bool lowByte = targetMode == kDrumKitMode;
  // For instance 0x2405 and 0x3005 name the same parameter on a drum-kit page, but differ
  // elsewhere.
  const auto same = [&](int id) { return id != -1 && (lowByte ? (id & 0xFF) == (paramId & 0xFF) : id == paramId); };
  for (int list = 0; list < kLists; ++list) {
    const std::vector<int>& l = ids[size_t(list)];
    if (std::none_of(l.begin(), l.end(), same)) continue;
    // User value 1621 less 1620 gives zone 1 of the bottom list; a bar of an earlier list gives a
    // negative number.
    const int k = control->m_iUserValue - kFirstUser[list];
    if (k < 0) return false;
    // A stand-by bar of a later list (a larger user value) names no zone of this one.
    if (size_t(k) >= l.size()) return false;
    tagVeloZoneValue zone{};
    if (!graph->GetVeloZoneValue(&zone, k)) return true;
    zone.*kWords[list] = control->GetIntValue();
    graph->SetVeloZoneValue(k, &zone, true);
    return true;
  }
  return false;
}

CLumControl* VeloZoneGraphManager::Graph() const { return graph; }
