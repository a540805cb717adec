/*
 * Draws two rows of sixteen cells from one picture that holds both the unlit and the lit look. The
 * setters copy a value into m_slots and Draw lights the cell whose row number equals it, so a slot
 * with any value but 1 or 2 shows both cells unlit. m_bSlots is true from Create to Destroy, and
 * outside that span the setters, the getter and Draw do nothing.
 */
#include "Source/Common/Controls/CXBCtrlArpAssign.h"

#include <algorithm>

#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"
#include "framework/ResourceManager.h"

const tagXBCtrlArpAssignParam CXBCtrlArpAssign::sm_mInitParam{};

CLumBmp* CXBCtrlArpAssign::Cells() {
  ResourceManager* images = ResourceManager::GetInstance();
  return images ? images->LoadImage("Image_ArpAssign") : nullptr;
}

int CXBCtrlArpAssign::Create(const tagXBCtrlArpAssignParam* p, int id, int userValue) {
  if (!p) return 0;
  m_param = *p;
  // A record without a size (the factory's) gets the size of what is drawn, so that the control's updates
  // and erasing cover its cells.
  int width = p->width, height = p->height;
  if (CLumBmp* cells = Cells(); cells && (width <= 0 || height <= 0)) {
    const int header = p->headerImage ? p->headerImage->GetHeight() + kHeaderGap : 0;
    // The extra pixel matches Draw, which puts the header one pixel in from the left.
    const int headerWidth = p->headerImage ? p->headerImage->GetWidth() + 1 : 0;
    // Cells stand two pixels apart: a picture 10 wide gives 16 * 12 = 192, unless the header is
    // wider.
    if (width <= 0) width = std::max(headerWidth, kSlots * (cells->GetWidth() + 2));
    if (height <= 0) height = header + kRowGap + cells->GetHeight() / 2;
  }
  // Without the cell picture a missing size stays as given, so negative values are raised to 0
  // here.
  CLumControl::Create(p->x, p->y, std::max(width, 0), std::max(height, 0), id);
  for (int i = 0; i < kSlots; ++i) m_slots[size_t(i)] = {i, 0};
  m_bSlots = true;
  MarkCreated(id, userValue, true);
  return 1;
}

void CXBCtrlArpAssign::Destroy() {
  m_bSlots = false;
  m_param = sm_mInitParam;
  CLumControl::Destroy();
}

void CXBCtrlArpAssign::SetArpAssignValue(int index, const tagArpAssignValue* v, bool redraw) {
  if (!v || !m_bSlots || index < 0 || index >= kSlots) return;
  // Only the value is taken; the slot keeps the index Create gave it, even if the record names
  // another.
  m_slots[size_t(index)].value = v->value;
  if (redraw) SetDirty();
}

void CXBCtrlArpAssign::SetArpAssignValue(const tagArpAssignValue* v, bool redraw) {
  if (v) SetArpAssignValue(v->index, v, redraw);
}

// The pointer must address a tagArpAssignValue, whose index field picks the slot.
void CXBCtrlArpAssign::SetPtrValue(void* v, bool redraw) { SetArpAssignValue(static_cast<const tagArpAssignValue*>(v), redraw); }

int CXBCtrlArpAssign::GetArpAssignValue(tagArpAssignValue* out, int index) const {
  if (!out || !m_bSlots || index < 0 || index >= kSlots) return 0;
  *out = {index, m_slots[size_t(index)].value};
  return 1;
}

// Rows count from 1: row 1 starts right below the header and row 2 is 15 lower. With cells 10
// wide, slot 3 is 36 from the left.
tagLumPoint CXBCtrlArpAssign::CellAt(int slot, int row, int cellWidth) const {
  const int top = m_param.headerImage ? m_rc.top + m_param.headerImage->GetHeight() + kHeaderGap : m_rc.top;
  return {m_rc.left + (cellWidth + 2) * slot, top + (row - 1) * kRowGap};
}

void CXBCtrlArpAssign::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible || !m_bSlots) return;
  if (CLumBmp* header = m_param.headerImage)
    ctx->CopyBmp(m_rc.left + 1, m_rc.top, header->GetWidth(), header->GetHeight(), header, 0, 0);
  CLumBmp* cells = Cells();
  if (!cells) return;
  const int w = cells->GetWidth(), h = cells->GetHeight() / 2;
  for (int row = 1; row <= 2; ++row)
    for (int i = 0; i < kSlots; ++i) {
      const tagLumPoint at = CellAt(i, row, w);
      const int sy = m_slots[size_t(i)].value == row ? h : 0;
      if (m_bEnabled)
        ctx->CopyBmp(at.x, at.y, w, h, cells, 0, sy);
      else
        ctx->CopyBmpAlpha(at.x, at.y, w, h, cells, m_fDisabledAlpha, 0, sy);
    }
}

// Does not look at visibility, so a hidden control can be wiped too; without a header image
// nothing is painted.
void CXBCtrlArpAssign::Erase(CLumDrawContext* ctx) {
  if (ctx && m_param.headerImage)
    ctx->CopyBmp(m_rc.left, m_rc.top, GetWidth(), GetHeight(), m_param.headerImage, m_param.eraseX, m_param.eraseY);
}
