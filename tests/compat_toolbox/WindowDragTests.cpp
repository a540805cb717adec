// A press in a window's title bar on the headless backend drags the window to where the pointer is let
// go, unless a handler of the window takes the press or the window may not be moved.
#include <gtest/gtest.h>

#include "compat/window/HeadlessWindows.h"
#include "compat/window/WindowToolbox.h"

namespace {

OSStatus TakePress(EventHandlerCallRef, EventRef, void*) { return noErr; }

TEST(WindowDrag, TheTitleBarDragsTheWindowUnlessAHandlerTakesThePressOrItMayNotMove) {
  struct Case {
    const char* what;
    bool handler;
    bool movable;
    int moved;
  };
  for (const Case& c : {Case{"free", false, true, 30}, Case{"taken by a handler", true, true, 0},
                        Case{"not movable", false, false, 0}}) {
    SCOPED_TRACE(c.what);
    WindowRef w = nullptr;
    const Rect bounds{100, 100, 200, 300};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &w), noErr);
    ShowWindow(w);
    SelectWindow(w);
    const EventTypeSpec spec{kEventClassWindow, kEventWindowClickDragRgn};
    if (c.handler) InstallEventHandler(GetWindowEventTarget(w), &TakePress, 1, &spec, nullptr, nullptr);
    compat::SetWindowUserMovable(w, c.movable);
    // Taken 10 points above the content, in the title bar; let go 30 points right of and below it.
    compat::headless::ExpectTracking(
        {{kMouseTrackingMouseDragged, Point{100, 170}, 0}, {kMouseTrackingMouseUp, Point{120, 180}, 0}});
    compat::headless::MouseDown(Point{90, 150});
    compat::headless::MouseUp(Point{120, 180});
    Rect now{};
    GetWindowBounds(w, kWindowContentRgn, &now);
    EXPECT_EQ(now.left - bounds.left, c.moved);
    EXPECT_EQ(now.top - bounds.top, c.moved);
    compat::headless::ClearWindowScript();
    DisposeWindow(w);
  }
}

}  // namespace
