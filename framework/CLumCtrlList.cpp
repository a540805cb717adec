/*
 * Maps a flat sequence of items onto a fixed grid and turns mouse and key input into events for
 * the listener. An item's index becomes a view index by subtracting the scrolled-off lines, and a
 * view index becomes a column and row; hit testing runs the same path backwards. A mouse press
 * records a pending action that the release carries out, unless the pointer has moved far enough
 * to make it a drag. Selection code here sends requests and reads the flags back later, so the
 * listener has to answer kEvSelect by setting the flag for the selection to change.
 */
#include "framework/CLumCtrlList.h"

#include <algorithm>
#include <cstdlib>

#include "framework/CLumBmp.h"
#include "framework/LumCtrlHelpers.h"
#include "framework/LumWindowLayer.h"

namespace {
constexpr int kShift = 1, kCommand = 2, kControl = 8;
// Compared with the sum of both distances: 2 across and 1 down is still a click, 2 and 2 is a
// drag.
constexpr int kDragSlop = 3;

// The state before Create and after Destroy. Columns and rows are zero in it, which is why the
// line and cell calculations test their divisors.
tagLumCtrlListParam InitialRecord() {
  tagLumCtrlListParam p{};
  p.horizontal = p.dragAllowed = p.reserved = 1;
  return p;
}
}  // namespace

CLumCtrlList::CLumCtrlList() : m_param(InitialRecord()) {}

// The list owns its items, so pointers returned by AddItem, InsertItem and GetItem end with it.
CLumCtrlList::~CLumCtrlList() {
  for (auto* item : m_items) delete item;
}

int CLumCtrlList::Create(tagLumCtrlListParam* param, int id, int userValue) {
  if (!param || !param->font || param->width <= 0 || param->height <= 0) return 0;
  // Columns and rows divide the cell size and the view indexes.
  if (param->columns <= 0 || param->rows <= 0) return 0;
  m_param = *param;
  m_rc = {m_param.x, m_param.y, m_param.x + m_param.width, m_param.y + m_param.height};
  SetMinIntValue(0, true);
  SetMaxIntValue(m_param.itemLimit, true);
  m_iFirstLine = 0;
  // The cell size keeps its fraction so that the grid fills the whole width: 100 pixels over 8
  // columns give 12.5, and cells come out 12 or 13 wide.
  m_fCellWidth = float(m_param.width) / float(m_param.columns);
  m_fCellHeight = float(m_param.height) / float(m_param.rows);
  if (m_param.charWidth == 0) m_param.charWidth = m_param.font->GetWidth();
  // Takes the font as 128 glyphs stacked vertically, so a bitmap 1280 high gives 10.
  if (m_param.charHeight == 0) m_param.charHeight = m_param.font->GetHeight() / 128;
  // Centres the text line. The top margin is taken off because DrawCell adds it again: cell height
  // 20, character height 10 and margin 2 give 3, and the text starts at 5.
  if (m_param.textY == 0) m_param.textY = int(m_fCellHeight * 0.5f) - m_param.charHeight / 2 - m_param.marginY;
  // Starting at 1 makes the first drawing pass treat cells without an item as just emptied.
  m_cellFlags.assign(size_t(GetNumViewItems()), 1);
  m_bFlush = 1;
  m_bIndividual = 0;
  MarkCreated(id, userValue, true);
  return 1;
}

void CLumCtrlList::Destroy() {
  for (auto* item : m_items) delete item;
  m_items.clear();
  m_cellFlags.clear();
  m_param = InitialRecord();
  CLumControl::Destroy();
}

// Covers from up to but not including to, cut to the items there are. The items are marked dirty
// because a new index means a new cell.
void CLumCtrlList::Reindex(int from, int to) {
  for (int i = std::max(from, 0); i < std::min(to, GetNumItems()); ++i) {
    m_items[size_t(i)]->m_iIndex = i;
    m_items[size_t(i)]->m_bDirty = 1;
  }
}

