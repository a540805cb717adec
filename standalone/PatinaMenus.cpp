// The application's menu bar: the commands of the shell, each item carrying its command id, with texts
// from the bundle's strings.
#include <string>

#include "compat/toolbox/CFUtil.h"
#include "compat/window/WindowToolbox.h"
#include "standalone/Alerts.h"
#include "standalone/PatinaApp.h"

namespace {

struct Item {
  // A null text and a null command go together: the item becomes a separator with command id 0.
  const char* text;  // null: a separator
  const char* command;
};

struct Menu {
  const char* title;
  std::initializer_list<Item> items;
};

// The caller owns the returned string and must release it, as Build and InstallPatinaMenus do. The
// temporary key string is released here.
CFStringRef Localized(const char* key) {
  CFStringRef k = compat::Utf8ToCFString(key);
  CFStringRef text = compat::Utf8ToCFString(LocalizedText(k));
  CFRelease(k);
  return text;
}

MenuRef Build(MenuID id, const Menu& m) {
  MenuRef menu = nullptr;
  CreateNewMenu(id, 0, &menu);
  for (const Item& i : m.items) {
    CFStringRef text = Localized(i.text ? i.text : "-");
    // Packs the four characters into one id, the first in the highest byte: "quit" becomes
    // 0x71756974. Every non-null command needs four characters. The uint8_t casts keep a negative
    // char from spreading its sign over the other bytes.
    const MenuCommand command = i.command ? MenuCommand(uint8_t(i.command[0]) << 24 | uint8_t(i.command[1]) << 16 |
                                                        uint8_t(i.command[2]) << 8 | uint8_t(i.command[3]))
                                          : 0;
    InsertMenuItemTextWithCFString(menu, text, CountMenuItems(menu),
                                   i.text ? MenuItemAttributes(0) : MenuItemAttributes(kMenuItemAttrSeparator), command);
    CFRelease(text);
  }
  return menu;
}

}  // namespace

void InstallPatinaMenus(const std::string& appName) {
  static const Menu kMenus[] = {
      {"", {{"About Zemra Editor", "abou"}, {"Settings...", "pref"}, {nullptr, nullptr}, {"Quit", "quit"}}},
      {"File",
       {{"Open Bank...", "open"},
        {"Save Bank As...", "svas"},
        {nullptr, nullptr},
        {"Import Preset...", "Impo"},
        {"Export Preset...", "Expo"}}},
      {"Audio", {{"Play", "PLAY"}, {"Stop", "STOP"}}},
      {"Window", {{"Lock Editor Window", "LOCK"}, {"Unlock Editor Window", "ULCK"}}},
  };
  MenuRef bar = nullptr;
  CreateNewMenu(0, 0, &bar);
  MenuID id = 128;
  for (const Menu& m : kMenus) {
    // The first menu is the application's, titled with its name.
    CFStringRef title = *m.title ? Localized(m.title) : compat::Utf8ToCFString(appName);
    InsertMenuItemTextWithCFString(bar, title, CountMenuItems(bar), 0, 0);
    CFRelease(title);
    // The title just inserted is the last item, so the bar's item count is also its index. The
    // four menus get the ids 128 to 131.
    SetMenuItemHierarchicalMenu(bar, CountMenuItems(bar), Build(id++, m));
  }
  // The new bar is complete before the old one goes. The old submenus are disposed of first,
  // because they are reached through the old bar's items.
  if (MenuRef old = AcquireRootMenu()) {
    for (MenuItemIndex i = 1; i <= CountMenuItems(old); ++i) {
      MenuRef sub = nullptr;
      if (GetMenuItemHierarchicalMenu(old, i, &sub) == noErr && sub) DisposeMenu(sub);
    }
    DisposeMenu(old);
  }
  SetRootMenu(bar);
  DrawMenuBar();
}
