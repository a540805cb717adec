#pragma once
// A switch with a caption drawn over its frame in a bitmap font.
#include "framework/CLumCtrlSwitch.h"

class CLumCtrlTextSwitch : public CLumCtrlSwitch {
 public:
  CLumCtrlTextSwitch() = default;
  ~CLumCtrlTextSwitch() override;

  int Create(tagLumCtrlTextSwitchParam* param, int id, int userValue);
  void Draw(CLumDrawContext* ctx) override;
  void SetPtrValue(void* text, bool redraw) override;
  virtual void DrawText(CLumDrawContext* ctx);

  const char* GetText() const { return m_pText; }
  // The caption's colour while the switch is on, when its lit frame wants another than the unlit one; 0: the same.
  void SetLitColour(unsigned int colour) { m_uLitColour = colour; }

 protected:
  unsigned int CaptionColour() const { return m_iValue && m_uLitColour ? m_uLitColour : m_uColour; }

  tagLumBmpFontInfo* m_pFont = nullptr;
  char* m_pText = nullptr;
  unsigned int m_uColour = 0;
  unsigned int m_uLitColour = 0;
  int m_iHAlign = 1, m_iVAlign = 1;
  int m_iHOffset = 0, m_iVOffset = 0;
};
