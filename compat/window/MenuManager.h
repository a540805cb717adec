#pragma once
// Menu Manager: menus of text items with command ids, reference values, marks and submenus; the menu list
// that finds menus by id; popups whose choice comes from the backend (headless: the test's script); menu
// bars. Included through compat/window/WindowToolbox.h.

typedef struct OpaqueMenuRef* MenuRef;
using MenuHandle = MenuRef;
using MenuID = SInt16;
using MenuItemIndex = UInt16;
using MenuCommand = UInt32;
using MenuAttributes = UInt32;
using MenuItemAttributes = UInt32;
using URefCon = uintptr_t;
using CharParameter = SInt16;
using Handle = char**;

enum : MenuItemAttributes {
  kMenuItemAttrDisabled = 1u << 0,
  kMenuItemAttrIgnoreMeta = 1u << 5,
  kMenuItemAttrSeparator = 1u << 6,
};
enum : OSStatus { menuItemNotFoundErr = -5620, menuPropertyNotFoundErr = -5603 };
enum : CharParameter { noMark = 0, checkMark = 0x12 };
constexpr MenuID kInsertHierarchicalMenu = -1;

OSStatus CreateNewMenu(MenuID id, MenuAttributes attributes, MenuRef* outMenu);
void DisposeMenu(MenuRef menu);
MenuID GetMenuID(MenuRef menu);
// Inserts after item `afterItem` (0: at the top).
OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemIndex afterItem,
                                        MenuItemAttributes attributes, MenuCommand commandID);
void DeleteMenuItem(MenuRef menu, MenuItemIndex item);
OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef text);
OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outText);
// Item 0 stands for the whole menu.
void EnableMenuItem(MenuRef menu, MenuItemIndex item);
void DisableMenuItem(MenuRef menu, MenuItemIndex item);
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);
void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked);
void SetItemMark(MenuRef menu, MenuItemIndex item, CharParameter mark);
void GetItemMark(MenuRef menu, MenuItemIndex item, CharParameter* mark);
OSStatus SetMenuItemRefCon(MenuRef menu, MenuItemIndex item, URefCon refCon);
OSStatus GetMenuItemRefCon(MenuRef menu, MenuItemIndex item, URefCon* refCon);
OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* commandID);
UInt16 CountMenuItems(MenuRef menu);
OSStatus SetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef subMenu);
OSStatus GetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef* outSubMenu);
// The menu list: the root menu and the menus inserted into it, found by id (submenus of listed menus too).
void InsertMenu(MenuRef menu, MenuID beforeID);
void DeleteMenu(MenuID id);
MenuRef GetMenuHandle(MenuID id);
MenuRef AcquireRootMenu();
OSStatus SetRootMenu(MenuRef menu);
// (menu id << 16) | item number of the choice, 0 when nothing was chosen.
long PopUpMenuSelect(MenuRef menu, short top, short left, short popUpItem);

// The menu bar is the root menu: each of its items is a title whose submenu drops down from the bar.
// DrawMenuBar shows it as it is now (where the backend shows one); a root menu set only for a while, to
// find submenus by id, is never shown. A
// choice from a menu sends the item's command as {'cmds', kEventCommandProcess} with kHICommandFromMenu
// to the user focus window (else the active window; it travels on to the application). False when the
// item is disabled, has no command or nobody handled the command.
enum : UInt32 { kHICommandFromMenu = 1 };
void DrawMenuBar();
namespace compat {
bool SendMenuItemCommand(MenuRef menu, MenuItemIndex item);
}  // namespace compat

// Application-wide commands (a null menu): every item with the command, in all menus at once.
void EnableMenuCommand(MenuRef menu, MenuCommand command);
void DisableMenuCommand(MenuRef menu, MenuCommand command);
Boolean IsMenuCommandEnabled(MenuRef menu, MenuCommand command);

// Menu bars come from resources or nibs, of which this system has none: loading fails.
Handle GetNewMBar(short menuBarID);
void SetMenuBar(Handle menuBar);
void ClearMenuBar();
void DisposeMenuBar(Handle menuBar);
OSStatus SetMenuBarFromNib(void* nib, CFStringRef name);
