#pragma once
// One entry of the main window's utility menu as a page offers it: the command id (1000 to 1079), its flags
// and its text. The menu's static entries live with the menu.
#include <string>

struct MenuItemInfo {
  int id;
  unsigned flags;
  std::string text;
};
