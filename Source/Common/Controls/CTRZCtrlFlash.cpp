#include "Source/Common/Controls/CTRZCtrlFlash.h"

#include <algorithm>

#include "compat/toolbox/IdleWork.h"

#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"

int CTRZCtrlFlash::Create(const tagTRZCtrlFlashParam* p, int id, int userValue) {
  if (!p || !p->frameImage || !p->backImage || p->levels < 1 || p->stepMs < 1) return 0;
  m_pFrameImage = p->frameImage;
  m_iBackX = p->backX;
  m_iBackY = p->backY;
  m_pBackImage = p->backImage;
  m_iLevels = p->levels;
  m_iSpare = p->spare;
  m_iStepMs = p->stepMs;
  m_levelTable.assign(size_t(m_iLevels), 0);
  if (p->levelTable) std::copy(p->levelTable, p->levelTable + m_iLevels, m_levelTable.begin());
  m_iFrame = 0;
  m_iRemainingMs = 0;
  const int width = p->width ? p->width : m_pFrameImage->GetWidth();
  const int height = p->height ? p->height : m_pFrameImage->GetHeight() / (m_iLevels + 1);
  m_rc = {p->x, p->y, p->x + width, p->y + height};
  SetFocusRectFromMargin();
  SetMinIntValue(0, true);
  SetMaxIntValue(m_iLevels, true);
  MarkCreated(id, userValue, true);
  return 1;
}

void CTRZCtrlFlash::Destroy() {
  m_levelTable.clear();
  m_bCreated = 1;
  CLumControl::Destroy();
}

void CTRZCtrlFlash::SetIntValue(int value, bool redraw) {
  value = std::clamp(value, 0, m_iLevels);
  m_iRemainingMs = std::max(value * m_iStepMs - 1, 0);
  m_bUnshown = m_iRemainingMs > 0;
  if (redraw && m_bEnabled) SetDirty();
}

void CTRZCtrlFlash::OnIdle(int elapsedMs) {
  if (m_bEnabled) {
    const int frame = m_iRemainingMs / m_iStepMs;
    if (frame != m_iFrame) {
      m_iFrame = frame;
      SetDirty();
    }
    // The tick that first shows a light fades none of it: the time since the tick before passed while it was
    // dark, and a late tick (a busy main thread) would fade it whole before it was ever seen.
    if (m_iRemainingMs > 0 && !m_bUnshown) m_iRemainingMs = std::max(m_iRemainingMs - elapsedMs, 0);
    m_bUnshown = false;
    // A fading light needs the ticks the idle timer would otherwise rest through.
    if (m_iRemainingMs > 0) compat::RequestIdleTick();
  }
  CLumControl::OnIdle(elapsedMs);
}

int CTRZCtrlFlash::OnLumMouseLButtonDown(CLumMouse*, int x, int y, int modifiers) {
  return m_pListener && m_pListener->OnLumCtrlMouseLButtonDown(this, x, y, modifiers) ? 1 : 0;
}

void CTRZCtrlFlash::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible || !m_pFrameImage) return;
  const int L = m_rc.left, T = m_rc.top, W = GetWidth(), H = GetHeight();
  ctx->ClearRect(L, T, W, H);
  if (m_pBackImage) ctx->CopyBmp(L, T, W, H, m_pBackImage, m_iBackX, m_iBackY);
  // Never past the strip's last frame.
  const int frame = std::clamp(m_iFrame, 0, std::max(m_pFrameImage->GetHeight() / std::max(H, 1) - 1, 0));
  ctx->CopyBmp(L, T, W, H, m_pFrameImage, 0, H * frame);
}
