#include "Source/Common/Layers/graphs/ArpPatManager.h"

#include <algorithm>

#include "Source/Common/Controls/CXBCtrlArpPat.h"
#include "Source/Common/Layers/framework/CTabPageLayer.h"
#include "Source/Common/Layers/graphs/GraphStandBy.h"

ArpPatManager::ArpPatManager(CTabPageLayer* page, CXBCtrlArpPat* control, int paramId)
    : page(page), control(control), paramIds{paramId} {
  MakeGraphStandBy(page, paramId, kStandByUser, {10, 1000, -100, 100});
}

bool ArpPatManager::ParamToControl(CLumControl* bar, int paramId, int) {
  if (!control || !bar || paramId == -1) return false;
  if (std::find(paramIds.begin(), paramIds.end(), paramId) == paramIds.end()) return false;
  if (bar->m_iUserValue < kStandByUser) return false;
  tagArpPatValue value{};
  if (!control->GetArpPatValue(&value)) return false;
  value.pattern = bar->GetIntValue();
  if (value.pattern >= CXBCtrlArpPat::kPresets) {
    // The number is only as good as the parameter: a user pattern the image does not hold shows none.
    const uint8_t* record = control->UserPatternRecord(value.pattern);
    if (record) std::copy(record, record + tagArpPatValue::kRecordSize, value.record);
    else value.pattern = -1;
  }
  // A preset keeps the record on screen: presets are drawn dark.
  control->SetArpPatValue(&value, true);
  return true;
}

bool ArpPatManager::ControlToParam(CLumControl* reporter, void* value) {
  if (reporter != control || !value || paramIds[0] == -1) return false;
  page->PutParamValue(page->GetTargetMode(), paramIds[0], static_cast<const tagArpPatValue*>(value)->pattern);
  return true;
}

CLumControl* ArpPatManager::Graph() const { return control; }
