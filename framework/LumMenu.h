/*
 * Declares two non-copyable wrappers around platform menu references: a popup menu worked on item
 * by item, and a menu bar with virtual loading and teardown. The popup keeps a MenuRef and the bar
 * a Handle; both start null, so construction alone makes no menu. A popup item is addressed by its
 * 0-based position and separately carries an id, which SetItemId takes by position.
 */
#pragma once
// Popup menus (filled with id-carrying items and tracked at a point) and the application menu bar.
#include "compat/window/WindowToolbox.h"

class CLumWindow;

class CLumPopupMenu {
 public:
  // Flags of InsertItem.
  enum : int { kSeparator = 1, kDisabled = 2 };

  CLumPopupMenu() = default;
  virtual ~CLumPopupMenu();
  CLumPopupMenu(const CLumPopupMenu&) = delete;
  CLumPopupMenu& operator=(const CLumPopupMenu&) = delete;

  int Create(int menuId, int flag);
  int Load(int resourceId);
  int LoadFromNib(const char* nibName, const char* menuName);
  int Destroy();

  // Positions are 0-based; the platform's item number is the position plus 1.
  int InsertItem(int position, int id, const char* text, int flags);
  int DeleteItem(int position);
  int RenameItem(int position, const char* text);
  int GetItemText(int position, char* buf, int size);
  int EnableItem(int position, bool enable);
  int EnableAllItems(bool enable);
  int IsItemEnabled(int position);
  int CheckItem(int position, bool check);
  int CheckAllItems(bool check);
  int IsItemChecked(int position);
  int GetItemId(int position);
  int SetItemId(int position, int id);
  int GetNumItems();
  int SetSubMenu(int position, CLumPopupMenu* sub);
  // Null for every position, so a caller that needs the attached object again must keep its own
  // pointer to it.
  CLumPopupMenu* GetSubMenu(int) { return nullptr; }

  int TrackPopupById(int x, int y, CLumWindow* window, int item);
  int TrackPopup(int x, int y, CLumWindow* window, int position);
  // A pointer to a type unrelated to CLumWindow lands here through void*. A bare nullptr fits both
  // overloads equally and does not compile without a cast.
  int TrackPopup(int x, int y, void* platformData, int position);

  MenuRef GetMenuRef() const { return m_pMenu; }

 private:
  long Track(int globalX, int globalY, int item);
  MenuRef m_pMenu = nullptr;
};

class CLumMenuBar {
 public:
  CLumMenuBar() = default;
  virtual ~CLumMenuBar();
  CLumMenuBar(const CLumMenuBar&) = delete;
  CLumMenuBar& operator=(const CLumMenuBar&) = delete;

  virtual int Load(int resourceId);
  virtual int LoadFromNib(const char* nibName, const char* menuBarName);
  virtual int Destroy();
  virtual void OnMacRemoveQuitMenu() {}

  int SetMenuBar();
  void ClearMenuBar();

 protected:
  Handle m_hMenuBar = nullptr;
  int m_bQuitRemoved = 0;
};