// Returns null when the list is full; a limit of zero or less means no limit. The list keeps
// ownership of the item.
CLumCtrlListItem* CLumCtrlList::AddItem() {
  if (m_param.itemLimit > 0 && GetNumItems() >= m_param.itemLimit) return nullptr;
  auto* item = new CLumCtrlListItem;
  item->m_iIndex = GetNumItems();
  m_items.push_back(item);
  SetDirty();
  return item;
}

// An index at or past the end appends, while a negative one is refused. The new item gets its
// index from Reindex, together with those pushed back.
CLumCtrlListItem* CLumCtrlList::InsertItem(int index) {
  if (index < 0) return nullptr;
  if (index >= GetNumItems()) return AddItem();
  if (m_param.itemLimit > 0 && GetNumItems() >= m_param.itemLimit) return nullptr;
  auto* item = new CLumCtrlListItem;
  m_items.insert(m_items.begin() + index, item);
  Reindex(index, GetNumItems());
  SetDirty();
  return item;
}

// Pointers to the item are invalid afterwards. The items behind it move up one place, and DrawList
// clears the cell left empty at the end.
int CLumCtrlList::DeleteItem(int index) {
  if (index < 0 || index >= GetNumItems()) return 0;
  delete m_items[size_t(index)];
  m_items.erase(m_items.begin() + index);
  Reindex(index, GetNumItems());
  if (m_items.empty()) m_items.shrink_to_fit();
  SetDirty();
  return 1;
}

void CLumCtrlList::ClearItems() {
  while (!m_items.empty()) DeleteItem(0);
  SetDirty();
}

// newIndex is the item's final position, counted after its removal: moving 1 to 3 in a b c d e
// gives a c d b e. Only the indexes between the two places change, so only those are renumbered.
int CLumCtrlList::MoveItem(int newIndex, int oldIndex) {
  const int n = GetNumItems();
  if (newIndex < 0 || newIndex >= n || oldIndex < 0 || oldIndex >= n) return 0;
  CLumCtrlListItem* item = m_items[size_t(oldIndex)];
  m_items.erase(m_items.begin() + oldIndex);
  m_items.insert(m_items.begin() + newIndex, item);
  Reindex(std::min(newIndex, oldIndex), std::max(newIndex, oldIndex) + 1);
  SetDirty();
  return 1;
}

// Out-of-range indexes, including the -1 of a failed hit test, give null, and callers lean on that
// instead of checking first.
CLumCtrlListItem* CLumCtrlList::GetItem(int index) const {
  return index >= 0 && index < GetNumItems() ? m_items[size_t(index)] : nullptr;
}

// Sets the flag directly, without an event and without touching other items. An owner can answer
// kEvSelect with it.
void CLumCtrlList::SetItemSelected(int index, bool on) {
  if (auto* item = GetItem(index)) {
    item->SetSelected(on);
    SetDirty();
  }
}

void CLumCtrlList::SetItemEnabled(int index, bool on) {
  if (auto* item = GetItem(index)) {
    item->SetEnabled(on);
    SetDirty();
  }
}

int CLumCtrlList::GetItemSelected(int index) const {
  auto* item = GetItem(index);
  return item ? item->m_bSelected : 0;
}

int CLumCtrlList::GetItemEnabled(int index) const {
  auto* item = GetItem(index);
  return item ? item->m_bEnabled : 0;
}

// Gives the lowest selected index or -1. Shift clicks use it as their anchor and the arrow keys as
// their starting point.
int CLumCtrlList::GetSelectedItemIndex() const {
  for (int i = 0; i < GetNumItems(); ++i)
    if (m_items[size_t(i)]->m_bSelected) return i;
  return -1;
}

int CLumCtrlList::GetNumSelectedItems() const {
  return int(std::count_if(m_items.begin(), m_items.end(), [](auto* item) { return item->m_bSelected != 0; }));
}

// At most one item stays marked, since the others are cleared even when on is false. A bad index
// leaves the marks alone.
void CLumCtrlList::SetItemDropTarget(int index, bool on) {
  auto* target = GetItem(index);
  if (!target) return;
  for (auto* item : m_items)
    if (item != target) item->SetDropTarget(false);
  target->SetDropTarget(on);
  SetDirty();
}

