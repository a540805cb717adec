#pragma once
// How the page sweeps move a control through its own input to a value other than the one it shows, and what a
// control shows for a parameter value.
#include <gtest/gtest.h>

#include <string>

#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/Controls/XESlider.h"
#include "Source/Common/Layers/framework/EditTabPageLayerBase.h"
#include "compat/window/HeadlessWindows.h"
#include "framework/CLumCtrlSlideSwitch.h"
#include "framework/CLumCtrlSwitch.h"
#include "framework/LumMenu.h"

namespace pagetest {

inline void DriveControl(CLumControl* c) {
  constexpr int kKeyLeft = 28, kKeyRight = 29;
  const auto press = [&](int x, int y) {
    c->OnLumMouseLButtonDown(nullptr, x, y, 0);
    c->OnLumMouseLButtonUp(nullptr, x, y, 0);
  };
  if (auto* list = dynamic_cast<XEDropdownList*>(c)) {
    // The first or second item, whichever is not the current one; else the last enabled item.
    CLumPopupMenu menu;
    list->BuildPopupMenu(menu);
    const int current = list->GetIntValue() - list->GetMinIntValue();
    int item = current == 0 ? 1 : 0;
    if (!menu.IsItemEnabled(item))
      for (item = list->GetItemCount() - 1; item > 0 && (!menu.IsItemEnabled(item) || item == current);) --item;
    std::string text;
    list->GetItemText(text, item);
    compat::headless::ExpectPopupItem(text);
    list->OnLumMouseLButtonDown(nullptr, 5, 5, 0);
  } else if (dynamic_cast<XESlider*>(c)) {  // a press puts the value under the pointer
    const int before = c->GetIntValue();
    press(c->GetWidth() / 2, 2);
    if (c->GetIntValue() == before) press(c->GetWidth() / 4, 2);
  } else if (dynamic_cast<CLumCtrlHorizontalSlideSwitch*>(c)) {  // the highest position lies on the left
    press(c->GetIntValue() == c->GetMaxIntValue() ? c->GetWidth() - 2 : 2, 5);
  } else if (dynamic_cast<CLumCtrlSlideSwitch*>(c)) {  // and at the top
    press(5, c->GetIntValue() == c->GetMaxIntValue() ? c->GetHeight() - 2 : 2);
  } else if (dynamic_cast<CLumCtrlSwitch*>(c)) {
    press(2, 2);
  } else {  // bars, knobs and edit fields step by their arrow keys
    c->OnKeyDown(c->GetIntValue() >= c->GetMaxIntValue() ? kKeyLeft : kKeyRight, 0, 0);
  }
}

// Slide switches show their highest position for the lowest value.
inline int ShownValue(CLumControl* c, int value) {
  return dynamic_cast<CLumCtrlSlideSwitch*>(c) ? c->GetMaxIntValue() - value : value;
}

// The page's own controls, then each sub-level tab's, shown in turn.
template <class Sweep>
void SweepPageAndTabs(EditTabPageLayerBase* page, Sweep sweep) {
  sweep(page);
  CTabControl* tabs = page->GetSublevelTab();
  for (int i = 0; tabs && i < tabs->GetTabPageCount() && !testing::Test::HasFatalFailure(); ++i) {
    SCOPED_TRACE(testing::Message() << "sub-level tab " << i);
    page->SetActiveSublevelTabIndex(i, false);
    tabs->Idle(16);
    auto* sub = dynamic_cast<CTabPageLayer*>(tabs->GetTabPageLayer(i));
    EXPECT_NE(sub, nullptr);
    if (!sub) break;
    sub->Idle(16);
    sweep(sub);
  }
}

}  // namespace pagetest
