#pragma once
// A two-state switch whose right end opens a list of its own: the left part presses like the framework
// switch, a choice in the list is reported as event 0 with the chosen index.
#include <string>
#include <vector>

#include "framework/CLumCtrlTextSwitch.h"

class CLumPopupMenu;

using SXEDropdownListSwitchParam = tagLumCtrlTextSwitchParam;

class XEDropdownListSwitch : public CLumCtrlTextSwitch {
 public:
  int Create(const SXEDropdownListSwitchParam* param, int id, int userValue);
  void AddItem(const char* text, bool redraw);
  // The selected index stays: it shows again once there are enough items.
  void DeleteAllItems();
  void SetSelectedItemIndex(int index, bool redraw);
  int GetSelectedItemIndex() const { return m_iSelected; }
  int GetItemCount() const { return int(m_items.size()); }

  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  void Draw(CLumDrawContext* ctx) override;
  void DrawText(CLumDrawContext* ctx) override;

  void BuildPopupMenu(CLumPopupMenu& menu) const;
  int GetDropWidth() const { return m_iDropWidth; }

 protected:
  int m_iDropWidth = 22;
  int m_iSelected = -1;
  std::vector<std::string> m_items;
};