void CLumCtrlList::ClearItemDropTarget() {
  for (auto* item : m_items) item->SetDropTarget(false);
  SetDirty();
}

int CLumCtrlList::GetItemDropTarget(int index) const {
  auto* item = GetItem(index);
  return item ? item->m_bDropTarget : 0;
}

int CLumCtrlList::GetDropTargetItemIndex() const {
  for (int i = 0; i < GetNumItems(); ++i)
    if (m_items[size_t(i)]->m_bDropTarget) return i;
  return -1;
}

// Only items that have an icon look different afterwards, so only they are marked, which may keep
// the redraw to single cells.
void CLumCtrlList::SetShowIcon(bool on) {
  if (m_param.showIcons == (on ? 1 : 0)) return;
  m_param.showIcons = on ? 1 : 0;
  for (auto* item : m_items)
    if (item->m_pIcon) item->m_bDirty = 1;
  SetDirty();
}

void CLumCtrlList::SetHoldEnabled(bool on) {
  if (m_bHoldMode == (on ? 1 : 0)) return;
  m_bHoldMode = on ? 1 : 0;
  for (auto* item : m_items)
    if (item->m_bHold) item->m_bDirty = 1;
  SetDirty();
}

// Rounds up so that a partly filled line counts: 10 items at 4 per line make 3 lines.
int CLumCtrlList::GetNumLines() const {
  const int per = GetPerLineCells();
  return per > 0 ? (GetNumItems() + per - 1) / per : 0;
}

int CLumCtrlList::GetItemLine(int index) {
  const int per = GetPerLineCells();
  return per > 0 ? index / per : 0;
}

int CLumCtrlList::CheckNeedScroll(int index) {
  const int line = GetItemLine(index);
  return line < m_iFirstLine || line >= m_iFirstLine + GetNumViewLines();
}

void CLumCtrlList::MarkAllDirty() {
  for (auto* item : m_items) item->m_bDirty = 1;
}

void CLumCtrlList::SetCurrentLine(int line) {
  // The last line may become the first one shown. With no items the upper bound is -1, and the
  // outer max brings it back to 0.
  line = std::max(0, std::min(line, GetNumLines() - 1));
  if (line == m_iFirstLine) return;
  // Scrolling puts another item in each cell, so cells that are not marked would keep their old
  // picture in a partial redraw.
  MarkAllDirty();
  m_iFirstLine = line;
  SetDirty();
}

void CLumCtrlList::AutoScroll(int index, int mode) {
  const int line = GetItemLine(index);
  const int view = GetNumViewLines();
  int first = m_iFirstLine;
  if (mode == 0) {
    if (line < first) first = line;
    else if (line >= first + view) first = line - view + 1;
  } else if (mode == 1 && view > 0) {
    first = view * (line / view);
  }
  if (first != m_iFirstLine) {
    MarkAllDirty();
    m_iFirstLine = first;
  }
  SetDirty();
}

// A horizontal list fills each column before the next: with 4 rows, view index 6 is column 1, row
// 2. Otherwise rows are filled first.
void CLumCtrlList::ViewIndexToCellIndicator(int* column, int* row, int viewIndex) {
  int c, r;
  if (m_param.horizontal) {
    c = m_param.rows > 0 ? viewIndex / m_param.rows : 0;
    r = m_param.rows > 0 ? viewIndex % m_param.rows : 0;
  } else {
    r = m_param.columns > 0 ? viewIndex / m_param.columns : 0;
    c = m_param.columns > 0 ? viewIndex % m_param.columns : 0;
  }
  if (column) *column = c;
  if (row) *row = r;
}

// The result includes the control's position, whereas PointToViewIndex takes points relative to
// the control's corner.
void CLumCtrlList::CellIndicatorToPoint(tagLumPoint* pt, int column, int row) {
  if (!pt) return;
  pt->x = int(float(column) * m_fCellWidth) + m_rc.left;
  pt->y = int(float(row) * m_fCellHeight) + m_rc.top;
}

