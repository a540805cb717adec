// How the list draws: each cell in a small buffer of its own, and only the changed cells when few changed.
#include <algorithm>
#include <cstring>

#include "framework/CLumBmp.h"
#include "framework/CLumCtrlList.h"
#include "framework/CLumOffscreenContext.h"
#include "framework/LumTime.h"
#include "framework/LumUtils.h"
#include "framework/LumWindowLayer.h"

namespace {
// With more changed cells than this in view, the whole control is redrawn and copied to the window
// once.
constexpr int kIndividualLimit = 4;
}

// Without a layer or context it returns before clearing any flag, so the drawing is still due
// later. A hidden list is erased once, when m_bNeedsErase is set.
void CLumCtrlList::Update(bool force, bool flush) {
  if (!m_pLayer || !m_pLayer->GetDrawContext()) return;
  if (m_bVisible) {
    if (!force && !m_bDirty) return;
    // Cleared before drawing, so a change made during Draw is kept for the next update.
    m_bDirty = 0;
    m_bFlush = flush ? 1 : 0;
    Draw(m_pLayer->GetDrawContext());
  } else if (m_bNeedsErase) {
    m_bNeedsErase = 0;
    Erase(m_pLayer->GetDrawContext());
    tagLumRect area = ErasedArea();
    m_pLayer->CopyToWindow(&area, flush);
  }
}

// Counts dirty items in view and ignores those scrolled off. None at all also counts as few, and
// the partial pass then only clears emptied cells.
int CLumCtrlList::CheckIndividualUpdate() {
  int dirty = 0;
  for (int i = 0; i < GetNumItems(); ++i)
    if (m_items[size_t(i)]->m_bDirty && IndexToViewIndex(i) != -1) ++dirty;
  return dirty <= kIndividualLimit;
}

void CLumCtrlList::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible || !m_bCreated) return;
  m_bIndividual = CheckIndividualUpdate();
  if (m_bIndividual) {
    DrawList(ctx, false);
    return;
  }
  if (m_param.backImage)
    ctx->CopyBmp(m_rc.left, m_rc.top, GetWidth(), GetHeight(), m_param.backImage, m_param.backX, m_param.backY);
  else
    ctx->ClearRect(float(m_rc.left), float(m_rc.top), float(GetWidth()), float(GetHeight()));
  // The background is already down for the whole control, so cells add only their contents and a
  // single copy to the window follows.
  DrawList(ctx, true);
  if (m_pLayer) m_pLayer->CopyToWindow(&m_rc, m_bFlush != 0);
}

void CLumCtrlList::Erase(CLumDrawContext* ctx) {
  if (!ctx || !m_param.backImage) return;
  ctx->CopyBmp(m_rc.left, m_rc.top, m_param.width, m_param.height, m_param.backImage, m_param.backX, m_param.backY);
}

void CLumCtrlList::DrawList(CLumDrawContext* ctx, bool full) {
  const int cells = std::min(GetNumViewItems(), int(m_cellFlags.size()));
  for (int v = 0; v < cells; ++v) {
    const int index = ViewIndexToIndex(v);
    if (index != -1) {
      DrawCell(ctx, index, full);
      m_cellFlags[size_t(v)] = 1;
    } else if (m_cellFlags[size_t(v)] == 1) {
      // A cell that held an item is cleared once after the item is gone.
      m_cellFlags[size_t(v)] = 0;
      EraseCell(ctx, v, full);
    }
  }
}

// The right edge is computed as the next cell's left edge, so rounding leaves no gap or overlap:
// at 12.5 pixels, the first cells span 0 to 12 and 12 to 25.
tagLumRect CLumCtrlList::CellRect(int viewIndex) {
  int c = 0, r = 0;
  ViewIndexToCellIndicator(&c, &r, viewIndex);
  const int L = m_rc.left, T = m_rc.top;
  return {int(float(c) * m_fCellWidth) + L, int(float(r) * m_fCellHeight) + T,
          int(float(c + 1) * m_fCellWidth) + L, int(float(r + 1) * m_fCellHeight) + T};
}

void CLumCtrlList::DrawCell(CLumDrawContext* ctx, int index, bool full) {
  const int v = IndexToViewIndex(index);
  CLumCtrlListItem* item = GetItem(index);
  if (v == -1 || !item) return;
  if (!full && !item->m_bDirty) return;
  if (!item->m_bVisible) return;
  // Cleared once the item is known to be in view and visible; items that return earlier stay
  // dirty.
  item->m_bDirty = 0;
  tagLumRect rc = CellRect(v);
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (w <= 0 || h <= 0) return;
  CLumOffscreenContext cell(w, h);
  // In a partial pass the old caption is still on the context, so the buffer starts from the piece
  // of background that belongs behind this cell.
  if (m_bIndividual) {
    if (m_param.backImage)
      cell.CopyBmp(0, 0, w, h, m_param.backImage, rc.left + m_param.backX - m_rc.left,
                   rc.top + m_param.backY - m_rc.top);
    else
      cell.ClearRect(0.0f, 0.0f, float(w), float(h));
  }
  DrawCell(&cell, item, index, w, h);
  cell.CopyToContext(ctx, rc.left, rc.top, w, h, 0, 0);
  if (m_bIndividual && m_pLayer) m_pLayer->CopyToWindow(&rc, m_bFlush != 0);
}

