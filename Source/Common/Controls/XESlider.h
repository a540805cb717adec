#pragma once
// Two small horizontal value controls: the slider places a marker under the value, the arpeggio length
// bar fills a bar up to it. A press or drag puts the value under the pointer and reports it.
#include "framework/LumControl.h"

class XESlider : public CLumControl {
 public:
  int Create(int x, int y, int width, int height, CLumBmp* back, int backX, int backY, int id);

  void SetIntValue(int value, bool redraw) override;
  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseMove(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonUp(CLumMouse* mouse, int x, int y, int modifiers) override;
  void Draw(CLumDrawContext* ctx) override;

 protected:
  // The value under a pointer x relative to the control.
  virtual int ValueAt(int x) const;

  CLumBmp* m_pMarker = nullptr;
  CLumBmp* m_pBack = nullptr;
  int m_iBackX = 0, m_iBackY = 0;
};

class XEArpLengthBar : public XESlider {
 public:
  // False without its image "HorizontalValueBar_ArpLength_Back".
  int Create(int x, int y, int id);
  void Draw(CLumDrawContext* ctx) override;

 protected:
  int ValueAt(int x) const override;
};
