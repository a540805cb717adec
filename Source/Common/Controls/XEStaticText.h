#pragma once
// A text in a bitmap font, aligned in its box over the page's background. A click is offered to the
// owner; nothing else happens.
#include <algorithm>
#include <cstdint>
#include <string>

#include "framework/LumControl.h"

struct tagLumBmpFontInfo;

struct SXEStaticText {
  int x, y, width, height;  // height 0: the font's cell height
  CLumBmp* back;            // null: cleared instead
  int backX, backY;
  tagLumBmpFontInfo* font;
  const char* text;
  uint32_t colour;
  int hAlign, hMargin, vAlign, vOffset;  // 0 left/top, 1 centre, 2 right/bottom
};

class XEStaticText : public CLumControl {
 public:
  int Create(const SXEStaticText* param, int id, int userValue);
  // A non-null text is taken and drawn at the next update whatever `redraw` says.
  void SetPtrValue(void* text, bool redraw) override;
  virtual void SetTextColor(uint32_t colour) { m_uColour = colour; }
  virtual uint32_t GetTextColor() { return m_uColour; }
  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  void Draw(CLumDrawContext* ctx) override;

  const std::string& GetText() const { return m_text; }
  tagLumBmpFontInfo* GetFont() const { return m_pFont; }
  // The text's top-left inside the box.
  tagLumPoint TextOrigin() const;
  // The back image is a plate smaller than the box (a title's): drawn across the whole box, its ends as they
  // are and the even left half of its middle repeated, so a selector's arrow at its right stays out. A text at
  // the left keeps off the plate's rounded end.
  void DrawBackAsPlate() {
    m_bPlate = true;
    if (m_iHAlign == 0) m_iHMargin = std::max(m_iHMargin, 3);
  }

 protected:
  CLumBmp* m_pBack = nullptr;
  int m_iBackX = 0, m_iBackY = 0;
  tagLumBmpFontInfo* m_pFont = nullptr;
  std::string m_text;
  uint32_t m_uColour = 0;
  int m_iHAlign = 1, m_iVAlign = 1;
  int m_iHMargin = 0, m_iVOffset = 0;
  bool m_bPlate = false;

 private:
  void DrawPlate(CLumDrawContext* ctx) const;
};
