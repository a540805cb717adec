/*
 * Joins a switch and a list in one control, with the x of a press deciding which of them answers.
 * Presses left of the drop zone go to the base class, while the others run a popup built from
 * m_items and store the choice in m_iSelected. That index is independent of the switch's own
 * state, and the caption drawn is the item it points to. It can outlast the items, so menu and
 * drawing both check it against the count.
 */
#include "Source/Common/Controls/XEDropdownListSwitch.h"

#include "Source/Common/Controls/XEDropdownList.h"
#include "framework/CLumDrawContext.h"
#include "framework/LumMenu.h"
#include "framework/LumWindowLayer.h"

int XEDropdownListSwitch::Create(const SXEDropdownListSwitchParam* param, int id, int userValue) {
  if (!param) return 0;
  SetLitColour(0xFFFFFFFFu);
  return CLumCtrlTextSwitch::Create(const_cast<SXEDropdownListSwitchParam*>(param), id, userValue);
}

void XEDropdownListSwitch::AddItem(const char* text, bool redraw) {
  m_items.emplace_back(text ? text : "");
  if (redraw) SetDirty();
}

void XEDropdownListSwitch::DeleteAllItems() {
  m_items.clear();
  SetDirty();
}

// Items must be added first: an index beyond the current count is stored as -1 and does not come
// back when the list grows.
void XEDropdownListSwitch::SetSelectedItemIndex(int index, bool redraw) {
  m_iSelected = index >= 0 && index < GetItemCount() ? index : -1;
  if (redraw) SetDirty();
}

void XEDropdownListSwitch::BuildPopupMenu(CLumPopupMenu& menu) const {
  menu.Create(0, 0);
  for (int i = 0; i < GetItemCount(); ++i) menu.InsertItem(i, i + 1, m_items[size_t(i)].c_str(), 0);
  if (m_iSelected >= 0 && m_iSelected < GetItemCount()) menu.CheckItem(m_iSelected, true);
}

int XEDropdownListSwitch::OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) {
  // With a width of 100 and the drop zone of 22, x from 0 to 77 works the switch and 78 onwards
  // opens the list.
  if (x < GetWidth() - m_iDropWidth) return CLumCtrlTextSwitch::OnLumMouseLButtonDown(mouse, x, y, modifiers);
  CLumPopupMenu menu;
  BuildPopupMenu(menu);
  const tagLumPoint at = XEControlToWindow(this, GetWidth() - m_iDropWidth, 0);
  const int id = menu.TrackPopupById(at.x, at.y, m_pLayer ? m_pLayer->GetParentWindow() : nullptr, 0);
  menu.Destroy();
  if (id >= 1) {
    // The choice is stored before the event goes out, so a listener that calls
    // GetSelectedItemIndex already gets the new index.
    m_iSelected = id - 1;
    SetDirty();
    if (m_pListener) m_pListener->OnLumCtrlEvent(this, 0, m_iSelected, nullptr);
  }
  return 1;
}

void XEDropdownListSwitch::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  const int L = m_rc.left, T = m_rc.top, W = GetWidth(), H = GetHeight();
  ctx->ClearRect(L, T, W, H);
  if (m_pBackImage) ctx->CopyBmp(L, T, W, H, m_pBackImage, m_iBackX, m_iBackY);
  XEDropdownDrawFrame(ctx, m_rc, m_pImage, FrameIndex(), m_bEnabled, m_fDisabledAlpha, m_bDisabledFrame);
  DrawText(ctx);
  if (IsFocused()) DrawFocus(ctx);
}

void XEDropdownListSwitch::DrawText(CLumDrawContext* ctx) {
  if (!ctx || !m_pFont || m_iSelected < 0 || m_iSelected >= GetItemCount()) return;
  const char* text = m_items[size_t(m_iSelected)].c_str();
  const int avail = GetWidth() - m_iDropWidth - 2, margin = m_iHOffset;
  const int tw = LumGetBmpTextWidth(m_pFont, text);
  int x;
  switch (m_iHAlign) {
    case 0: x = margin; break;
    case 1: x = (avail - tw) / 2 + margin; break;
    case 2: x = avail - margin - tw; break;
    default: x = 0; break;
  }
  if (x < margin) x = margin;
  // For a width of 100, avail is 76. With a margin of 4 and text 30 wide, centred text starts at
  // 27 with 49 columns, right-aligned text at 42 with exactly 30, and left-aligned text at 4 with
  // 72.
  const int width = m_iHAlign == 1 ? avail - x : avail - margin - (m_iHAlign == 2 ? x : 0);
  const int y = XEDropdownTextTop(m_iVAlign, m_iVOffset, GetHeight(), m_pFont->textHeight);
  const unsigned colour = CaptionColour();
  ctx->DrawBmpTextProportional(m_rc.left + x, m_rc.top + y, text, width, m_pFont,
                               XEDimmed(colour, m_bEnabled, m_fDisabledAlpha), false);
}