void CLumCtrlList::ViewIndexToPoint(tagLumPoint* pt, int viewIndex) {
  int c = 0, r = 0;
  ViewIndexToCellIndicator(&c, &r, viewIndex);
  CellIndicatorToPoint(pt, c, r);
}

// dx and dy receive the way from the point back to its cell's corner, so they are zero or
// negative: with cells 20 wide, x = 47 is column 2 and dx is -7. The point must lie inside the
// control, as the column and row are not limited here.
int CLumCtrlList::PointToViewIndex(int x, int y, int* dx, int* dy) {
  const int column = m_fCellWidth > 0.0f ? int(float(x) / m_fCellWidth) : 0;
  const int row = m_fCellHeight > 0.0f ? int(float(y) / m_fCellHeight) : 0;
  if (dx) *dx = int(m_fCellWidth * float(column)) - x;
  if (dy) *dy = int(m_fCellHeight * float(row)) - y;
  return m_param.horizontal ? column * m_param.rows + row : row * m_param.columns + column;
}

int CLumCtrlList::ViewIndexToIndex(int viewIndex) {
  if (viewIndex < 0) return -1;
  const int index = viewIndex + m_iFirstLine * GetPerLineCells();
  return index < GetNumItems() ? index : -1;
}

int CLumCtrlList::IndexToViewIndex(int index) {
  const int v = index - m_iFirstLine * GetPerLineCells();
  return v >= 0 && v < GetNumViewItems() ? v : -1;
}

int CLumCtrlList::PointToIndex(int x, int y) { return ViewIndexToIndex(PointToViewIndex(x, y, nullptr, nullptr)); }

int CLumCtrlList::SendEvent(int code, int value, void* data) {
  return m_pListener ? m_pListener->OnLumCtrlEvent(this, code, value, data) : 0;
}

// Mode 0 selects the item alone, 1 adds it and 2 toggles it. Disabled items are ignored before
// anything is cleared, so the old selection survives. Callers end a group of requests with
// SelectFinish.
void CLumCtrlList::SelectCell(int index, int mode) {
  CLumCtrlListItem* item = GetItem(index);
  if (!item || !item->m_bEnabled || !m_pListener) return;
  switch (mode) {
    case 0:
      // The clearing goes first, or it would also take back the new selection.
      ClearItemSelected();
      SendEvent(kEvSelect, 1, item);
      break;
    case 1:
      if (!item->m_bSelected) SendEvent(kEvSelect, 1, item);
      break;
    case 2:
      SendEvent(kEvSelect, item->m_bSelected ? 0 : 1, item);
      break;
    default:
      break;
  }
}

// The listener is called while the loop walks m_items, so its handler must not add, move or delete
// items.
void CLumCtrlList::ClearItemSelected() {
  for (auto* item : m_items)
    if (item->m_bSelected) SendEvent(kEvSelect, 0, item);
  SetDirty();
}

void CLumCtrlList::SelectFinish() {
  SetDirty();
  SendEvent(kEvSelectFinish, 0, nullptr);
}

