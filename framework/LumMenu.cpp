/*
 * Wraps a platform menu as a popup whose items are addressed from 0, and a menu bar loaded from a
 * resource. The platform counts items from 1, so positions are shifted by one on the way down. An
 * inserted item carries its id as its reference value, which GetItemId and TrackPopupById read
 * back. Tracking blocks until the user chooses or dismisses the menu, and the result is then
 * turned into an id or a position. Menus with a nonzero id are also entered in the menu list,
 * through which a choice in a submenu is traced to its menu.
 */
#include "framework/LumMenu.h"

#include "compat/toolbox/Gestalt.h"

#include <cstring>

#include "framework/LumMouse.h"
#include "framework/LumWindow.h"

namespace {

// A null text gives an empty string. The result can be null when the string cannot be made;
// otherwise the caller releases it.
CFStringRef NewText(const char* text) {
  return CFStringCreateWithCString(nullptr, text ? text : "", kCFStringEncodingMacRoman);
}

// Makes `menu` the root of the menu list while it lives, so that its submenus are found by id.
class RootForNow {
 public:
  explicit RootForNow(MenuRef menu) : m_previous(AcquireRootMenu()) { SetRootMenu(menu); }
  ~RootForNow() { SetRootMenu(m_previous); }
  RootForNow(const RootForNow&) = delete;
  RootForNow& operator=(const RootForNow&) = delete;

 private:
  MenuRef m_previous;
};

void ReleaseMouseCapture() {
  if (CLumMouse* mouse = CLumMouse::GetInstance()) mouse->ReleaseCapture();
}

}  // namespace

CLumPopupMenu::~CLumPopupMenu() {
  if (m_pMenu) Destroy();
}

int CLumPopupMenu::Create(int menuId, int) {
  if (m_pMenu) return 0;
  if (CreateNewMenu(static_cast<MenuID>(menuId), 0, &m_pMenu) != noErr) {
    m_pMenu = nullptr;
    return 0;
  }
  // Id 0 marks a menu that is not looked up by id, so it stays out of the menu list.
  if (menuId != 0) {
    RootForNow root(m_pMenu);
    InsertMenu(m_pMenu, kInsertHierarchicalMenu);
  }
  return 1;
}

int CLumPopupMenu::Load(int) { return 0; }  // there are no menu resources
int CLumPopupMenu::LoadFromNib(const char*, const char*) { return 0; }  // nor nibs holding menus

int CLumPopupMenu::Destroy() {
  if (!m_pMenu) return 0;
  // Undoes the insertion made by Create, under the same root and before the menu is disposed of,
  // while its id can still be read.
  if (MenuID id = GetMenuID(m_pMenu)) {
    RootForNow root(m_pMenu);
    DeleteMenu(id);
  }
  DisposeMenu(m_pMenu);
  m_pMenu = nullptr;
  return 1;
}

int CLumPopupMenu::InsertItem(int position, int id, const char* text, int flags) {
  // A position equal to the item count is allowed and appends.
  if (!m_pMenu || position < 0 || position > CountMenuItems(m_pMenu)) return 0;
  MenuItemAttributes attributes = 0;
  // Ignoring meta characters keeps a text with signs such as "/" or "(" literal instead of having
  // them read as item settings.
  if (flags & kSeparator)
    attributes |= kMenuItemAttrSeparator;
  else
    attributes |= kMenuItemAttrIgnoreMeta;
  if (flags & kDisabled) attributes |= kMenuItemAttrDisabled;
  CFStringRef s = NewText(text);
  // The platform inserts after the given item number, so the position from 0 is passed as it is:
  // position 2 goes after item 2 and the new item becomes number 3, which is position + 1 below.
  OSStatus err = InsertMenuItemTextWithCFString(m_pMenu, s, static_cast<MenuItemIndex>(position), attributes,
                                                static_cast<MenuCommand>(id));
  if (s) CFRelease(s);
  if (err != noErr) return 0;
  // The step through unsigned avoids sign extension where URefCon is wider than int: -1 is stored
  // as 0xFFFFFFFF, and the cast in GetItemId turns it back into -1.
  SetMenuItemRefCon(m_pMenu, static_cast<MenuItemIndex>(position + 1), static_cast<URefCon>(static_cast<unsigned>(id)));
  return 1;
}

