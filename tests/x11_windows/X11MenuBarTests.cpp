// The menu bar on the X server: a band inside the main window shows the titles, a press on one drops its menu,
// and the item picked there reaches the application as a command chosen from a menu. And a window the user may not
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

// The bar is a band inside the main window, across its top above the port: no window of its own that the
// window manager could stack over another, so a dialog over the main window is never under it, and it moves
// with the window. The port keeps its place on the screen (the toolbox's bounds) and its pixels; keys typed with
// the pointer over the bar reach the window; a menu dropped from it is picked with the keys.
TEST_F(X11MenuBarTest, TheMenuBarIsABandInsideTheMainWindowThatNoDialogStandsUnder) {
  RecordingLayer* layer = AddLayer("layer", 0, 0, 400, 300);
  RecordingControl* c = AddControl(layer, "c", 50, 60, 100, 40);
  MoveWindow(window->GetWindowRef(), 60, 80, false);
  MenuRef bar = NewMenu(0, {{"Zemra", 0}});
  MenuRef app = NewMenu(201, {{"About", MakeOSType("abou")}, {"Settings...", MakeOSType("pref")}});
  menus = {bar, app};
  SetMenuItemHierarchicalMenu(bar, 1, app);
  const EventTypeSpec spec{kEventClassCommand, kEventCommandProcess};
  InstallApplicationEventHandler(&Record, 1, &spec, nullptr, &handler);
  g_commands.clear();
  SetRootMenu(bar);
  DrawMenuBar();
  compat::x11::Session* session = compat::x11::TheSession();
  const compat::x11::NativeWindow strip = session->MenuBarWindow();
  ASSERT_NE(strip, 0u);
  ASSERT_TRUE(display->WaitMapped(strip, 3000));
  const auto rootChildren = [&] { return display->Children(display->Root()); };
  const auto at = [](const std::vector<compat::x11::NativeWindow>& v, compat::x11::NativeWindow w) {
    return std::find(v.begin(), v.end(), w) - v.begin();
  };
  EXPECT_EQ(display->TopLevelOf(strip), native);
  EXPECT_EQ(at(rootChildren(), strip), std::ptrdiff_t(rootChildren().size())) << "the bar is no top-level window";

  // The window's top 22 rows are the bar, as wide as the window; the port stands below where the toolbox has it.
  const auto bounds = [&] {
    Rect b{};
    GetWindowBounds(window->GetWindowRef(), kWindowContentRgn, &b);
    return b;
  };
  auto inTheBand = [&] {
    const Rect b = bounds();
    int x = 0, y = 0, w = 0, h = 0, bx = 0, by = 0, bw = 0, px = 0, py = 0;
    display->Sync();
    return display->Geometry(native, &x, &y, &w, &h) &&
           display->Geometry(session->MenuBarWindow(), &bx, &by, &bw, nullptr) &&
           display->Geometry(compat::x11::PortWindowOf(window->GetWindowRef()), &px, &py, nullptr, nullptr) &&
           bx == x && by == y && bw == w && px == b.left && py == b.top && y + 22 == b.top && h == 22 + 300 &&
           w == 400;
  };
  EXPECT_TRUE(PumpUntil(inTheBand));
  EXPECT_TRUE(PumpUntil([&] { return FirstDifference(*display, window->GetWindowRef()).empty(); }))
      << FirstDifference(*display, window->GetWindowRef());
  MoveWindow(window->GetWindowRef(), 140, 200, false);
  EXPECT_TRUE(PumpUntil(inTheBand)) << "the bar moves with the window";

  // A dialog over the window's top-left corner, then what lifted the old bar's window: the window moved, the bar
  // drawn again. The server shows the dialog where they meet.
  WindowRef dialog = nullptr;
  const Rect dialogBounds{150, 100, 250, 300};
  ASSERT_EQ(CreateNewWindow(kMovableModalWindowClass, 0, &dialogBounds, &dialog), noErr);
  ShowWindow(dialog);
  const compat::x11::NativeWindow dialogNative = compat::x11::NativeWindowOf(dialog);
  ASSERT_TRUE(display->WaitMapped(dialogNative, 3000));
  EXPECT_EQ(display->TransientFor(dialogNative), native);
  MoveWindow(window->GetWindowRef(), 120, 190, false);
  DrawMenuBar();
  const compat::x11::NativeWindow strip2 = session->MenuBarWindow();
  ASSERT_TRUE(PumpUntil(inTheBand));
  EXPECT_GT(at(rootChildren(), dialogNative), at(rootChildren(), native));
  EXPECT_EQ(at(rootChildren(), strip2), std::ptrdiff_t(rootChildren().size()));
  display->FakeMotion(125, 175);  // in the bar's band, under the dialog
  display->Sync();
  EXPECT_EQ(display->QueryPointer().child, dialogNative) << "the dialog, not the bar, is under the pointer";
  DisposeWindow(dialog);

  // Keys typed with the pointer over the bar reach the focused control, with the keyboard on the window as a
  // window manager gives it (the server then reports them to the bar under the pointer).
  ClickAt(10, 10);
  ASSERT_TRUE(PumpUntil([&] { return GetUserFocusWindow() == window->GetWindowRef(); }));
  c->SetFocus(0);
  display->SetInputFocus(native);
  int bx = 0, by = 0;
  ASSERT_TRUE(display->Geometry(strip2, &bx, &by, nullptr, nullptr));
  display->FakeMotion(bx + 200, by + 11);
  Press(display, {XK_z, XK_q});
  EXPECT_TRUE(PumpUntil([&] { return c->typed == "zq"; })) << c->typed;

  // The first title's menu drops at a click and is picked with the keys: down to the second item, Return.
  display->FakeMotion(bx + 15, by + 11);
  display->FakeButton(1, true);
  display->FakeButton(1, false);
  {
    OnLoopSoon pick([&] { Press(display, {XK_Down, XK_Down, XK_Return}); }, ModalOpen);
    ASSERT_TRUE(PumpUntil([&] { return !g_commands.empty(); }));
  }
  EXPECT_EQ(g_commands[0].commandID, MakeOSType("pref"));

  // A window opened later (the settings) belongs to the main window.
  WindowRef settings = nullptr;
  const Rect settingsBounds{300, 300, 400, 500};
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute, &settingsBounds, &settings), noErr);
  ShowWindow(settings);
  const compat::x11::NativeWindow later = compat::x11::NativeWindowOf(settings);
  ASSERT_NE(later, 0u);
  EXPECT_EQ(display->TransientFor(later), native);
  EXPECT_EQ(display->TransientFor(native), 0u);
  DisposeWindow(settings);

  // Without a root menu the window gives its band back.
  SetRootMenu(nullptr);
  DrawMenuBar();
  EXPECT_TRUE(PumpUntil([&] {
    int y = 0, h = 0;
    display->Sync();
    return display->Geometry(native, nullptr, &y, nullptr, &h) && y == bounds().top && h == 300;
  }));
}

// A window the user may not move asks the window manager to offer no move; movable again, it asks nothing.
TEST_F(X11WindowTest, AWindowThatMayNotMoveAsksTheWindowManagerForNoMove) {
  EXPECT_EQ(display->WindowManagerFunctions(native), -1);
  compat::SetWindowUserMovable(window->GetWindowRef(), false);
  EXPECT_EQ(display->WindowManagerFunctions(native), 1 | 4) << "all functions but moving";
  compat::SetWindowUserMovable(window->GetWindowRef(), true);
  EXPECT_EQ(display->WindowManagerFunctions(native), -1);
}

// The icon the art draws stands on the main window (which holds the menu bar) and a window opened later; a file
// that is no picture keeps it; none takes it away.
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
  const compat::x11::NativeWindow laterNative = compat::x11::NativeWindowOf(later);
  ASSERT_NE(laterNative, 0u);
  for (compat::x11::NativeWindow w : {native, laterNative}) {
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
