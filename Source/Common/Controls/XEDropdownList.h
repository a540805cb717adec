#pragma once
// The box that shows and edits an enumerated value: the current item's text over a frame, and a popup
// menu of every item on a press. A choice is reported as a value; the owner sets it back.
#include <string>
#include <vector>

#include "framework/CLumCtrlTextSwitch.h"

class CLumPopupMenu;

struct SXEDropdownListParam : tagLumCtrlTextSwitchParam {
  int arrowWidth;  // kept free at the right end for the drop arrow
};

class XEDropdownList : public CLumCtrlTextSwitch {
 public:
  static constexpr int kInvalidValue = int(0x80000000u);

  struct stItem {
    std::string caption;  // the menu entry
    std::string text;     // what the box shows
  };

  XEDropdownList();

  int Create(const SXEDropdownListParam* param, int id, int userValue);
  void AddItem(const char* caption, const char* text, bool redraw);
  void AddItem(const char* caption, bool redraw) { AddItem(caption, nullptr, redraw); }
  void DeleteAllItems();
  bool GetItemText(std::string& caption, int index) const;
  int GetItemCount() const { return int(m_items.size()); }
  // The number of items (not the last value).
  int GetMaxIntValue() override { return GetItemCount(); }
  void SetIntValue(int value, bool redraw) override;
  void SetSelectedItemIndex(int index, bool redraw);
  // The value itself: the index only while the minimum is 0.
  int GetSelectedItemIndex() const { return m_iValue; }
  // The flags stay the caller's; entries past `count` stay enabled.
  void SetEnableParameterList(bool* flags, int count);
  void SetEnableIndex(int index, bool enabled);
  bool HasEnableList() const { return m_pEnableList != nullptr; }
  bool IsItemEnabled(int index) const { return !m_pEnableList || index >= m_iEnableCount || m_pEnableList[index]; }

  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  void Draw(CLumDrawContext* ctx) override;
  void DrawText(CLumDrawContext* ctx) override;

  // The popup the press shows: entry i is item i with id i + 1, checked at the value, enabled by the list.
  void BuildPopupMenu(CLumPopupMenu& menu) const;
  // The text the box shows for the current value, unprintable characters as blanks; empty for none. A text
  // wider than the box's room shows a shorter form or the condensed face (Showing's font) where one fits.
  struct Shown {
    std::string text;
    tagLumBmpFontInfo* font;
  };
  Shown Showing() const;
  std::string ShownText() const;
  // The columns the text has between the margin and the arrow.
  int TextRoom() const;

 protected:
  int m_iArrowWidth = 10;
  std::vector<stItem> m_items;
  bool* m_pEnableList = nullptr;
  int m_iEnableCount = 0;
};

// Shared by the dropdown controls: the strip frame at full opacity or dimmed, and text placement.
void XEDropdownDrawFrame(CLumDrawContext* ctx, const tagLumRect& rc, CLumBmp* strip, int frame, bool enabled,
                         float disabledAlpha, bool disabledFrame);
int XEDropdownTextTop(int vAlign, int vOffset, int boxHeight, int textHeight);
// The text colour of a control drawn enabled or not (LumCtrlTextColour).
unsigned int XEDimmed(unsigned int colour, bool enabled, float disabledAlpha);
// The window point of a control point, for anchoring popups.
tagLumPoint XEControlToWindow(CLumControl* control, int x, int y);
