#pragma once
// Binds the arpeggio-assign display to one parameter per slot (timbre or track) through a hidden stand-by
// bar per slot; the display takes no input.
#include <vector>

#include "Source/Common/Layers/framework/XEGraphManager.h"

class CTabPageLayer;
class CXBCtrlArpAssign;

class ArpAssignManager : public XEGraphManager {
 public:
  static constexpr int kSlots = 16, kFirstUser = 100;

  // Up to 16 ids, one per slot; a -1 ends the list early.
  ArpAssignManager(CTabPageLayer* page, CXBCtrlArpAssign* control, const int* ids);

  bool ParamToControl(CLumControl* control, int paramId, int targetMode) override;
  bool ControlToParam(CLumControl* control, void* value) override;
  CLumControl* Graph() const override;

  const std::vector<int>& ParamIds() const { return paramIds; }

 private:
  CTabPageLayer* page;
  CXBCtrlArpAssign* control;
  std::vector<int> paramIds;
};
