// Commands enabled and disabled application-wide: every item carrying the command, in every menu of the
// menu list and their submenus, follows; the state is kept for commands no menu carries yet, so a menu
// built later and the tests see it too. Choices from the menu bar become command events.
#include <map>

#include "compat/window/WindowState.h"

using namespace compat::window_internal;

namespace {

// Holds only commands set with a null menu. A command with no entry counts as enabled.
std::map<MenuCommand, bool>& CommandStates() {
  static std::map<MenuCommand, bool> states;
  return states;
}

// Walks the menu and its submenus. The starting menu has depth 0, so nine levels are reached, and
// the limit also ends the walk when submenus form a loop.
void Apply(MenuRef menu, MenuCommand command, bool enable, int depth) {
  if (!menu || depth > 8) return;
  for (MenuItemIndex item = 1; item <= CountMenuItems(menu); ++item) {
    MenuCommand id = 0;
    if (GetMenuItemCommandID(menu, item, &id) == noErr && id == command)
      enable ? EnableMenuItem(menu, item) : DisableMenuItem(menu, item);
    MenuRef sub = nullptr;
    if (GetMenuItemHierarchicalMenu(menu, item, &sub) == noErr && sub) Apply(sub, command, enable, depth + 1);
  }
}

// With a menu given, only that menu and its submenus change and nothing is recorded. A null menu
// records the state first, then applies it from the root menu; with no root menu the record alone
// is kept.
void SetCommand(MenuRef menu, MenuCommand command, bool enable) {
  if (menu) {
    Apply(menu, command, enable, 0);
    return;
  }
  CommandStates()[command] = enable;
  Apply(AcquireRootMenu(), command, enable, 0);
}

}  // namespace

void EnableMenuCommand(MenuRef menu, MenuCommand command) {
  SetCommand(menu, command, true);
}
void DisableMenuCommand(MenuRef menu, MenuCommand command) {
  SetCommand(menu, command, false);
}

Boolean IsMenuCommandEnabled(MenuRef menu, MenuCommand command) {
  if (!menu) {
    auto it = CommandStates().find(command);
    return it == CommandStates().end() || it->second;
  }
  for (MenuItemIndex item = 1; item <= CountMenuItems(menu); ++item) {
    MenuCommand id = 0;
    if (GetMenuItemCommandID(menu, item, &id) == noErr && id == command) return IsMenuItemEnabled(menu, item);
  }
  // A command the menu does not carry counts as enabled, as an unrecorded one does above.
  return true;
}

bool compat::SendMenuItemCommand(MenuRef menu, MenuItemIndex item) {
  MenuCommand id = 0;
  // Command 0 means the item has none, so nothing is sent.
  if (!IsMenuItemEnabled(menu, item) || GetMenuItemCommandID(menu, item, &id) != noErr || !id) return false;
  HICommand command{kHICommandFromMenu, id};
  EventRef event = nullptr;
  CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, GetCurrentEventTime(), 0, &event);
  SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
  WindowRef window = GetUserFocusWindow();
  if (!IsLiveWindow(window)) window = ActiveNonFloatingWindow();
  const OSStatus status = SendEventToEventTarget(event, IsLiveWindow(window) ? window->target : GetApplicationEventTarget());
  ReleaseEvent(event);
  return status == noErr;
}

namespace compat::headless {

// Finds the title in the bar, then the item by its text in that title's submenu. The first title
// that matches and has a submenu decides the result.
bool ChooseMenuBarItem(const std::string& title, const std::string& item) {
  MenuRef bar = AcquireRootMenu();
  for (MenuItemIndex t = 1; t <= CountMenuItems(bar); ++t) {
    CFStringRef text = nullptr;
    MenuRef sub = nullptr;
    if (CopyMenuItemTextAsCFString(bar, t, &text) != noErr) continue;
    char buf[256] = {};
    CFStringGetCString(text, buf, sizeof buf, kCFStringEncodingUTF8);
    CFRelease(text);
    if (title != buf || GetMenuItemHierarchicalMenu(bar, t, &sub) != noErr || !sub) continue;
    const long choice = FindMenuChoice(sub, item);
    // The choice packs the menu id above the item number: item 3 of menu 5 is 0x50003. The id must
    // be that of the title's own submenu, because the item number is then used on that submenu; a
    // match in a deeper menu with another id gives false.
    return choice && SInt16(choice >> 16) == GetMenuID(sub) && SendMenuItemCommand(sub, MenuItemIndex(choice & 0xFFFF));
  }
  return false;
}

}  // namespace compat::headless
