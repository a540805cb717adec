// Popup menus, alerts and file dialogs drawn by the X11 backend, answered with input from the server
// while their modal loop runs.
#include <X11/keysym.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "compat/toolbox/CFUtil.h"
#include "compat/toolbox/Dialogs.h"
#include "compat/toolbox/ToolboxBackend.h"
#include "tests/framework/TestTempDir.h"
#include "tests/x11_windows/X11Fixture.h"

namespace zemra::test {
namespace {

MenuRef NewMenu(MenuID id, std::initializer_list<std::pair<const char*, MenuItemAttributes>> items) {
  MenuRef menu = nullptr;
  CreateNewMenu(id, 0, &menu);
  MenuItemIndex after = 0;
  for (const auto& [text, attributes] : items) {
    CFStringRef s = compat::Utf8ToCFString(text);
    InsertMenuItemTextWithCFString(menu, s, after++, attributes, 0);
    CFRelease(s);
  }
  return menu;
}

class X11ModalTest : public X11WindowTest {
 protected:
  void TearDown() override {
    for (MenuRef m : menus) DisposeMenu(m);
    X11WindowTest::TearDown();
  }
  std::vector<MenuRef> menus;
};

TEST_F(X11ModalTest, PopupMenusAnswerKeysAndClicks) {
  MenuRef sub = NewMenu(7, {{"Deep", 0}, {"Deeper", 0}});
  MenuRef menu = NewMenu(3, {{"One", 0}, {"Two", kMenuItemAttrDisabled}, {"-", kMenuItemAttrSeparator},
                             {"Three", 0}, {"More", 0}});
  SetMenuItemHierarchicalMenu(menu, 5, sub);
  menus = {menu, sub};
  const Point at{300, 200};  // no window was touched: screen points are the server's
  struct Case {
    const char* what;
    std::function<void()> input;
    long expected;
  };
  const Case cases[] = {
      {"down skips the disabled item and the separator", [&] { Press(display, {XK_Down, XK_Down, XK_Return}); }, 3 << 16 | 4},
      {"escape dismisses", [&] { Press(display, {XK_Down, XK_Escape}); }, 0},
      {"right opens the submenu", [&] { Press(display, {XK_Up, XK_Right, XK_Down, XK_Down, XK_Return}); }, 7 << 16 | 2},
      {"a click on a row chooses it",
       [&] {
         display->FakeMotion(at.h + 30, at.v + 4 + 20 * 2 + 9 + 10);  // the row of "Three"
         display->FakeButton(1, true);
         display->FakeButton(1, false);
       },
       3 << 16 | 4},
      {"a click outside dismisses",
       [&] {
         display->FakeMotion(10, 10);
         display->FakeButton(1, true);
         display->FakeButton(1, false);
       },
       0},
  };
  for (const Case& c : cases) {
    OnLoopSoon input(c.input);
    EXPECT_EQ(PopUpMenuSelect(menu, at.v, at.h, 0), c.expected) << c.what;
  }
}

TEST_F(X11ModalTest, AlertsAnswerTheDefaultCancelAndClickedButtons) {
  compat::AlertRequest alert;
  alert.alertType = 2;
  alert.caption = "Replace the bank?";
  alert.message = "The bank in the instrument will be overwritten.";
  alert.buttons = {"Replace", "Cancel", "Other"};
  alert.defaultButton = 1;
  alert.cancelButton = 2;
  compat::ToolboxBackend& backend = compat::CurrentToolboxBackend();
  ASSERT_STREQ(backend.Name(), "x11");

  struct Case {
    const char* what;
    std::initializer_list<uint32_t> keys;
    int expected;
  };
  for (const Case& c : {Case{"return", {XK_Return}, 1}, Case{"escape", {XK_Escape}, 2},
                        Case{"tab moves the focus to the next button on the left", {XK_Tab, XK_Tab, XK_space}, 3}}) {
    OnLoopSoon input([&] { Press(display, c.keys); });
    EXPECT_EQ(backend.RunAlert(alert), c.expected) << c.what;
  }

  // A press and release on the default button, at the bottom right of the alert, which has the focus.
  OnLoopSoon click([&] {
    display->Sync();
    compat::x11::NativeWindow alertWindow = display->FocusedWindow();
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(display->Geometry(alertWindow, &x, &y, &w, &h));
    display->FakeMotion(x + w - 30, y + h - 25);
    display->FakeButton(1, true);
    display->FakeButton(1, false);
  });
  EXPECT_EQ(backend.RunAlert(alert), 1);

  // A close begun while it is up leaves nobody to answer: it ends with its default button, not as cancelled.
  {
    OnLoopSoon close([] { compat::BeginNobodyToAsk(); }, ModalOpen);
    EXPECT_EQ(backend.RunAlert(alert), 1);
  }
  compat::EndNobodyToAsk();
}

// What the window manager is told of the dialog that has the focus, where it stands, and its icon's pixels.
struct SeenDialog {
  compat::x11::NativeWindow owner = 0;
  bool overrideRedirect = true;
  std::string type;
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<uint32_t> icon;
};

// Looks at the dialog up now, then closes it: Escape, or Return where nothing cancels.
std::function<void()> LookAt(compat::x11::Display* display, SeenDialog& seen) {
  return [display, &seen] {
    display->Sync();
    const compat::x11::NativeWindow dialog = display->FocusedWindow();
    seen.owner = display->TransientFor(dialog);
    seen.overrideRedirect = display->OverrideRedirect(dialog);
    seen.type = display->WindowType(dialog);
    display->Geometry(dialog, &seen.x, &seen.y, &seen.w, &seen.h);
    display->ReadPixels(dialog, 16, 16, 36, 36, &seen.icon);
    Press(display, {XK_Escape, XK_Return});
  };
}

// A dialog the window manager frames and gives the focus, kept with the main window and standing over it:
// across its middle, a third of the way down.
void ExpectADialogOver(compat::x11::Display* display, compat::x11::NativeWindow main, const SeenDialog& seen) {
  int mx = 0, my = 0, mw = 0, mh = 0;
  ASSERT_TRUE(display->Geometry(main, &mx, &my, &mw, &mh));
  EXPECT_EQ(seen.owner, main);
  EXPECT_FALSE(seen.overrideRedirect);
  EXPECT_EQ(seen.type, "_NET_WM_WINDOW_TYPE_DIALOG");
  EXPECT_EQ(seen.x, mx + (mw - seen.w) / 2);
  EXPECT_EQ(seen.y, my + std::max(0, (mh - seen.h) / 3));
}

// Alerts belong to the main window and stand over it, wherever it is; a note that asks something shows a
// question mark, not the note's "i".
TEST_F(X11ModalTest, AlertsAreDialogsOfTheMainWindowStandingOverItAndAQuestionLooksLikeOne) {
  MoveWindow(window->GetWindowRef(), 300, 220, false);
  compat::AlertRequest question;
  question.alertType = 1;
  question.caption = "Zemra Editor";
  question.message = "Receive All?";
  question.buttons = {"OK", "Cancel"};
  question.cancelButton = 2;
  compat::AlertRequest note = question;
  note.buttons = {"OK"};
  note.cancelButton = 0;
  SeenDialog asked, told;
  for (auto [alert, seen] : {std::pair{&question, &asked}, {&note, &told}}) {
    OnLoopSoon input(LookAt(display, *seen), ModalOpen);
    compat::CurrentToolboxBackend().RunAlert(*alert);
    SCOPED_TRACE(alert == &question ? "question" : "note");
    ExpectADialogOver(display, native, *seen);
  }
  EXPECT_NE(asked.icon, told.icon) << "a question looks other than a note";
}

class X11FileDialogTest : public X11ModalTest {
 protected:
  void SetUp() override {
    X11ModalTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string root = temp.path;
    mkdir((root + "/sub").c_str(), 0700);
    for (const char* name : {"/a.pcg", "/b.txt", "/sub/c.pcg"}) std::ofstream(root + name) << "x";
    setenv("HOME", root.c_str(), 1);
  }

