#pragma once
// What a graph item's pseudo id gives the graph manager that the page makes for it: lists of parameter ids
// and single values, in the order of the manager's constructor after (page, control). The managers' makers
// (CTabPageLayer::SetGraphManagerMaker) read them here.
#include <vector>

struct FormGraphArgs {
  std::vector<std::vector<int>> lists;
  std::vector<int> values;
};

// False for a class and pseudo id the forms do not use.
bool GetFormGraphArgs(int itemClass, int pseudoId, FormGraphArgs* out);
