/*
 * Declares the list control together with its creation record and event codes. Three numberings
 * run through it: an item's index, the view index of a cell on screen, and a cell's column and
 * row; the conversion methods link them through m_iFirstLine. Changes mark items and the control
 * dirty, and Update later draws what is marked. Create must succeed before the grid has any cells.
 */
#pragma once
// A grid of equal cells that scrolls by lines. The list keeps items, flags and the scroll position;
// selection, activation, drags, context requests and unhandled keys are requests to its owner
// (OnLumCtrlEvent), who changes the selected flags itself.
#include <cstdint>
#include <vector>

#include "framework/CLumCtrlListItem.h"
#include "framework/LumControl.h"

class CLumOffscreenContext;

// Create copies the record and fills in some zero fields from the font and cell size. The bitmaps
// are not deleted by the list, so they must outlive its use of them.
struct tagLumCtrlListParam {
  int x, y;
  int width, height;
  int backX, backY;
  CLumBmp* backImage;
  CLumBmp* font;
  // Both may be null, in which case the state is drawn with the normal font.
  CLumBmp* selectedFont;
  CLumBmp* disabledFont;
  int charWidth, charHeight;
  int itemLimit;
  int columns, rows;
  int marginX, marginY;
  // Zero centres the caption; another textX is a distance from the left margin, and from an icon's
  // left side as well.
  int textX, textY;
  // When set, a line is a column and the list scrolls sideways.
  int horizontal;
  // When zero, Shift and Command clicks act as plain clicks.
  int multipleSelection;
  int dragAllowed;
  int reserved;
  int showIcons;
  unsigned int selectedColour, holdColour, dropTargetColour;
};

class CLumCtrlList : public CLumControl {
 public:
  // The value is 1 or 0 for kEvSelect, with the item as data, and 0 for kEvSelectFinish. The other
  // codes pass an item index, which is -1 when a context request or key has no item.
  enum { kEvSelect = 0, kEvSelectFinish = 1, kEvActivate = 2, kEvScrolled = 4, kEvDragStart = 5,
         kEvContext = 6, kEvKey = 7 };

  CLumCtrlList();
  ~CLumCtrlList() override;

  int Create(tagLumCtrlListParam* param, int id, int userValue);
  void Destroy() override;

  CLumCtrlListItem* AddItem();
  CLumCtrlListItem* InsertItem(int index);
  int DeleteItem(int index);
  void ClearItems();
  int MoveItem(int newIndex, int oldIndex);
  CLumCtrlListItem* GetItem(int index) const;
  int GetNumItems() const { return int(m_items.size()); }
  void SetItemSelected(int index, bool on);
  void SetItemEnabled(int index, bool on);
  int GetItemSelected(int index) const;
  int GetItemEnabled(int index) const;
  int GetSelectedItemIndex() const;
  int GetNumSelectedItems() const;
  void SetItemDropTarget(int index, bool on);
  void ClearItemDropTarget();
  int GetItemDropTarget(int index) const;
  int GetDropTargetItemIndex() const;
  void SetShowIcon(bool on);
  int GetShowIcon() const { return m_param.showIcons; }
  void SetHoldEnabled(bool on);

  int GetNumLines() const;
  int GetNumViewLines() const { return m_param.horizontal ? m_param.columns : m_param.rows; }
  int GetPerLineCells() const { return m_param.horizontal ? m_param.rows : m_param.columns; }
  virtual int GetItemLine(int index);
  int GetNumViewItems() const { return m_param.columns * m_param.rows; }
  int GetCurrentLine() const { return m_iFirstLine; }
  int CheckNeedScroll(int index);
  void SetCurrentLine(int line);
  void AutoScroll(int index, int mode);

  // Drawing and hit testing combine these conversions, so an override that changes the layout must
  // keep both directions in agreement.
  virtual void CellIndicatorToPoint(tagLumPoint* pt, int column, int row);
  virtual void ViewIndexToCellIndicator(int* column, int* row, int viewIndex);
  virtual void ViewIndexToPoint(tagLumPoint* pt, int viewIndex);
  virtual int PointToViewIndex(int x, int y, int* dx, int* dy);
  virtual int ViewIndexToIndex(int viewIndex);
  virtual int IndexToViewIndex(int index);
  int PointToIndex(int x, int y);

  void SelectCell(int index, int mode);
  void ClearItemSelected();
  void SelectFinish();
  int SendEvent(int code, int value, void* data);

  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonUp(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseRButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseRButtonUp(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseMove(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLostCapture(CLumMouse* mouse) override;
  int OnLumDragTrackingEnterWindow(CLumDrag*, CLumDragFlavor* f, int x, int y, int m, int* r) override;
  int OnLumDragTrackingInWindow(CLumDrag*, CLumDragFlavor* f, int x, int y, int m, int* r) override;
  int OnLumDragTrackingLeaveWindow(CLumDrag*) override;
  int OnLumDragReceive(CLumDrag*, CLumDragFlavor* f, int x, int y, int m, int* r) override;
  using CLumControl::OnLumKeyChar;
  int OnLumKeyChar(CLumKey* key, int c, int second) override;

  // Drawing (CLumCtrlListDraw.cpp).
  void Draw(CLumDrawContext* ctx) override;
  void Erase(CLumDrawContext* ctx) override;
  void Update(bool force, bool flush) override;
  virtual void DrawList(CLumDrawContext* ctx, bool full);
  virtual void DrawCell(CLumDrawContext* ctx, int index, bool full);
  virtual void EraseCell(CLumDrawContext* ctx, int viewIndex, bool full);
  virtual void DrawCell(CLumOffscreenContext* cell, CLumCtrlListItem* item, int index, int width, int height);
  int CheckIndividualUpdate();
  void DrawDragImage(CLumDrawContext* ctx, int index);
  void Debug();

  int GetIndividualUpdate() const { return m_bIndividual; }
  float GetCellWidth() const { return m_fCellWidth; }
  float GetCellHeight() const { return m_fCellHeight; }

 protected:
  // The cell rectangle of a view index in layer coordinates.
  tagLumRect CellRect(int viewIndex);
  // What a hidden list copies to the window after erasing itself.
  virtual tagLumRect ErasedArea() const { return m_rc; }
  // Paints the selection, hold and drop-target marks of an item's cell inside the margins and returns the
  // caption font its state asks for.
  CLumBmp* DrawCellState(CLumOffscreenContext* cell, const CLumCtrlListItem* item, int mx, int my, int iw, int ih);
  void MarkAllDirty();
  void Reindex(int from, int to);

  // Owned pointers, in display order; an item's m_iIndex has to match its place here.
  std::vector<CLumCtrlListItem*> m_items;
  // One flag per visible cell, 1 if the last pass found an item there.
  std::vector<int> m_cellFlags;
  int m_iFirstLine = 0;
  float m_fCellWidth = 0.0f, m_fCellHeight = 0.0f;
  int m_bHoldMode = 0;
  // Chosen anew by each drawing pass; DrawCell and EraseCell read it to decide whether to restore
  // the background and copy to the window themselves.
  int m_bIndividual = 0;
  int m_bFlush = 1;
  // The action left for the button release, set by the press and dropped when a drag begins.
  int m_iPending = 0;
  int m_iPressIndex = -1;
  int m_bDragArmed = 0;
  int m_iPressX = 0, m_iPressY = 0;
  tagLumCtrlListParam m_param{};
};
