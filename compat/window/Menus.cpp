/*
 * Keeps menus in memory and answers every question about them; showing them is left to the window
 * backend. A menu handle is a plain pointer, checked against the set of live menus before use, so
 * a disposed handle gives an error or a neutral result. Item calls go through one lookup that
 * turns numbers starting at 1 into vector positions. The root menu and the inserted menus form the
 * list searched by id. The functions at the end flatten menus into text, entries or a packed
 * choice for other window code.
 */
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "compat/toolbox/Dialogs.h"
#include "compat/window/WindowBackend.h"
#include "compat/window/WindowState.h"

namespace {

struct MenuItem {
  std::string text;
  MenuItemAttributes attributes = 0;
  MenuCommand command = 0;
  URefCon refCon = 0;
  CharParameter mark = noMark;
  // Not owned: disposing the parent leaves the submenu alive, and disposing the submenu sets this
  // back to null.
  MenuRef subMenu = nullptr;
};

}  // namespace

// The enabled flag is what item number 0 refers to. It is separate from the items' own flags, so
// disabling and enabling the whole menu keeps each item's state.
struct OpaqueMenuRef {
  MenuID id = 0;
  bool enabled = true;
  std::vector<MenuItem> items;
};

namespace {

// Filled by CreateNewMenu and emptied by DisposeMenu. Looking up a stale handle compares only the
// pointer and does not read the freed menu.
std::unordered_set<MenuRef>& LiveMenus() {
  static std::unordered_set<MenuRef> menus;
  return menus;
}

struct MenuList {
  MenuRef root = nullptr;
  std::vector<MenuRef> inserted;
};

MenuList& List() {
  static MenuList list;
  return list;
}

bool Live(MenuRef m) { return m && LiveMenus().count(m) != 0; }

// Null for a dead menu, for item 0 and for numbers past the end. The pointer lasts only until
// items are inserted or deleted, since the vector may move them.
MenuItem* Item(MenuRef m, MenuItemIndex index) {
  if (!Live(m) || index < 1 || index > m->items.size()) return nullptr;
  return &m->items[index - 1];
}

std::string Text(CFStringRef s) {
  if (!s) return {};
  // Sized for the longest UTF-8 form the string can have, plus the closing zero.
  std::vector<char> buf(static_cast<size_t>(CFStringGetMaximumSizeForEncoding(CFStringGetLength(s), kCFStringEncodingUTF8)) + 1);
  if (!CFStringGetCString(s, buf.data(), static_cast<CFIndex>(buf.size()), kCFStringEncodingUTF8)) return {};
  return buf.data();
}

// Tests the menu itself, then its submenus depth first, so the first match in that order wins when
// ids repeat. The depth limit ends the search if submenus form a loop.
MenuRef FindIn(MenuRef m, MenuID id, int depth) {
  if (!Live(m) || depth > 16) return nullptr;
  if (m->id == id) return m;
  for (const MenuItem& i : m->items)
    if (MenuRef found = FindIn(i.subMenu, id, depth + 1)) return found;
  return nullptr;
}

}  // namespace

OSStatus CreateNewMenu(MenuID id, MenuAttributes, MenuRef* out) {
  if (!out) return paramErr;
  auto* m = new OpaqueMenuRef;
  m->id = id;
  LiveMenus().insert(m);
  *out = m;
  return noErr;
}

void DisposeMenu(MenuRef menu) {
  if (!Live(menu)) return;
  MenuList& list = List();
  // Every reference goes before the memory does: the inserted list, the root and the items of
  // other menus that open this one. Later code follows these pointers without finding a freed
  // menu.
  list.inserted.erase(std::remove(list.inserted.begin(), list.inserted.end(), menu), list.inserted.end());
  if (list.root == menu) list.root = nullptr;
  for (MenuRef other : LiveMenus())
    for (MenuItem& i : other->items)
      if (i.subMenu == menu) i.subMenu = nullptr;
  LiveMenus().erase(menu);
  delete menu;
}

MenuID GetMenuID(MenuRef menu) { return Live(menu) ? menu->id : 0; }

OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemIndex afterItem,
                                        MenuItemAttributes attributes, MenuCommand command) {
  if (!Live(menu)) return paramErr;
  MenuItem item;
  item.text = Text(text);
  item.attributes = attributes;
  item.command = command;
  // The count of items to stay in front is also the insert position: 0 puts the item at the top, 2
  // makes it the third. A number past the end is clamped, so 10 in a menu of three appends.
  const size_t at = std::min<size_t>(afterItem, menu->items.size());
  menu->items.insert(menu->items.begin() + static_cast<long>(at), item);
  return noErr;
}

// The items after it move up, so their numbers drop by one.
void DeleteMenuItem(MenuRef menu, MenuItemIndex index) {
  if (Item(menu, index)) menu->items.erase(menu->items.begin() + (index - 1));
}

OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex index, CFStringRef text) {
  MenuItem* i = Item(menu, index);
  if (!i) return menuItemNotFoundErr;
  i->text = Text(text);
  return noErr;
}

OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex index, CFStringRef* out) {
  MenuItem* i = Item(menu, index);
  if (!i || !out) return menuItemNotFoundErr;
  *out = CFStringCreateWithCString(nullptr, i->text.c_str(), kCFStringEncodingUTF8);
  return *out ? noErr : memFullErr;
}

void EnableMenuItem(MenuRef menu, MenuItemIndex index) {
  // Item 0 sets only the menu's flag; the lookup below gives null for it, so no item changes.
  if (index == 0 && Live(menu)) menu->enabled = true;
  if (MenuItem* i = Item(menu, index)) i->attributes &= ~kMenuItemAttrDisabled;
}

void DisableMenuItem(MenuRef menu, MenuItemIndex index) {
  if (index == 0 && Live(menu)) menu->enabled = false;
  if (MenuItem* i = Item(menu, index)) i->attributes |= kMenuItemAttrDisabled;
}

Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex index) {
  if (index == 0) return Live(menu) && menu->enabled;
  MenuItem* i = Item(menu, index);
  // An item is usable only if both it and its menu are enabled.
  return i && menu->enabled && !(i->attributes & kMenuItemAttrDisabled);
}

// Check marks share the field with other marks, so unchecking clears whatever mark the item had.
void CheckMenuItem(MenuRef menu, MenuItemIndex index, Boolean checked) { SetItemMark(menu, index, checked ? checkMark : noMark); }

void SetItemMark(MenuRef menu, MenuItemIndex index, CharParameter mark) {
  if (MenuItem* i = Item(menu, index)) i->mark = mark;
}

void GetItemMark(MenuRef menu, MenuItemIndex index, CharParameter* mark) {
  MenuItem* i = Item(menu, index);
  if (mark) *mark = i ? i->mark : CharParameter(noMark);
}

OSStatus SetMenuItemRefCon(MenuRef menu, MenuItemIndex index, URefCon refCon) {
  MenuItem* i = Item(menu, index);
  if (!i) return menuItemNotFoundErr;
  i->refCon = refCon;
  return noErr;
}

OSStatus GetMenuItemRefCon(MenuRef menu, MenuItemIndex index, URefCon* refCon) {
  MenuItem* i = Item(menu, index);
  if (!i || !refCon) return menuItemNotFoundErr;
  *refCon = i->refCon;
  return noErr;
}

OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex index, MenuCommand* command) {
  MenuItem* i = Item(menu, index);
  if (!i || !command) return menuItemNotFoundErr;
  *command = i->command;
  return noErr;
}

UInt16 CountMenuItems(MenuRef menu) { return Live(menu) ? static_cast<UInt16>(menu->items.size()) : 0; }

OSStatus SetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex index, MenuRef sub) {
  MenuItem* i = Item(menu, index);
  // A null submenu is allowed and detaches the current one. A dead submenu or the menu itself is
  // refused.
  if (!i || (sub && !Live(sub)) || sub == menu) return menuItemNotFoundErr;
  i->subMenu = sub;
  return noErr;
}

OSStatus GetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex index, MenuRef* out) {
  MenuItem* i = Item(menu, index);
  if (!i || !out) return menuItemNotFoundErr;
  *out = i->subMenu;
  return noErr;
}

// The position argument is ignored: menus are kept in the order of insertion and a second insert
// of the same menu changes nothing.
void InsertMenu(MenuRef menu, MenuID) {
  if (!Live(menu)) return;
  auto& inserted = List().inserted;
  if (std::find(inserted.begin(), inserted.end(), menu) == inserted.end()) inserted.push_back(menu);
}

