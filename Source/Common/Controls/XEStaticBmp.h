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
  // A box image's rounded corner with its frame lines, the part of each edge a framed box keeps.
  static constexpr int kBoxEdge = 2 + static_cast<int>(panelstyle::kBoxRadius);

  int Create(const SXEStaticBmp* param, int id, int userValue);
  void Draw(CLumDrawContext* ctx) override;
  void Erase(CLumDrawContext* ctx) override;
  // Above 0: the whole image fitted to the control as a frame, its edges this thick kept (a box of any size
  // then shows its whole frame); 0, as created: the image's part as it is.
  void SetFrameEdge(int edge) { m_iFrameEdge = edge; }
  int GetFrameEdge() const { return m_iFrameEdge; }

 protected:
  CLumBmp* m_pImage = nullptr;
  int m_iSourceX = 0, m_iSourceY = 0;
  int m_iFrameEdge = 0;
  uint32_t m_uDisabledColour = panelstyle::ArgbOf(panelstyle::kPanel);
};
