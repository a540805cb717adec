#pragma once
// Shows the pattern a page's pattern-selection parameter selects: a hidden stand-by bar follows the
// parameter, and each time it is synchronised the pattern control gets the number and, for a user
// pattern, the pattern's record from the instrument image.
#include <vector>

#include "Source/Common/Layers/framework/XEGraphManager.h"

class CTabPageLayer;
class CXBCtrlArpPat;

class ArpPatManager : public XEGraphManager {
 public:
  static constexpr int kStandByUser = 990;

  // paramId -1: a manager that takes nothing.
  ArpPatManager(CTabPageLayer* page, CXBCtrlArpPat* control, int paramId);

  bool ParamToControl(CLumControl* control, int paramId, int targetMode) override;
  bool ControlToParam(CLumControl* control, void* value) override;
  CLumControl* Graph() const override;

 private:
  CTabPageLayer* page;
  CXBCtrlArpPat* control;
  std::vector<int> paramIds;
};
