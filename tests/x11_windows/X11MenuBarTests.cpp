// The menu bar on the X server: its window shows the titles, a press on one drops its menu, and the item
// clicked there reaches the application as a command chosen from a menu. And a window the user may not
// move, as the window manager is asked, and the icon it shows for each of our windows.
#include <algorithm>
#include <string>
#include <vector>

#include "compat/x11/X11Session.h"
#include "tests/x11_windows/X11Fixture.h"

namespace zemra::test {
namespace {

std::vector<HICommand> g_commands;

OSStatus Record(EventHandlerCallRef, EventRef event, void*) {
  HICommand command{};
  GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
  g_commands.push_back(command);
  return noErr;
}

MenuRef NewMenu(MenuID id, std::initializer_list<std::pair<const char*, MenuCommand>> items) {
  MenuRef m = nullptr;
  CreateNewMenu(id, 0, &m);
  for (const auto& [text, command] : items) {
    CFStringRef s = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
    InsertMenuItemTextWithCFString(m, s, CountMenuItems(m), 0, command);
    CFRelease(s);
  }
  return m;
}

class X11MenuBarTest : public X11WindowTest {
 protected:
  void TearDown() override {
    if (handler) RemoveEventHandler(handler);
    SetRootMenu(nullptr);
    DrawMenuBar();
    for (MenuRef m : menus) DisposeMenu(m);
    X11WindowTest::TearDown();
  }
  EventHandlerRef handler = nullptr;
  std::vector<MenuRef> menus;
};

TEST_F(X11MenuBarTest, AnItemClickedInATitlesMenuSendsItsCommandAsAMenuChoice) {
  MenuRef bar = NewMenu(0, {{"Zemra", 0}, {"Audio", 0}});
  MenuRef app = NewMenu(201, {{"About", MakeOSType("abou")}});
  MenuRef audio = NewMenu(202, {{"Play", MakeOSType("PLAY")}, {"Stop", MakeOSType("STOP")}});
  menus = {bar, app, audio};
  SetMenuItemHierarchicalMenu(bar, 1, app);
  SetMenuItemHierarchicalMenu(bar, 2, audio);
  const EventTypeSpec spec{kEventClassCommand, kEventCommandProcess};
  InstallApplicationEventHandler(&Record, 1, &spec, nullptr, &handler);
  g_commands.clear();
  SetRootMenu(bar);
  DrawMenuBar();
  const compat::x11::NativeWindow strip = compat::x11::TheSession()->MenuBarWindow();
  ASSERT_NE(strip, 0u);
  ASSERT_TRUE(display->WaitMapped(strip, 3000));

  // The bar's window holds light title text on the panel.
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(display->Geometry(strip, &x, &y, &w, &h));
  EXPECT_EQ(h, 22);
  std::vector<uint32_t> shown;
  ASSERT_TRUE(PumpUntil([&] {
    shown.clear();
    display->ReadPixels(strip, 0, 0, w, h, &shown);
    return std::count_if(shown.begin(), shown.end(), [](uint32_t px) { return (px & 0xFF) > 160; }) > 20;
  }));

  // "Audio" is the second title, right of "Zemra" (5 characters, 10 pixels each side).
  const int audioX = x + 5 * 12 * 64 / 100 + 20 + 15;
  display->FakeMotion(audioX, y + 11);
  display->FakeButton(1, true);
  display->FakeButton(1, false);
  {
    // The menu drops below the title: its first row is "Play".
    OnLoopSoon click([&] {
      display->FakeMotion(audioX + 20, y + 22 + 4 + 10);
      display->FakeButton(1, true);
      display->FakeButton(1, false);
    }, ModalOpen);
    ASSERT_TRUE(PumpUntil([&] { return !g_commands.empty(); }));
  }
  EXPECT_EQ(g_commands[0].commandID, MakeOSType("PLAY"));
  EXPECT_EQ(g_commands[0].attributes, kHICommandFromMenu);
}

// The bar stands on top of the main window's left edge and belongs to it (not a window of its own at the
// screen's corner), following it when it moves; a window opened later (the settings) belongs to it too.
TEST_F(X11MenuBarTest, TheMenuBarAndALaterWindowBelongToTheMainWindow) {
  MoveWindow(window->GetWindowRef(), 60, 80, false);
  MenuRef bar = NewMenu(0, {{"Zemra", 0}});
  menus = {bar};
  SetRootMenu(bar);
  DrawMenuBar();
  const compat::x11::NativeWindow strip = compat::x11::TheSession()->MenuBarWindow();
  ASSERT_NE(strip, 0u);
  ASSERT_TRUE(display->WaitMapped(strip, 3000));
  EXPECT_EQ(display->TransientFor(strip), native);
  auto sitsOnTheWindow = [&] {
    int x = 0, y = 0, h = 0, wx = 0, wy = 0;
    display->Sync();
    return display->Geometry(strip, &x, &y, nullptr, &h) && display->Geometry(native, &wx, &wy, nullptr, nullptr) &&
           x == wx && y + h == wy;
  };
  EXPECT_TRUE(PumpUntil(sitsOnTheWindow));
  MoveWindow(window->GetWindowRef(), 140, 200, false);
  EXPECT_TRUE(PumpUntil(sitsOnTheWindow)) << "the bar follows the window";

  WindowRef settings = nullptr;
  const Rect bounds{300, 300, 400, 500};
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute, &bounds, &settings), noErr);
  ShowWindow(settings);
  const compat::x11::NativeWindow later = compat::x11::NativeWindowOf(settings);
  ASSERT_NE(later, 0u);
  EXPECT_EQ(display->TransientFor(later), native);
  EXPECT_EQ(display->TransientFor(native), 0u);
  DisposeWindow(settings);
}

