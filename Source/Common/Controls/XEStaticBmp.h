#pragma once
// A part of an image drawn unchanged, veiled in the panel's colour while disabled. Erasing it leaves the
// image in place.
#include <cstdint>

#include "framework/LumControl.h"
#include "style/PanelStyle.h"

struct SXEStaticBmp {
  int x, y, width, height;
  CLumBmp* image;
  int sourceX, sourceY;
};

class XEStaticBmp : public CLumControl {
 public:
  int Create(const SXEStaticBmp* param, int id, int userValue);
  void Draw(CLumDrawContext* ctx) override;
  void Erase(CLumDrawContext* ctx) override;

 protected:
  CLumBmp* m_pImage = nullptr;
  int m_iSourceX = 0, m_iSourceY = 0;
  uint32_t m_uDisabledColour = panelstyle::ArgbOf(panelstyle::kPanel);
};
