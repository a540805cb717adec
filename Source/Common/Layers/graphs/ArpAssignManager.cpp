/*
 * Carries values both ways between one display and up to 16 parameters. The constructor makes a
 * stand-by bar per parameter and marks it with kFirstUser plus the slot. ParamToControl recovers
 * the slot from that mark, while ControlToParam takes it from the reported value's index.
 */
#include "Source/Common/Layers/graphs/ArpAssignManager.h"

#include <algorithm>

#include "Source/Common/Controls/CXBCtrlArpAssign.h"
#include "Source/Common/Layers/framework/CTabPageLayer.h"
#include "Source/Common/Layers/graphs/GraphStandBy.h"

ArpAssignManager::ArpAssignManager(CTabPageLayer* page, CXBCtrlArpAssign* control, const int* ids)
    : page(page), control(control) {
  for (int k = 0; k < kSlots; ++k) {
    // The ending -1 is stored too, without a bar: ids 7, 9, -1 give three entries but only bars
    // 100 and 101. Code indexing paramIds must therefore still test for -1.
    paramIds.push_back(ids[k]);
    if (ids[k] == -1) break;
    MakeGraphStandBy(page, ids[k], kFirstUser + k, {10, 1000, -100, 100});
  }
}

bool ArpAssignManager::ParamToControl(CLumControl* bar, int paramId, int) {
  if (!control || !bar || paramId == -1) return false;
  if (std::find(paramIds.begin(), paramIds.end(), paramId) == paramIds.end()) return false;
  const int slot = bar->m_iUserValue - kFirstUser;
  // Only the stand-by bars name a slot.
  if (slot < 0 || slot >= int(paramIds.size()) || paramIds[size_t(slot)] != paramId) return false;
  tagArpAssignValue value{};
  // Reads the slot first so that only its value field changes.
  if (!control->GetArpAssignValue(&value, slot)) return false;
  value.value = bar->GetIntValue();
  control->SetArpAssignValue(slot, &value, true);
  return true;
}

bool ArpAssignManager::ControlToParam(CLumControl* reporter, void* value) {
  if (reporter != control || !value) return false;
  const auto* v = static_cast<const tagArpAssignValue*>(value);
  if (v->index < 0 || v->index >= int(paramIds.size()) || paramIds[size_t(v->index)] == -1) return false;
  page->PutParamValue(page->GetTargetMode(), paramIds[size_t(v->index)], v->value);
  return true;
}

CLumControl* ArpAssignManager::Graph() const { return control; }