// m_iPending tells the release what to do: 1 selects the item alone, 2 toggles it, 0 and 3 do
// nothing more.
int CLumCtrlList::OnLumMouseLButtonDown(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonDown(this, x, y, modifiers)) return 1;
  const int index = PointToIndex(x, y);
  if (modifiers & kControl) {
    tagLumPoint pt{x + m_rc.left, y + m_rc.top};
    SendEvent(kEvContext, index, &pt);
  }
  m_iPending = 0;
  CLumCtrlListItem* item = GetItem(index);
  if (!item || !item->m_bEnabled) return 1;
  if (m_param.multipleSelection && (modifiers & kCommand)) {
    // The toggle waits for the release, so that dragging with the key held does not change the
    // selection.
    m_iPending = 2;
  } else if (m_param.multipleSelection && (modifiers & kShift)) {
    int anchor = GetSelectedItemIndex();
    if (anchor < 0) anchor = 0;
    // The range works in both directions: with item 3 selected, a click on 7 covers 3 to 7 and a
    // click on 1 covers 1 to 3. In hold mode, items without the hold mark are skipped.
    const int lo = std::min(anchor, index), hi = std::max(anchor, index);
    for (int i = lo; i <= hi; ++i)
      if (!m_bHoldMode || m_items[size_t(i)]->m_bHold) SelectCell(i, 1);
    SelectFinish();
    m_iPending = 3;
  } else if (item->m_bSelected) {
    m_iPending = 1;  // dragging a selection keeps it
  } else {
    // An unselected item is requested at once, so a drag that starts from this press can already
    // carry it.
    SelectCell(index, 0);
    SelectFinish();
    m_iPending = 1;
  }
  m_iPressIndex = index;
  m_bDragArmed = 1;
  m_iPressX = x;
  m_iPressY = y;
  return 1;
}

int CLumCtrlList::OnLumMouseLButtonUp(CLumMouse*, int x, int y, int modifiers) {
  if (LumCtrlHoldsCapture(this)) ReleaseMouseCapture();
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonUp(this, x, y, modifiers)) return 1;
  const int index = PointToIndex(x, y);
  // The release acts on the cell under the pointer now, which may be a neighbour of the pressed
  // one.
  if (index != -1) {
    if (m_iPending == 1) {
      SelectCell(index, 0);
      SelectFinish();
    } else if (m_iPending == 2 && (!m_bHoldMode || m_items[size_t(index)]->m_bHold)) {
      SelectCell(index, 2);
      SelectFinish();
    }
  }
  m_iPending = 0;
  m_iPressIndex = -1;
  m_bDragArmed = 0;
  return 1;
}

int CLumCtrlList::OnLumMouseLButtonDoubleClick(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonDown(this, x, y, modifiers)) return 1;
  const int index = PointToIndex(x, y);
  if (index == -1) return 0;
  SelectCell(index, 0);
  if (m_items[size_t(index)]->m_bEnabled) SendEvent(kEvActivate, index, m_items[size_t(index)]);
  return 1;
}

int CLumCtrlList::OnLumMouseMove(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseMove(this, x, y, modifiers)) return 1;
  if (!m_bDragArmed) return 0;
  if (std::abs(x - m_iPressX) + std::abs(y - m_iPressY) <= kDragSlop) return 0;
  // Once the pointer leaves the slop the click is off, even if dragging is not allowed, and the
  // release leaves the selection alone.
  m_iPending = 0;
  m_bDragArmed = 0;
  if (!m_param.dragAllowed) return 0;
  tagLumPoint pt{x, y};
  LocalToGlobal(&pt);
  // Holds the pressed index, the global pointer position and the offset to the corner of the cell
  // under the pointer. It lives on the stack, so the listener must copy what it wants to keep.
  int32_t data[5] = {m_iPressIndex, pt.x, pt.y, 0, 0};
  PointToViewIndex(x, y, &data[3], &data[4]);
  SendEvent(kEvDragStart, m_iPressIndex, data);
  return 1;
}

int CLumCtrlList::OnLumMouseRButtonDown(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseRButtonDown(this, x, y, modifiers)) return 1;
  const int index = PointToIndex(x, y);
  // A right press on a selected item keeps the whole selection, so the context request on release
  // can apply to all of it.
  if (index == -1 || m_items[size_t(index)]->m_bSelected) return 0;
  SelectCell(index, 0);
  SelectFinish();
  return 1;
}

int CLumCtrlList::OnLumMouseRButtonUp(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseRButtonUp(this, x, y, modifiers)) return 1;
  tagLumPoint pt{x + m_rc.left, y + m_rc.top};
  // Sent for empty cells too, with index -1.
  SendEvent(kEvContext, PointToIndex(x, y), &pt);
  return 1;
}

int CLumCtrlList::OnLumMouseLostCapture(CLumMouse*) {
  if (m_pListener) m_pListener->OnLumCtrlMouseLostCapture(this);
  return 1;
}

