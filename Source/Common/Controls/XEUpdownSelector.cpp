/*
 * Keeps a list of texts and an index into it, and changes the index in three ways: Step from the
 * arrow areas, the same Step repeated from OnIdle, and a drag that gathers fractions of an item.
 * Step and the drag clip to the list and report changes to the listener; SetIntValue sets the
 * index silently. m_iRepeatMs ties press, move and idle together: it counts up from 0 after a
 * press, and at kRepeatMs the repeat is off. Create empties the list, so items are added after it.
 */
#include "Source/Common/Controls/XEUpdownSelector.h"

#include <algorithm>
#include <cmath>

#include "Source/Common/FontManager/FontManager.h"
#include "compat/toolbox/IdleWork.h"
#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"
#include "framework/LumCtrlHelpers.h"

namespace {
// The right and bottom edges are outside, so two areas that share an edge do not both match.
bool Inside(const tagLumRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
}  // namespace

int XEUpdownSelector::Create(const SXEUpdownSelector* p, int id, int userValue) {
  if (!p) return 0;
  ClearAllItems();
  m_pImage = p->image;
  m_rcUp = p->up;
  m_rcDown = p->down;
  m_uTextColour = p->textColour;
  m_pFont = p->font;
  if (!m_pFont && FontManager::mInstance) m_pFont = FontManager::mInstance->GetBmpFontInfo(FontManager::FontName_HelvB11);
  const int w = m_pImage ? m_pImage->GetWidth() : 0, h = m_pImage ? m_pImage->GetHeight() : 0;
  CLumControl::Create(p->x, p->y, w, h, id);
  MarkCreated(id, userValue, true);
  m_bTakeFocusOnPress = 1;
  return 1;
}

void XEUpdownSelector::Destroy() {
  m_bPressed = false;
  m_bCreated = 1;
  CLumControl::Destroy();
}

int XEUpdownSelector::AddItem(const std::string& text) {
  m_items.push_back(text);
  // The upper limit follows the list, so clipping keeps the index on an existing item.
  m_iMax = GetItemCount() - 1;
  return m_iMax;
}

void XEUpdownSelector::ClearAllItems() {
  m_items.clear();
  m_iValue = m_iMin = m_iMax = 0;
}

void XEUpdownSelector::SetItemText(int index, const std::string& text) {
  if (index >= 0 && index < GetItemCount()) m_items[size_t(index)] = text;
  SetDirty();
}

std::string XEUpdownSelector::GetItemText(int index) const {
  return index >= 0 && index < GetItemCount() ? m_items[size_t(index)] : std::string();
}

void XEUpdownSelector::SetIntValue(int value, bool redraw) {
  // An index outside the list becomes -1, for which Draw shows the image without a text.
  m_iValue = value >= 0 && value < GetItemCount() ? value : -1;
  if (redraw) SetDirty();
}

bool XEUpdownSelector::Step(int direction) {
  const int value = ClipIntValueRange(m_iValue + direction);
  SetDirty();
  if (value == m_iValue) return false;
  m_iValue = value;
  if (m_pListener) m_pListener->OnLumCtrlIntValueChanged(this, value);
  return true;
}

int XEUpdownSelector::OnLumMouseLButtonDown(CLumMouse*, int x, int y, int modifiers) {
  m_bPressed = true;
  m_iRepeatMs = 0;
  const bool taken = m_pListener && m_pListener->OnLumCtrlMouseLButtonDown(this, x, y, modifiers);
  if (!taken) {
    if (Inside(m_rcUp, x, y)) {
      m_iDirection = 1;
      Step(1);
    } else if (Inside(m_rcDown, x, y)) {
      m_iDirection = -1;
      Step(-1);
    } else {
      m_iDirection = 1;
      m_fValue = float(m_iValue);
      m_iLastReported = m_iValue;
      m_ptLast = {x, y};
      UpdateLastTime();
      SetMouseCapture();
    }
  }
  if (m_bTakeFocusOnPress) SetFocus(0);
  return 1;
}

int XEUpdownSelector::OnLumMouseMove(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseMove(this, x, y, modifiers)) return 1;
  m_iRepeatMs = kRepeatMs;  // a drag ends the auto-repeat
  if (LumCtrlHoldsCapture(this) && y != m_ptLast.y) {
    const bool shift = (modifiers & kLumModShift) != 0;
    const float ratio = shift ? 1.0f : GetMouseDeltaRatio();
    // Moving up lowers y and raises the value. With a ratio of 1 and no Shift, 5 pixels up from
    // item 3 give 3.5, still item 3 after truncation; about 10 reach item 4. The fraction stays in
    // m_fValue, so slow drags add up.
    m_fValue += float(m_ptLast.y - y) * (shift ? 1.0f : 0.1f) * ratio;
    const int value = ClipIntValueRange(int(std::trunc(m_fValue)));
    if (value != m_iLastReported) {
      m_iValue = value;
      m_iLastReported = value;
      SetDirty();
      if (m_pListener) m_pListener->OnLumCtrlIntValueChanged(this, value);
    }
  }
  m_ptLast = {x, y};
  return 1;
}

int XEUpdownSelector::OnLumMouseLButtonUp(CLumMouse*, int x, int y, int modifiers) {
  // Cleared before the listener is asked, so the repeat ends even if the listener claims the
  // release.
  m_bPressed = false;
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonUp(this, x, y, modifiers)) return 1;
  if (LumCtrlHoldsCapture(this)) ReleaseMouseCapture();
  return 1;
}

void XEUpdownSelector::OnIdle(int elapsedMs) {
  if (m_bPressed && m_iRepeatMs < kRepeatMs) {
    // With ticks of 100 ms the third reaches 300 and steps. A step that changes nothing, as at the
    // end of the list, leaves the count at its limit, which stops the repeat until the next press.
    m_iRepeatMs += elapsedMs;
    // Stepping goes on only while it changes the value and someone hears of it.
    if (m_iRepeatMs >= kRepeatMs && Step(m_iDirection) && m_pListener) m_iRepeatMs = 0;
    // A button held still gives no input that would keep the ticks coming.
    if (m_iRepeatMs < kRepeatMs) compat::RequestIdleTick();
  }
  CLumControl::OnIdle(elapsedMs);
}

void XEUpdownSelector::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  const int L = m_rc.left, T = m_rc.top, W = GetWidth(), H = GetHeight();
  if (m_pImage) ctx->CopyBmp(L, T, m_pImage->GetWidth(), m_pImage->GetHeight(), m_pImage, 0, 0);
  if (m_pFont && m_iValue >= 0 && m_iValue < GetItemCount()) {
    uint32_t colour = m_uTextColour;
    if (!m_bEnabled) colour = (colour & 0x00FFFFFFu) | uint32_t(float(colour >> 24) * m_fDisabledAlpha) << 24;
    ctx->DrawBmpTextProportional(L + 10, T + (H - m_pFont->textHeight) / 2, m_items[size_t(m_iValue)].c_str(), W - 30,
                                 m_pFont, colour, false);
  }
  if (IsFocused()) DrawFocus(ctx);
}
