#include "Source/Common/Layers/browsers/SourceAssignBrowsers.h"

#include <algorithm>
#include <array>

#include "Source/Common/Controls/CTRZCtrlList.h"
#include "Source/Common/Layers/framework/AMSValidList.h"
#include "framework/CLumCtrlListItem.h"
#include "model/ToneAdjustUtil.h"

using Q52230::CToneAdjustUtil;

void ParamBrowserForAMSSource::InitListControl() {
  if (!m_pList) return;
  m_pList->ClearItems();
  PARAMDESC desc{};
  if (GetParamDesc(&desc, GetTargetMode(), m_iParamId)) {
    // The table is of program-edit parameters whatever the page's mode. A parameter without a record
    // accepts every source: the forms offer no selector for one, but nothing else stops it.
    const AMSValidListRecord* record = GetAMSSRCList(3, m_iParamId);
    for (int v = desc.minValue; v <= desc.maxValue; ++v) {
      const bool allowed = v >= 0 && v < kAMSSourceCount && (!record || record->flags[v] == 1);
      AddValueItem(ValueCaption(desc, v, false), v, allowed);
    }
  }
  FinishList();
}

void ParamBrowserForToneAdjustAssign::InitListControl() {
  // What the group's other slots hold; the browsed slot's own entry counts as 0 (nothing).
  std::array<int, CToneAdjustUtil::kSlots> used{};
  const int sub = m_iParamId & 0xFF;
  for (int i = 0; i < CToneAdjustUtil::kSlots; ++i) {
    const int other = CToneAdjustUtil::GetAssignSId(i);
    if (other != sub) used[size_t(i)] = GetParamValue(GetTargetMode(), (m_iParamId & ~0xFF) | other);
  }
  FillWithAllValues(false);
  PARAMDESC desc{};
  if (!m_pList || !GetParamDesc(&desc, GetTargetMode(), m_iParamId)) return;
  for (int v = std::max(desc.minValue, 1); v <= desc.maxValue; ++v) {
    CLumCtrlListItem* item = m_pList->GetItem(v - desc.minValue);
    if (item && std::find(used.begin(), used.end(), v) != used.end()) {
      item->SetEnabled(false);
      item->m_iIndex = kNoValue;
    }
  }
}