void CLumCtrlList::EraseCell(CLumDrawContext* ctx, int viewIndex, bool) {
  // A full pass has just repainted the background, so there is nothing left to clear.
  if (!m_bIndividual) return;
  const tagLumRect cell = CellRect(viewIndex);
  tagLumRect inner{cell.left + m_param.marginX, cell.top + m_param.marginY, cell.right - m_param.marginX,
                   cell.bottom - m_param.marginY};
  const int w = inner.right - inner.left, h = inner.bottom - inner.top;
  if (m_param.backImage)
    ctx->CopyBmp(inner.left, inner.top, w, h, m_param.backImage, inner.left - m_rc.left + m_param.backX,
                 inner.top - m_rc.top + m_param.backY);
  else
    ctx->ClearRect(float(inner.left), float(inner.top), float(w), float(h));
  if (m_pLayer) m_pLayer->CopyToWindow(&inner, m_bFlush != 0);
}

// Selection wins over hold for the fill, and a disabled font wins over the selected one. The drop
// frame comes after the fill, which would cover it.
CLumBmp* CLumCtrlList::DrawCellState(CLumOffscreenContext* cell, const CLumCtrlListItem* item, int mx, int my,
                                      int iw, int ih) {
  CLumBmp* font = m_param.font;
  if (item->m_bSelected || item->m_bHold) {
    cell->SetBrushColor(item->m_bSelected ? m_param.selectedColour : m_param.holdColour);
    cell->FillRect(mx, my, iw, ih);
    if (item->m_bSelected && m_param.selectedFont) font = m_param.selectedFont;
  }
  if (item->m_bDropTarget) {
    cell->SetPenColor(m_param.dropTargetColour);
    cell->FrameRect(mx, my, iw, ih);
  }
  if (!item->m_bEnabled && m_param.disabledFont) font = m_param.disabledFont;
  return font;
}

void CLumCtrlList::DrawCell(CLumOffscreenContext* cell, CLumCtrlListItem* item, int, int w, int h) {
  if (!cell || !item) return;
  int mx = m_param.marginX;
  const int my = m_param.marginY;
  int iw = w - 2 * mx;
  const int ih = h - 2 * my;
  CLumBmp* font = DrawCellState(cell, item, mx, my, iw, ih);
  if (m_param.showIcons && item->m_pIcon) {
    const int iconH = item->m_pIcon->GetHeight();
    // Centres the icon but keeps its top at the margin when it is taller than the cell, and the
    // copy below cuts its height to fit.
    const int y = std::max(my + ih / 2 - iconH / 2, my);
    cell->CopyBmp(mx + m_param.textX, y, item->m_pIcon->GetWidth(), std::min(iconH, ih), item->m_pIcon, 0, 0);
    // The caption gets the space that is left, so it is centred and cut beside the icon.
    const int shift = item->m_pIcon->GetWidth() + m_param.textX;
    iw -= shift;
    mx += shift;
  }
  const char* caption = item->Caption();
  const int cw = m_param.charWidth;
  const int len = int(strnlen(caption, CLumCtrlListItem::kMaxCaption));
  // Only whole characters that fit are drawn: 50 pixels at 8 each allow 6. A cell too narrow for
  // its margins or icon gives 0.
  const int n = cw > 0 ? std::max(0, std::min(len, iw / cw)) : 0;
  // With textX zero, 4 characters of 8 pixels in 50 start at 25 - 16 = 9.
  const int xOffset = m_param.textX ? m_param.textX : iw / 2 - (n * cw) / 2;
  cell->DrawBmpText(mx + xOffset, my + m_param.textY, caption, n, font, cw, m_param.charHeight);
}

// Draws a changed copy, so the real item keeps its flags. The copy looks enabled and held whatever
// the source's state, and lands at the context's origin.
void CLumCtrlList::DrawDragImage(CLumDrawContext* ctx, int index) {
  CLumCtrlListItem* source = GetItem(index);
  if (!ctx || !source) return;
  CLumCtrlListItem copy;
  copy.Assign(source);
  copy.m_bEnabled = 1;
  copy.m_bHold = 1;
  copy.m_bSelected = 0;
  copy.m_bDropTarget = 0;
  const int w = int(m_fCellWidth), h = int(m_fCellHeight);
  if (w <= 0 || h <= 0) return;
  CLumOffscreenContext cell(w, h);
  DrawCell(&cell, &copy, index, w, h);
  cell.CopyToContext(ctx, 0, 0, w, h, 0, 0);
}

void CLumCtrlList::Debug() {
  const uint32_t start = LumGetSystemTimeMs();
  for (int i = 0; i < 120; ++i) {
    // Update clears the flag and skips a clean list, so it has to be set again for each round. The
    // printed time is the total of all 120.
    SetDirty();
    Update(false, true);
  }
  LumDebugPrintf("Time : %d ms", int(LumGetSystemTimeMs() - start));
}
