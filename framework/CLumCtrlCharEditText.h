#pragma once
// The framework's text field: a short text drawn with a bitmap font that the user edits in place after a
// double-click. Outside editing it is an integer control: vertical drags and arrow keys ask for new values.
// Edited text and values are reported; the page commits them with SetPtrValue and SetIntValue.
#include "framework/LumTypedEntry.h"

struct tagLumBmpFontInfo;

struct tagLumCtrlCharEditTextParam {
  int x, y;
  int width;   // 0: from the font and the columns
  int height;  // 0: cell height * rows
  CLumBmp* strip;  // fixed-cell glyph strip, 128 rows
  CLumBmp* backImage;
  CLumBmp* overlayImage;
  int backX, backY;
  int cellWidth;   // 0: the strip's width
  int cellHeight;  // 0: the strip's height / 128
  int rows, columns;
  int minValue, maxValue;
  int keyStep;  // read by Create only
  unsigned int selectionColour;
  unsigned int backColour;  // fill when there is no background image; 0: none
};

struct tagLumCtrlCharEditTextParamEx : tagLumCtrlCharEditTextParam {
  unsigned int cursorColour;
  double dragRatio;      // value per pixel of vertical drag
  double fineDragRatio;  // the same with Shift held
};

struct tagLumCtrlCharEditTextParamEx2 : tagLumCtrlCharEditTextParamEx {
  int proportional;
  tagLumBmpFontInfo* font;
  unsigned int textColour;
};

class CLumCtrlCharEditText : public CLumTypedEntryControl {
 public:
  CLumCtrlCharEditText();
  ~CLumCtrlCharEditText() override;

  bool Create(tagLumCtrlCharEditTextParam* param, int id, int userValue);
  bool CreateEx(tagLumCtrlCharEditTextParamEx* param, int id, int userValue);
  bool CreateEx2(tagLumCtrlCharEditTextParamEx2* param, int id, int userValue);

  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonUp(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseRButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseMove(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLostCapture(CLumMouse* mouse) override;
  void Destroy() override;
  void Draw(CLumDrawContext* ctx) override;
  void Erase(CLumDrawContext* ctx) override;
  void Hide(bool redraw) override;
  void* GetPtrValue() override { return m_pText; }
  void SetPtrValue(void* text, bool redraw) override;
  void OnKeyLostFocus() override;
  int OnKeyDown(int c, int key, int modifiers) override;
  int OnKeyChar(int c) override;

  void OnLumEditTextEngineReturn(CLumEditTextEngine*) override;
  virtual void Disable(bool redraw);

  bool EnterEdit(const char* text);
  void LeaveEdit() override;
  void SetCursorPos(int position, int);
  void DeleteSelection();
  void SetSelection(int start, int end);
  void SetSelectionAll();
  void DrawText(CLumDrawContext* ctx);
  void DrawBackground(CLumDrawContext* ctx);

  int OnMouseLButtonDownEx(CLumMouse* mouse, int x, int y, int modifiers);
  int OnMouseLButtonDoubleClickEx(CLumMouse* mouse, int x, int y, int modifiers);
  int OnMouseLButtonUpEx(CLumMouse* mouse, int x, int y, int modifiers);
  int OnMouseMoveEx(CLumMouse* mouse, int x, int y, int modifiers);
  int OnMouseLostCaptureEx(CLumMouse* mouse);
  int OnMouseLButtonUpInEdit(CLumMouse* mouse, int x, int y, int modifiers);
  int OnMouseLButtonDownInEdit(CLumMouse*, int, int, int) { return 1; }
  int OnMouseLButtonDoubleClickInEdit(CLumMouse*, int, int, int) { return 1; }
  int OnMouseMoveInEdit(CLumMouse*, int, int, int) { return 1; }

  int GetCellWidth() const { return m_iCellWidth; }
  int GetCellHeight() const { return m_iCellHeight; }

  // Owners set these directly.
  int m_bDoubleClickEdits = 1;
  // A field that shows a value it may not change: the arrow keys leave it (and pass on).
  void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly ? 1 : 0; }
  bool IsReadOnly() const { return m_bReadOnly != 0; }
  int m_bDiscardOnFocusLoss = 1;

 private:
  enum class Kind { Plain, Ex, Ex2 };
  bool CreateFrom(const tagLumCtrlCharEditTextParam& p, const tagLumCtrlCharEditTextParamEx* ex,
                  const tagLumCtrlCharEditTextParamEx2* ex2, Kind kind, int id, int userValue);
  void EndEditOnFocusLoss();
  bool HoldsCapture();
  void ReportValue(int value);
  // Horizontal shift of proportional text inside a field of the given width.
  int AlignmentShift(int width, int textWidth) const;

  CLumBmp* m_pStrip = nullptr;
  CLumBmp* m_pBackImage = nullptr;
  CLumBmp* m_pOverlayImage = nullptr;
  int m_iBackX = 0, m_iBackY = 0;
  int m_iCellWidth = 1;
  int m_iCellHeight = 1;
  int m_iRows = 1;
  int m_iColumns = 1;
  int m_iKeyStep = 1;
  int m_bReadOnly = 0;
  unsigned int m_uSelectionColour = 0x7F007FFFu;
  unsigned int m_uCursorColour = 0xFFFFFFFFu;
  double m_dDragRatio = 0.0;
  double m_dFineDragRatio = 0.0;
  int m_bProportional = 0;
  tagLumBmpFontInfo* m_pFont = nullptr;
  unsigned int m_uTextColour = 0;
  char* m_pText = nullptr;
  int m_bExtended = 0;
  int m_bPressed = 0;
  tagLumPoint m_ptLast{};
  int m_iDragSum = 0;
  int m_iLastValue = 0;
  double m_dDragSum = 0.0;
};
