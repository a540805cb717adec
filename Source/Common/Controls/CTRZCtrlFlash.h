#pragma once
// An indicator light: given a level it lights that frame and fades back one frame per step time, counted
// from the idle ticks' elapsed time from the tick that first shows it. Frames: 0 at rest, 1..n the levels,
// n + 1 the disabled look.
#include <vector>

#include "framework/LumControl.h"

struct tagTRZCtrlFlashParam {
  int x, y;
  int width, height;  // 0: the frame image's width, its height / (levels + 1)
  CLumBmp* frameImage;
  int backX, backY;
  CLumBmp* backImage;
  int levels;
  int spare;
  int stepMs;
  const int* levelTable;  // `levels` entries
};

class CTRZCtrlFlash : public CLumControl {
 public:
  int Create(const tagTRZCtrlFlashParam* param, int id, int userValue);

  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  void Destroy() override;
  void Draw(CLumDrawContext* ctx) override;
  void OnIdle(int elapsedMs) override;
  void SetIntValue(int value, bool redraw) override;
  void OnEnabled() override { m_iFrame = m_iRemainingMs / m_iStepMs; }
  void OnDisabled() override { m_iFrame = m_iLevels; }

  int GetFrame() const { return m_iFrame; }

 protected:
  CLumBmp* m_pFrameImage = nullptr;
  int m_iBackX = 0, m_iBackY = 0;
  CLumBmp* m_pBackImage = nullptr;
  int m_iLevels = 0;
  int m_iSpare = 0;
  int m_iStepMs = 1;
  std::vector<int> m_levelTable;
  int m_iRemainingMs = 0;
  bool m_bUnshown = false;  // lit since the last enabled tick
  int m_iFrame = 0;
};