int CLumPopupMenu::DeleteItem(int position) {
  if (!m_pMenu || position < 0 || position >= GetNumItems()) return 0;
  DeleteMenuItem(m_pMenu, static_cast<MenuItemIndex>(position + 1));
  return 1;
}

int CLumPopupMenu::RenameItem(int position, const char* text) {
  if (!m_pMenu || position < 0) return 0;
  CFStringRef s = NewText(text);
  OSStatus err = SetMenuItemTextWithCFString(m_pMenu, static_cast<MenuItemIndex>(position + 1), s);
  if (s) CFRelease(s);
  return err == noErr ? 1 : 0;
}

int CLumPopupMenu::GetItemText(int position, char* buf, int size) {
  if (!m_pMenu || !buf || size < 1 || position < 0) return 0;
  CFStringRef s = nullptr;
  // The copied string belongs to this method and is released whether or not it fits. The result is
  // 0 if the text and its closing zero need more than size bytes, or if it cannot be expressed in
  // Mac Roman.
  if (CopyMenuItemTextAsCFString(m_pMenu, static_cast<MenuItemIndex>(position + 1), &s) != noErr || !s) return 0;
  Boolean ok = CFStringGetCString(s, buf, size, kCFStringEncodingMacRoman);
  CFRelease(s);
  return ok ? 1 : 0;
}

int CLumPopupMenu::EnableItem(int position, bool enable) {
  if (!m_pMenu || position < 0 || position >= GetNumItems()) return 0;
  if (enable)
    EnableMenuItem(m_pMenu, static_cast<MenuItemIndex>(position + 1));
  else
    DisableMenuItem(m_pMenu, static_cast<MenuItemIndex>(position + 1));
  return 1;
}

int CLumPopupMenu::EnableAllItems(bool enable) {
  if (!m_pMenu) return 0;
  for (int i = 0; i < GetNumItems(); ++i) EnableItem(i, enable);
  return 1;
}

int CLumPopupMenu::IsItemEnabled(int position) {
  if (!m_pMenu || position < 0) return 0;
  return IsMenuItemEnabled(m_pMenu, static_cast<MenuItemIndex>(position + 1)) ? 1 : 0;
}

int CLumPopupMenu::CheckItem(int position, bool check) {
  if (!m_pMenu || position < 0 || position >= GetNumItems()) return 0;
  CheckMenuItem(m_pMenu, static_cast<MenuItemIndex>(position + 1), check);
  return 1;
}

int CLumPopupMenu::CheckAllItems(bool check) {
  if (!m_pMenu) return 0;
  for (int i = 0; i < GetNumItems(); ++i) CheckItem(i, check);
  return 1;
}

int CLumPopupMenu::IsItemChecked(int position) {
  if (!m_pMenu || position < 0) return 0;
  // Any mark counts as checked, not just the one CheckItem sets.
  CharParameter mark = noMark;
  GetItemMark(m_pMenu, static_cast<MenuItemIndex>(position + 1), &mark);
  return mark != noMark ? 1 : 0;
}

// 0 also means failure, so ids that must be told apart from a missing item should not be 0.
int CLumPopupMenu::GetItemId(int position) {
  URefCon refCon = 0;
  if (!m_pMenu || position < 0 ||
      GetMenuItemRefCon(m_pMenu, static_cast<MenuItemIndex>(position + 1), &refCon) != noErr)
    return 0;
  return static_cast<int>(refCon);
}

int CLumPopupMenu::SetItemId(int position, int id) {
  if (!m_pMenu || position < 0) return 0;
  return SetMenuItemRefCon(m_pMenu, static_cast<MenuItemIndex>(position + 1),
                           static_cast<URefCon>(static_cast<unsigned>(id))) == noErr
             ? 1
             : 0;
}

int CLumPopupMenu::GetNumItems() { return m_pMenu ? CountMenuItems(m_pMenu) : 0; }

