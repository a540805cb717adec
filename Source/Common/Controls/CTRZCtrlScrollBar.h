#pragma once
// A horizontal or vertical scroll bar: a decrement and an increment switch at its ends and a thumb sized
// by the page. Pressing beside the thumb pages, holding a switch or the track repeats after 500 ms and
// then every 30 ms (counted from the idle ticks' elapsed time). Values are proposed to the listener.
#include <cstdint>

#include "framework/LumControl.h"

struct tagTRZCtrlScrollBarParam {
  int x, y;
  int width, height;
  int backX, backY;
  CLumBmp* backImage;
  CLumBmp* switchImage;  // four frames: decrement, decrement pressed, increment, increment pressed
  int vertical;
  uint32_t thumbColour, spareColour, trackColour;
  int min, max;  // the minimum is also the first value
  int page;
  int insetLeft, insetTop, insetRight, insetBottom;
};

class CTRZCtrlScrollBar : public CLumControl {
 public:
  enum Area { kNone = 0, kThumb = 1, kIncrement = 2, kDecrement = 3, kBeforeThumb = 4, kAfterThumb = 5 };
  static constexpr int kFirstRepeatMs = 500, kRepeatMs = 30, kMinThumb = 10;

  int Create(const tagTRZCtrlScrollBarParam* param, int id, int userValue);

  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonUp(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseMove(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLostCapture(CLumMouse* mouse) override;
  void Destroy() override;
  void Draw(CLumDrawContext* ctx) override;
  void OnIdle(int elapsedMs) override;
  void SetIntValue(int value, bool redraw) override { SetClippedIntValue(value, redraw); }
  void SetMinIntValue(int value, bool redraw) override;
  void SetMaxIntValue(int value, bool redraw) override;

  void SetPageSize(int page, bool redraw);
  // Proposes a value (clamped); 1 when it differs from the current one.
  int ChangeValue(int value);
  int ValueToPosition(int value) const;
  int PositionToValue(int position) const;
  int GetMouseDownArea(int coordinate) const;
  void RecalcStatus(bool redraw);

  int GetThumbLength() const { return m_iThumbLength; }
  int GetTrackLength() const { return m_iTrackLength; }
  int GetPressedArea() const { return m_iPressedArea; }
  int GetPageSize() const { return m_iPage; }

 protected:
  int OnMouseLButtonDownProc(int x, int y);
  void DrawBar(CLumDrawContext* ctx);
  void DrawIncDecSwitches(CLumDrawContext* ctx);
  int Length() const { return m_bVertical ? GetHeight() : GetWidth(); }
  int Along(int x, int y) const { return m_bVertical ? y : x; }
  int StartInset() const { return m_bVertical ? m_iInsetTop : m_iInsetLeft; }
  bool Scrollable() const { return m_iTravel > 0 && m_iRange > 1; }
  // One step of a held area; false when paging has reached the pointer.
  void Step();

  int m_iBackX = 0, m_iBackY = 0;
  CLumBmp* m_pBackImage = nullptr;
  CLumBmp* m_pSwitchImage = nullptr;
  int m_bVertical = 0;
  uint32_t m_uThumbColour = 0, m_uSpareColour = 0, m_uTrackColour = 0;
  int m_iPage = 0;
  int m_iInsetLeft = 0, m_iInsetTop = 0, m_iInsetRight = 0, m_iInsetBottom = 0;
  int m_iPressedArea = kNone;
  int m_iRange = 1;
  int m_iTrackLength = 1;
  int m_iThumbLength = 1;
  int m_iThumbBreadth = 0;
  int m_iTravel = 1;
  int m_iLastCoordinate = 0;
  int m_iDragPosition = 0;
  int m_iRepeatTimer = kFirstRepeatMs;
  int m_iSwitchSize = 0;
};
