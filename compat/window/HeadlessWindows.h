#pragma once
// Test drivers of the window layer: input injected as the platform would deliver it, and the script of
// the choices a user makes in popup menus, drags and mouse tracking. Points are screen points; the
// framework's test support converts window points. A popup or drag with no scripted answer fails loudly
// through the toolbox's unscripted-modal handler, naming what was shown.
#include <string>
#include <vector>

#include "compat/window/WindowBackend.h"

namespace compat::headless {

// Mouse: the event goes to the window under the pointer (a drag's moves and release to the window that
// got the press), then on to the application. A press in an inactive window asks it for its click
// activation first. Returns the status of the window's handlers.
OSStatus MouseDown(Point where, EventMouseButton button = kEventMouseButtonPrimary, UInt32 modifiers = 0,
                   UInt32 clickCount = 1);
OSStatus MouseMove(Point where, UInt32 modifiers = 0);
OSStatus MouseUp(Point where, EventMouseButton button = kEventMouseButtonPrimary, UInt32 modifiers = 0);
OSStatus MouseWheel(Point where, EventMouseWheelAxis axis, SInt32 delta, UInt32 modifiers = 0);
// Keys go to the control with the keyboard focus in the user focus window (else the active window).
OSStatus KeyDown(char character, UInt32 keyCode = 0, UInt32 modifiers = 0);
OSStatus KeyRepeat(char character, UInt32 keyCode = 0, UInt32 modifiers = 0);
OSStatus KeyUp(char character, UInt32 keyCode = 0, UInt32 modifiers = 0);
// A modifier key went down or up: the new modifier word, to the same target as keys.
OSStatus ModifiersChanged(UInt32 modifiers);

// Popup menus, in the order they will appear: choose an item by its text (found in submenus too), by
// menu id and item number, or dismiss the menu.
void ExpectPopupItem(const std::string& text);
void ExpectPopupChoice(MenuID menuId, MenuItemIndex item);
void ExpectPopupDismiss();
// The texts of the items of every popup shown so far, one line per popup.
const std::vector<std::string>& PopupLog();

// A user chose the item with this text from the menu bar's menu of this title: false when there is no
// such enabled item or nobody handled its command.
bool ChooseMenuBarItem(const std::string& title, const std::string& item);

// The next TrackDrag moves the pointer through `steps` (screen points) and drops at the last one.
void ExpectDrag(const std::vector<DragStep>& steps);
// A drag coming from another application: walks the windows' tracking handlers along `steps` and drops
// at the last; returns the drop action the receiver set.
DragActions RunIncomingDrag(DragRef drag, const std::vector<DragStep>& steps);
// The same step by step, as a backend reports another application's drag: a move tracks the windows
// under the pointer (true when that window takes drops), the drop goes to the window it is over.
bool MoveIncomingDrag(DragRef drag, Point where, SInt16 modifiers);
DragActions DropIncomingDrag(DragRef drag);
void LeaveIncomingDrag(DragRef drag);

// Mouse tracking waits (press-and-drag loops) take these steps in order; with none left they report
// the release at the pointer's position.
void ExpectTracking(const std::vector<TrackingStep>& steps);

// Clipboard: the flavour types the clipboard offers.
void SetScrapTypes(const std::vector<ScrapFlavorType>& types);

// Script entries of this layer not used yet; clears them.
size_t PendingWindowScriptEntries();
void ClearWindowScript();

// How many controls the window holds (its root and hidden ones included).
size_t CountControls(WindowRef window);

// The window's port as an 8-bit RGBA PNG file. False on failure.
bool SaveWindowAsPNG(WindowRef window, const char* path);

}  // namespace compat::headless