// A null sub detaches the submenu. A submenu needs a nonzero id, because TrackPopupById takes id 0
// to mean this menu itself.
int CLumPopupMenu::SetSubMenu(int position, CLumPopupMenu* sub) {
  if (!m_pMenu || position < 0) return 0;
  return SetMenuItemHierarchicalMenu(m_pMenu, static_cast<MenuItemIndex>(position + 1),
                                     sub ? sub->m_pMenu : nullptr) == noErr
             ? 1
             : 0;
}

// The platform wants the vertical coordinate first. Its result holds the menu id in the upper 16
// bits and the item number in the lower 16, and is 0 when nothing was chosen. A negative item is
// passed as 0.
long CLumPopupMenu::Track(int globalX, int globalY, int item) {
  return PopUpMenuSelect(m_pMenu, static_cast<short>(globalY), static_cast<short>(globalX),
                         static_cast<short>(item > 0 ? item : 0));
}

int CLumPopupMenu::TrackPopupById(int x, int y, CLumWindow* window, int item) {
  if (!m_pMenu) return 0;
  tagLumPoint pt{x, y};
  if (window) window->LocalToGlobal(&pt);
  ReleaseMouseCapture();
  RootForNow root(m_pMenu);
  const long result = Track(pt.x, pt.y, item);
  if (result == 0) return 0;
  // For example, item 3 of the menu with id 5 comes back as 0x00050003, which splits into 5 and 3.
  const MenuID id = static_cast<MenuID>(result >> 16);
  const MenuItemIndex index = static_cast<MenuItemIndex>(result & 0xFFFF);
  MenuRef chosen = id == 0 ? m_pMenu : GetMenuHandle(id);
  URefCon refCon = 0;
  if (!chosen || GetMenuItemRefCon(chosen, index, &refCon) != noErr) return 0;
  return static_cast<int>(refCon);
}

// Counts on a menu id of 0, which leaves the upper half of the result empty: the third item gives
// 3 - 1 = 2, and no choice gives 0 - 1 = -1.
int CLumPopupMenu::TrackPopup(int x, int y, CLumWindow* window, int position) {
  if (!m_pMenu) return -1;
  tagLumPoint pt{x, y};
  if (window) window->LocalToGlobal(&pt);
  ReleaseMouseCapture();
  return static_cast<int>(Track(pt.x, pt.y, position + 1) - 1);
}

// Takes x and y as global coordinates, with no window to convert from, and gives up the mouse
// capture after tracking instead of before.
int CLumPopupMenu::TrackPopup(int x, int y, void*, int position) {
  if (!m_pMenu) return -1;
  const long result = Track(x, y, position + 1);
  ReleaseMouseCapture();
  return static_cast<int>(result - 1);
}

// ---- menu bar ---------------------------------------------------------------------------------------------------

CLumMenuBar::~CLumMenuBar() {
  if (m_hMenuBar) DisposeMenuBar(m_hMenuBar);
}

// A bar that is already loaded is kept and the call returns 0; Destroy has to come first.
int CLumMenuBar::Load(int resourceId) {
  if (m_hMenuBar) return 0;
  m_hMenuBar = GetNewMBar(static_cast<short>(resourceId));
  m_bQuitRemoved = 0;
  return m_hMenuBar ? 1 : 0;
}

int CLumMenuBar::LoadFromNib(const char*, const char*) { return 0; }  // no nib holds a menu bar

int CLumMenuBar::Destroy() {
  if (!m_hMenuBar) return 0;
  DisposeMenuBar(m_hMenuBar);
  m_hMenuBar = nullptr;
  return 1;
}

// Installs the bar before dealing with the quit item, and returns 1 whatever the Gestalt query
// says.
int CLumMenuBar::SetMenuBar() {
  if (!m_hMenuBar) return 0;
  ::SetMenuBar(m_hMenuBar);
  SInt32 menuAttributes = 0;
  // With the Aqua layout the application menu already holds a quit item.
  if (!m_bQuitRemoved && Gestalt(MakeOSType("menu"), &menuAttributes) == noErr && (menuAttributes & 2))
    OnMacRemoveQuitMenu();
  return 1;
}

// Clears the platform's current menu list and leaves m_hMenuBar alone, so the loaded bar can be
// installed again with SetMenuBar.
void CLumMenuBar::ClearMenuBar() { ::ClearMenuBar(); }