// Takes the menus with this id off the list but does not dispose them, and leaves the root alone.
// The ids can be read directly because DisposeMenu removes a menu from the list before freeing it.
void DeleteMenu(MenuID id) {
  auto& inserted = List().inserted;
  inserted.erase(std::remove_if(inserted.begin(), inserted.end(), [id](MenuRef m) { return m->id == id; }),
                 inserted.end());
}

// The root menu and its submenus come before the inserted menus when an id occurs twice.
MenuRef GetMenuHandle(MenuID id) {
  if (MenuRef m = FindIn(List().root, id, 0)) return m;
  for (MenuRef m : List().inserted)
    if (MenuRef found = FindIn(m, id, 0)) return found;
  return nullptr;
}

MenuRef AcquireRootMenu() { return List().root; }

OSStatus SetRootMenu(MenuRef menu) {
  // Null is accepted and leaves no root menu.
  if (menu && !Live(menu)) return paramErr;
  List().root = menu;
  return noErr;
}

long PopUpMenuSelect(MenuRef menu, short top, short left, short popUpItem) {
  // Once a close has begun nobody chooses: the menu is dismissed without being shown.
  if (!Live(menu) || compat::NobodyToAsk()) return 0;
  return compat::CurrentWindowBackend().PopUpMenuSelect(menu, Point{top, left}, popUpItem);
}

void DrawMenuBar() { compat::CurrentWindowBackend().MenuBarChanged(AcquireRootMenu()); }

Handle GetNewMBar(short) { return nullptr; }
void SetMenuBar(Handle) {}
void ClearMenuBar() {}
void DisposeMenuBar(Handle) {}
OSStatus SetMenuBarFromNib(void*, CFStringRef) { return -10;  /* no nib here */ }

namespace compat::window_internal {

// Writes a menu on one line, with disabled items in parentheses, separators as a dash and submenus
// in brackets, for example: Open, (Save), -, More > [A, B].
std::string DescribeMenu(MenuRef menu) {
  if (!Live(menu)) return "(no menu)";
  std::string out;
  for (const MenuItem& i : menu->items) {
    if (!out.empty()) out += ", ";
    if (i.attributes & kMenuItemAttrSeparator) {
      out += "-";
      continue;
    }
    const bool disabled = (i.attributes & kMenuItemAttrDisabled) != 0;
    out += disabled ? "(" + i.text + ")" : i.text;
    if (i.subMenu && i.subMenu != menu) out += " > [" + DescribeMenu(i.subMenu) + "]";
  }
  return out;
}

std::vector<MenuEntry> MenuEntries(MenuRef menu) {
  std::vector<MenuEntry> entries;
  if (!Live(menu)) return entries;
  for (const MenuItem& i : menu->items) {
    MenuEntry e;
    e.text = i.text;
    e.separator = (i.attributes & kMenuItemAttrSeparator) != 0;
    // Separators and the items of a disabled menu are reported as disabled, whatever their own
    // flag says.
    e.enabled = menu->enabled && !e.separator && !(i.attributes & kMenuItemAttrDisabled);
    // Any mark counts as checked, not just the check mark.
    e.checked = i.mark != noMark;
    e.subMenu = Live(i.subMenu) && i.subMenu != menu ? i.subMenu : nullptr;
    entries.push_back(e);
  }
  return entries;
}

// Finds the first enabled item with this text and packs its menu id and number. An item's submenu
// is searched before the item itself, even when the item is disabled.
long FindMenuChoice(MenuRef menu, const std::string& text) {
  if (!Live(menu)) return 0;
  for (size_t n = 0; n < menu->items.size(); ++n) {
    const MenuItem& i = menu->items[n];
    if (i.subMenu && i.subMenu != menu)
      if (long sub = FindMenuChoice(i.subMenu, text)) return sub;
    // A disabled menu offers none of its own items, though its submenus were still searched above.
    // The second item of menu 5 gives 5 * 65536 + 2 = 327682; the cast to UInt16 keeps the sign of
    // a negative id from spreading into higher bits.
    if (i.text == text && !(i.attributes & (kMenuItemAttrDisabled | kMenuItemAttrSeparator)) && menu->enabled)
      return (long(UInt16(menu->id)) << 16) | long(n + 1);
  }
  return 0;
}

}  // namespace compat::window_internal
