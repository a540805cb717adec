// Commands enabled and disabled application-wide: every item carrying the command, in every menu of the
// menu list and their submenus, follows; the state is kept for commands no menu carries yet, so a menu
// built later and the tests see it too.
#include <map>

#include "compat/window/WindowToolbox.h"

namespace {

std::map<MenuCommand, bool>& CommandStates() {
  static std::map<MenuCommand, bool> states;
  return states;
}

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
  return true;
}
