/*
 * Paints a grid of captioned cells and turns clicks and keys into selection changes. Draw
 * refreshes the background and has the framework lay out the list, while DrawCell paints a single
 * cell into an offscreen context, with either the fixed-cell font or the proportional one that
 * CreateEx stores. OnKeyDown works out a target index and hands it to SelectOne; keys it has no
 * use for go to the owner through SendOtherKey. In hold mode the keyboard and the release can
 * reach only items whose m_bHold is set.
 */
#include "Source/Common/Controls/CTRZCtrlList.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"
#include "framework/CLumOffscreenContext.h"
#include "framework/LumCtrlHelpers.h"
#include "framework/LumWindowLayer.h"

namespace {
enum { kReturn = 13, kLeft = 28, kRight = 29, kUp = 30, kDown = 31 };
}

int CTRZCtrlList::CreateEx(const tagTRZCtrlListParamEx* param, int id, int userValue) {
  if (!param) return 0;
  // Create takes the plain parameter block, so the base part is sliced off first. The text fields
  // are stored only once creation has succeeded.
  tagLumCtrlListParam base = *param;
  if (!Create(&base, id, userValue)) return 0;
  m_bProportional = param->proportional;
  m_pPropFont = param->propFont;
  m_uTextColour = param->textColour;
  // The font record's glyph image is the list's font; a record that has its own keeps it, since the
  // record is shared with every other user of that font.
  if (m_pPropFont && !m_pPropFont->image) m_pPropFont->image = param->font;
  return 1;
}

CLumCtrlListItem* CTRZCtrlList::GetSelectedItem() const { return GetItem(GetSelectedItemIndex()); }

// ---- drawing ----------------------------------------------------------------------------------------------

tagLumRect CTRZCtrlList::ErasedArea() const { return m_iFocusMargin ? m_rcFocus : m_rc; }

void CTRZCtrlList::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible || !m_bCreated) return;
  const int m = m_iFocusMargin;
  tagLumRect area{m_rc.left - m, m_rc.top - m, m_rc.right + m, m_rc.bottom + m};
  const int w = area.right - area.left, h = area.bottom - area.top;
  m_bIndividual = 0;
  ctx->ClearRect(area.left, area.top, w, h);
  // The source offset moves back by the same margin as the target, which keeps the image aligned
  // with the list. With a margin of 2 and backX 10, column 8 lands at left - 2 and column 10 still
  // lands at left.
  if (m_param.backImage) ctx->CopyBmp(area.left, area.top, w, h, m_param.backImage, m_param.backX - m, m_param.backY - m);
  DrawList(ctx, true);
  if (m_pLayer) m_pLayer->CopyToWindow(&area, m_bFlush != 0);
  // The focus mark goes on after the layer copy, which covers the same margin and could otherwise
  // paint over it.
  if (IsFocused()) DrawFocus(ctx);
}

void CTRZCtrlList::Erase(CLumDrawContext* ctx) {
  if (!ctx) return;
  ctx->ClearRect(m_rc.left, m_rc.top, GetWidth(), GetHeight());
  if (m_param.backImage)
    ctx->CopyBmp(m_rc.left, m_rc.top, GetWidth(), GetHeight(), m_param.backImage, m_param.backX, m_param.backY);
}

// Measures the first column of each caption that holds a '\r' and keeps the widest; captions
// without one don't count, and the result is 0 if none has one. Captions are read up to
// kMaxCaption characters, so they need no terminator at full length.
int CTRZCtrlList::TabColumn() const {
  int widest = 0;
  for (const CLumCtrlListItem* item : m_items) {
    const std::string caption(item->Caption(), strnlen(item->Caption(), CLumCtrlListItem::kMaxCaption));
    const size_t tab = caption.find('\r');
    if (tab != std::string::npos) widest = std::max(widest, LumGetBmpTextWidth(m_pPropFont, caption.substr(0, tab).c_str()));
  }
  return widest;
}

void CTRZCtrlList::DrawCell(CLumOffscreenContext* cell, CLumCtrlListItem* item, int, int w, int h) {
  if (!cell || !item) return;
  const int mx = m_param.marginX, my = m_param.marginY, iw = w - 2 * mx, ih = h - 2 * my;
  CLumBmp* font = DrawCellState(cell, item, mx, my, iw, ih);
  const int cw = m_param.charWidth;
  const char* caption = item->Caption();
  const int len = int(strnlen(caption, CLumCtrlListItem::kMaxCaption));
  // Only whole cells that fit are drawn. With iw 50, cw 8 and a caption of 10, n is 6 and the
  // centred text starts (50 - 48) / 2 = 1 pixel past the margin. A nonzero textX replaces the
  // centring.
  const int n = cw > 0 ? std::clamp(iw / cw, 0, len) : 0;
  const int x = mx + (m_param.textX ? m_param.textX : (iw - n * cw) / 2), y = my + m_param.textY;
  if (m_bProportional && m_pPropFont) {
    uint32_t colour = m_uTextColour;
    // Scales only the alpha byte and keeps the colour: at a disabled alpha of 0.5, 0xFF becomes
    // 0x7F.
    if (!item->m_bEnabled) colour = (colour & 0x00FFFFFFu) | uint32_t(float(colour >> 24) * m_fDisabledAlpha) << 24;
    // Proportional glyphs are measured, not counted in cells: the whole caption within the cell's room.
    const std::string whole(caption, size_t(len));
    // A caption wider than the cell would give a negative offset, so it starts at the margin and
    // is limited on the right by the width passed below.
    const int px = mx + (m_param.textX ? m_param.textX
                                       : std::max((iw - LumGetBmpTextWidth(m_pPropFont, whole.c_str())) / 2, 0));
    // A caption's second column ("Volume \r(CC#07)") starts at one column in every cell, past the widest first one.
    const size_t tab = whole.find('\r');
    // Without a '\r', tab is npos and this is the whole caption.
    const std::string first = whole.substr(0, tab);
    cell->DrawBmpTextProportional(px, y, first.c_str(), iw - (px - mx), m_pPropFont, colour, false);
    if (tab != std::string::npos) {
      const int column = px + TabColumn();
      cell->DrawBmpTextProportional(column, y, whole.c_str() + tab + 1, iw - (column - mx), m_pPropFont, colour, false);
    }
  } else {
    cell->DrawBmpText(x, y, caption, n, font, cw, m_param.charHeight);
  }
}

