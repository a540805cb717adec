/*
 * Keeps a graph and its page's parameters in step in both directions. Each parameter in use has a
 * hidden bar whose user value is 100 plus the entry number; ParamToControl copies a bar's value
 * into one word of that entry, and ControlToParam writes an edited entry back to the page.
 */
#include "Source/Common/Layers/graphs/KeyTrkGraphManager.h"

#include <algorithm>

#include "Source/Common/Controls/CXBCtrlKeyTrkGraph.h"
#include "Source/Common/Layers/framework/CTabPageLayer.h"
#include "Source/Common/Layers/graphs/GraphStandBy.h"

KeyTrkGraphManager::KeyTrkGraphManager(CTabPageLayer* page, CXBCtrlKeyTrkGraph* graph, const int* keys,
                                       const int* ramps, const int* modes)
    : page(page), graph(graph) {
  // An id of -1 is stored too, though it gets no bar, so a position in the list stays equal to the
  // entry number in the graph.
  for (int k = 0; k < kKeys; ++k) {
    keyIds.push_back(keys[k]);
    MakeGraphStandBy(page, keys[k], kFirstUser + k, {10, 1500 + 15 * k, 0, 127});
  }
  for (int k = 0; k < kRamps; ++k) {
    rampIds.push_back(ramps[k]);
    MakeGraphStandBy(page, ramps[k], kFirstUser + k, {100, 1500 + 15 * k, -100, 100});
  }
  modeIds.push_back(modes[0]);
  MakeGraphStandBy(page, modes[0], kFirstUser, {200, 1500, -100, 100});
}

bool KeyTrkGraphManager::ControlToParam(CLumControl* control, void* value) {
  if (control != graph || !value) return false;
  const auto* v = static_cast<const tagKeyTrkValue*>(value);
  if (v->index < 0 || v->index >= kKeys) return false;
  const int key = keyIds[size_t(v->index)], ramp = rampIds[size_t(v->index)];
  if (key != -1) page->PutParamValue(page->GetTargetMode(), key, v->key);
  if (ramp != -1) page->PutParamValue(page->GetTargetMode(), ramp, v->ramp);
  return key != -1 || ramp != -1;
}

bool KeyTrkGraphManager::ParamToControl(CLumControl* control, int paramId, int) {
  if (!graph || !control) return false;
  const auto has = [paramId](const std::vector<int>& ids) {
    return std::find(ids.begin(), ids.end(), paramId) != ids.end();
  };
  int tagKeyTrkValue::*word = nullptr;
  size_t entries = 0;
  if (has(keyIds)) word = &tagKeyTrkValue::key, entries = keyIds.size();
  else if (has(rampIds)) word = &tagKeyTrkValue::ramp, entries = rampIds.size();
  else if (has(modeIds)) word = &tagKeyTrkValue::oscMode, entries = modeIds.size();
  else return false;
  // Only the stand-by bars name an entry.
  const int k = control->m_iUserValue - kFirstUser;
  if (k < 0) return false;
  if (size_t(k) >= entries) return true;
  // The entry is read first so that writing one word keeps the others: a ramp's bar with user
  // value 102 gives k = 2 and changes just the ramp of entry 2.
  tagKeyTrkValue entry{};
  if (!graph->GetKeyTrkValue(&entry, k)) return true;
  entry.*word = control->GetIntValue();
  graph->SetKeyTrkValue(k, &entry, true);
  return true;
}

CLumControl* KeyTrkGraphManager::Graph() const { return graph; }
