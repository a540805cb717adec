#pragma once
// The browsers' cell-grid list: the framework list with its own cell painting (a proportional font,
// dimmed disabled items), arrow-key navigation and a release that only finishes toggling presses.
// Selection changes are requests to the owner (events 0 and 1), as in the framework list; Return sends
// 2, a selection that left the visible lines 4, any other key 7.
#include <cstdint>

#include "framework/CLumCtrlList.h"
#include "framework/LumPropText.h"

struct tagLumBmpFontInfo;

struct tagTRZCtrlListParamEx : tagLumCtrlListParam, tagLumPropTextParam {};

class CTRZCtrlList : public CLumCtrlList {
 public:
  enum { kEvReturn = 2, kEvOutOfView = 4, kEvOtherKey = 7 };

  int CreateEx(const tagTRZCtrlListParamEx* param, int id, int userValue);
  CLumCtrlListItem* GetSelectedItem() const;

  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonUp(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseRButtonDown(CLumMouse*, int, int, int) override { return 1; }
  void Draw(CLumDrawContext* ctx) override;
  void Erase(CLumDrawContext* ctx) override;
  int OnKeyDown(int c, int key, int modifiers) override;
  int OnKeyRepeat(int c, int key, int modifiers) override { return OnKeyDown(c, key, modifiers); }
  void EraseCell(CLumDrawContext*, int, bool) override {}
  using CLumCtrlList::DrawCell;
  void DrawCell(CLumOffscreenContext* cell, CLumCtrlListItem* item, int index, int width, int height) override;

 protected:
  tagLumRect ErasedArea() const override;
  // Selects one item, telling the owner first when it lies outside the visible lines.
  void SelectOne(int index);
  int SendOtherKey(int c, int index);
  // Where the second column of the captions split by a tab starts, from the text's start.
  int TabColumn() const;

  int m_bProportional = 0;
  tagLumBmpFontInfo* m_pPropFont = nullptr;
  uint32_t m_uTextColour = 0;
};