// Without a listener the drag callbacks return 0, and r is left unwritten.
int CLumCtrlList::OnLumDragTrackingEnterWindow(CLumDrag*, CLumDragFlavor* f, int x, int y, int m, int* r) {
  return m_pListener ? m_pListener->OnLumCtrlDragTrackingEnterControl(this, f, x, y, m, r) : 0;
}

int CLumCtrlList::OnLumDragTrackingInWindow(CLumDrag*, CLumDragFlavor* f, int x, int y, int m, int* r) {
  return m_pListener ? m_pListener->OnLumCtrlDragTrackingInControl(this, f, x, y, m, r) : 0;
}

int CLumCtrlList::OnLumDragTrackingLeaveWindow(CLumDrag*) {
  return m_pListener ? m_pListener->OnLumCtrlDragTrackingLeaveControl(this) : 0;
}

int CLumCtrlList::OnLumDragReceive(CLumDrag*, CLumDragFlavor* f, int x, int y, int m, int* r) {
  return m_pListener ? m_pListener->OnLumCtrlDragReceive(this, f, x, y, m, r) : 0;
}

int CLumCtrlList::OnLumKeyChar(CLumKey*, int c, int second) {
  enum { kReturn = 13, kLeft = 37, kUp = 38, kRight = 39, kDown = 40 };
  const int n = GetNumItems();
  int current = GetSelectedItemIndex();
  bool move = false;
  // With nothing selected, an arrow key picks the first item, or in hold mode the first held one,
  // where only up and down count.
  if (current < 0) {
    if (!m_bHoldMode && c >= kLeft && c <= kDown && n > 0) {
      current = 0;
      move = true;
    } else if (m_bHoldMode && (c == kUp || c == kDown)) {
      auto held = std::find_if(m_items.begin(), m_items.end(), [](auto* item) { return item->m_bHold != 0; });
      if (held == m_items.end()) return 1;
      current = int(held - m_items.begin());
      move = true;
    }
  } else if (c == kReturn) {
    SelectCell(current, 0);
    if (m_items[size_t(current)]->m_bEnabled) SendEvent(kEvActivate, current, m_items[size_t(current)]);
    return 1;
  } else if (!m_bHoldMode) {
    // One arrow pair steps by one item and the other by a whole line. In a horizontal list with 4
    // rows, right adds 4; from item 7 of 10 that would be 11, so the selection stays.
    const int rows = m_param.rows, columns = m_param.columns;
    const bool horizontal = m_param.horizontal != 0;
    move = true;
    switch (c) {
      case kLeft:
        if (horizontal ? current - rows >= 0 : current > 0) current -= horizontal ? rows : 1;
        break;
      case kUp:
        if (!horizontal ? current - columns >= 0 : current > 0) current -= horizontal ? 1 : columns;
        break;
      case kRight:
        if (horizontal ? current + rows < n : current < n - 1) current += horizontal ? rows : 1;
        break;
      case kDown:
        if (!horizontal ? current + columns < n : current < n - 1) current += horizontal ? 1 : columns;
        break;
      default:
        move = false;
        break;
    }
  } else if (c == kUp || c == kDown) {
    // Steps over items without the hold mark. If none is left in that direction, the key is used
    // up and the selection stays.
    int i = current;
    do i += c == kUp ? -1 : 1;
    while (i >= 0 && i < n && !m_items[size_t(i)]->m_bHold);
    if (i < 0 || i >= n) return 1;
    current = i;
    move = true;
  }
  if (move) {
    SelectCell(current, 0);
    // The list does not scroll itself here; the listener is told which item is out of view and can
    // call AutoScroll.
    if (CheckNeedScroll(current)) SendEvent(kEvScrolled, current, nullptr);
    SelectFinish();
    return 1;
  }
  // Keys not used above go to the listener with the selected index, or -1, and the return value of
  // 0 reports them as unhandled.
  int32_t data[2] = {c, second};
  SendEvent(kEvKey, current, data);
  return 0;
}
