#pragma once
// A horizontal bar that shows an integer from its origin value, with the value's text in a small display
// beside it. Pressing or dragging on the bar, dragging up and down on the display, the arrow keys and
// typing into the display (double click) propose values; the owner sets the value and text back.
#include <cstdint>
#include <string>

#include "framework/LumPropText.h"
#include "framework/LumTypedEntry.h"

struct tagLumBmpFontInfo;

struct tagXBCtrlHorizontalValueBarParam {
  int x, y;
  int width, height;  // 0: the back image's (older records: the background's)
  int backX, backY;
  CLumBmp* backgroundImage;  // required
  int barX, barY;
  int barWidth, barHeight;  // 0: the bar image's
  CLumBmp* barImage;        // required
  int dispX, dispY;
  int dispWidth, dispHeight;
  int cells;
  int flag;
  int cellWidth, cellHeight;  // 0: from the font image
  CLumBmp* font;
  int min, max;
  int origin;
  float displayScale;
  float pixelsPerUnit;
};

struct tagXBCtrlHorizontalValueBarParamEx : tagXBCtrlHorizontalValueBarParam {
  float fineStep;
  int word;
};

struct tagXBCtrlHorizontalValueBarParamEx2 : tagXBCtrlHorizontalValueBarParamEx, tagLumPropTextParam {
  int showsValue;
  int minIsRandom;  // at the minimum the bar shows "HorizontalValueBar_RND"
  CLumBmp* backImage;
};

class CXBCtrlHorizontalValueBar : public CLumTypedEntryControl {
 public:
  enum { kFocusDisplay = 1, kFocusBar = 1024 };
  enum { kModeNone = 0, kModeBar = 1, kModeDisplay = 2 };
  static constexpr size_t kMaxShownText = 30;
  // How far before the control's right end the field's face keeps its last blank column; how far right of the
  // display's origin a value starts, clear of the field's frame and its shade; and the columns of the face left
  // of the display's origin that are clear of the shade.
  static constexpr int kFaceEnd = 3, kFaceStart = 1, kRoomLeft = 1;

  CXBCtrlHorizontalValueBar();
  ~CXBCtrlHorizontalValueBar() override;

  int Create(const tagXBCtrlHorizontalValueBarParam* param, int id, int userValue);
  int CreateEx(const tagXBCtrlHorizontalValueBarParamEx* param, int id, int userValue);
  int CreateEx2(const tagXBCtrlHorizontalValueBarParamEx2* param, int id, int userValue);

  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonUp(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseRButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseMove(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLostCapture(CLumMouse* mouse) override;
  void Destroy() override;
  void Draw(CLumDrawContext* ctx) override;
  void DrawFocus(CLumDrawContext* ctx) override;
  void SetIntValue(int value, bool redraw) override { SetClippedIntValue(value, redraw); }
  void SetPtrValue(void* text, bool redraw) override;
  int OnKeyDown(int c, int key, int modifiers) override;

  void OnLumEditTextEngineReturn(CLumEditTextEngine*) override;

  void EnterEdit(const char* text);
  void LeaveEdit() override;
  int IsBarArea(int x, int y) const;
  int IsDisplayArea(int x, int y) const;
  // The lit span of the bar for a value, in pixels from the bar's left end.
  void BarSpan(int value, int* start, int* length) const;
  const std::string& GetDisplayText() const { return m_text; }
  int GetMouseMode() const { return m_iMouseMode; }
  // Kept for the owner: the bound parameter's default and whether its field is signed (the page sets
  // both when it binds the bar; the bar itself resets nothing).
  void SetDefaultIntValue(int value) { m_iDefaultValue = value; }
  int GetDefaultIntValue() const { return m_iDefaultValue; }
  void SetSigned(bool isSigned) { m_bSigned = isSigned; }
  bool IsSigned() const { return m_bSigned; }

 protected:
  static int LastInk(tagLumBmpFontInfo* font, const std::string& text);
  // The three creations share all but the fields the older records lack.
  int CreateFrom(const tagXBCtrlHorizontalValueBarParamEx2& p, int id, int userValue);
  void Report(int value);
  void FocusFor(int index);

  tagXBCtrlHorizontalValueBarParamEx2 m_param{};
  std::string m_text;
  int m_iMouseMode = kModeNone;
  float m_fAccum = 0;
  int m_iLastX = 0, m_iLastY = 0;
  int m_iLastReported = 0;
  int m_bDoubleClickEdits = 1;
  uint32_t m_uPressTime = 0;
  int m_iDefaultValue = 0;
  bool m_bSigned = false;
};