  static bool OnlyPcgAndFolders(void*, const std::string& path, bool isFolder) {
    return isFolder || (path.size() > 4 && path.compare(path.size() - 4, 4, ".pcg") == 0);
  }

  compat::FileDialogRequest Request(bool save) {
    compat::FileDialogRequest r;
    r.save = save;
    r.saveName = "Untitled";
    r.popupTypes = {"All", "Programs"};
    r.popupIndex = 0;
    r.accepts = &OnlyPcgAndFolders;
    return r;
  }

  TestTempDir temp;
};

TEST_F(X11FileDialogTest, AFileDialogIsADialogOfTheMainWindowStandingOverIt) {
  MoveWindow(window->GetWindowRef(), 300, 220, false);
  SeenDialog seen;
  OnLoopSoon input(LookAt(display, seen));
  compat::CurrentToolboxBackend().RunFileDialog(Request(false));
  ExpectADialogOver(display, native, seen);
}

TEST_F(X11FileDialogTest, OpenWalksIntoFoldersAndListsOnlyAcceptedFiles) {
  compat::ToolboxBackend& backend = compat::CurrentToolboxBackend();
  {
    // The list starts on "sub"; Return enters it and Return again opens its only file.
    OnLoopSoon input([&] { Press(display, {XK_Return, XK_Return}); });
    compat::FileDialogResult r = backend.RunFileDialog(Request(false));
    ASSERT_TRUE(r.accepted);
    EXPECT_EQ(r.paths, std::vector<std::string>{temp.path + "/sub/c.pcg"});
    EXPECT_EQ(r.popupIndex, -1) << "the type was not touched";
  }
  {
    // The next dialog starts in the last folder: up to the parent, then past the end of the list, where
    // the only accepted file is (b.txt is not listed); Ctrl+Right picks the next type.
    OnLoopSoon input([&] {
      Press(display, {XK_BackSpace, XK_Down, XK_Down, XK_Down, XK_Down});
      display->FakeKey(XK_Control_L, true);
      Press(display, {XK_Right});
      display->FakeKey(XK_Control_L, false);
      Press(display, {XK_Return});
    });
    compat::FileDialogResult r = backend.RunFileDialog(Request(false));
    ASSERT_TRUE(r.accepted);
    EXPECT_EQ(r.paths, std::vector<std::string>{temp.path + "/a.pcg"});
    EXPECT_EQ(r.popupIndex, 1);
  }
  OnLoopSoon cancel([&] { Press(display, {XK_Escape}); });
  EXPECT_FALSE(backend.RunFileDialog(Request(false)).accepted);
}

// A typed name, or a path: a name in a folder that does not exist goes to the owner, who says so.
TEST_F(X11FileDialogTest, SaveTakesATypedNameOrPath) {
  const struct {
    const char* what;
    std::vector<uint32_t> keys;
    std::string folder, name;
  } cases[] = {
      {"a name", {XK_x, XK_1, XK_Return}, "", "x1"},
      {"a folder and a name", {XK_s, XK_u, XK_b, XK_slash, XK_x, XK_Return}, "/sub", "x"},
      {"a folder that is not there: sub/x again, while in sub", {XK_s, XK_u, XK_b, XK_slash, XK_x, XK_Return}, "/sub/sub",
       "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OnLoopSoon input([&] {
      for (int i = 0; i < 8; ++i) Press(display, {XK_BackSpace});
      for (uint32_t k : c.keys) Press(display, {k});
    });
    compat::FileDialogResult r = compat::CurrentToolboxBackend().RunFileDialog(Request(true));
    ASSERT_TRUE(r.accepted);
    EXPECT_EQ(r.paths, std::vector<std::string>{temp.path + c.folder});
    EXPECT_EQ(r.saveName, c.name);
  }
}

// The type choice reaches the owner as it is made: the list follows it, also in the next folder and back,
// and a save dialog shows the name the owner proposes for the type.
TEST_F(X11FileDialogTest, TheListFollowsTheTypeChoiceInEveryFolder) {
  std::ofstream(temp.path + "/sub/d.txt") << "x";
  struct Owner {
    int type = 0;  // 0: .pcg files, 1: every file
    std::string name = "Untitled.pcg";
  } owner;
  compat::FileDialogRequest r = Request(false);
  r.acceptsContext = &owner;
  r.accepts = [](void* o, const std::string& path, bool isFolder) {
    return static_cast<Owner*>(o)->type == 1 || OnlyPcgAndFolders(nullptr, path, isFolder);
  };
  r.selectType = [](void* o, int index) {
    static_cast<Owner*>(o)->type = index;
    static_cast<Owner*>(o)->name = index == 1 ? "Untitled.txt" : "Untitled.pcg";
  };
  r.saveNameNow = [](void* o) { return static_cast<Owner*>(o)->name; };
  const auto nextType = [&] {
    display->FakeKey(XK_Control_L, true);
    Press(display, {XK_Right});
    display->FakeKey(XK_Control_L, false);
  };
  {
    // Every file: into sub (it lists d.txt), back up, and down past a.pcg to b.txt, which only this type lists.
    OnLoopSoon input([&] {
      nextType();
      Press(display, {XK_Return, XK_BackSpace, XK_Down, XK_Down, XK_Return});
    });
    const compat::FileDialogResult got = compat::CurrentToolboxBackend().RunFileDialog(r);
    ASSERT_TRUE(got.accepted);
    EXPECT_EQ(got.paths, std::vector<std::string>{temp.path + "/b.txt"});
    EXPECT_EQ(1, owner.type);
    EXPECT_EQ(-1, got.popupIndex) << "told once, as it was picked";
  }
  {
    owner = Owner{};
    r.save = true;
    OnLoopSoon input([&] {
      nextType();
      Press(display, {XK_Return});
    });
    const compat::FileDialogResult got = compat::CurrentToolboxBackend().RunFileDialog(r);
    ASSERT_TRUE(got.accepted);
    EXPECT_EQ("Untitled.txt", got.saveName);
  }
}

// The open dialog takes a typed path: a folder is entered, a file is taken (the next dialog starts in
// the folder the last one ended in).
TEST_F(X11FileDialogTest, OpenTakesATypedPath) {
  OnLoopSoon input([&] { Press(display, {XK_s, XK_u, XK_b, XK_slash, XK_c, XK_period, XK_p, XK_c, XK_g, XK_Return}); });
  compat::FileDialogResult r = compat::CurrentToolboxBackend().RunFileDialog(Request(false));
  ASSERT_TRUE(r.accepted);
  EXPECT_EQ(r.paths, std::vector<std::string>{temp.path + "/sub/c.pcg"});
  OnLoopSoon again([&] { Press(display, {XK_period, XK_period, XK_Return, XK_a, XK_period, XK_p, XK_c, XK_g, XK_Return}); });
  r = compat::CurrentToolboxBackend().RunFileDialog(Request(false));
  ASSERT_TRUE(r.accepted);
  EXPECT_EQ(r.paths, std::vector<std::string>{temp.path + "/a.pcg"});
}

// More files than rows: the scroll bar brings the last ones into the list, where a double click takes one.
TEST_F(X11FileDialogTest, TheScrollBarBringsTheLastFilesIntoView) {
  const std::string many = temp.path + "/many";
  mkdir(many.c_str(), 0700);
  for (int i = 0; i < 30; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "/f%02d.pcg", i);
    std::ofstream(many + name) << "x";
  }
  // The dialog has the focus; without a window manager it lies where it asked to.
  int left = 0, top = 0;
  const auto click = [&](int x, int y, int count) {
    display->FakeMotion(left + x, top + y);
    for (int i = 0; i < count; ++i) {
      display->FakeButton(1, true);
      display->FakeButton(1, false);
    }
  };
  OnLoopSoon input([&] {
    Press(display, {XK_m, XK_a, XK_n, XK_y, XK_Return});
    display->Sync();
    display->Geometry(display->FocusedWindow(), &left, &top, nullptr, nullptr);
    click(500 - 12 - 7, 58 + 14 * 18 - 2, 1);  // the bottom of the bar
    click(100, 58 + 13 * 18 + 9, 2);          // the last row
  });
  compat::FileDialogResult r = compat::CurrentToolboxBackend().RunFileDialog(Request(false));
  ASSERT_TRUE(r.accepted);
  EXPECT_EQ(r.paths, std::vector<std::string>{many + "/f29.pcg"});
}

}  // namespace
}  // namespace zemra::test
