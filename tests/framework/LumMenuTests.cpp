// Popup menus: items, ids, marks, submenus and scripted tracking.
#include "compat/toolbox/Headless.h"
#include "compat/window/HeadlessWindows.h"
#include "framework/LumMenu.h"
#include "tests/framework/WindowFixture.h"

namespace zemra::test {
namespace {

// A menu of ids 10, 20, 30 at positions 0, 1, 2.
class MenuTest : public WindowTest {
 protected:
  // The base fixture runs first because it provides the window the popups are tracked in. A failed
  // ASSERT in SetUp keeps the test body from running on a half-built menu.
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(menu.Create(0, 0));
    ASSERT_TRUE(menu.InsertItem(0, 10, "Ten", 0));
    ASSERT_TRUE(menu.InsertItem(1, 20, "Twenty", 0));
    ASSERT_TRUE(menu.InsertItem(2, 30, "Thirty", 0));
  }
  CLumPopupMenu menu;
};

TEST_F(MenuTest, ItemsCarryTheirIds) {
  EXPECT_EQ(menu.GetNumItems(), 3);
  EXPECT_EQ(menu.GetItemId(1), 20);
  EXPECT_EQ(menu.GetItemId(7), 0);
  ASSERT_TRUE(menu.InsertItem(0, 5, "Five", 0));  // takes position 0, the others move down
  EXPECT_EQ(menu.GetItemId(0), 5);
  EXPECT_EQ(menu.GetItemId(1), 10);
  // The menu now holds four items, so position 9 lies past the end and the call is refused instead
  // of appending.
  EXPECT_FALSE(menu.InsertItem(9, 1, "Far", 0));
  EXPECT_TRUE(menu.SetItemId(0, 6));
  EXPECT_EQ(menu.GetItemId(0), 6);
  // Removes the item inserted above, so position 0 is "Ten" again and is the one renamed next.
  EXPECT_TRUE(menu.DeleteItem(0));
  EXPECT_TRUE(menu.RenameItem(0, "X"));

  char buf[8];
  ASSERT_TRUE(menu.GetItemText(0, buf, sizeof(buf)));
  EXPECT_STREQ(buf, "X");
  EXPECT_FALSE(menu.GetItemText(1, buf, 4)) << "\"Twenty\" does not fit in 4 bytes";
  EXPECT_FALSE(menu.GetItemText(1, nullptr, 4));
  EXPECT_FALSE(menu.Create(1, 0)) << "a second Create keeps the menu";
  EXPECT_EQ(menu.GetNumItems(), 3);
}

TEST_F(MenuTest, EnableAndCheck) {
  // Adds the two special kinds of item: one that starts out disabled, and a separator with id 0
  // and no text.
  ASSERT_TRUE(menu.InsertItem(3, 40, "Forty", CLumPopupMenu::kDisabled));
  ASSERT_TRUE(menu.InsertItem(4, 0, "", CLumPopupMenu::kSeparator));
  EXPECT_FALSE(menu.IsItemEnabled(3));
  EXPECT_TRUE(menu.IsItemEnabled(2));
  // Also reaches items that were created disabled, not just those switched off later.
  menu.EnableAllItems(true);
  EXPECT_TRUE(menu.IsItemEnabled(3));
  menu.EnableItem(0, false);
  EXPECT_FALSE(menu.IsItemEnabled(0));

  menu.CheckItem(1, true);
  EXPECT_TRUE(menu.IsItemChecked(1));
  EXPECT_FALSE(menu.IsItemChecked(0));
  // Checking everything first makes sure that each item has a mark to lose, including the
  // separator that the loop also visits.
  menu.CheckAllItems(true);
  menu.CheckAllItems(false);
  for (int i = 0; i < menu.GetNumItems(); ++i) EXPECT_FALSE(menu.IsItemChecked(i)) << i;
}

TEST_F(MenuTest, ScriptedPopupReturnsTheChosenId) {
  // Each scripted answer serves the next tracking call, so it has to be set before that call.
  compat::headless::ExpectPopupItem("Thirty");
  EXPECT_EQ(menu.TrackPopupById(10, 10, window, 0), 30);
  compat::headless::ExpectPopupDismiss();
  EXPECT_EQ(menu.TrackPopupById(10, 10, window, 0), 0);
  compat::headless::ExpectPopupItem("Thirty");
  // The same choice gives position 2 here and id 30 above. A dismissed popup gives -1 by position,
  // since 0 is a valid position, but 0 by id.
  EXPECT_EQ(menu.TrackPopup(10, 10, window, 0), 2);
  compat::headless::ExpectPopupDismiss();
  EXPECT_EQ(menu.TrackPopup(10, 10, window, 1), -1);
  // Names the choice by menu id and item number. Items count from 1 there, so item 1 comes back as
  // position 0.
  compat::headless::ExpectPopupChoice(0, 1);
  EXPECT_EQ(menu.TrackPopup(10, 10, static_cast<void*>(nullptr), 0), 0);
  EXPECT_EQ(compat::headless::PopupLog().back(), "Ten, Twenty, Thirty");
}

TEST_F(MenuTest, PopupResultCarriesMenuIdAndItem) {
  CLumPopupMenu sub;
  ASSERT_TRUE(sub.Create(7, 0));
  ASSERT_TRUE(sub.InsertItem(0, 71, "Seventy-one", 0));
  ASSERT_TRUE(sub.InsertItem(1, 72, "Seventy-two", 0));
  ASSERT_TRUE(menu.SetSubMenu(2, &sub));

  compat::headless::ExpectPopupItem("Seventy-two");
  // The high half of the result is the id of the menu that holds the item, the low half the item
  // number counted from 1. The main menu has id 0, so "Twenty" gives plain 2.
  EXPECT_EQ(PopUpMenuSelect(menu.GetMenuRef(), 0, 0, 0), (7L << 16) | 2);
  compat::headless::ExpectPopupItem("Twenty");
  EXPECT_EQ(PopUpMenuSelect(menu.GetMenuRef(), 0, 0, 0), 2L);
  compat::headless::ExpectPopupDismiss();
  EXPECT_EQ(PopUpMenuSelect(menu.GetMenuRef(), 0, 0, 0), 0L);

  // By id the submenu's item is found through the menu list.
  compat::headless::ExpectPopupItem("Seventy-one");
  EXPECT_EQ(menu.TrackPopupById(0, 0, nullptr, 0), 71);
  EXPECT_EQ(compat::headless::PopupLog().back(), "Ten, Twenty, Thirty > [Seventy-one, Seventy-two]");
  // The submenu is a local object and is destroyed before the fixture's menu, so it is detached
  // first.
  EXPECT_TRUE(menu.SetSubMenu(2, nullptr));
}

TEST_F(MenuTest, TrackingReleasesTheMouseCapture) {
  RecordingLayer* layer = AddLayer("l", 0, 0, 100, 100);
  RecordingControl* c = AddControl(layer, "c", 0, 0, 10, 10);
  ASSERT_TRUE(c->SetMouseCapture());
  // The popup is dismissed, which shows that the capture is given up for the tracking itself and
  // not for a choice.
  compat::headless::ExpectPopupDismiss();
  menu.TrackPopupById(0, 0, window, 0);
  EXPECT_EQ(CLumMouse::GetInstance()->GetCapture(), nullptr);
  EXPECT_EQ(log.back(), "c lost 0,0");
}

TEST_F(MenuTest, UnscriptedPopupFailsNamingItsItems) {
  std::string shown;
  compat::headless::SetUnscriptedModalHandler([&](const std::string& what) { shown = what; });
  menu.InsertItem(3, 0, "", CLumPopupMenu::kSeparator);
  menu.InsertItem(4, 40, "Off", CLumPopupMenu::kDisabled);
  EXPECT_EQ(menu.TrackPopupById(0, 0, nullptr, 0), 0);
  // The text lists a separator as "-" and puts disabled items in parentheses.
  EXPECT_EQ(shown, "popup menu: Ten, Twenty, Thirty, -, (Off)");

  // A scripted text that is not an enabled item fails as well.
  compat::headless::ExpectPopupItem("Off");
  // A disabled item cannot be chosen by script: it counts as missing and the call returns 0.
  EXPECT_EQ(menu.TrackPopupById(0, 0, nullptr, 0), 0);
  EXPECT_NE(shown.find("without an enabled \"Off\""), std::string::npos);
}

TEST(LumPopupMenu, WithoutAMenuEverythingFails) {
  CLumPopupMenu none;
  EXPECT_FALSE(none.InsertItem(0, 1, "a", 0));
  EXPECT_EQ(none.GetNumItems(), 0);
  EXPECT_EQ(none.GetItemId(0), 0);
  EXPECT_FALSE(none.Destroy());
  // No popup is scripted here, so tracking has to give up before it shows one.
  EXPECT_EQ(none.TrackPopupById(0, 0, nullptr, 0), 0);
  EXPECT_FALSE(none.Load(128));
}

}  // namespace
}  // namespace zemra::test
