#pragma once
// The toolbox's choice controls: popup buttons over a menu, sliders with a live action, check boxes, tab
// controls, and user panes that hold other controls (hiding a pane hides what it holds). They are drawn
// with the standard controls in the editor's look and answer the mouse on every backend: a popup's menu
// comes from the backend (headless: the test's script), a slider follows the mouse until the release.
// Each sends {'cntl', kEventControlHit} (and its command) when the user changed it. Included through
// compat/window/WindowToolbox.h.

using ControlSliderOrientation = UInt16;
enum : ControlSliderOrientation { kControlSliderPointsDownOrRight = 0, kControlSliderDoesNotPoint = 2 };
using ControlTabSize = UInt16;
using ControlTabDirection = UInt16;
enum : ControlTabSize { kControlTabSizeLarge = 0, kControlTabSizeSmall = 1 };
enum : ControlTabDirection { kControlTabDirectionNorth = 0 };
struct ControlTabEntry {
  void* icon;  // not drawn
  CFStringRef name;
  Boolean enabled;
};
enum : UInt32 { kControlSupportsEmbedding = 1u << 1 };
enum : ControlPartCode { kControlIndicatorPart = 129 };

// A popup button showing the selected item of its own menu (created empty with `menuID`), with a title
// of `titleWidth` pixels on its left when the title is not empty. Value = item (1-based).
OSStatus CreatePopupButtonControl(WindowRef window, const Rect* bounds, CFStringRef title, SInt16 menuID,
                                  Boolean variableWidth, SInt16 titleWidth, SInt16 titleJustification,
                                  UInt8 titleStyle, ControlRef* outControl);
MenuRef GetControlPopupMenuHandle(ControlRef control);
// The popup takes the menu (disposing of the one it had) and owns it from then on.
void SetControlPopupMenuHandle(ControlRef control, MenuRef menu);

// A horizontal slider; with live tracking the action runs at each move while the mouse holds the thumb.
OSStatus CreateSliderControl(WindowRef window, const Rect* bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
                             ControlSliderOrientation orientation, UInt16 numTickMarks, Boolean liveTracking,
                             ControlActionUPP liveTrackingProc, ControlRef* outControl);
void SetControlAction(ControlRef control, ControlActionUPP action);

// A check box (value 0 or 1); with auto toggle a click flips it.
OSStatus CreateCheckBoxControl(WindowRef window, const Rect* bounds, CFStringRef title, SInt32 initialValue,
                               Boolean autoToggle, ControlRef* outControl);

// Tabs along the top of a frame; value = the selected tab (1-based).
OSStatus CreateTabsControl(WindowRef window, const Rect* bounds, ControlTabSize size, ControlTabDirection direction,
                           UInt16 numTabs, const ControlTabEntry* tabArray, ControlRef* outControl);

// An empty pane that holds the controls embedded in it.
OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, UInt32 features, ControlRef* outControl);
// `control` is shown only while `container` (and what holds it) is.
OSStatus EmbedControl(ControlRef control, ControlRef container);