// ---- input ------------------------------------------------------------------------------------------------

int CTRZCtrlList::OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) {
  const int result = CLumCtrlList::OnLumMouseLButtonDown(mouse, x, y, modifiers);
  if (m_iFocusIndex != 0) SetFocus(0);
  return result;
}

int CTRZCtrlList::OnLumMouseLButtonUp(CLumMouse*, int x, int y, int modifiers) {
  // The capture goes back before the listener is asked, so a listener that takes the release
  // doesn't leave the mouse held.
  if (LumCtrlHoldsCapture(this)) ReleaseMouseCapture();
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonUp(this, x, y, modifiers)) {
    m_iPending = 0;
    return 1;
  }
  // Only a toggling press changes the selection on release; a plain press already selected.
  const int index = PointToIndex(x, y);
  if (m_iPending == 2 && index != -1 && (!m_bHoldMode || m_items[size_t(index)]->m_bHold)) {
    SelectCell(index, 2);
    SelectFinish();
  }
  m_iPending = 0;
  m_iPressIndex = -1;
  m_bDragArmed = 0;
  return 1;
}

void CTRZCtrlList::SelectOne(int index) {
  SelectCell(index, 0);
  if (CheckNeedScroll(index)) SendEvent(kEvOutOfView, index, GetItem(index));
  SelectFinish();
}

int CTRZCtrlList::SendOtherKey(int c, int index) {
  // The array lives on the stack, so the receiver can use it only during the event. The 0 returned
  // tells the caller of OnKeyDown that the key was not used here.
  int data[2] = {c, 0};
  SendEvent(kEvOtherKey, index, data);
  return 0;
}

int CTRZCtrlList::OnKeyDown(int c, int, int) {
  const int n = GetNumItems(), s = GetSelectedItemIndex();
  const bool arrow = c >= kLeft && c <= kDown, vertical = c == kUp || c == kDown;
  // With nothing selected, an arrow starts at item 0, or in hold mode an up or down arrow starts
  // at the first held item. An empty list outside hold mode passes the arrow on with index -1.
  if (s < 0) {
    if (!m_bHoldMode && arrow && n > 0) {
      SelectOne(0);
      return 1;
    }
    if (m_bHoldMode && vertical) {
      for (int i = 0; i < n; ++i)
        if (m_items[size_t(i)]->m_bHold) {
          SelectOne(i);
          break;
        }
      return 1;
    }
    return SendOtherKey(c, -1);
  }
  if (c == kReturn) {
    SelectCell(s, 0);
    SelectFinish();
    // A disabled item can be selected with Return but doesn't send the activation.
    if (m_items[size_t(s)]->m_bEnabled) SendEvent(kEvActivate, s, m_items[size_t(s)]);
    return 1;
  }
  if (m_bHoldMode) {
    if (!vertical) return SendOtherKey(c, s);
    const int delta = c == kUp ? -1 : 1;
    // Looks for the next held item in the direction of the key and stops at the ends without
    // wrapping. The key counts as used even if none is found.
    for (int i = s + delta; i >= 0 && i < n; i += delta)
      if (m_items[size_t(i)]->m_bHold) {
        SelectOne(i);
        break;
      }
    return 1;
  }
  if (!arrow) return SendOtherKey(c, s);
  const bool down = m_param.horizontal != 0;  // items run down the columns
  int delta;
  // One step along the running direction is 1, across it a whole line. With 3 rows and items
  // running down, Right goes from 1 to 4 and Down from 1 to 2; with 4 columns and items running
  // across, Down goes from 1 to 5.
  switch (c) {
    case kLeft: delta = down ? -m_param.rows : -1; break;
    case kRight: delta = down ? m_param.rows : 1; break;
    case kUp: delta = down ? -1 : -m_param.columns; break;
    default: delta = down ? 1 : m_param.columns; break;
  }
  int target = s + delta;
  while (vertical && target >= 0 && target < n && !m_items[size_t(target)]->m_bEnabled) target += delta;
  // A target beyond either end leaves the selection alone. Up and Down have passed over disabled
  // items by now, while Left and Right may land on one.
  if (target >= 0 && target < n) SelectOne(target);
  return 1;
}