// A window the user may not move asks the window manager to offer no move; movable again, it asks nothing.
TEST_F(X11WindowTest, AWindowThatMayNotMoveAsksTheWindowManagerForNoMove) {
  EXPECT_EQ(display->WindowManagerFunctions(native), -1);
  compat::SetWindowUserMovable(window->GetWindowRef(), false);
  EXPECT_EQ(display->WindowManagerFunctions(native), 1 | 4) << "all functions but moving";
  compat::SetWindowUserMovable(window->GetWindowRef(), true);
  EXPECT_EQ(display->WindowManagerFunctions(native), -1);
}

// The icon the art draws stands on the main window, the menu bar and a window opened later; a file that is no
// picture keeps it; none takes it away.
TEST_F(X11MenuBarTest, EveryWindowOfOursCarriesTheApplicationsIcon) {
  const std::string resources = ZEMRA_BUNDLE_RESOURCES;
  struct NoIconAfter {
    ~NoIconAfter() { compat::SetApplicationIconFile(nullptr); }
  } reset;
  ASSERT_TRUE(compat::SetApplicationIconFile((resources + "/Image_AppIcon.png").c_str()));
  MenuRef bar = NewMenu(0, {{"Zemra", 0}});
  menus = {bar};
  SetRootMenu(bar);
  DrawMenuBar();
  WindowRef later = nullptr;
  const Rect bounds{300, 300, 400, 500};
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute, &bounds, &later), noErr);
  ShowWindow(later);
  const compat::x11::NativeWindow strip = compat::x11::TheSession()->MenuBarWindow();
  const compat::x11::NativeWindow laterNative = compat::x11::NativeWindowOf(later);
  ASSERT_NE(strip, 0u);
  ASSERT_NE(laterNative, 0u);
  for (compat::x11::NativeWindow w : {native, strip, laterNative}) {
    std::vector<uint32_t> icon;
    int width = 0, height = 0;
    ASSERT_TRUE(display->Icon(w, &icon, &width, &height)) << "window " << w;
    ASSERT_EQ(width, 64);
    ASSERT_EQ(height, 64);
    const auto alpha = [&](int x, int y) { return icon[size_t(y) * 64 + size_t(x)] >> 24; };
    EXPECT_EQ(alpha(0, 0), 0u) << "the rounded corner is clear";
    EXPECT_EQ(alpha(32, 32), 0xFFu) << "the body is opaque";
    // The amber envelope: red well above green, little blue.
    EXPECT_GT(std::count_if(icon.begin(), icon.end(),
                            [](uint32_t p) {
                              const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                              return (p >> 24) == 0xFF && r > 0xD0 && g > 0x70 && g < 0xB0 && b < 0x60;
                            }),
              40);
  }

  std::vector<uint32_t> icon;
  int width = 0, height = 0;
  EXPECT_FALSE(compat::SetApplicationIconFile((resources + "/ArtWords.txt").c_str()));
  EXPECT_FALSE(compat::SetApplicationIconFile((resources + "/no such file.png").c_str()));
  EXPECT_TRUE(display->Icon(native, &icon, &width, &height)) << "the icon there was stays";
  EXPECT_EQ(width, 64);

  ASSERT_TRUE(compat::SetApplicationIconFile(nullptr));
  EXPECT_FALSE(display->Icon(native, &icon, &width, &height));
  EXPECT_FALSE(display->Icon(laterNative, &icon, &width, &height));
  DisposeWindow(later);
}

}  // namespace
}  // namespace zemra::test
