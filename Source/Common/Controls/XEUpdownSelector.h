#pragma once
// A value picked from a list of texts: the up and down areas step it (and repeat every 300 ms while
// held), a drag elsewhere moves it by a tenth of an item per pixel (one with Shift).
#include <cstdint>
#include <string>
#include <vector>

#include "framework/LumControl.h"

struct tagLumBmpFontInfo;

struct SXEUpdownSelector {
  int x, y;
  CLumBmp* image;  // the control's size
  tagLumRect up, down;  // in control points
  int unused[3];
  tagLumBmpFontInfo* font;  // null: "FontHelvB11"
  uint32_t textColour;
};

class XEUpdownSelector : public CLumControl {
 public:
  static constexpr int kRepeatMs = 300;

  int Create(const SXEUpdownSelector* param, int id, int userValue);
  int AddItem(const std::string& text);
  void ClearAllItems();
  void SetItemText(int index, const std::string& text);
  std::string GetItemText(int index) const;
  int GetItemCount() const { return int(m_items.size()); }

  void SetIntValue(int value, bool redraw) override;
  void SetPtrValue(void*, bool) override {}
  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseMove(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonUp(CLumMouse* mouse, int x, int y, int modifiers) override;
  void OnIdle(int elapsedMs) override;
  void Draw(CLumDrawContext* ctx) override;
  void Destroy() override;

 protected:
  // Steps the value by one in `direction` (clamped); reports a change. Returns whether it changed.
  bool Step(int direction);

  tagLumBmpFontInfo* m_pFont = nullptr;
  uint32_t m_uTextColour = 0;
  CLumBmp* m_pImage = nullptr;
  tagLumRect m_rcUp{}, m_rcDown{};
  std::vector<std::string> m_items;
  bool m_bPressed = false;
  int m_iDirection = 1;
  int m_iRepeatMs = kRepeatMs;
  tagLumPoint m_ptLast{};
  int m_iLastReported = 0;
  float m_fValue = 0;
};
