/*
 * Translates between parameter values and the graph's 0 to 198 scale for six envelope points. A
 * moved point reaches ControlToParam, which writes its level and time; a synchronised stand-by bar
 * reaches ParamToControl, which updates the one point named by the bar's user value. The two
 * conversions must stay inverses of each other.
 */
#include "Source/Common/Layers/graphs/EnvelopeGraphManager.h"

#include <algorithm>

#include "Source/Common/Controls/CXBCtrlEnvelopeGraph.h"
#include "Source/Common/Layers/framework/CTabPageLayer.h"
#include "Source/Common/Layers/graphs/GraphStandBy.h"

namespace {
constexpr GraphStandBy kStandBy{0, 1500, -99, 99};
}  // namespace

EnvelopeGraphManager::EnvelopeGraphManager(CTabPageLayer* page, CXBCtrlEnvelopeGraph* graph, const int* levels,
                                           const int* times)
    : page(page), graph(graph) {
  for (int k = 0; k < kPoints; ++k) {
    // Ids of -1 are kept, so that an index into the list is still the point number.
    levelIds.push_back(levels[k]);
    MakeGraphStandBy(page, levels[k], kLevelUser + k, kStandBy);
  }
  for (int k = 0; k < kPoints; ++k) {
    timeIds.push_back(times[k]);
    MakeGraphStandBy(page, times[k], kTimeUser + k, kStandBy);
  }
}

bool EnvelopeGraphManager::Bipolar() const { return graph->Param().zoneBase == 1; }

bool EnvelopeGraphManager::ControlToParam(CLumControl* control, void* value) {
  if (control != graph || !value) return false;
  const auto* v = static_cast<const tagEnvelopeValue*>(value);
  const int p = v->index;
  if (p < 0 || p >= kPoints) return false;
  bool wrote = false;
  const int mode = page->GetTargetMode();
  if (levelIds[size_t(p)] != -1) {
    // Bipolar 149 gives 50. Unipolar 100 and 101 both give 50, as the integer division drops the
    // odd step.
    page->PutParamValue(mode, levelIds[size_t(p)], Bipolar() ? v->level - 99 : v->level / 2);
    wrote = true;
  }
  if (timeIds[size_t(p)] != -1) {
    // Each report writes the time as well as the level, whichever of them moved.
    page->PutParamValue(mode, timeIds[size_t(p)], v->time / 2);
    wrote = true;
  }
  return wrote;
}

bool EnvelopeGraphManager::ParamToControl(CLumControl* control, int paramId, int) {
  if (!graph || !control) return false;
  const bool isLevel = std::find(levelIds.begin(), levelIds.end(), paramId) != levelIds.end();
  if (!isLevel && std::find(timeIds.begin(), timeIds.end(), paramId) == timeIds.end()) return false;
  // Only the stand-by bars name a point: a knob bound to the same parameter changes nothing here.
  const int k = control->m_iUserValue - (isLevel ? kLevelUser : kTimeUser);
  // Returns true because the parameter is one of this graph's, even though no point is changed.
  if (k < 0 || k >= kPoints || k >= graph->PointCount()) return true;
  const int value = control->GetIntValue();
  tagEnvelopeValue point{};
  if (!graph->GetEnvelopeValue(&point, k)) return true;
  if (isLevel) {
    point.level = Bipolar() ? value + 99 : value * 2;
    graph->SetEnvelopeValue(k, &point, true);
    // The fixed point after the slope repeats the sustain level.
    if (graph->Param().decoupleSustain == 0 && k == 3 && graph->GetEnvelopeValue(&point, 4)) {
      point.level = Bipolar() ? value + 99 : value * 2;
      graph->SetEnvelopeValue(4, &point, true);
    }
  } else {
    point.time = value * 2;
    graph->SetEnvelopeValue(k, &point, true);
  }
  return true;
}

CLumControl* EnvelopeGraphManager::Graph() const { return graph; }
